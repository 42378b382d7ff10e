/*
 * Lays out the orders browser and connects it to OrdersBrowserState and OrderActions. build()
 * creates the widgets once; bind() then copies the state into them on each change, button handlers
 * included, while input goes back as calls on the state. The state and the actions reach the
 * screen through two small host objects. The first show starts the first load. The range picker
 * and the order sheet run as coroutines that hold a QPointer to the screen and test it again after
 * the wait, because the screen may be gone by then.
 */
#include "ui/screens/orders/orders_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "application/orders/orders_browser_state.h"
#include "application/orders/orders_table_models.h"
#include "application/orders/orders_texts.h"
#include "application/orders/orders_wiring.h"
#include "l10n/app_localizations.h"
#include "ui/screens/orders/order_sheet.h"
#include "ui/screens/orders/orders_date_pickers.h"
#include "ui/screens/orders/orders_progress.h"
#include "ui/screens/orders/orders_table_view.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

// Carries the browser state's requests to the screen. With a null screen pointer the calls do
// nothing and isShown() answers false. Progress goes to the screen's single OrdersProgress, which
// ActionsHost shares, so overlapping work from both sides is counted together and the indicator
// stays until the last of it ends.
class OrdersScreen::Host final : public OrdersBrowserHost {
public:
    explicit Host(OrdersScreen& screen) : _screen(&screen) {}
    bool isShown() const override { return _screen && _screen->isVisible(); }
    void snack(const QString& text) override {
        if (_screen) PosSnackBar::show(_screen, text);
    }
    void showProgress() override {
        if (_screen) _screen->_progress->show();
    }
    void hideProgress() override {
        if (_screen) _screen->_progress->hide();
    }
    void openSheet(const SaleDocument& document) override {
        if (_screen) _screen->openSheet(document);
    }

private:
    QPointer<OrdersScreen> _screen;
};

// The same bridge for the order actions, with a question to the user and a change of route added.
// It shares the progress counter with Host, so each showProgress() needs its own hideProgress().
class OrdersScreen::ActionsHost final : public OrderActionsHost {
public:
    explicit ActionsHost(OrdersScreen& screen) : _screen(&screen) {}
    bool isShown() const override { return _screen && _screen->isVisible(); }
    void snack(const QString& text) override {
        if (_screen) PosSnackBar::show(_screen, text);
    }
    void showProgress() override {
        if (_screen) _screen->_progress->show();
    }
    void hideProgress() override {
        if (_screen) _screen->_progress->hide();
    }
    QCoro::Task<bool> confirm(QString title, QString question, QString noLabel, QString yesLabel) override {
        // With no screen to ask on, the answer is no, so the caller does not go ahead unconfirmed.
        if (!_screen) co_return false;
        const V1ConfirmLabels labels{.yesLabel = yesLabel, .noLabel = noLabel};
        const QPointer<OrdersScreen> screen = _screen;
        // showV1Confirm() takes the question before the title, the reverse of this method's
        // parameters. Both are QString, so swapping them would still compile.
        co_return co_await showV1Confirm(screen, question, title, labels);
    }
    void go(const QString& route) override {
        // The navigation functions are optional: calling an empty std::function throws, hence the
        // test before each call.
        if (_screen && _screen->_navigation.go) _screen->_navigation.go(route);
    }

private:
    QPointer<OrdersScreen> _screen;
};

namespace {

// A glyph says little to a screen reader, so the tip doubles as the accessible name. The button
// starts without a handler; build() or bind() sets it afterwards.
V1Button* ordersIconButton(const QString& glyph, const QString& tip) {
    V1ButtonStyle style;
    style.minWidth = 44;
    style.fontSize = 18;
    auto* button = new V1Button(glyph, {}, style);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

}  // namespace

// Takes both sets of services from the container and delegates, so all the set-up stays in the
// other constructor.
OrdersScreen::OrdersScreen(ProviderContainer& container, OrdersScreenNavigation navigation, QWidget* parent)
    : OrdersScreen(ordersServicesOf(container, QStringLiteral("sale")), orderActionServicesOf(container),
                   std::move(navigation), parent) {}

OrdersScreen::OrdersScreen(OrdersServices services, OrderActions::Services actions,
                           OrdersScreenNavigation navigation, QWidget* parent)
    : QWidget(parent), _navigation(std::move(navigation)) {
    setObjectName(QStringLiteral("ordersScreen"));
    // The order matters: the hosts use _progress, and the state and the actions are given the
    // hosts. The members are declared in the same order, so destruction runs backwards and the
    // state and actions go before the hosts they were given. Keep both orders in step.
    _progress = std::make_unique<OrdersProgress>(this);
    _host = std::make_unique<Host>(*this);
    _actionsHost = std::make_unique<ActionsHost>(*this);
    _state = std::make_unique<OrdersBrowserState>(std::move(services), *_host);
    _actions = std::make_unique<OrderActions>(std::move(actions), *_actionsHost);
    // The widgets must exist before bind() touches them. The direct bind() below fills them once
    // from the initial state, before any change is signalled.
    build();
    connect(_state.get(), &OrdersBrowserState::changed, this, [this] { bind(); });
    bind();
}

// Defaulted here and not in the header, where the types held by the unique_ptr members are only
// declared; deleting them needs their full definitions.
OrdersScreen::~OrdersScreen() = default;

void OrdersScreen::build() {
    const OrdersTexts texts{appL10n()};
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#ordersScreen { background: #1B1B1B; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("ordersTitleBar"));
    titleBar->setAttribute(Qt::WA_StyledBackground);
    titleBar->setStyleSheet(QStringLiteral("#ordersTitleBar { background: #262626; }"));
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(12, 8, 12, 8);
    auto* back = ordersIconButton(QStringLiteral("←"), pickText(QStringLiteral("Quay lại"), QStringLiteral("Back"),
                                                                 QStringLiteral("Retour")));
    back->setOnPressed([this] {
        if (_navigation.back) _navigation.back();
    });
    titleRow->addWidget(back);
    auto* title = new QLabel(texts.ordersTitle(), titleBar);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 20px; font-weight: 700; padding-left: 8px;"));
    titleRow->addWidget(title, 1);
    _refresh = ordersIconButton(QStringLiteral("⟳"), texts.refresh());
    _refresh->setObjectName(QStringLiteral("ordersRefresh"));
    _pending = ordersIconButton(QStringLiteral("☁"), texts.notSyncedLocal());
    _pending->setObjectName(QStringLiteral("ordersPending"));
    _pending->setOnPressed([this] {
        if (_navigation.push) _navigation.push(QStringLiteral("/orders/pending"));
    });
    titleRow->addWidget(_refresh);
    titleRow->addWidget(_pending);
    column->addWidget(titleBar);

    auto* filters = new QHBoxLayout;
    filters->setContentsMargins(16, 12, 16, 8);
    filters->setSpacing(10);
    _search = new V1TextInput(V1TextInputOptions{
        .hint = texts.searchHint(),
        .onSubmitted = [this](const QString& text) { auto running = _state->submitSearch(text); }});
    _search->setObjectName(QStringLiteral("ordersSearch"));
    // The list is walked from the search, where the keys stay.
    _search->lineEdit()->installEventFilter(this);
    _search->setMinimumWidth(320);
    connect(_search->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        _state->setSearchText(text);
    });
    filters->addWidget(_search, 2);
    V1ButtonStyle rangeStyle;
    rangeStyle.minWidth = 240;
    // The text is empty until bind() sets it. This handler stays in place during a load, unlike
    // those of refresh and find, which bind() takes away.
    _range = new V1Button(QString(), [this] { pickRange(); }, rangeStyle);
    _range->setObjectName(QStringLiteral("ordersRange"));
    filters->addWidget(_range);
    _find = new V1Button(texts.find(), {});
    _find->setObjectName(QStringLiteral("ordersFind"));
    filters->addWidget(_find);
    filters->addStretch(1);
    column->addLayout(filters);

    _notice = new QLabel(this);
    _notice->setObjectName(QStringLiteral("ordersNotice"));
    _notice->setWordWrap(true);
    _notice->setTextFormat(Qt::PlainText);
    _notice->setFont(kitFont(14));
    _notice->setStyleSheet(QStringLiteral("background: #4A3A12; color: #FFE08A; padding: 8px 16px;"));
    column->addWidget(_notice);

    _body = new QStackedWidget(this);
    // bind() picks the pages by number, so the order of the addWidget() calls is fixed: 0 is
    // loading, 1 is the empty message, 2 is the table with its pager.
    _body->addWidget(ordersLoadingPage());
    _empty = new QLabel(texts.noInvoiceMatches());
    _empty->setObjectName(QStringLiteral("ordersEmpty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setFont(kitFont(16));
    _empty->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
    _body->addWidget(_empty);

    auto* tablePage = new QWidget;
    auto* tableColumn = new QVBoxLayout(tablePage);
    tableColumn->setContentsMargins(16, 0, 16, 12);
    _table = new OrdersTableView(tablePage);
    _model = new OrdersPageModel(_table);
    _table->setModel(_model);
    // Nine columns. Column 0, which holds the edit mark, has a base of 44 and no stretch; the
    // other eight have a base of 0 and weights of 3 or 2, 19 in total. The customer column is the
    // one marked as allowed to elide.
    _table->setColumnLayout({44, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 3, 3, 3, 2, 2, 2, 2, 2},
                            {kOrdersCustomerColumn});
    _table->onOpen = [this](int row) { auto running = _state->openRow(row); };
    _table->onPage = [this](int step) {
        // Only the sign of the step counts; the table sends -1 for Page Up and 1 for Page Down.
        // These calls do not pass the canGoBack() and canGoForward() tests that bind() applies to
        // the buttons.
        if (step < 0) {
            _state->previousPage();
        } else {
            _state->nextPage();
        }
    };
    _table->onBack = [this] {
        if (_navigation.back) _navigation.back();
    };
    tableColumn->addWidget(_table, 1);
    auto* pager = new QHBoxLayout;
    pager->addStretch(1);
    V1ButtonStyle pageStyle;
    pageStyle.minWidth = 44;
    _first = new V1Button(QStringLiteral("«"), {}, pageStyle);
    _previous = new V1Button(QStringLiteral("◀"), {}, pageStyle);
    _pager = new QLabel;
    _pager->setObjectName(QStringLiteral("ordersPager"));
    _pager->setFont(kitFont(14));
    _pager->setStyleSheet(QStringLiteral("color: white; padding: 0 12px;"));
    _next = new V1Button(QStringLiteral("▶"), {}, pageStyle);
    _last = new V1Button(QStringLiteral("»"), {}, pageStyle);
    // The casts give the braced list a single element type; with V1Button and QLabel pointers
    // mixed it could not be deduced.
    for (QWidget* widget : {static_cast<QWidget*>(_first), static_cast<QWidget*>(_previous),
                            static_cast<QWidget*>(_pager), static_cast<QWidget*>(_next),
                            static_cast<QWidget*>(_last)})
        pager->addWidget(widget);
    pager->addStretch(1);
    tableColumn->addLayout(pager);
    _body->addWidget(tablePage);
    column->addWidget(_body, 1);
}

// Writes everything from the state again without tracking what changed, so it can be run any
// number of times after build(). A button is given an empty handler when its action does not
// apply, and gets the real one back on a later run.
void OrdersScreen::bind() {
    const OrdersBrowserState& state = *_state;
    const bool loading = state.loading();
    _refresh->setOnPressed(loading ? V1Button::Handler() : [this] { auto running = _state->load(); });
    _find->setOnPressed(loading ? V1Button::Handler() : [this] {
        auto running = _state->submitSearch(_search->lineEdit()->text());
    });
    _range->setText(state.rangeText());
    const QString notice = state.noticeText();
    _notice->setText(notice);
    _notice->setVisible(!notice.isEmpty());
    // Read before the page switch, because hiding a page takes the focus from the widgets on it.
    const bool tableHadFocus = _table->hasFocus();
    if (loading) {
        _body->setCurrentIndex(0);
    } else if (state.rowCount() == 0) {
        _body->setCurrentIndex(1);
    } else {
        _body->setCurrentIndex(2);
    }
    // The position is kept by row number, not by invoice, and is read before the rows are
    // replaced. Row 15 followed by a page of 4 rows becomes min(15, 3) = 3; without a current row
    // it is 0.
    const int currentRow = _table->currentIndex().isValid() ? _table->currentIndex().row() : 0;
    _model->setRows(state.pageRows(), appL10n());
    if (_model->rowCount() > 0) {
        _table->setCurrentIndex(_model->index(std::min(currentRow, _model->rowCount() - 1), 1));
        if (tableHadFocus) _table->setFocus();
    }
    _pager->setText(state.pagerText());
    _first->setOnPressed(state.canGoBack() ? V1Button::Handler([this] { _state->firstPage(); }) : V1Button::Handler());
    _previous->setOnPressed(state.canGoBack() ? V1Button::Handler([this] { _state->previousPage(); })
                                              : V1Button::Handler());
    _next->setOnPressed(state.canGoForward() ? V1Button::Handler([this] { _state->nextPage(); })
                                             : V1Button::Handler());
    _last->setOnPressed(state.canGoForward() ? V1Button::Handler([this] { _state->lastPage(); })
                                             : V1Button::Handler());
}

void OrdersScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later shows, such as coming back from another route, do not start a load; the rows stay as
    // they were.
    if (_loadedOnce) return;
    _loadedOnce = true;
    // After the first frame, as the screen's own first load.
    QTimer::singleShot(0, this, [this] {
        // The load is not awaited, so the search takes the focus at once. The timer has the screen
        // as its context and does not fire if the screen is destroyed first.
        auto running = _state->load();
        focusWhereTheUserWorks();
    });
}

// Lets the user walk the list while the focus stays in the search field: the arrows and page keys
// go to the table, and other keys are left to the field.
bool OrdersScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _search->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool walksTheList =
            key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
        // The table's parent is its page in the stack, so this asks whether the table is showing.
        // On the loading and empty pages the keys stay with the field.
        if (walksTheList && _body->currentWidget() == _table->parentWidget()) {
            const auto* pressed = static_cast<QKeyEvent*>(event);
            // sendEvent() delivers before it returns, so an event on the stack is enough.
            // Returning true then keeps the field from acting on the same key.
            QKeyEvent passed(QEvent::KeyPress, key, pressed->modifiers(), pressed->text(), pressed->isAutoRepeat());
            QApplication::sendEvent(_table, &passed);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Escape arrives here when the focused child lets it pass up to its parent. The table calls its
// own onBack instead.
void OrdersScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && _navigation.back) {
        _navigation.back();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OrdersScreen::pickRange() {
    const QPointer<OrdersScreen> self(this);
    // The picker works in calendar days, so the limits are converted to local time first. An
    // instant at 18:00 UTC on 4 May is already 5 May, 01:00, at UTC+7.
    const QDate from = _state->from().toLocal().toQDateTime().date();
    const QDate to = _state->to().toLocal().toQDateTime().date();
    // The lambda captures nothing on purpose. Parameters are copied into the coroutine's frame,
    // while captures would live in the temporary lambda, which is gone once the coroutine first
    // suspends.
    [](QPointer<OrdersScreen> screen, QDate first, QDate last) -> QCoro::Task<void> {
        const QString title = OrdersTexts{appL10n()}.date();
        const auto picked = co_await showOrdersRangePicker(screen, first, last, title);
        // The focus goes back to the search even when the picker was closed without a choice.
        if (screen) screen->focusWhereTheUserWorks();
        if (!screen || !picked) co_return;
        co_await screen->_state->pickRange(picked->first, picked->second);
    }(self, from, to);
}

void OrdersScreen::focusWhereTheUserWorks() {
    // A hidden screen must not claim the focus, for instance when a sheet closes after the user
    // has moved on.
    if (!isVisible()) return;
    _search->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void OrdersScreen::openSheet(const SaleDocument& document) {
    const QPointer<OrdersScreen> self(this);
    // The document is taken by value: the caller's reference need not last while the sheet is
    // open, and the chosen action still uses the document afterwards.
    [](QPointer<OrdersScreen> screen, SaleDocument chosen) -> QCoro::Task<void> {
        const OrderSheetContent content = OrderSheetContent::of(chosen, appL10n());
        const auto action = co_await showOrderSheet(screen, content, OrderActions::canReopen(chosen));
        // The sheet gives the keys back to the search, never to the table,
        // whose type-to-find would take the next scan.
        if (screen) screen->focusWhereTheUserWorks();
        // No action means the sheet was closed without a choice.
        if (!screen || !action) co_return;
        switch (*action) {
            case OrderSheetAction::reopen:
                co_await screen->_actions->reopen(chosen);
                break;
            case OrderSheetAction::reprint:
                co_await screen->_actions->reprint(chosen);
                break;
            case OrderSheetAction::a4:
                co_await screen->_actions->printOnSheets(chosen, false);
                // The flag selects the paper: false for A4, true for A5.
                break;
            case OrderSheetAction::a5:
                co_await screen->_actions->printOnSheets(chosen, true);
                break;
        }
    }(self, document);
}

}  // namespace vyk
