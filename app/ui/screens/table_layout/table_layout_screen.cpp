/*
 * Shows the dining areas as a strip of chips and the selected area's tables as tiles, and lets the
 * user add, rename and delete both. The data lives in TableLayoutState: an action asks through a
 * prompt or a question, then calls the state, and the state's changed signal leads to rebuild(),
 * which redraws from it. The actions are coroutines started through runTableLayoutTask and left to
 * run, so they test a QPointer to the screen after a prompt before touching its members. They take
 * areas and tables by value, since the lists may change while a prompt is open.
 */
#include "ui/screens/table_layout/table_layout_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "application/table_layout/table_layout_state.h"
#include "application/table_layout/table_layout_texts.h"
#include "l10n/app_localizations.h"
#include "ui/screens/table_layout/table_layout_prompts.h"
#include "ui/screens/table_layout/table_tile_grid.h"
#include "ui/widgets/pos_palette.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_nav_strip.h"

namespace vyk {

namespace {

// An unselected chip keeps the style's default gradient. Height is always 34, so the small edit
// and delete buttons, with a minimum width of 34 too, can be square.
V1ButtonStyle tableLayoutChipStyle(bool selected, qreal minWidth) {
    V1ButtonStyle style;
    style.height = 34;
    style.minWidth = minWidth;
    style.fontWeight = selected ? QFont::DemiBold : QFont::Normal;
    if (selected) style.gradient = V1Gradient{QColor(0xFF1E88E5), QColor(0xFF1565C0)};
    return style;
}

/// Starts a prompt task and lets it run on; the screen's pointers guard it.
void runTableLayoutTask(QCoro::Task<void>&& task) {
    // The task is moved into a parameter and so into the new coroutine's frame, which keeps it
    // alive until it is done. A capture would not do, as the lambda is gone after this statement.
    [](QCoro::Task<void> t) -> QCoro::Task<void> { co_await t; }(std::move(task));
}

}  // namespace

// Builds the fixed frame once: app bar, then a stack of two pages. What depends on data is left to
// rebuild(), called at the end after the signals are connected, so the first display and later
// updates take the same path.
TableLayoutScreen::TableLayoutScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent)
    : QWidget(parent), _state(TableLayoutState::fromContainer(container)) {
    setObjectName(QStringLiteral("TableLayoutScreen"));
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor::fromRgba(kit_colors::kPanel));
    dark.setColor(QPalette::WindowText, QColor::fromRgba(kit_colors::kFieldText));
    setPalette(dark);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // App bar: back, title, busy indicator, "Add Area".
    auto* bar = new QWidget;
    bar->setFixedHeight(52);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 6, 12, 6);
    auto* backButton = new V1Button(pickText(QStringLiteral("‹ Quay lại"), QStringLiteral("‹ Back"),
                                             QStringLiteral("‹ Retour")),
                                    [back] {
                                        if (back) back();
                                    });
    // keyPressEvent finds the button by this name to handle Escape, so the two must change
    // together.
    backButton->setObjectName(QStringLiteral("tableLayoutBack"));
    auto* title = new QLabel(table_layout_text::title());
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    _busy = new QProgressBar;
    // A range of 0 to 0 makes Qt draw a moving busy bar instead of a percentage.
    _busy->setRange(0, 0);
    _busy->setFixedSize(60, 6);
    _busy->setTextVisible(false);
    _busy->hide();
    // The button handlers are plain callables with no receiver object, so they carry this guarded
    // pointer and do nothing once the screen is gone.
    QPointer<TableLayoutScreen> self(this);
    _addAreaTop = new V1Button(QStringLiteral("+ ") + table_layout_text::addArea(), [self] {
        if (self) runTableLayoutTask(self->addArea());
    });
    _addAreaTop->setObjectName(QStringLiteral("addAreaTop"));
    barRow->addWidget(backButton);
    barRow->addSpacing(8);
    barRow->addWidget(title, 1);
    barRow->addWidget(_busy);
    barRow->addSpacing(8);
    barRow->addWidget(_addAreaTop);
    column->addWidget(bar);

    auto* pagesHost = new QWidget;
    _pages = new QStackedLayout(pagesHost);
    column->addWidget(pagesHost, 1);

    // No areas: a line and a button.
    auto* empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* none = new QLabel(table_layout_text::noArea());
    none->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(none);
    auto* addFirst = new V1Button(table_layout_text::addArea(), [self] {
        if (self) runTableLayoutTask(self->addArea());
    });
    addFirst->setObjectName(QStringLiteral("addAreaEmpty"));
    emptyColumn->addWidget(addFirst, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    // This has to be added first: rebuild() selects pages by number, 0 for this one and 1 for the
    // areas.
    _pages->addWidget(empty);

    // Areas: the chip strip, a rule and the grid.
    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    _strip = new V1NavStrip({}, V1NavStrip::Options{.height = 48, .insets = QMargins(8, 0, 8, 0)});
    contentColumn->addWidget(_strip);
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background:#555; border:none;"));
    contentColumn->addWidget(rule);
    _grid = new TableTileGrid;
    contentColumn->addWidget(_grid, 1);
    _pages->addWidget(content);

    // The grid reports only a position, which is looked up in a fresh list of the selected area's
    // tables. The range test drops a position that no longer fits, for example 5 when four tables
    // are left.
    connect(_grid, &TableTileGrid::editRequested, this, [this](int index) {
        const auto tables = _state->selectedTables();
        if (index >= 0 && index < int(tables.size())) runTableLayoutTask(editTable(tables[std::size_t(index)]));
    });
    connect(_grid, &TableTileGrid::deleteRequested, this, [this](int index) {
        const auto tables = _state->selectedTables();
        if (index >= 0 && index < int(tables.size())) runTableLayoutTask(deleteTable(tables[std::size_t(index)]));
    });
    connect(_grid, &TableTileGrid::addRequested, this, [this] { runTableLayoutTask(addTable()); });
    connect(_state.get(), &TableLayoutState::changed, this, &TableLayoutScreen::rebuild);
    connect(_state.get(), &TableLayoutState::message, this, [this](const QString& text) {
        PosSnackBar::show(this, text);
    });
    rebuild();
}

TableLayoutScreen::~TableLayoutScreen() = default;

// Redraws everything from the state, so it can be called at any time and any number of times. The
// tiles are replaced on each call; the chips only when they differ.
void TableLayoutScreen::rebuild() {
    const bool busy = _state->busy();
    _busy->setVisible(busy);
    _addAreaTop->setEnabled(!busy);
    _pages->setCurrentIndex(_state->areas().empty() ? 0 : 1);
    rebuildChips();
    // While a change runs, nothing else can be started from the chips or tiles.
    _strip->setEnabled(_state->interactive());
    _grid->setEnabled(_state->interactive());
    std::vector<TableTileItem> items;
    // The tiles must keep the order of selectedTables(), because the edit and delete signals send
    // back a tile's position in it. A capacity of 0 leaves the seats text empty.
    for (const auto& table : _state->selectedTables()) {
        items.push_back(TableTileItem{table.tableName,
                                      table.capacity > 0 ? table_layout_text::seats(table.capacity) : QString(),
                                      _state->isOccupied(table.tableId)});
    }
    _grid->setItems(std::move(items), table_layout_text::addTable());
}

// The chips are rebuilt only when the selection, an id, a name or the order has changed. Other
// changes, such as busy going on and off, leave the widgets and their focus alone.
void TableLayoutScreen::rebuildChips() {
    QString key = _state->selectedAreaId();
    // With "a1" selected and areas a1 "Hall" and a2 "Patio", the key is "a1", then a line with a1,
    // a tab and "Hall", then one with a2, a tab and "Patio". If chips ever show another field, it
    // must go into this key or they will not be refreshed.
    for (const auto& area : _state->areas()) key += QLatin1Char('\n') + area.areaId + QLatin1Char('\t') + area.areaName;
    if (key == _chipsShown) return;
    _chipsShown = key;
    QList<QWidget*> chips;
    QPointer<TableLayoutScreen> self(this);
    for (const auto& area : _state->areas()) {
        const bool selected = area.areaId == _state->selectedAreaId();
        auto* chip = new QWidget;
        chip->setObjectName(QStringLiteral("areaChip"));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        // Copied because `area` refers to an element of the state's list, and the handler is
        // called long after this loop has ended.
        const QString id = area.areaId;
        auto* name = new V1Button(area.areaName, [self, id] {
            if (self) self->_state->selectArea(id);
        }, tableLayoutChipStyle(selected, 80));
        name->setObjectName(QStringLiteral("areaChipName"));
        auto* edit = new V1Button(QStringLiteral("✎"), [self, area] {
            if (self) runTableLayoutTask(self->editArea(area));
        }, tableLayoutChipStyle(false, 34));
        edit->setObjectName(QStringLiteral("areaChipEdit"));
        edit->setToolTip(table_layout_text::editArea());
        auto* remove = new V1Button(QStringLiteral("✕"), [self, area] {
            if (self) runTableLayoutTask(self->deleteArea(area));
        }, tableLayoutChipStyle(false, 34));
        remove->setObjectName(QStringLiteral("areaChipDelete"));
        row->addWidget(name);
        row->addWidget(edit);
        row->addWidget(remove);
        chips.append(chip);
    }
    _strip->setItems(chips);
}

// On the page without areas the grid is not visible, and the focus is left as it is.
void TableLayoutScreen::focusTheTables() {
    // After a prompt or a question closed, however it closed: the tables,
    // not the button that opened it (a delete button would take the next
    // Enter and ask again).
    if (_grid && _grid->isVisible()) _grid->setFocus(Qt::OtherFocusReason);
}

// Asks a yes/no question in the danger style with "delete" as the yes label, so it suits deletions
// only. It touches no member after the wait; the caller must test its own pointer before going on.
QCoro::Task<bool> TableLayoutScreen::confirm(QString question) {
    V1ConfirmLabels labels;
    labels.danger = true;
    labels.yesLabel = table_layout_text::deleteButton();
    labels.noLabel = table_layout_text::cancelButton();
    co_return co_await showV1Confirm(this, question, table_layout_text::confirmTitle(), labels);
}

// The focus is moved back first, whatever the answer was. A cancelled prompt and an empty name
// then end the same way, without a call to the state.
QCoro::Task<void> TableLayoutScreen::addArea() {
    QPointer<TableLayoutScreen> self(this);
    const auto name = co_await promptAreaName(this, table_layout_text::addArea());
    if (self) self->focusTheTables();
    if (!self || !name || name->isEmpty()) co_return;
    co_await _state->addArea(*name);
}

// `area` is a copy of what the chip held when it was pressed. Clearing the name does not rename
// the area to nothing; it counts as a cancel.
QCoro::Task<void> TableLayoutScreen::editArea(Area area) {
    QPointer<TableLayoutScreen> self(this);
    const auto name = co_await promptAreaName(this, table_layout_text::editArea(), area.areaName);
    if (self) self->focusTheTables();
    if (!self || !name || name->isEmpty()) co_return;
    co_await _state->editArea(area, *name);
}

QCoro::Task<void> TableLayoutScreen::deleteArea(Area area) {
    QPointer<TableLayoutScreen> self(this);
    // Tested before asking, so the user is not asked to confirm a deletion that would be turned
    // down.
    if (_state->deleteAreaRefusal(area)) {
        co_await _state->deleteArea(area);  // refused there, with its message
        co_return;
    }
    const bool yes = co_await confirm(_state->deleteAreaQuestion(area));
    if (self) self->focusTheTables();
    if (!self || !yes) co_return;
    co_await _state->deleteArea(area);
}

QCoro::Task<void> TableLayoutScreen::addTable() {
    QPointer<TableLayoutScreen> self(this);
    // Read before the prompt opens: the table goes to the area that was selected then, even if the
    // selection changes during the wait. Without a selected area there is nowhere to put it, and
    // no prompt is shown.
    const QString areaId = _state->selectedAreaId();
    if (areaId.isEmpty()) co_return;
    const auto answer = co_await promptTable(this, table_layout_text::addTable());
    if (self) self->focusTheTables();
    // No test for an empty name is needed, unlike for areas: promptTable does not close with one.
    if (!self || !answer) co_return;
    co_await _state->addTable(areaId, answer->first, answer->second);
}

// The prompt starts with the current values. For a table with 4 seats, saving unchanged passes 4
// on, while clearing the seats field passes 0.
QCoro::Task<void> TableLayoutScreen::editTable(DiningTable table) {
    QPointer<TableLayoutScreen> self(this);
    const auto answer = co_await promptTable(this, table_layout_text::editTable(), table.tableName, table.capacity);
    if (self) self->focusTheTables();
    if (!self || !answer) co_return;
    co_await _state->editTable(table, answer->first, answer->second);
}

// Same order as deleteArea: refusal first, then the question, then the focus, then the deletion,
// which runs only if the screen still exists and the answer was yes.
QCoro::Task<void> TableLayoutScreen::deleteTable(DiningTable table) {
    QPointer<TableLayoutScreen> self(this);
    if (_state->deleteTableRefusal(table)) {
        co_await _state->deleteTable(table);  // refused there, with its message
        co_return;
    }
    const bool yes = co_await confirm(_state->deleteTableQuestion(table));
    if (self) self->focusTheTables();
    if (!self || !yes) co_return;
    co_await _state->deleteTable(table);
}

void TableLayoutScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Goes through the button, so Escape and a press on "Back" run the same handler. The event
        // is not passed on, so parent widgets do not act on the same key.
        if (auto* back = findChild<V1Button*>(QStringLiteral("tableLayoutBack"))) back->click();
        return;
    }
    // The strip and the grid are disabled during a change, but that does not stop keys that reach
    // the screen itself, hence the test here. Insert adds an area while there is none and
    // otherwise a table to the selected area.
    if (event->key() == Qt::Key_Insert && _state->interactive()) {
        runTableLayoutTask(_state->areas().empty() ? addArea() : addTable());
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vyk
