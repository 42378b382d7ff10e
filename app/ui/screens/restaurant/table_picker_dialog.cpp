/*
 * Shows a dialog of dining tables and answers the one the user confirms. TablePickerBody keeps the
 * tab and the choice in a TablePickerState and mirrors them into an item model whose roles the
 * tile delegate paints from. Switching tabs rebuilds that model through refresh(), while choosing
 * a tile goes through choose() and rewrites only the chosen flags. Both paths end in
 * updateConfirm(), which decides whether the confirm button has a handler. Pressing that button
 * closes the route with the chosen table, which the awaiting coroutine returns.
 */
#include "ui/screens/restaurant/table_picker_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "application/restaurant/table_picker_state.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/delegate_tile_grid.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_palette.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {

namespace {

// refresh() fills these roles for each item and the delegate reads the last two; the id role leads
// from a tile back to its table in choose().
enum TablePickerRole { kTablePickerIdRole = Qt::UserRole + 1, kTablePickerOccupiedRole, kTablePickerChosenRole };

// One table tile: the name on one line; occupied light with a yellow name,
// free dark with a white name, the chosen one framed in green.
class TablePickerTileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The same 112 × 64 as the grid's tiles in TablePickerBody, so a change of size belongs in
    // both places.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {112, 64}; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The inset leaves a margin for the focus ring: in a 112 × 64 tile the box is 104 × 56,
        // and the ring below is drawn around it at 110 × 62.
        const QRectF box = QRectF(option.rect).adjusted(4, 4, -4, -4);
        const bool occupied = index.data(kTablePickerOccupiedRole).toBool();
        const bool chosen = index.data(kTablePickerChosenRole).toBool();
        QLinearGradient fill(box.topLeft(), box.bottomLeft());
        fill.setColorAt(0, QColor::fromRgba(occupied ? 0xFF6A6A6A : 0xFF2E2E2E));
        fill.setColorAt(1, QColor::fromRgba(occupied ? 0xFF8A8A8A : 0xFF4A4A4A));
        painter->setBrush(fill);
        // Chosen wins over occupied for the frame only: an occupied table that is chosen gets the
        // green frame but keeps its light fill and yellow name.
        const QColor frame = chosen     ? QColor::fromRgba(0xFF35D04F)
                             : occupied ? QColor::fromRgba(0xFFF9D134)
                                        : QColor::fromRgba(0xFF555555);
        painter->setPen(QPen(frame, chosen ? 3 : 1.5));
        painter->drawRoundedRect(box, 8, 8);
        painter->setFont(kitFont(15, QFont::DemiBold));
        painter->setPen(occupied ? QColor::fromRgba(0xFFF9D134) : QColor(Qt::white));
        // In a 112 wide tile the name has 104 - 16 = 88 pixels; the item's tooltip carries it in
        // full.
        drawElidedText(*painter, box.adjusted(8, 0, -8, 0), Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(QColor::fromRgba(kit_colors::kFocusRing), 2));
            // The gradient brush is still set here, and without clearing it the ring would be
            // filled over the tile and its name.
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -1), 10, 10);
        }
        painter->restore();
    }
};

// Holds the confirm button and the route without owning them; both must still be there whenever
// choose() or refresh() runs.
class TablePickerBody : public QWidget {
public:
    TablePickerBody(TablePickRequest request, V1Button* confirm, V1DialogRoute& route)
        : _state(std::move(request)), _confirm(confirm), _route(route) {
        setMinimumSize(560, 380);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* tabs = new QHBoxLayout;
        tabs->setSpacing(6);
        const std::vector<QString> names = _state.tabs();
        for (int i = 0; i < static_cast<int>(names.size()); ++i) {
            V1ButtonStyle style;
            style.height = 34;
            style.minWidth = 60;
            // The tab's position in names is also the index given to setTab(), so the buttons must
            // stay in the order of _state.tabs().
            auto* tab = new V1Button(names[static_cast<std::size_t>(i)], [this, i] {
                _state.setTab(i);
                refresh();
            }, style, this);
            tab->setObjectName(QStringLiteral("table-picker-tab-%1").arg(i));
            _tabs.push_back(tab);
            tabs->addWidget(tab);
        }
        tabs->addStretch(1);
        column->addLayout(tabs);
        // Whole tiles 112 × 64, 2 apart and 2 in.
        _grid = new DelegateTileGrid({.maxWidth = 112, .height = 64, .gapX = 2, .gapY = 2, .fixedWidth = true,
                                      .insets = QMargins(2, 2, 2, 2)},
                                     this);
        _grid->setObjectName(QStringLiteral("table-picker-grid"));
        _grid->setModel(&_model);
        _grid->setItemDelegate(new TablePickerTileDelegate(_grid));
        QObject::connect(_grid, &DelegateTileGrid::tileActivated, _grid,
                         [this](const QModelIndex& index) { choose(index); });
        column->addWidget(_grid, 1);
        // Comes last because refresh() restyles the tabs, fills the grid's model and sets up the
        // confirm button, all of which must exist by now.
        refresh();
    }

    DelegateTileGrid* grid() const { return _grid; }

private:
    void choose(const QModelIndex& index) {
        _state.choose(index.data(kTablePickerIdRole).toString());
        // Only the frames change: the tiles stay where they are.
        const QString chosen = _state.chosen() ? _state.chosen()->tableId : QString();
        for (int row = 0; row < _model.rowCount(); ++row) {
            QStandardItem* item = _model.item(row);
            item->setData(item->data(kTablePickerIdRole).toString() == chosen, kTablePickerChosenRole);
        }
        updateConfirm();
    }
    void updateConfirm() {
        // The handler reads the choice when pressed, not when installed. Dereferencing chosen()
        // rests on canConfirm(), so a change of state has to be followed by a call of this method.
        V1DialogRoute* route = &_route;
        TablePickerState* state = &_state;
        _confirm->setOnPressed(_state.canConfirm() ? std::function<void()>([route, state] {
            route->close(*state->chosen());
        })
                                                   : nullptr);
    }
    void refresh() {
        for (std::size_t i = 0; i < _tabs.size(); ++i) {
            // Starts from the button's own style, so the height of 34 and minimum width of 60 set
            // in the constructor survive the recolouring.
            V1ButtonStyle style = _tabs[i]->style();
            const bool current = static_cast<int>(i) == _state.tab();
            style.textColor = current ? QColor::fromRgba(0xFFF9D134) : QColor(Qt::white);
            style.fontWeight = current ? QFont::Bold : QFont::Normal;
            _tabs[i]->setButtonStyle(style);
        }
        // Taken before clear(), which drops the current index. It is put back by row, not by
        // table: after a tab switch row 2 is another table, and row 5 is not restored in a tab of
        // four.
        const int current = _grid->currentIndex().row();
        _model.clear();
        const QString chosen = _state.chosen() ? _state.chosen()->tableId : QString();
        for (const DiningTable& table : _state.tablesOf(_state.tab())) {
            auto* item = new QStandardItem(table.tableName);
            item->setData(table.tableId, kTablePickerIdRole);
            item->setData(_state.occupied(table.tableId), kTablePickerOccupiedRole);
            item->setData(table.tableId == chosen, kTablePickerChosenRole);
            item->setToolTip(table.tableName);
            // Standard items are editable by default, and a key or double click could otherwise
            // open an editor on the name.
            item->setEditable(false);
            _model.appendRow(item);
        }
        if (current >= 0 && current < _model.rowCount()) _grid->setCurrentIndex(_model.index(current, 0));
        updateConfirm();
    }

    TablePickerState _state;
    V1Button* _confirm;
    V1DialogRoute& _route;
    std::vector<V1Button*> _tabs;
    DelegateTileGrid* _grid = nullptr;
    QStandardItemModel _model;
};

}  // namespace

QCoro::Task<std::optional<DiningTable>> showTablePickerDialog(QWidget* context, TablePickRequest request) {
    auto builder = [request](V1DialogRoute& route) -> QWidget* {
        V1ButtonStyle style;
        style.gradient = pos_palette::kSaveGradient();
        style.fontWeight = QFont::Bold;
        // Created without a handler and before the body, whose constructor already installs or
        // withholds one through updateConfirm().
        auto* confirm = new V1Button(request.confirmLabel, nullptr, style);
        confirm->setObjectName(QStringLiteral("table-picker-confirm"));
        auto* body = new TablePickerBody(request, confirm, route);
        // The arrows and Enter pick a table from the first key on, not the dialog's "Close".
        body->grid()->setProperty("v1Autofocus", true);
        return makeV1AlertDialog(route, V1AlertOptions{.title = request.title, .content = body, .actions = {confirm}});
    };
    co_return co_await showV1Dialog<DiningTable>(context, builder);
}

}  // namespace vyk
