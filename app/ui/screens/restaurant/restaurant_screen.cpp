/*
 * Assembles the restaurant screen and connects its bars, workspaces, order panel, keys and focus.
 * Changes in the state objects and the watched providers lead to scheduleRefresh(), which folds a
 * burst of them into one refreshNow(). That takes a snapshot with collect(), adjusts the frame,
 * hands the snapshot to the workspace of the current tab and rebuilds the tab chain. User actions
 * travel the other way, through _actions, _edits, _state and _browse. The constructor's order
 * matters: those objects must exist before build() wires widgets to them, and the first refresh
 * comes last.
 */
#include "ui/screens/restaurant/restaurant_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "application/access/permission_guards.h"
#include "application/catalog_extras/product_units.h"
#include "application/catalog_extras/stock_checks.h"
#include "application/container/provider_container.h"
#include "application/providers/master_data_providers.h"
#include "application/providers/restaurant_providers.h"
#include "application/providers/sale_completion_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/catalog_extras/system_params_loader.h"
#include "application/restaurant/restaurant_browse_actions.h"
#include "application/restaurant/restaurant_browse_state.h"
#include "application/restaurant/restaurant_list_models.h"
#include "application/restaurant/restaurant_menu_favorites.h"
#include "application/restaurant/restaurant_order_edits.h"
#include "application/restaurant/restaurant_screen_state.h"
#include "application/sale/gear_menu_entries.h"
#include "application/sale/product_search_index_provider.h"
#include "application/sale/quick_access_groups.h"
#include "application/sale/sale_completion.h"
#include "application/sale/sale_screen_neighbours.h"
#include "application/sale/sale_screen_services.h"
#include "core/error_handling.h"
#include "core/money_format.h"
#include "data/sync/master_data_sync.h"
#include "domain/barcode/counter_entry.h"
#include "core/session.h"
#include "domain/observable.h"
#include "hardware/minimize_app_window.h"
#include "l10n/app_localizations.h"
#include "ui/screens/pos/gear_menu_popup.h"
#include "ui/screens/pos/quick_access_dialog.h"
#include "ui/screens/pos/sale_screen_binder.h"
#include "ui/screens/restaurant/browse_buttons.h"
#include "ui/screens/restaurant/order_panel.h"
#include "ui/screens/restaurant/restaurant_menu_pages.h"
#include "ui/screens/restaurant/restaurant_screen_bars.h"
#include "ui/screens/restaurant/restaurant_screen_host.h"
#include "ui/screens/restaurant/restaurant_side_workspaces.h"
#include "ui/screens/restaurant/restaurant_tables_workspace.h"
#include "ui/widgets/fit_when_narrow.h"
#include "ui/widgets/reading_order.h"
#include "ui/widgets/v1_nav_strip.h"
#include "ui/widgets/counter_operator_bar.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_metrics.h"
#include "ui/widgets/pos_palette.h"
#include "ui/widgets/pos_shortcuts.h"
#include "ui/widgets/delegate_tile_grid.h"
#include "ui/widgets/work_focus_keeper.h"

namespace vyk {

namespace {

// The width in pixels under which the search box leaves the top bar for a strip of its own: 949 is
// narrow, 950 is wide.
constexpr int kNarrowBelow = 950;
constexpr int kOrderPanelWidth = 350;

// The pointer leads into the given state, so it is good only as long as that state; collect()
// copies the value at once. Null means there is no value yet.
template <typename T>
const T* restaurantValueOf(const AsyncState<T>& state) {
    return state.value ? &*state.value : nullptr;
}

// An empty text means no error to the pages. An exception of an unknown type therefore gives a
// question mark, so that it still shows as a failure.
QString restaurantErrorText(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("?");
}

}  // namespace

RestaurantScreen::RestaurantScreen(ProviderContainer& container, Navigation navigation, QWidget* parent)
    : QWidget(parent), _container(container), _navigation(std::move(navigation)) {
    setObjectName(QStringLiteral("restaurant-screen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#restaurant-screen { background: #111111; }"));
    // Scroll areas and pages inside paint the screen's dark ground.
    QPalette dark = palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
        dark.setColor(role, QColor(0x11, 0x11, 0x11));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    setPalette(dark);
    // The host comes first because the state works through it, and the edits and actions in turn
    // are built on the state.
    _host = std::make_unique<RestaurantScreenHost>(container, this);
    _state = RestaurantScreenState::fromContainer(container, *_host);
    _browse = std::make_unique<RestaurantBrowseState>();
    ProviderContainer* c = &container;
    RestaurantBrowseState* browse = _browse.get();
    _edits = RestaurantOrderEdits::fromContainer(container, *_state);
    // The edits know just two destinations here: whatever is not the customers tab leads back to
    // the tables.
    _edits->selectTab = [browse](RestaurantOrderEdits::Tab tab) {
        browse->selectTab(tab == RestaurantOrderEdits::Tab::customers ? RestTab::customers : RestTab::tables);
    };
    QPointer<RestaurantScreen> self(this);
    // The edits may call this later, so the screen is reached through a guarded pointer, and a
    // screen without a go function stays where it is.
    _edits->goToQuickSale = [self] {
        if (self && self->_navigation.go) self->_navigation.go(QStringLiteral("/pos"));
    };
    _actions = orderEditsBrowseActions(*_edits);
    _productRows = std::make_unique<ProductRowsModel>([self, c](const QString& id) -> std::optional<Decimal> {
        if (!self || id.isEmpty()) return std::nullopt;
        const auto& balance = c->read(productBalanceProvider(id));
        // One subscription per product, kept until the destructor cancels it, so a row painted
        // again while scrolling does not add another.
        if (!self->_balanceWatches.contains(id)) {
            // Told once the figure arrives; only rows a view painted ask.
            self->_balanceWatches[id] = std::make_shared<Subscription>(
                c->listen(productBalanceProvider(id), [self, id](const AsyncState<std::optional<Decimal>>&) {
                    if (self) self->_productRows->balanceArrived(id);
                }));
        }
        // Two layers of optional: the outer one is empty while the balance has not arrived, the
        // inner one when there is no figure. The row gets no number in both cases.
        return balance.value && *balance.value ? std::optional<Decimal>(**balance.value) : std::nullopt;
    });
    // Uses the state, browse, edits and row model made above. installKeys() must follow it, since
    // it writes into the _shortcuts that build() creates.
    build();
    installKeys();
    // A waiter works in the search and the workspace of the tab (the map):
    // after each ending the focus goes back there.
    new WorkFocusKeeper(
        this, [this](QWidget* w) { return w == _search || isInside(w, _workspaces); }, [this] { focusSearch(); });
    connect(_state.get(), &RestaurantScreenState::changed, this, &RestaurantScreen::scheduleRefresh);
    connect(_browse.get(), &RestaurantBrowseState::changed, this, &RestaurantScreen::scheduleRefresh);
    connect(_browse.get(), &RestaurantBrowseState::searchTextReset, this, [this](const QString& text) {
        // Equal text is left alone so the caret does not jump. setText() does not emit textEdited,
        // so the change is not sent back to the browse state.
        if (_search->text() != text) _search->setText(text);
    });
    connect(_browse.get(), &RestaurantBrowseState::searchFocusRequested, this, &RestaurantScreen::focusSearch);
    // Has to exist before the first refresh, because collect() asks it for the lists without a
    // null test.
    _favorites = std::make_unique<RestaurantMenuFavorites>(container);
    connect(_favorites.get(), &RestaurantMenuFavorites::changed, this, &RestaurantScreen::scheduleRefresh);
    connect(_browse.get(), &RestaurantBrowseState::favoriteTabPicked, _favorites.get(),
            &RestaurantMenuFavorites::reloadAfterFrame);
    listenToProviders();
    _minuteTick = new QTimer(this);
    // Each refresh takes a new data.now, so whatever is worked out from the clock moves on even
    // when no provider changes.
    _minuteTick->setInterval(60'000);
    connect(_minuteTick, &QTimer::timeout, this, &RestaurantScreen::refreshNow);
    _minuteTick->start();
    // Installed on the application because a press goes to the child widget under it, and the
    // screen itself would not see it. The destructor takes the filter off again.
    qApp->installEventFilter(this);
    refreshNow();
}

RestaurantScreen::~RestaurantScreen() {
    // Callbacks are cut off before the members go: first the event filter, then the subscriptions,
    // then the signals of the state objects. Otherwise a signal raised while those are destroyed
    // could reach a screen that is half gone.
    qApp->removeEventFilter(this);
    for (auto& watch : _watches) watch->cancel();
    for (auto& [id, watch] : _balanceWatches) watch->cancel();
    disconnect(_state.get(), nullptr, this, nullptr);
    disconnect(_browse.get(), nullptr, this, nullptr);
    if (_favorites) disconnect(_favorites.get(), nullptr, this, nullptr);
}

void RestaurantScreen::setBrowseActions(std::unique_ptr<RestaurantBrowseActions> actions) {
    // Null keeps the present actions. The handlers wired in build() read _actions when they run,
    // so a replacement works without connecting anything again.
    if (actions) _actions = std::move(actions);
}

// ---- building ----

void RestaurantScreen::build() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    RestaurantBrowseState* browse = _browse.get();
    RestaurantTopBar::Actions top;
    top.selectTab = [browse](RestTab tab) { browse->selectTab(tab); };
    top.productView = [browse](BrowseView view) { browse->setProductView(view); };
    top.customerView = [browse](BrowseView view) { browse->setCustomerView(view); };
    top.addCustomer = [this] { _actions->addCustomer(); };
    top.gear = [this] { openGearMenu(); };
    _topBar = new RestaurantTopBar(top, &_container, body);
    column->addWidget(_topBar);
    auto* operatorBar = new CounterOperatorBar(_container, body);
    _operatorBar = operatorBar;
    column->addWidget(operatorBar);

    // Made without a parent. placeSearch() at the end of build() puts it into the top bar or the
    // strip, and recognises the first call by the missing parent.
    _search = new QLineEdit;
    operatorBar->setFocusAfterSwitch(_search);
    _search->setObjectName(QStringLiteral("restaurant-search"));
    _search->setClearButtonEnabled(false);
    _search->setFont(kitFont(15));
    _search->setStyleSheet(QStringLiteral(
        "QLineEdit { background: black; color: white; border: 1px solid rgba(255,255,255,50); border-radius: 8px;"
        " padding: 0 10px; selection-background-color: #8C7424; }"
        "QLineEdit:focus { border: 2px solid #F9D134; }"));
    _search->installEventFilter(this);
    // textEdited reports typing only. Text set by code does not come through here, so such code
    // has to tell the browse state itself.
    connect(_search, &QLineEdit::textEdited, this, [browse](const QString& text) { browse->setSearchText(text); });
    connect(_search, &QLineEdit::returnPressed, this, [this] { submitSearch(_search->text()); });
    _searchStrip = new QWidget(body);
    _searchStrip->setObjectName(QStringLiteral("restaurant-search-strip"));
    _searchStrip->setAttribute(Qt::WA_StyledBackground);
    _searchStrip->setStyleSheet(QStringLiteral("#restaurant-search-strip { background: black; }"));
    auto* stripRow = new QHBoxLayout(_searchStrip);
    stripRow->setContentsMargins(6, 4, 6, 4);
    column->addWidget(_searchStrip);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(1);
    _workspaces = new QStackedWidget(body);
    _workspaces->setObjectName(QStringLiteral("restaurant-workspaces"));
    // Pages and scroll areas inside show the screen's dark ground.
    _workspaces->setStyleSheet(QStringLiteral(
        "#restaurant-workspaces, #restaurant-workspaces QAbstractScrollArea, #restaurant-workspaces "
        "QAbstractScrollArea > QWidget, #swipeTabsStrip, #swipeTabsStrip > QWidget { background: #111111; }"));
    RestaurantTablesWorkspace::Actions tableActions;
    tableActions.tapTable = [this](const DiningTable& table, const QString& areaName, bool occupied) {
        _actions->tapTable(table, areaName, occupied);
    };
    // Expansion of the map is kept in the screen state, not the browse state, and comes back to
    // the workspace as data.mapExpanded.
    tableActions.setMapExpanded = [this](bool expanded) { _state->setMapExpanded(expanded); };
    tableActions.addDish = [this](const Product& product) { addDish(product); };
    _tables = new RestaurantTablesWorkspace(*_browse, tableActions, _workspaces);
    _products = new RestaurantProductsWorkspace(
        *_browse, [this](const Product& product) { addDish(product); }, _productRows.get(), _workspaces);
    _customers = new RestaurantCustomersWorkspace(
        *_browse, [this](const Customer& customer) { _actions->assignCustomer(customer); }, _workspaces);
    _orders = new QWidget(_workspaces);
    _orders->setObjectName(QStringLiteral("restaurant-orders"));
    auto* ordersColumn = new QVBoxLayout(_orders);
    ordersColumn->setContentsMargins(0, 0, 0, 0);
    auto neighbours = _container.read(saleScreenNeighboursProvider);
    // Stays null when there are no neighbours, when they offer no lookup view, or when the object
    // returned is not a widget. The tab then shows the notice instead.
    QWidget* lookup = nullptr;
    if (neighbours && neighbours->invoiceLookupView) {
        QPointer<RestaurantScreen> self(this);
        lookup = qobject_cast<QWidget*>(neighbours->invoiceLookupView(*_host, [self](SaleDocument document) {
            if (self) self->_actions->openLookedUpOrder(std::move(document));
        }));
    }
    if (lookup) {
        // Gives the view the orders page as its parent, which ties its lifetime to that page.
        lookup->setParent(_orders);
        ordersColumn->addWidget(lookup);
    } else {
        auto* notice = new QLabel(pickText("Tra cứu hoá đơn chưa có trên máy này.",
                                           "The invoice lookup is not available on this terminal.",
                                           "La recherche de factures n'est pas disponible sur ce poste."),
                                  _orders);
        notice->setObjectName(QStringLiteral("orders-unavailable"));
        notice->setTextFormat(Qt::PlainText);
        notice->setAlignment(Qt::AlignCenter);
        notice->setWordWrap(true);
        notice->setFont(kitFont(15));
        notice->setStyleSheet(QStringLiteral("color: rgba(255,255,255,153);"));
        ordersColumn->addWidget(notice);
    }
    // refreshNow() picks a page by its pointer, not by its index, so the order of adding carries
    // no meaning beyond the first page shown.
    _workspaces->addWidget(_tables);
    _workspaces->addWidget(_products);
    _workspaces->addWidget(_customers);
    _workspaces->addWidget(_orders);
    middle->addWidget(_workspaces, 1);

    _panelSlot = new QWidget(body);
    _panelSlot->setObjectName(QStringLiteral("order-panel-slot"));
    // The panel keeps its width and the workspaces take the rest: a screen 950 pixels wide leaves
    // them about 600.
    _panelSlot->setFixedWidth(kOrderPanelWidth);
    _panelSlot->setAttribute(Qt::WA_StyledBackground);
    _panelSlot->setStyleSheet(QStringLiteral("#order-panel-slot { background: #1A1A1A; }"));
    auto* panelColumn = new QVBoxLayout(_panelSlot);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    _panel = new RestaurantOrderPanel(*_state, *_edits, &_container, _panelSlot);
    panelColumn->addWidget(_panel, 1);
    middle->addWidget(_panelSlot);
    column->addLayout(middle, 1);

    RestaurantBottomBar::Actions bottom;
    RestaurantScreenState* s = _state.get();
    bottom.lock = [this] { lock(); };
    bottom.minimize = [] { minimizeAppWindow(); };
    // Each runs to its end under a guard: its failures are shown by the
    // state, and nothing that escapes is lost unlogged.
    bottom.join = [s] { startGuarded(s->mergeTable()); };
    bottom.change = [s] { startGuarded(s->moveTable()); };
    bottom.split = [s] { startGuarded(s->splitBill()); };
    bottom.endSession = [this] {
        // Without a completion service the press does nothing; applyFrame() reports no end-session
        // button in that case.
        if (auto completion = _container.read(saleCompletionProvider)) completion->onFinishSessionPressed(*_host);
    };
    bottom.quickAccess = [this] { openQuickAccess(); };
    _bottomBar = new RestaurantBottomBar(bottom, &_container, body);
    const V1Gradient& gradient = pos_palette::kBottomBarGradient();
    _bottomBar->setAttribute(Qt::WA_StyledBackground);
    _bottomBar->setStyleSheet(QStringLiteral("#restaurant-bottom-bar { background: qlineargradient(x1:0, y1:0, x2:0, "
                                             "y2:1, stop:0 %1, stop:1 %2); }")
                                  .arg(gradient.top.name(), gradient.bottom.name()));
    column->addWidget(_bottomBar);

    _shortcuts = new PosShortcuts({}, body, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_shortcuts);
    // Comes last because it needs the top bar, the search box and the strip to exist.
    placeSearch();
}

void RestaurantScreen::setOrderPanel(QWidget* panel) {
    if (!panel) return;
    // The built-in panel is hidden rather than deleted, so _panel stays a valid pointer.
    if (_panel) _panel->hide();
    _panelSlot->layout()->addWidget(panel);
    // Needed here because the swap does not schedule a refresh, which would otherwise rebuild the
    // chain.
    rebuildTabChain();
}

void RestaurantScreen::placeSearch() {
    const bool wide = !_narrow;
    // Nothing moves when the box is already in the right place. The parent test makes the first
    // call go on, whatever _searchInTopBar starts as.
    if (wide == _searchInTopBar && _search->parentWidget()) {
        _searchStrip->setVisible(!wide);
        return;
    }
    _searchInTopBar = wide;
    if (wide) {
        _topBar->setSearchBox(_search);
    } else {
        _searchStrip->layout()->addWidget(_search);
        _topBar->setSearchBox(nullptr);
    }
    _searchStrip->setVisible(!wide);
}

void RestaurantScreen::installKeys() {
    RestaurantScreenState* s = _state.get();
    RestaurantBrowseState* b = _browse.get();
    // Enter pays only when nothing that takes Enter has the focus.
    auto pay = [s](std::optional<PaymentMethod> preset) {
        // Makes one handler per preset: Return and the keypad's Enter pass none, F3 passes the
        // loan method. The order is looked up when the key is pressed, and without one, or when it
        // cannot be paid here, the key does nothing.
        return [s, preset] {
            if (posCaretIsInTextField() || !s->order() || !s->canPayHere()) return;
            s->pay(preset);
        };
    };
    // The keys that act on an order test for one at the moment of the press. Those that change the
    // tab, add a customer, lock or minimize work without an order.
    PosKeyBindings bindings{
        {posKey(Qt::Key_Return), pay(std::nullopt)},
        {posKey(Qt::Key_Enter), pay(std::nullopt)},
        {posKey(Qt::Key_F3), pay(PaymentMethod::loan)},
        {posKey(Qt::Key_F6),
         [s] {
             if (s->order()) s->sendToKitchen();
         }},
        {posKey(Qt::Key_F4),
         [this, s] {
             if (s->order()) _edits->editOrderNote();
         }},
        {posKey(Qt::Key_R, true),
         [this, s] {
             if (s->order()) _edits->editOrderDiscount();
         }},
        {posKey(Qt::Key_C, true), [b] { b->selectTab(RestTab::customers); }},
        {posKey(Qt::Key_A, true), [this] { _actions->addCustomer(); }},
        {posKey(Qt::Key_P, true), [b] { b->selectTab(RestTab::products); }},
        {posKey(Qt::Key_F, true), [b] { b->selectTab(RestTab::orders); }},
        {posKey(Qt::Key_B, true), [b] { b->selectTab(RestTab::tables); }},
        {posKey(Qt::Key_Escape), [this] { lock(); }},
        {posKey(Qt::Key_L, false, true), [] { minimizeAppWindow(); }},
    };
    _shortcuts->setBindings(std::move(bindings));
}

void RestaurantScreen::listenToProviders() {
    // Takes a provider of any value type. The callback ignores the new value, as collect() reads
    // each provider again during the refresh.
    auto watch = [this](auto& cell) {
        QPointer<RestaurantScreen> self(this);
        _watches.push_back(std::make_shared<Subscription>(_container.listen(cell, [self](const auto&) {
            if (self) self->scheduleRefresh();
        })));
    };
    // These are the providers collect() reads. One that is read there but not watched here would
    // show its change only when something else causes a refresh.
    watch(areasProvider);
    watch(tablesProvider);
    watch(occupiedTablesProvider);
    watch(reservedTablesProvider);
    watch(provisionalPrintedTablesProvider);
    watch(openTableSummariesProvider);
    watch(productSearchIndexProvider);
    watch(productListProvider);
    watch(productCategoryListProvider);
    watch(customerListProvider);
}

// ---- refreshing ----

void RestaurantScreen::scheduleRefresh() {
    // The flag lets one timer stand for many calls: ten changes in the same pass of the event loop
    // cost a single refresh.
    if (_refreshQueued) return;
    _refreshQueued = true;
    QPointer<RestaurantScreen> self(this);
    // A zero timer fires once control is back in the event loop, so the code that raised the
    // change finishes first.
    QTimer::singleShot(0, this, [self] {
        if (self) self->refreshNow();
    });
}

RestaurantBrowseData RestaurantScreen::collect() const {
    // A provider without a value leaves its field at the default, so the workspaces get empty
    // lists rather than a special case.
    RestaurantBrowseData data;
    if (const auto* v = restaurantValueOf(_container.read(areasProvider))) data.areas = *v;
    if (const auto* v = restaurantValueOf(_container.read(tablesProvider))) data.tables = *v;
    if (const auto* v = restaurantValueOf(_container.read(occupiedTablesProvider))) data.sets.occupied = *v;
    if (const auto* v = restaurantValueOf(_container.read(reservedTablesProvider))) data.sets.reserved = *v;
    if (const auto* v = restaurantValueOf(_container.read(provisionalPrintedTablesProvider))) data.sets.printed = *v;
    if (const auto* v = restaurantValueOf(_container.read(openTableSummariesProvider))) data.sets.summaries = *v;
    data.products = _container.read(productSearchIndexProvider);
    const auto& list = _container.read(productListProvider);
    data.productsLoading = list.isLoading;
    // The error is passed on only when there are no products. The menu pages show an error in
    // place of the tiles, so a failed reload would otherwise hide dishes that can still be sold.
    data.productsError = data.products.size() == 0 ? restaurantErrorText(list.error) : QString();
    if (const auto* v = _container.read(productCategoryListProvider).valueOrNull()) data.categories = *v;
    data.favorites = _favorites->lists();
    // The customer list is copied only for the tab that shows it; the other workspaces receive an
    // empty one.
    if (_browse->tab() == RestTab::customers) {
        const auto& customers = _container.read(customerListProvider);
        if (const auto* v = customers.valueOrNull()) data.customers = *v;
        data.customersLoading = customers.isLoading;
        // A list that is already there wins over a later error, which is shown only when there is
        // no list.
        data.customersError = customers.value ? QString() : restaurantErrorText(customers.error);
    }
    // With no table chosen the id stays unset instead of becoming an empty string.
    if (_state->table()) data.selectedTableId = _state->table()->tableId;
    data.order = _state->order();
    data.mapExpanded = _state->mapExpanded();
    data.compact = PosMetrics::of(this).compact;
    data.screenWidth = width();
    data.now = DateTime::now();
    return data;
}

void RestaurantScreen::refreshNow() {
    // Cleared before any work, so a change raised while this refresh runs queues another one. The
    // menu pages count on that when their fill alters the browse state.
    _refreshQueued = false;
    const RestaurantBrowseData data = collect();
    // Goes ahead of the workspaces and the tab chain, since it may move the search box, and the
    // chain depends on where that box stands.
    applyFrame();
    // Only the workspace of the current tab gets the data. The others keep what they last had
    // until a refresh finds their tab current, and the orders page takes no data at all.
    switch (_browse->tab()) {
        case RestTab::tables: _workspaces->setCurrentWidget(_tables); _tables->apply(data); break;
        case RestTab::products: _workspaces->setCurrentWidget(_products); _products->apply(data); break;
        case RestTab::customers: _workspaces->setCurrentWidget(_customers); _customers->apply(data); break;
        case RestTab::orders: _workspaces->setCurrentWidget(_orders); break;
    }
    // Runs after the workspace has been filled, because filling may create or hide the widgets
    // that belong in the chain.
    rebuildTabChain();
}

void RestaurantScreen::applyFrame() {
    const PosMetrics& metrics = PosMetrics::of(this);
    const bool narrow = width() < kNarrowBelow;
    // The box is moved only when the width crosses the limit, not at each refresh.
    if (narrow != _narrow) {
        _narrow = narrow;
        placeSearch();
    }
    // The fourth argument asks for both roomy metrics and a width of at least 1100: a screen of
    // 1099 pixels gets false, and so does a compact one of any width.
    _topBar->apply(_browse->tab(), _browse->productView(), _browse->customerView(),
                   !metrics.compact && width() >= 1100, int(metrics.topBarHeight), metrics.compact ? 24 : 28);
    _search->setFixedHeight(int(metrics.searchBoxHeight));
    _search->setPlaceholderText(browse_rules::searchHintFor(_browse->tab()));
    const auto& session = _container.read(sessionProvider).state();
    // Dashes stand for the store code both without a session and with a session whose account
    // number is empty.
    const QString account = session && !session->accountNo.isEmpty() ? session->accountNo : QStringLiteral("---");
    bool endSession = false;
    if (auto completion = _container.read(saleCompletionProvider)) endSession = completion->showFinishSessionButton();
    _bottomBar->apply(pickText("Mã cửa hàng: ", "Store code: ", "Code magasin: ") + account, _state->servingOrder(),
                      endSession, int(metrics.bottomBarHeight));
}

// ---- focus and keys ----

QWidget* RestaurantScreen::currentWorkspaceFocus() const {
    // The orders page has no focus target of its own to name, so callers must be ready for null.
    switch (_browse->tab()) {
        case RestTab::tables: return _tables->currentGrid();
        case RestTab::products: return _products->focusTarget();
        case RestTab::customers: return _customers->focusTarget();
        case RestTab::orders: return nullptr;
    }
    return nullptr;
}

QList<QWidget*> RestaurantScreen::tabChain() const {
    // In reading order: the top bar (the search sits in it on a wide
    // screen), the operator's bar, the search's own strip on a narrow one,
    // the workspace, the order panel and the bottom bar.
    QList<QWidget*> chain = _topBar->tabButtons();
    // The search joins the chain here or after the operator's bar, depending on the same flag, so
    // it is listed exactly once.
    if (_searchInTopBar) chain << _search;
    for (QWidget* w : _topBar->actionButtons()) {
        // The gear is skipped here and added after the loop, which makes it the last stop of the
        // top bar wherever it stands among the action buttons.
        if (w != _topBar->gear() && !w->isHidden()) chain << w;
    }
    chain << _topBar->gear() << _operatorBar->switchButton();
    if (!_searchInTopBar) chain << _search;
    if (_browse->tab() == RestTab::tables) {
        chain << _tables->tabStops();
    } else if (_browse->tab() == RestTab::products || _browse->tab() == RestTab::customers) {
        // The strip above the tiles (the breadcrumb, the group pills), then
        // the tiles or the list: the strip's pills are made as the folders
        // open, after the tiles.
        QWidget* work = _workspaces->currentWidget();
        QList<QWidget*> strips;
        // The strips' stops are collected first and then left out of the second pass, so a pill is
        // not listed twice although it also lies inside the workspace.
        for (V1NavStrip* strip : work->findChildren<V1NavStrip*>()) strips << tabStopsInside(strip);
        chain << strips;
        for (QWidget* w : tabStopsInside(work)) {
            if (!strips.contains(w)) chain << w;
        }
    } else if (QWidget* work = currentWorkspaceFocus()) {
        chain << work;
    }
    // Searched at any depth instead of listed by name, so the controls of a panel put in by
    // setOrderPanel() take part as well.
    for (QWidget* w : _panelSlot->findChildren<QWidget*>()) {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->isHidden() && w->isEnabled()) chain << w;
    }
    for (QWidget* w : _bottomBar->buttons()) {
        if (!w->isHidden()) chain << w;
    }
    return chain;
}

void RestaurantScreen::rebuildTabChain() {
    // The bottom row's controls stand in the chain by their scaling view.
    FitWhenNarrow::setTabChain(tabChain());
}

void RestaurantScreen::focusSearch() { _search->setFocus(Qt::OtherFocusReason); }

bool RestaurantScreen::eventFilter(QObject* watched, QEvent* event) {
    // As a filter on the application this sees the events of every widget, so it tests the type
    // and the target before doing anything. It returns true only for the Escape it uses up.
    const QEvent::Type type = event->type();
    if (watched == _search && type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape empties a search first; an empty box lets it lock.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !_search->text().isEmpty()) {
            _search->clear();
            // clear() is a change made by code and emits no textEdited, so the browse state is
            // told separately; without this the list would stay filtered by the old text.
            _browse->setSearchText(QString());
            return true;
        }
    }
    // The watched object may be something other than a widget, hence the cast. isAncestorOf()
    // stops at a window's edge, so presses in a dialog opened over the screen do not count.
    if (type == QEvent::MouseButtonPress || type == QEvent::TouchBegin) {
        // Any press on the screen holds the next quiet reload back once.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && (widget == this || isAncestorOf(widget)))
            _state->pointerDown();
    }
    return QWidget::eventFilter(watched, event);
}

void RestaurantScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QPointer<RestaurantScreen> self(this);
    // Left to the next pass of the event loop, so the showing is complete before the widths are
    // read. The screen may be hidden or gone by then, so both are tested.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isVisible()) return;
        self->refreshNow();
        // The search takes the focus only when it is idle, so a control that is already in use
        // keeps it.
        if (screenFocusIsIdle(self, self->_shortcuts)) self->focusSearch();
    });
}

void RestaurantScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Queued rather than done at once, so the resize events of one pass share a refresh.
    scheduleRefresh();
}

// ---- actions ----

void RestaurantScreen::addDish(const Product& product) { _actions->addDish(product, std::nullopt); }

void RestaurantScreen::submitSearch(QString text) {
    const RestTab tab = _browse->tab();
    // Enter adds a dish only where dishes are sold from; on the customers and orders tabs it does
    // nothing here.
    if (tab != RestTab::tables && tab != RestTab::products) return;
    // A copy, so the coroutine keeps one consistent index through its waits even if the provider
    // gets a new one meanwhile.
    const ProductSearchIndex index = _container.read(productSearchIndexProvider);
    QPointer<RestaurantScreen> self(this);
    ProviderContainer* c = &_container;
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine frame, while captures would vanish with this temporary closure at the end of
    // the statement, before a suspended lookup resumes.
    [](QPointer<RestaurantScreen> self, ProviderContainer* c, ProductSearchIndex index, QString text) -> QCoro::Task<> {
        std::optional<Product> product = index.matchExactCode(text);
        std::optional<ProductUnitProduct> unit;
        if (!product) {
            std::optional<UnitBarcodeHit> hit;
            // Asked only after the index has no exact match, and not for blank text, so a known
            // code adds its dish without waiting for this lookup.
            if (!text.trimmed().isEmpty()) hit = co_await lookupUnitBarcode(*c, text, true);
            // The screen may close during any wait, so self is tested after each one before it is
            // used again.
            if (!self) co_return;
            // The resolver wants its unit lookup answered at once and cannot wait, so the hit is
            // fetched beforehand and the callback just hands it over.
            const CounterEntry entry = resolveCounterEntry(index, text, [hit](const QString&) { return hit; });
            product = entry.product;
            unit = entry.unit;
        }
        if (!self || !product) co_return;
        co_await self->_actions->addDish(*product, unit);
        if (!self) co_return;
        // Reached only after the dish has been passed on and awaited. Text that matches nothing
        // returns earlier, and this leaves the box as typed.
        self->_browse->searchSubmitted();
    }(self, c, index, text);
}

void RestaurantScreen::lock() {
    // Used by both the Escape key and the bottom bar's button; without a completion service
    // neither does anything.
    if (auto completion = _container.read(saleCompletionProvider)) completion->showUnlockDialog(*_host);
}

void RestaurantScreen::openGearMenu() {
    // The menu's callback runs after this method has returned, so it holds the host pointer and
    // its own copy of the menus, not references to locals.
    SaleScreenHost* host = _host.get();
    const SaleScreenMenus menus = this->menus();
    openSaleGearMenu(this, _topBar->gear(), menus.gearEntries(GearMenuKind::pos),
                     [host, menus](QString value) { return menus.runGear(GearMenuKind::pos, value, *host); });
}

void RestaurantScreen::openQuickAccess() {
    RestaurantScreenState* state = _state.get();
    SaleScreenHost* host = _host.get();
    const SaleScreenMenus menus = this->menus();
    QuickAccessServices services = menus.quickAccessServices();
    // Splitting a table belongs to this screen's state, so it is added here on top of the services
    // the menus provide.
    services.onSplitTable = [state]() -> QCoro::Task<void> { co_await state->splitTable(); };
    const SaleScreenServices bound = saleScreenServices(_container, SaleScreenKind::restaurant);
    if (bound.returnGoods.bound()) {
        // The function and the navigation are copied into the closure because bound is a local
        // that is gone when the entry is tapped. Unbound, onReturnGoods keeps what the menus gave
        // it.
        services.onReturnGoods = [run = bound.returnGoods.run, host, go = _navigation.go]() { return run(*host, go); };
    }
    // Whether the split is offered is settled when the dialog opens, by servingOrder() at that
    // moment.
    openSaleQuickAccess(
        this, menus.quickAccessGroups({.host = QuickAccessHost::restaurant, .hasSplitTable = state->servingOrder()}),
        [host, services](QuickAccessAction action) { return runQuickAccessAction(action, *host, services); });
}

SaleScreenMenus RestaurantScreen::menus() const {
    // Made afresh for each opening, so the menus work with the dependencies the container gives at
    // that time.
    return SaleScreenMenus(NormalSaleState::dependenciesOf(_container), _navigation);
}

}  // namespace vyk
