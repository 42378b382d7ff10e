/*
 * Lets staff give a waiting booking a table, through two dialogs. The outer one lists the bookings
 * that an ArrangeTableState finds for a search text and a date range; the inner one offers areas
 * and free tables from a TablePickState. Button callbacks pass input to the state, and its changed
 * signal brings the result back to the widgets through refresh and reloadRows. Each dialog shares
 * its view struct among its callbacks by shared_ptr and holds the widgets by QPointer. The steps
 * that wait for a further dialog are coroutines, and test afterwards that the dialog and its state
 * still exist.
 */
#include "ui/widgets/booking/arrange_table_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <algorithm>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "application/booking/booking_texts.h"
#include "ui/widgets/booking/booking_list_model.h"
#include "ui/widgets/pos_palette.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_date_time_pickers.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

namespace {

// Choosing a chip changes its colours, border and font weight but not its height, so a row of
// chips stays as tall when it is rebuilt. The table tiles take the same style and raise the height
// to 60.
V1ButtonStyle arrangeChipStyle(bool chosen) {
    V1ButtonStyle style;
    style.height = 34;
    style.minWidth = 60;
    if (chosen) {
        style.gradient = V1Gradient{QColor(0xFF1E88E5), QColor(0xFF1565C0)};
        style.borderColor = QColor::fromRgba(kit_colors::kFocusRing);
        style.fontWeight = QFont::DemiBold;
    }
    return style;
}

QLabel* arrangeFilterLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color:#F0F0F0;"));
    return label;
}

/// The widgets of an open table picker, rebuilt on every choice.
struct BookingPickerView {
    // The view's own copy of the choice: the buttons change it, and refresh draws from it.
    TablePickState pick;
    QPointer<QWidget> areas;
    QPointer<QWidget> tiles;
    QPointer<V1Button> confirm;
    void refresh();
};

// Empties a box so that refresh can fill it again. The children go through deleteLater, but the
// layout is deleted at once, because a QWidget that still has a layout does not accept another. On
// the first refresh there are no children, and deleting a null layout does nothing.
void clearBookingPickerBox(QWidget* box) {
    if (!box) return;
    for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->deleteLater();
    delete box->layout();
}

// Rebuilds both boxes from pick rather than updating buttons in place, so the highlight, the
// tables on offer and the confirm button follow from the same state.
void BookingPickerView::refresh() {
    clearBookingPickerBox(areas);
    clearBookingPickerBox(tiles);
    if (areas) {
        auto* row = new QHBoxLayout(areas);
        row->setContentsMargins(0, 0, 0, 0);
        for (const auto& area : pick.areas()) {
            const QString id = area.areaId;
            auto* button = new V1Button(area.areaName, [this, id] {
                pick.chooseArea(id);
                // The rebuild removes the pressed button, so it waits for the event loop, when
                // this callback has returned. With the box as context, the call is dropped if the
                // box is destroyed first. The raw this stays valid because the confirm button's
                // callback holds the view.
                QTimer::singleShot(0, areas, [this] { refresh(); });
            }, arrangeChipStyle(pick.chosenArea() == id));
            button->setObjectName(QStringLiteral("pickArea"));
            row->addWidget(button);
        }
        row->addStretch(1);
        // Without areas the row is hidden instead of leaving an empty strip above the tables.
        areas->setVisible(!pick.areas().empty());
    }
    if (tiles) {
        auto* grid = new QGridLayout(tiles);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(8);
        const auto visible = pick.visibleTables();
        if (visible.empty()) {
            auto* none = new QLabel(booking_text::noFreeTableInArea());
            none->setObjectName(QStringLiteral("pickNone"));
            none->setAlignment(Qt::AlignCenter);
            grid->addWidget(none, 0, 0);
        }
        for (std::size_t i = 0; i < visible.size(); ++i) {
            const DiningTable table = visible[i];
            // Compared by id, since the tiles are built from a fresh list each time. With no table
            // chosen, no tile is highlighted.
            const bool chosen = pick.chosenTable() && pick.chosenTable()->tableId == table.tableId;
            V1ButtonStyle style = arrangeChipStyle(chosen);
            style.height = 60;
            auto* tile = new V1Button(table.tableName, [this, table] {
                pick.chooseTable(table);
                QTimer::singleShot(0, tiles, [this] { refresh(); });
            }, style);
            tile->setMaximumWidth(120);
            tile->setObjectName(QStringLiteral("pickTable"));
            // Four tiles to a row: the sixth table (i = 5) lands in row 1, column 1.
            grid->addWidget(tile, int(i / 4), int(i % 4));
        }
    }
    // Evaluated on each rebuild, so a choice that pick no longer holds also disables the button.
    if (confirm) confirm->setEnabled(pick.chosenTable().has_value());
}

/// The widgets of an open arranging dialog.
struct ArrangeDialogView {
    // Owned here but reset when the dialog's body is destroyed. The view itself can live longer,
    // held by a waiting coroutine, so a null state means that the dialog is gone.
    std::unique_ptr<ArrangeTableState> state;
    BookingListModel* model = nullptr;
    QPointer<QTableView> table;
    QPointer<QLabel> placeholder;
    QPointer<QStackedLayout> pages;
    QPointer<V1Button> from;
    QPointer<V1Button> to;
    QPointer<QLabel> error;
    // The list version now in the table; -1 stands for nothing loaded yet.
    int shownVersion = -1;

    void refresh() {
        if (!state) return;
        if (from) from->setText(state->from().toString(QStringLiteral("dd/MM/yyyy")));
        if (to) to->setText(state->to().toString(QStringLiteral("dd/MM/yyyy")));
        QString shown;
        // The first match wins: loading hides an earlier error, and an error hides the message for
        // an empty list. If none applies, shown stays empty and the table is displayed.
        if (state->loading()) shown = QStringLiteral("…");
        else if (!state->listError().isEmpty()) shown = state->listError();
        else if (state->bookings().empty()) shown = booking_text::noneWaiting();
        if (placeholder) placeholder->setText(shown);
        // Page 0 is the table and page 1 the placeholder, in the order showArrangeTableForm adds
        // them to the stack.
        if (pages) pages->setCurrentIndex(shown.isEmpty() ? 0 : 1);
        if (error) {
            // The line keeps its place, so the list does not move when it shows.
            error->setText(state->actionError());
        }
    }
    // Replaces the rows and puts the highlight back, which a model reset clears. The version is
    // stored first: selectRow fires currentRowChanged, whose handler calls select on the state,
    // and a changed signal from there must not start another reload.
    void reloadRows() {
        shownVersion = state->listVersion();
        model->setBookings(state->bookings());
        if (state->selectedId() && table) {
            // The booking may have moved to another row or left the list, so it is looked up by
            // id; -1 leaves the table without a highlight.
            const int row = model->rowOf(*state->selectedId());
            if (row >= 0) table->selectRow(row);
        }
        refresh();
    }
};

}  // namespace

// Works on a copy of pick, so the caller's state is untouched until it uses the answer. Dismissing
// the dialog yields an empty result.
QCoro::Task<std::optional<std::pair<DiningTable, std::optional<QString>>>> showBookingTablePicker(
    QWidget* context, TablePickState pick) {
    using Answer = std::pair<DiningTable, std::optional<QString>>;
    V1DialogBuilder builder = [pick](V1DialogRoute& route) -> QWidget* {
        QPointer<V1DialogRoute> r(&route);
        // Shared because the confirm callback outlives this builder; the widgets are attached to
        // the view one by one below.
        auto view = std::make_shared<BookingPickerView>(BookingPickerView{pick, {}, {}, {}});
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        view->areas = new QWidget;
        view->tiles = new QWidget;
        view->tiles->setMinimumHeight(140);
        column->addWidget(view->areas);
        column->addSpacing(10);
        column->addWidget(view->tiles, 1);
        V1ButtonStyle main;
        main.gradient = pos_palette::kSaveGradient();
        view->confirm = new V1Button(booking_text::arrangeTable(), [view, r] {
            // Tests the choice again at the press, since dereferencing an empty optional would be
            // undefined.
            if (!r || !view->pick.chosenTable()) return;
            r->close(Answer{*view->pick.chosenTable(), view->pick.chosenAreaName()});
        }, main);
        view->confirm->setObjectName(QStringLiteral("pickConfirm"));
        auto* cancel = new V1Button(QStringLiteral("Cancel"), [r] {
            if (r) r->dismiss();
        });
        // Runs after confirm is assigned, so that the button already has the right enabled state
        // when the dialog opens.
        view->refresh();
        return new V1Dialog(route, V1DialogOptions{.title = booking_text::arrangeTable(),
                                                   .body = body,
                                                   .width = 560,
                                                   .actions = {view->confirm, cancel},
                                                   .bodyInsets = QMargins(20, 16, 20, 10)});
    };
    co_return co_await showV1Dialog<Answer>(context, builder);
}

// Builds the dialog and wires it to its state. Editing the search text just stores it; Enter, Find
// or a newly picked day starts a search, and so does the opening of the dialog. A booking can be
// chosen by mouse or keyboard, then arranged or cancelled with the two action buttons.
QCoro::Task<bool> showArrangeTableForm(QWidget* context, ArrangeTableState::Services services) {
    // The caller's widget may be destroyed while the dialog is open; the pointer then turns null
    // and the closing message is skipped.
    QPointer<QWidget> screen(context);
    V1DialogBuilder builder = [services, screen](V1DialogRoute& route) -> QWidget* {
        QPointer<V1DialogRoute> r(&route);
        auto view = std::make_shared<ArrangeDialogView>();
        view->state = std::make_unique<ArrangeTableState>(services);
        auto* body = new QWidget;
        // The body owns the model, so both go together and the view's raw pointer needs no delete.
        view->model = new BookingListModel(body);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);

        // Filter row.
        auto* filter = new QWidget;
        auto* filterRow = new QHBoxLayout(filter);
        filterRow->setContentsMargins(0, 0, 0, 0);
        // Enter hands over the text before searching, so the search does not depend on an earlier
        // textChanged.
        auto* search = new V1TextInput(V1TextInputOptions{.onSubmitted = [view](const QString& text) {
            view->state->setSearchText(text);
            view->state->search();
        }});
        search->setObjectName(QStringLiteral("arrangeSearch"));
        QObject::connect(search, &V1TextInput::textChanged, search,
                         [view](const QString& text) { view->state->setSearchText(text); });
        auto pickDay = [view, body](bool start) {
            // What the coroutine needs comes in as parameters, which are copied into its frame.
            // Captures would stay in the temporary lambda object, which is gone once the first
            // wait returns control to the button.
            [](std::shared_ptr<ArrangeDialogView> v, QPointer<QWidget> at, bool first) -> QCoro::Task<void> {
                const int year = QDate::currentDate().year();
                const QDate current = first ? v->state->from() : v->state->to();
                // The range is taken from the current year: during 2030 it runs from 1 January
                // 2028 to 1 January 2032.
                const auto day = co_await showV1DatePicker(at, current, QDate(year - 2, 1, 1), QDate(year + 2, 1, 1));
                // Covers a picker closed without a day as well as a dialog that went away in the
                // meantime.
                if (!day || !at || !v->state) co_return;
                if (first) v->state->setFrom(*day);
                else v->state->setTo(*day);
                v->state->search();
            }(view, body, start);
        };
        V1ButtonStyle small;
        small.height = 34;
        // Created without text; refresh writes the date from the state.
        view->from = new V1Button(QString(), [pickDay] { pickDay(true); }, small);
        view->from->setObjectName(QStringLiteral("arrangeFrom"));
        view->to = new V1Button(QString(), [pickDay] { pickDay(false); }, small);
        view->to->setObjectName(QStringLiteral("arrangeTo"));
        auto* find = new V1Button(QStringLiteral("Find"), [view] { view->state->search(); }, small);
        find->setObjectName(QStringLiteral("arrangeFind"));
        filterRow->addWidget(arrangeFilterLabel(QStringLiteral("Search")));
        filterRow->addWidget(search, 1);
        filterRow->addWidget(arrangeFilterLabel(QStringLiteral("From")));
        filterRow->addWidget(view->from);
        filterRow->addWidget(arrangeFilterLabel(QStringLiteral("To")));
        filterRow->addWidget(view->to);
        filterRow->addWidget(find);
        column->addWidget(filter);

        // The list, or its placeholder.
        auto* listHost = new QWidget;
        view->pages = new QStackedLayout(listHost);
        view->table = new QTableView;
        view->table->setObjectName(QStringLiteral("arrangeTable"));
        // Must come before the column widths and the selection connection below: the model
        // supplies the columns, and setModel creates the selection model.
        view->table->setModel(view->model);
        view->table->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->table->setSelectionMode(QAbstractItemView::SingleSelection);
        view->table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->table->setWordWrap(false);
        view->table->setTextElideMode(Qt::ElideRight);
        view->table->verticalHeader()->hide();
        view->table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->table->setStyleSheet(QStringLiteral(
            "QTableView{background:#2B2B2B;color:#F0F0F0;gridline-color:#444;selection-background-color:#1E88E5;}"
            "QTableView:focus{border:2px solid #F9D134;}"
            "QHeaderView::section{background:#3A3A3A;color:#F0F0F0;border:none;padding:4px;}"));
        // Each column at least as wide as its heading, measured with the
        // section style above.
        QHeaderView* heading = view->table->horizontalHeader();
        // Qt normally polishes a widget just before it is first shown. Forcing it here lets the
        // size hints count the heading's style sheet padding.
        heading->ensurePolished();
        const auto& widths = BookingListModel::columnWidths();
        // The larger value wins: a column of 40 whose heading needs 52 becomes 52, while one of
        // 150 stays at 150.
        for (std::size_t i = 0; i < widths.size(); ++i)
            view->table->setColumnWidth(int(i), std::max(widths[i], heading->sectionSizeHint(int(i))));
        view->placeholder = new QLabel;
        view->placeholder->setObjectName(QStringLiteral("arrangePlaceholder"));
        view->placeholder->setAlignment(Qt::AlignCenter);
        view->placeholder->setWordWrap(true);
        view->pages->addWidget(view->table);
        view->pages->addWidget(view->placeholder);
        listHost->setMinimumHeight(220);
        column->addWidget(listHost, 1);

        view->error = new QLabel;
        view->error->setObjectName(QStringLiteral("arrangeError"));
        view->error->setMinimumHeight(20);
        view->error->setStyleSheet(QStringLiteral("color:#FF6B5A;"));
        column->addWidget(view->error);

        // Opens the table picker for the selected booking and closes this dialog once the state
        // accepts the table. Shared by the button and the double click.
        auto arrange = [view, r, screen, body] {
            [](std::shared_ptr<ArrangeDialogView> v, QPointer<V1DialogRoute> route, QPointer<QWidget> at,
               QPointer<QWidget> host) -> QCoro::Task<void> {
                auto pick = v->state->openPicker();
                // No picker came back from the state, so there is nothing to ask.
                if (!pick) co_return;
                const auto chosen = co_await showBookingTablePicker(host, std::move(*pick));
                if (!chosen || !route || route->isClosed() || !v->state) co_return;
                // On a refusal the dialog stays open, and refresh can show the state's
                // actionError.
                if (!v->state->arrange(chosen->first, chosen->second)) co_return;
                // Read before closing, because destroying the body resets the state. The message
                // then appears over the caller's screen, as this dialog is leaving.
                const QString message = v->state->message();
                route->close(true);
                if (at) PosSnackBar::show(at, message);
            }(view, r, screen, body);
        };
        // The button labelled Cancel cancels the selected booking, not the dialog, so it asks
        // first. An empty question from the state ends it without asking, and the dialog stays
        // open afterwards.
        auto cancelBooking = [view, r, body] {
            [](std::shared_ptr<ArrangeDialogView> v, QPointer<V1DialogRoute> route,
               QPointer<QWidget> host) -> QCoro::Task<void> {
                const auto question = v->state->cancelQuestion();
                if (!question) co_return;
                V1ConfirmLabels labels;
                labels.danger = true;
                const bool yes = co_await showV1Confirm(host, *question, booking_text::cancelBookingTitle(), labels);
                if (!yes || !route || route->isClosed() || !v->state) co_return;
                v->state->cancelSelected();
            }(view, r, body);
        };
        QObject::connect(view->table, &QTableView::clicked, body, [view](const QModelIndex& index) {
            if (const SaleDocument* booking = view->model->bookingAt(index.row())) view->state->select(booking->id);
        });
        QObject::connect(view->table, &QTableView::doubleClicked, body, [view, arrange](const QModelIndex& index) {
            // Selects the row under the pointer first, so that arrange works on the booking that
            // was double-clicked.
            if (const SaleDocument* booking = view->model->bookingAt(index.row())) view->state->select(booking->id);
            arrange();
        });
        // Follows the keyboard, which moves the current row without a click. When no row is
        // current, index.row() is -1 and bookingAt returns null, leaving the state's selection as
        // it was.
        QObject::connect(view->table->selectionModel(), &QItemSelectionModel::currentRowChanged, body,
                         [view](const QModelIndex& current) {
                             if (const SaleDocument* booking = view->model->bookingAt(current.row()))
                                 view->state->select(booking->id);
                         });
        QObject::connect(view->state.get(), &ArrangeTableState::changed, body, [view] { view->refresh(); });
        QObject::connect(view->state.get(), &ArrangeTableState::toast, body, [body](const QString& text) {
            PosSnackBar::show(body->window(), text);
        });
        // A reload changes the rows; a selection alone only the highlight.
        QObject::connect(view->state.get(), &ArrangeTableState::changed, body, [view] {
            if (view->state->listVersion() != view->shownVersion) view->reloadRows();
        });
        auto* arrangeButton = new V1Button(booking_text::arrangeTable(), arrange);
        arrangeButton->setObjectName(QStringLiteral("arrangeButton"));
        auto* cancelButton = new V1Button(QStringLiteral("Cancel"), cancelBooking);
        cancelButton->setObjectName(QStringLiteral("arrangeCancel"));
        // The callbacks and waiting coroutines may still hold the view, so the state is ended
        // explicitly with the body. Their null tests rely on this.
        QObject::connect(body, &QObject::destroyed, [view] { view->state.reset(); });
        view->refresh();
        // The first reading waits for the dialog's first frame.
        QTimer::singleShot(0, body, [view] { view->state->search(); });
        return new V1Dialog(route, V1DialogOptions{.title = booking_text::arrangeTable(),
                                                   .body = body,
                                                   .width = 820,
                                                   .actions = {arrangeButton, cancelButton},
                                                   .bodyInsets = QMargins(16, 12, 16, 8)});
    };
    // Dismissing the dialog gives no value, which counts as no table arranged.
    const auto result = co_await showV1Dialog<bool>(context, builder);
    co_return result.value_or(false);
}

QCoro::Task<bool> showArrangeTableDialog(QWidget* context, ProviderContainer& container) {
    auto services = ArrangeTableState::servicesFrom(container);
    co_return co_await showArrangeTableForm(context, services);
}

}  // namespace vyk
