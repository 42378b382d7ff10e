/*
 * Lets the user search sales documents by text, days and, for orders, status, then pick one.
 * InvoiceLookupState does the searching and holds the filters, results and selection; the view
 * passes input to it and redraws in bind() whenever it reports a change. In the other direction
 * the state speaks through Host, which shows progress and messages and delivers the picked
 * document. The same view serves inside a dialog, where closing carries the document or nothing
 * back to the awaiting caller.
 */
#include "ui/screens/orders/invoice_lookup_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "application/orders/order_cells.h"
#include "application/orders/order_page_source.h"
#include "application/orders/orders_table_models.h"
#include "application/orders/orders_texts.h"
#include "application/orders/orders_wiring.h"
#include "core/date_formats.h"
#include "core/order_status_labels.h"
#include "l10n/app_localizations.h"
#include "ui/screens/orders/orders_date_pickers.h"
#include "ui/screens/orders/orders_progress.h"
#include "ui/screens/orders/orders_table_view.h"
#include "ui/widgets/horizontal_wheel_scroll.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_dropdown.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

// The state's way back to the screen. It holds the view weakly, so a call that arrives from a
// still running task after the view is gone does nothing, and isShown() tells the state so.
class InvoiceLookupView::Host final : public InvoiceLookupHost {
public:
    explicit Host(InvoiceLookupView& view) : _view(&view) {}
    bool isShown() const override { return !_view.isNull(); }
    void snack(const QString& text) override {
        if (_view) PosSnackBar::show(_view, text);
    }
    void showProgress() override {
        if (_view) _view->_progress->show();
    }
    void hideProgress() override {
        if (_view) _view->_progress->hide();
    }
    void deliver(const SaleDocument& document) override {
        if (!_view) return;
        // onPicked wins when both callbacks are set, and the view then stays open unless that
        // callback closes it. With only close set, as in the dialog, the document becomes the
        // result.
        if (_view->_options.onPicked) {
            _view->_options.onPicked(document);
        } else if (_view->_options.close) {
            _view->_options.close(document);
        }
    }

private:
    QPointer<InvoiceLookupView> _view;
};

namespace {

QLabel* lookupCaption(const QString& text) {
    auto* label = new QLabel(text);
    label->setFont(kitFont(14));
    label->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    return label;
}

}  // namespace

InvoiceLookupView::InvoiceLookupView(ProviderContainer& container, Options options, QWidget* parent)
    : InvoiceLookupView(ordersServicesOf(container, QStringLiteral("ui")), std::move(options), parent) {}

InvoiceLookupView::InvoiceLookupView(OrdersServices services, Options options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("invoiceLookupView"));
    // The order matters: the state is given the host by reference, and the host shows and hides
    // the progress object, so both must exist first.
    _progress = std::make_unique<OrdersProgress>(this);
    _host = std::make_unique<Host>(*this);
    _state = std::make_unique<InvoiceLookupState>(std::move(services), *_host, _options.mode, _options.onlyCustomerId);
    // build() already asks the state for its mode and empty text, and bind() writes to widgets
    // that build() creates, so the three steps cannot be swapped. The direct bind() fills in the
    // dates before the first change is reported.
    build();
    connect(_state.get(), &InvoiceLookupState::changed, this, [this] { bind(); });
    bind();
}

InvoiceLookupView::~InvoiceLookupView() = default;

// Creates the widgets once. Whatever depends on changing state, such as the day labels, the
// message, the visible page and the Select handler, is left to bind().
void InvoiceLookupView::build() {
    const OrdersTexts texts{appL10n()};
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#invoiceLookupView { background: #1E1E1E; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(_state->ordersMode() ? texts.findOrders() : texts.findInvoices());
    title->setObjectName(QStringLiteral("lookupTitle"));
    title->setStyleSheet(QStringLiteral("color: white; font-size: 19px; font-weight: 700;"));
    titleRow->addWidget(title, 1);
    if (inDialog()) {
        auto* close = new V1Button(QStringLiteral("✕  ") + texts.close(), [this] {
            if (_options.close) _options.close(std::nullopt);
        });
        close->setObjectName(QStringLiteral("lookupTitleClose"));
        titleRow->addWidget(close);
    }
    column->addLayout(titleRow);

    auto* filterBox = new QWidget;
    auto* filters = new QHBoxLayout(filterBox);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->setSpacing(8);
    filters->addWidget(lookupCaption(texts.search()));
    _search = new V1TextInput(V1TextInputOptions{});
    _search->setObjectName(QStringLiteral("lookupSearch"));
    // The search field gives way in a narrow window; the days and Find keep
    // their whole texts.
    _search->setMinimumWidth(120);
    _search->setMaximumWidth(inDialog() ? 260 : 200);
    filters->addWidget(_search, 1);
    if (_state->ordersMode()) {
        filters->addWidget(lookupCaption(texts.status()));
        QList<V1MenuItem> items;
        for (const auto& [value, label] : orderStatusFilterOptions(appL10n())) items.push_back({value, label});
        auto* status = new V1Dropdown(QString(), items, [this](const QVariant& value) {
            // The returned task starts at once and goes on by itself after this local is gone; the
            // handler does not wait for it. The other handlers with such a local work the same
            // way.
            auto running = _state->setStatusFilter(value.toString());
        });
        status->setObjectName(QStringLiteral("lookupStatus"));
        status->setMinimumWidth(150);
        filters->addWidget(status);
    }
    filters->addWidget(lookupCaption(texts.from()));
    _from = new V1Button(QString(), [this] { pickDay(true); });
    _from->setObjectName(QStringLiteral("lookupFrom"));
    filters->addWidget(_from);
    filters->addWidget(lookupCaption(texts.to()));
    _to = new V1Button(QString(), [this] { pickDay(false); });
    _to->setObjectName(QStringLiteral("lookupTo"));
    filters->addWidget(_to);
    auto* find = new V1Button(texts.find(), [this] { auto running = _state->find(_search->lineEdit()->text()); });
    find->setObjectName(QStringLiteral("lookupFind"));
    // Fixed sizes keep the layout from squeezing these buttons when the row gets narrow.
    for (V1Button* whole : {_from, _to, find}) whole->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    filters->addWidget(find);
    filters->addStretch();  // what the search field leaves
    column->addWidget(filterBox);

    _message = new QLabel;
    _message->setObjectName(QStringLiteral("lookupMessage"));
    _message->setWordWrap(true);
    // Plain text shows a message exactly as it is, even if it contains characters that look like
    // markup.
    _message->setTextFormat(Qt::PlainText);
    _message->setFont(kitFont(14));
    _message->setStyleSheet(QStringLiteral("background: #4A3A12; color: #FFE08A; padding: 8px 12px;"));
    column->addWidget(_message);

    // The order in which pages are added is the index bind() uses: 0 loading, 1 empty, 2 table.
    _body = new QStackedWidget;
    _body->addWidget(ordersLoadingPage());
    _empty = new QLabel(_state->emptyText());
    _empty->setObjectName(QStringLiteral("lookupEmpty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setFont(kitFont(16));
    _empty->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
    _body->addWidget(_empty);
    _table = new OrdersTableView;
    // A single tap only selects, so a row can be looked at first and then taken with Select;
    // opening the row confirms it directly.
    _table->openOnSingleTap = false;
    _table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    HorizontalWheelScroll::install(_table);
    _model = new LookupResultsModel(_table);
    _table->setModel(_model);
    {
        // The base widths; what the table has beyond them goes to the code.
        std::vector<int> base;
        for (double width : kInvoiceBaseColumnWidths) base.push_back(static_cast<int>(width));
        _table->setColumnLayout(std::move(base), {0, 1, 0, 0, 0, 0, 0, 0, 0}, {kOrdersCustomerColumn});
    }
    _table->onSelect = [this](int row) {
        // documentAt gives null for a row that has no document, and the selection then stays as it
        // was.
        if (const SaleDocument* document = _model->documentAt(row)) _state->select(*document);
    };
    _table->onOpen = [this](int row) {
        if (const SaleDocument* document = _model->documentAt(row)) {
            // Selected first, so the state's selection and the document being confirmed are the
            // same one.
            _state->select(*document);
            auto running = _state->confirm(*document);
        }
    };
    _table->onBack = [this] {
        if (_options.close) _options.close(std::nullopt);
    };
    _body->addWidget(_table);
    column->addWidget(_body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (inDialog()) {
        auto* close = new V1Button(texts.close(), [this] {
            if (_options.close) _options.close(std::nullopt);
        });
        close->setObjectName(QStringLiteral("lookupClose"));
        buttons->addWidget(close);
    }
    // Starts without a handler; bind() gives it one as soon as a document is selected.
    _select = new V1Button(texts.select(), {});
    _select->setObjectName(QStringLiteral("lookupSelect"));
    buttons->addWidget(_select);
    column->addLayout(buttons);
}

// Brings the widgets in line with the state. It runs on every change, so it has to be repeatable
// and must not disturb what is already right.
void InvoiceLookupView::bind() {
    const InvoiceLookupState& state = *_state;
    const DateFormatter day = dayFormat(appL10n().localeName());
    // The days are converted to local time before formatting, so the label shows the user's
    // calendar day.
    _from->setText(day.format(state.from().toLocal()) + QString());
    _to->setText(day.format(state.to().toLocal()) + QString());
    // A date is never cut: its button is at least as wide as its label.
    _from->setMinimumWidth(_from->sizeHint().width());
    // Measured after the new text is set, as the size hint follows the label.
    _to->setMinimumWidth(_to->sizeHint().width());
    _message->setText(state.message().value_or(QString()));
    // A message from the last search stays hidden while a new one is loading.
    _message->setVisible(!state.loading() && state.message().has_value());
    // Compared by pointer: the model gets a new source only when the state holds a different
    // results object. Changes such as a new selection leave the model alone, so the table is not
    // reset each time.
    if (state.results().get() != _shownSource.get()) {
        _shownSource = state.results();
        _model->setSource(state.results(), state.ordersMode(), appL10n());
    }
    if (state.loading()) {
        _body->setCurrentIndex(0);
    } else if (state.resultCount() == 0) {
        _body->setCurrentIndex(1);
    } else {
        _body->setCurrentIndex(2);
        if (state.selectedId()) {
            const int row = _model->rowOf(*state.selectedId());
            // A selected document that is not among the rows gives a negative row and is skipped.
            // The current row is moved only if it differs, so a repeated bind does not touch the
            // table.
            if (row >= 0 && _table->currentIndex().row() != row) _table->setCurrentIndex(_model->index(row, 1));
        }
    }
    // With nothing selected the button gets an empty handler, which also removes the one from an
    // earlier selection.
    _select->setOnPressed(state.selected() ? V1Button::Handler([this] { auto running = _state->confirmSelected(); })
                                           : V1Button::Handler());
}

// Starts the first search on the first show only; hiding and showing the view again keeps the
// results.
void InvoiceLookupView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_loadedOnce) return;
    _loadedOnce = true;
    // Put off to the next turn of the event loop, so the show is finished before loading begins
    // and the focus is set. With this as the context, the call is dropped if the view is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        auto running = _state->load();
        _search->lineEdit()->setFocus();
    });
}

void InvoiceLookupView::keyPressEvent(QKeyEvent* event) {
    // Escape is taken only when there is something to close; otherwise it passes on to the parent
    // widgets.
    if (event->key() == Qt::Key_Escape && _options.close) {
        _options.close(std::nullopt);
        event->accept();
        return;
    }
    // Enter in the search field only keeps its text.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && _search->isAncestorOf(focusWidget())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Lets the user pick the first (true) or last (false) day. The picker opens on the state's present
// day in local time.
void InvoiceLookupView::pickDay(bool from) {
    const QPointer<InvoiceLookupView> self(this);
    const QDate current = (from ? _state->from() : _state->to()).toLocal().toQDateTime().date();
    const QString title = from ? OrdersTexts{appL10n()}.from() : OrdersTexts{appL10n()}.to();
    // The lambda captures nothing on purpose. Captures live in the lambda object, which is gone
    // once this statement ends, while the coroutine is still waiting; parameters are copied into
    // the coroutine and stay valid.
    [](QPointer<InvoiceLookupView> view, QDate day, QString heading, bool start) -> QCoro::Task<void> {
        const auto picked = co_await showOrdersDatePicker(view, day, heading);
        // The view may have been closed while the picker was open, so it is tested before its
        // state is used. No date leaves the filter unchanged.
        if (!view || !picked) co_return;
        if (start) {
            co_await view->_state->setFromDay(*picked);
        } else {
            co_await view->_state->setToDay(*picked);
        }
    }(self, current, title, from);
}

namespace {

/// The dialog's frame: the view 40 pixels in from the window, at most
/// 1100 × 640.
class LookupDialogPanel : public QWidget {
public:
    LookupDialogPanel(QWidget* window, QWidget* view) : _window(window) {
        setObjectName(QStringLiteral("lookupDialog"));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#lookupDialog { background: #1E1E1E; border: 3px solid #555555; }"));
        auto* column = new QVBoxLayout(this);
        // Leaves room for the 3 pixel border, which the view would otherwise cover.
        column->setContentsMargins(3, 3, 3, 3);
        column->addWidget(view);
    }
    // The window decides the size, not the content's wrapped texts.
    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override {
        // Without a window there is nothing to measure against, so the largest size is used.
        if (!_window) return QSize(1100, 640);
        // The 80 is 40 pixels on each side. A 1000 × 700 window gives 920 × 620, while a 1920 ×
        // 1080 one gives the full 1100 × 640.
        return QSize(std::min(1100, _window->width() - 80), std::min(640, _window->height() - 80));
    }

private:
    QPointer<QWidget> _window;
};

}  // namespace

// Runs the lookup as a dialog on ready-made services. onPicked is left unset, so a picked document
// reaches options.close and becomes the result.
QCoro::Task<std::optional<SaleDocument>> showInvoiceLookupDialogWith(QWidget* context, OrdersServices services,
                                                                     LookupMode mode, QString onlyCustomerId) {
    QWidget* window = context ? context->window() : nullptr;
    const V1DialogBuilder builder = [services, mode, onlyCustomerId, window](V1DialogRoute& route) -> QWidget* {
            InvoiceLookupView::Options options;
            options.mode = mode;
            options.onlyCustomerId = onlyCustomerId;
            // The view's tasks can finish after the dialog is gone, so the route is held weakly
            // and a late close is ignored.
            QPointer<V1DialogRoute> target(&route);
            options.close = [target](std::optional<SaleDocument> document) {
                if (!target) return;
                if (document) {
                    // The route takes its result as std::any, so the type put in must be the
                    // SaleDocument that showV1Dialog is asked for below.
                    target->close(std::any(*document));
                } else {
                    // Leaving without a document dismisses the route instead of closing it with a
                    // value, and the caller gets nothing.
                    target->dismiss();
                }
            };
            auto* view = new InvoiceLookupView(services, options);
            return new LookupDialogPanel(window, view);
        };
    co_return co_await showV1Dialog<SaleDocument>(context, builder);
}

QCoro::Task<std::optional<SaleDocument>> showInvoiceLookupDialog(QWidget* context, ProviderContainer& container,
                                                                 LookupMode mode, QString onlyCustomerId) {
    // The services are a local of this coroutine, so they last for the whole wait on the dialog.
    const OrdersServices services = ordersServicesOf(container, kOrdersUiLogTag);
    co_return co_await showInvoiceLookupDialogWith(context, services, mode, onlyCustomerId);
}

// The same dialog fixed to orders mode, which adds the status filter and changes the title.
QCoro::Task<std::optional<SaleDocument>> showOrderLookupDialog(QWidget* context, ProviderContainer& container,
                                                               QString onlyCustomerId) {
    co_return co_await showInvoiceLookupDialog(context, container, LookupMode::orders, std::move(onlyCustomerId));
}

}  // namespace vyk
