/*
 * Turns quick access groups into a dialog that completes with one chosen action. Each group
 * becomes a titled column of buttons, and the columns fill rows stacked in a scroll area. The body
 * keeps its buttons in a table by group and item, which the arrow key handling reads to find the
 * next focus. Pressing an enabled button closes the route with that item's action, and the
 * awaiting coroutine returns it.
 */
#include "ui/screens/pos/quick_access_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {

namespace {

constexpr int kQuickTileWidth = 180;
constexpr int kQuickTileHeight = 40;
// Three tiles of 180, two gaps of 10 and side margins of 10 make 580, within the dialog's width of
// 610. The horizontal scroll bar is off, so a wider row could not be scrolled to.
constexpr int kQuickGroupsPerRow = 3;

/// Moves the focus between the tiles with the arrow keys: left and right
/// within a row of groups, up and down within a group's column.
class QuickAccessGrid : public QWidget {
public:
    QuickAccessGrid() = default;
    /// tiles[group][item]
    std::vector<std::vector<V1Button*>> tiles;

protected:
    // Sees a tile's keys only because the body installs the grid as a filter on it. Returning true
    // swallows the arrow even when the focus stays put, so the button does not act on it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
            return QWidget::eventFilter(watched, event);
        for (std::size_t g = 0; g < tiles.size(); ++g) {
            for (std::size_t i = 0; i < tiles[g].size(); ++i) {
                if (tiles[g][i] != watched) continue;
                int group = static_cast<int>(g), item = static_cast<int>(i);
                if (key == Qt::Key_Up) --item;
                if (key == Qt::Key_Down) ++item;
                if (key == Qt::Key_Left) --group;
                // Groups are numbered straight through the rows, so Right on group 2 goes to group
                // 3, the first of the next row.
                if (key == Qt::Key_Right) ++group;
                if (group < 0 || group >= static_cast<int>(tiles.size())) return true;
                const auto& column = tiles[static_cast<std::size_t>(group)];
                if (column.empty()) return true;
                // Lands on the nearest tile: item 4 moving into a column of 2 becomes item 1, and
                // Up from item 0 stays at 0. An empty column must be ruled out first, as the upper
                // bound would be -1.
                item = std::clamp(item, 0, static_cast<int>(column.size()) - 1);
                column[static_cast<std::size_t>(item)]->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }
};

}  // namespace

QWidget* makeQuickAccessBody(const std::vector<QuickAccessGroup>& groups,
                             std::function<void(QuickAccessAction)> choose) {
    auto* grid = new QuickAccessGrid;
    auto* rows = new QVBoxLayout(grid);
    rows->setContentsMargins(10, 10, 10, 10);
    rows->setSpacing(14);
    QHBoxLayout* row = nullptr;
    int inRow = 0;
    for (const QuickAccessGroup& group : groups) {
        if (!row || inRow == kQuickGroupsPerRow) {
            row = new QHBoxLayout;
            row->setSpacing(10);
            row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            rows->addLayout(row);
            inRow = 0;
        }
        auto* column = new QVBoxLayout;
        column->setSpacing(6);
        column->setAlignment(Qt::AlignTop);
        auto* title = new QLabel(group.title);
        title->setStyleSheet(QStringLiteral("color: #BDBDBD; font-weight: 600;"));
        column->addWidget(title);
        std::vector<V1Button*> tiles;
        for (const QuickAccessItem& item : group.items) {
            // Stays empty for a disabled item, so its press never reaches `choose`.
            V1Button::Handler press;
            if (item.enabled) {
                const QuickAccessAction action = item.action;
                press = [choose, action] { choose(action); };
            }
            V1ButtonStyle style;
            style.height = kQuickTileHeight;
            style.minWidth = kQuickTileWidth;
            style.fontSize = 13;
            // A long label (French above all) takes two lines before it shrinks.
            style.minFontSize = 11;
            style.maxLines = 2;
            style.darkerWhenHovered = true;
            auto* tile = new V1Button(item.label, press, style);
            tile->setFixedSize(kQuickTileWidth, kQuickTileHeight);
            tile->setObjectName(QStringLiteral("quick-%1").arg(static_cast<int>(item.action)));
            tile->installEventFilter(grid);
            column->addWidget(tile);
            tiles.push_back(tile);
        }
        // Pushed even for a group without items, which keeps table indexes equal to group indexes.
        grid->tiles.push_back(tiles);
        row->addLayout(column);
        ++inRow;
    }
    return grid;
}

// Takes the groups by value because a coroutine can resume after the caller's own list is gone.
QCoro::Task<std::optional<QuickAccessAction>> showQuickAccessDialog(QWidget* context,
                                                                    std::vector<QuickAccessGroup> groups) {
    auto builder = [groups](V1DialogRoute& route) -> QWidget* {
        QWidget* body = makeQuickAccessBody(groups, [&route](QuickAccessAction action) { route.close(action); });
        auto* scroll = new QScrollArea;
        // The frame draws no focus: Tab goes to the controls it holds.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setWidget(body);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        // A body 300 high asks for 300; one of 900 asks for only 520 and can scroll.
        scroll->setMinimumHeight(std::min(body->sizeHint().height(), 520));
        V1DialogOptions options;
        options.title = quickAccessTitle();
        options.body = scroll;
        options.width = 610;
        return new V1Dialog(route, options);
    };
    co_return co_await showV1Dialog<QuickAccessAction>(context, builder);
}

}  // namespace vyk
