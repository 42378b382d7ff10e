// PosQuickScreen: building the bars, the catalogue, the customer lists and the keys.

#include "ui/screens/pos/pos_quick_screen.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "application/catalog_extras/stock_checks.h"
#include "application/container/provider_container.h"
#include "application/providers/sale_providers.h"
#include "application/sale/quick/quick_catalogue_model.h"
#include "application/sale/quick/quick_customer_model.h"
#include "core/money_format.h"
#include "l10n/app_localizations.h"
#include "ui/screens/pos/gear_menu_popup.h"
#include "ui/screens/pos/quick_access_dialog.h"
#include "ui/screens/pos/quick_product_grid.h"
#include "ui/screens/pos/quick_sale_painting.h"
#include "ui/screens/pos/sale_screen_frame.h"
#include "ui/widgets/cart/cart_panel.h"
#include "ui/widgets/cart/invoice_note_dialog.h"
#include "ui/widgets/cart/pos_quick_actions.h"
#include "ui/widgets/counter_lock_marks.h"
#include "ui/widgets/counter_operator_bar.h"
#include "ui/widgets/fit_when_narrow.h"
#include "ui/widgets/reading_order.h"
#include "ui/widgets/held_sales_sheet.h"
#include "ui/widgets/kit_abstract_button.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_shortcuts.h"
#include "ui/widgets/sale_text_scale.h"
#include "ui/widgets/store_code_label.h"
#include "ui/widgets/tile_grid_view.h"
#include "ui/widgets/v1_bar_icon.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_text_input.h"
#include "ui/widgets/work_focus_keeper.h"

namespace vyk {

namespace {

// The button is made without a parent; the layout it is later added to gives it one. The width is
// passed on as a minimum: the text tabs ask for 84, while the icon buttons keep the default of 44.
V1Button* pqBarButton(const QString& label, const QString& tooltip, V1Button::Handler press, int width = 44) {
    V1ButtonStyle style;
    style.height = 38;
    style.minWidth = width;
    style.fontSize = 16;
    auto* button = new V1Button(label, std::move(press), style);
    button->setToolTip(tooltip);
    return button;
}

// The bottom bar's counterpart of pqBarButton, with its own height and font. Like that one it
// returns a button without a parent, so each caller has to place it in a layout or a wrapper.
V1Button* pqBottomButton(const QString& label, V1Button::Handler press, int minWidth = 95) {
    V1ButtonStyle style;
    style.height = 40;
    style.minWidth = minWidth;
    style.fontSize = 14;
    return new V1Button(label, std::move(press), style);
}

// A QListView takes ownership of neither its model nor its delegate. Both must therefore be owned
// elsewhere and outlive the list; the callers here give the delegates the screen as parent.
QListView* pqListView(QAbstractItemModel* model, QAbstractItemDelegate* delegate) {
    auto* list = new QListView;
    list->setModel(model);
    list->setItemDelegate(delegate);
    // Lets the view measure one row and use that size for the whole list. It holds as long as the
    // delegate gives every row the same height.
    list->setUniformItemSizes(true);
    // A large catalogue is laid out a page at a time between frames: the
    // first page shows at once, however many rows follow.
    list->setLayoutMode(QListView::Batched);
    // Rows laid out in one batch: a model of 1,000 rows takes five batches, with the event loop
    // running in between.
    list->setBatchSize(200);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // A tap on a row leaves the keys in the search beside it; Tab or Down
    // from the search brings them here for the arrows.
    list->setFocusPolicy(kKitControlFocus);
    // A row wider than the viewport is cut off, not scrolled, so the delegates have to fit their
    // columns into the width they get.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setStyleSheet(QStringLiteral("QListView { background: #111; outline: none; }"));
    return list;
}

// Called twice, because a widget can sit in one place at a time: one wordmark stays in the brand
// block, the other at the end of the bar's items. Both carry the same object name, so a lookup by
// that name can meet either.
QLabel* pqWordmark() {
    auto* brand = new QLabel(QStringLiteral("KELVARUNDA"));
    brand->setObjectName(QStringLiteral("quick-wordmark"));
    brand->setFont(kitFont(20, QFont::Bold));
    brand->setStyleSheet(QStringLiteral("color: #F9D134; letter-spacing: 2px;"));
    return brand;
}

// Makes the page that stands in for a list when there is a message to show. It starts empty and
// wraps, so a long text does not force the column wider.
QLabel* pqMessage() {
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(kitFont(15));
    label->setStyleSheet(QStringLiteral("color: #BDBDBD; background: #111;"));
    return label;
}

}  // namespace

// ---- building ----

void PosQuickScreen::build() {
    // The state and both models must exist before this runs, since the builders connect to them
    // and capture pointers to them. The order below matters as well: placeSearch() ends by making
    // the tab chain, which reads the top bar's buttons, the operator bar, the left stack, the cart
    // and the bottom bar, so it has to come last.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    column->addWidget(buildTopBar());
    _operatorBar = new CounterOperatorBar(_container, content);
    column->addWidget(_operatorBar);
    // Stays empty until placeSearch() moves the search box in. It goes into the left column and
    // not the outer one, so when narrow the search spans the catalogue and leaves the cart its
    // full height.
    _narrowSearchSlot = new QWidget(content);
    _narrowSearchSlot->setObjectName(QStringLiteral("quick-search-strip"));
    // The id selector limits the black to the strip itself; a bare background rule would pass down
    // to the search box and the buttons placed inside it.
    _narrowSearchSlot->setStyleSheet(QStringLiteral("#quick-search-strip { background: black; }"));
    bareRow(_narrowSearchSlot);
    auto* main = new QHBoxLayout;
    main->setSpacing(6);
    auto* leftColumn = new QVBoxLayout;
    leftColumn->setSpacing(4);
    leftColumn->addWidget(_narrowSearchSlot);
    // Page 0 is the catalogue and page 1 the customers, by the order of the two calls that follow.
    _left = new QStackedWidget(content);
    _left->addWidget(buildCatalogue());
    _left->addWidget(buildCustomers());
    leftColumn->addWidget(_left, 1);
    main->addLayout(leftColumn, 1);
    _cart = new CartPanel(_container, content);
    main->addWidget(_cart);
    // The tab chain holds the widgets found inside the cart when it was made. Once the cart has
    // rebuilt itself that list is out of date, so the chain is made again.
    connect(_cart, &CartPanel::rebuilt, this, [this] { applyTabChain(); });
    column->addLayout(main, 1);
    _bottomBar = buildBottomBar();
    column->addWidget(_bottomBar);

    // installKeys() writes into the object returned here, so the two calls cannot change places.
    _shortcuts = fillWithShortcuts(this, content);
    installKeys();
    // The cashier works in the search and the catalogue, whose typed keys go
    // to the search: after each ending the focus goes back there.
    new WorkFocusKeeper(
        this,
        [this](QWidget* w) {
            // The search counts with everything inside it, because the focus lands on its inner
            // line. The lists and grids take the focus themselves and are compared directly. The
            // quantity box and the add button are left out of the work area.
            return isInside(w, _search) || w == _productList || w == _productGrid || w == _customerList ||
                   w == _customerGrid;
        },
        [this] { focusSearch(); });
    // Until this call the search holder has no parent. With _narrow still false it goes into the
    // wide slot; a later change of width moves it through the same method.
    placeSearch();
}

QWidget* PosQuickScreen::buildTopBar() {
    // Wide: the bar's items, then the wordmark and the gear menu in a block
    // as wide as the cart panel. Narrow: the items and the wordmark in a
    // toolbar row that scales down as a whole, and the gear menu beside it.
    auto* bar = new QWidget;
    // The wide slot and the narrow toolbar both get stretch 1 in this row. placeSearch() shows one
    // and hides the other, and a hidden widget takes no room in a layout, so the visible one gets
    // the full share.
    auto* barRow = bareRow(bar, 8);
    // There is a single set of bar items, moved between the two slots and not built twice. The
    // member pointers, handlers and button states therefore stay valid whichever layout is shown.
    _topItems = new QWidget;
    _topItems->setObjectName(QStringLiteral("quick-top-items"));
    auto* row = bareRow(_topItems, 4);
    _wideTopSlot = new QWidget(bar);
    bareRow(_wideTopSlot)->addWidget(_topItems);
    barRow->addWidget(_wideTopSlot, 1);
    _narrowItemsSlot = new QWidget;
    bareRow(_narrowItemsSlot);
    _narrowGearSlot = new QWidget;
    bareRow(_narrowGearSlot);
    _narrowTopRow = new NarrowToolbarRow({_narrowItemsSlot}, _narrowGearSlot, bar);
    _narrowTopRow->setObjectName(QStringLiteral("quick-narrow-toolbar"));
    barRow->addWidget(_narrowTopRow, 1);
    _brandBlock = new QWidget(bar);
    _brandBlock->setObjectName(QStringLiteral("quick-brand-block"));
    auto* brandRow = new QHBoxLayout(_brandBlock);
    brandRow->setContentsMargins(8, 0, 0, 0);
    brandRow->setSpacing(0);
    _wideBrand = pqWordmark();
    brandRow->addWidget(_wideBrand);
    // Keeps the gear at the right edge. The gear is appended after this stretch, both at the end
    // of this method and when placeSearch() brings it back from the narrow toolbar, so it lands in
    // the same place each time.
    brandRow->addStretch(1);
    barRow->addWidget(_brandBlock);
    // The handlers below copy this plain pointer while _state keeps ownership. Putting another
    // object into _state after build() would leave them pointing at the old one.
    QuickSaleState* s = _state.get();
    // Text tabs: they read the same on every machine, with or without icon files.
    _productsTab = pqBarButton(
        pickText("Sản phẩm", "Products", "Produits"), pickText("Chọn sản phẩm", "Select product", "Choisir un produit"),
        [s] { s->selectProducts(); }, 84);
    _restaurant = pqBarButton(
        pickText("Nhà hàng", "Restaurant", "Restaurant"),
        pickText("Chế độ nhà hàng", "Restaurant mode", "Mode restaurant"),
        [this] { go(QStringLiteral("/restaurant")); }, 84);
    _customersTab = pqBarButton(
        pickText("Khách hàng", "Customers", "Clients"),
        pickText("Chọn khách hàng", "Select customer", "Choisir un client"), [s] { s->selectCustomers(); }, 84);
    _invoices = pqBarButton(
        pickText("Hóa đơn", "Invoices", "Factures"), pickText("Hóa đơn", "Find invoices", "Chercher la facture"),
        [this] { push(QStringLiteral("/orders")); }, 84);
    for (QWidget* w : {static_cast<QWidget*>(_productsTab), static_cast<QWidget*>(_restaurant),
                       static_cast<QWidget*>(_customersTab), static_cast<QWidget*>(_invoices)})
        row->addWidget(w);

    // The search box and the manual entry (moved to the strip when narrow).
    _searchHolder = new QWidget;
    auto* searchRow = bareRow(_searchHolder, 4);
    // The search reaches the state by two routes: submitting the box calls onSearchSubmit, while
    // each reported change of the text calls searchEdited.
    _search = new V1TextInput(V1TextInputOptions{.onSubmitted = [s](const QString& text) { s->onSearchSubmit(text); }});
    _search->setObjectName(QStringLiteral("quick-search"));
    _search->setMinimumWidth(180);
    connect(_search, &V1TextInput::textChanged, this, [s](const QString& text) { s->searchEdited(text); });
    searchRow->addWidget(_search, 1);
    _quantity = new QLineEdit(QStringLiteral("1"));
    _quantity->setObjectName(QStringLiteral("quick-quantity"));
    // Accepts whole numbers from 0 to 999999, so the seventh digit of 1234567 is refused, as are
    // letters and a minus sign. An emptied box counts as unfinished input and is let through, so
    // setQuantityText can receive an empty string.
    _quantity->setValidator(new QIntValidator(0, 999999, _quantity));
    _quantity->setAlignment(Qt::AlignCenter);
    _quantity->setFixedSize(56, 38);
    _quantity->setStyleSheet(v1FieldStyleSheet(false));
    // textEdited fires for the user's own edits and not for setText, so code that writes the box
    // does not send its value back into the state.
    connect(_quantity, &QLineEdit::textEdited, this, [s](const QString& text) { s->setQuantityText(text); });
    searchRow->addWidget(_quantity);
    _add = pqBarButton(
        QStringLiteral("+ ") + pickText("Thêm", "Add", "Ajouter"), QString(), [s] { s->manualAdd(); }, 70);
    _add->setObjectName(QStringLiteral("quick-add"));
    searchRow->addWidget(_add);
    // Takes the spare width between the tabs and the view buttons. When narrow this slot is
    // hidden, and the wordmark added at the end of the row with the same stretch takes that width
    // instead.
    _wideSearchSlot = new QWidget;
    bareRow(_wideSearchSlot);
    row->addWidget(_wideSearchSlot, 1);

    _auto = pqBarButton(QStringLiteral("⚡"), QString(), [s] { s->toggleAutoMode(); });
    _listView = pqBarButton(QStringLiteral("☰"),
                            pickText("Xem danh sách sản phẩm", "View product list", "Voir la liste des produits"),
                            [s] { s->setView(PosView::list); });
    _gridView =
        pqBarButton(QStringLiteral("▦"),
                    pickText("Xem sản phẩm theo nhóm", "View product by category", "Voir les produits par catégorie"),
                    [s] { s->setView(PosView::grid); });
    // openSyncMenu() returns a task that is dropped here, as with the held sales and the gear menu
    // below. A QCoro task starts at once and runs on without its handle, so the click does not
    // wait for the menu to close.
    _sync =
        pqBarButton(QStringLiteral("⟳"), pickText("Đồng bộ dữ liệu", "Synchronize Data", "Synchroniser les données"),
                    [this] { openSyncMenu(); });
    _manage = pqBarButton(pickText("Quản lý", "Manage", "Gérer"),
                          pickText("Quản lý dữ liệu", "Manage data", "Gérer les données"),
                          [this] { push(QStringLiteral("/manage")); });
    _held = pqBarButton(pickText("Đơn chờ", "Held", "En pause"),
                        pickText("Hóa đơn tạm dừng", "Paused invoices", "Factures en pause"),
                        [this] { showHeldSalesSheet(); });
    _newOrder =
        pqBarButton(QStringLiteral("+"), pickText("Đơn mới", "New order", "Nouveau facture"), [s] { s->newOrder(); });
    _gear = pqBarButton(QStringLiteral("⚙"), gearMenuToolTip(), [this] { openGearMenu(); });
    _gear->setObjectName(QStringLiteral("quick-gear"));
    for (V1Button* b : {_auto, _listView, _gridView, _sync, _manage, _held, _newOrder}) row->addWidget(b);
    _narrowBrand = pqWordmark();
    _narrowBrand->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(_narrowBrand, 1);
    brandRow->addWidget(_gear);
    return bar;
}

QWidget* PosQuickScreen::buildCatalogue() {
    auto* page = new QWidget;
    auto* column = bareColumn(page, 0);
    _categoryStrip = new QWidget(page);
    _categoryStrip->setObjectName(QStringLiteral("quick-category-tabs"));
    _categoryStrip->setAttribute(Qt::WA_StyledBackground);
    _categoryStrip->setStyleSheet(QStringLiteral("#quick-category-tabs { background: black; }"));
    _categoryTabs = new QHBoxLayout(_categoryStrip);
    _categoryTabs->setContentsMargins(0, 2, 0, 2);
    _categoryTabs->setSpacing(4);
    column->addWidget(_categoryStrip);
    _catalogueStack = new QStackedWidget(page);
    QuickSaleState* s = _state.get();
    ProviderContainer* c = &_container;
    // Gives the delegate the stock text of the selected product and a flag for an amount of zero
    // or less: 0 and -2 set it, 0.5 does not. The captures are copied pointers, so the closure
    // still works after this method has returned.
    auto balance = [s, c]() -> std::pair<QString, bool> {
        const auto id = s->selectedProductId();
        if (!id) return {};
        const auto& known = c->read(productBalanceProvider(*id));
        // There are two levels to check: whether the provider holds a value yet, and whether that
        // value contains an amount. If either is missing, the empty pair is returned and no stock
        // figure is claimed.
        if (!known.value || !*known.value) return {};
        const Decimal amount = **known.value;
        return {pickText("Tồn: ", "In stock: ", "Stock: ") + plainAmount(amount), amount.sign() <= 0};
    };
    // The delegate gets functions, not values, so each call reads the selection, the edit right
    // and the keyboard position as they are at that moment. Nothing has to be passed to it again
    // when they change.
    QuickProductRowDelegate::Sources rowSources{
        .selectedProductId = [s] { return s->selectedProductId().value_or(QString()); },
        .selectedBalance = balance,
        .editShown = [s] { return s->canEditProduct(); },
        .focusedPart = [this] { return _productCursor.position(); }};
    _productList = pqListView(_catalogueModel, new QuickProductRowDelegate(std::move(rowSources), this));
    _productList->setObjectName(QStringLiteral("quick-product-list"));
    // Both objects need the filter: key events go to the list, which holds the focus, while mouse
    // events of a scroll area arrive at its viewport.
    _productList->installEventFilter(this);
    _productList->viewport()->installEventFilter(this);
    connect(_productList, &QListView::clicked, this, [this](const QModelIndex& index) {
        // The edit button opens the product; the rest of the row adds it.
        const QuickProductColumns columns = quickProductColumns(_productList->visualRect(index), _state->canEditProduct());
        // The clicked signal carries an index but no position, so the remembered press decides. It
        // must be in viewport coordinates, as visualRect is. Since a click needs press and release
        // on the same row, a press on the edit mark released further along that row still opens
        // the product.
        if (columns.edit.contains(_lastListPress)) {
            editProductAt(index.row());
        } else {
            activateProduct(index.row());
        }
    });
    // After a reset the same row number can mean another product, so the keyboard must not stay on
    // a part of the old row.
    connect(_catalogueModel, &QAbstractItemModel::modelReset, this, [this] { _productCursor.reset(); });
    // The grid shares the list's model, so a row number means the same product in both, and
    // activateProduct can serve either view.
    _productGrid = newQuickProductGrid(_catalogueModel, saleTextScaler(this),
                                       static_cast<int>(productTileNameRowHeight(this)));
    connect(_productGrid, &TileGridView::activated, this, &PosQuickScreen::activateProduct);
    connect(_productGrid, &TileGridView::typed, this, &PosQuickScreen::forwardToSearch);
    connect(_productGrid, &TileGridView::backRequested, this, [this] {
        // The last entry of the path is taken as the open category and the one before it as its
        // parent. From a path of three entries, back opens index 1. With one entry or none there
        // is no parent, and the size check keeps the index from going below zero.
        const auto path = _catalogue.path(_state->openCategoryId());
        if (path.size() >= 2) {
            _state->openCategory(path[path.size() - 2].id);
        } else {
            _state->openCategory(std::nullopt);
        }
    });
    _catalogueEmpty = pqMessage();
    _catalogueEmpty->setObjectName(QStringLiteral("quick-catalogue-message"));
    auto* listPage = new QWidget;
    auto* listColumn = bareColumn(listPage, 0);
    // The header asks the same canEditProduct question as the rows, so its columns can follow
    // theirs when the edit column comes or goes.
    _productHeader = new QuickListHeader(false, [s] { return s->canEditProduct(); }, listPage);
    listColumn->addWidget(_productHeader);
    listColumn->addWidget(_productList, 1);
    // The page in the stack is this wrapper with header and list, not the list itself. Switching
    // the stack has to name the wrapper, because _productList is not one of its pages.
    _productListPage = listPage;
    _catalogueStack->addWidget(listPage);
    _catalogueStack->addWidget(_productGrid);
    _catalogueStack->addWidget(_catalogueEmpty);
    column->addWidget(_catalogueStack, 1);
    return page;
}

QWidget* PosQuickScreen::buildCustomers() {
    auto* page = new QWidget;
    auto* column = bareColumn(page, 0);
    _groupStrip = new QWidget(page);
    _groupChips = new QHBoxLayout(_groupStrip);
    _groupChips->setContentsMargins(0, 2, 0, 2);
    column->addWidget(_groupStrip);
    _customerStack = new QStackedWidget(page);
    // The delegate's parent is the screen, which frees it; the list would not.
    _customerList =
        pqListView(_customerModel, new QuickCustomerRowDelegate([this] { return _customerCursor.position(); }, this));
    _customerList->setObjectName(QStringLiteral("quick-customer-list"));
    _customerList->installEventFilter(this);
    _customerList->viewport()->installEventFilter(this);
    connect(_customerList, &QListView::clicked, this, [this](const QModelIndex& index) {
        // The two marks at the right end: pre-orders, then pick; the rest of the row picks.
        const QuickCustomerButtons marks = quickCustomerButtons(_customerList->visualRect(index));
        // Both lists share _lastListPress. That works because a click follows the press on its own
        // list, so the point stored last belongs to the row clicked. A press outside the
        // pre-orders mark passes false, the ordinary pick.
        activateCustomer(index.row(), marks.preOrders.contains(_lastListPress));
    });
    connect(_customerModel, &QAbstractItemModel::modelReset, this, [this] { _customerCursor.reset(); });
    QuickCustomerModel* model = _customerModel;
    _customerGrid = new TileGridView([model](QPainter& p, const QRect& box, int row, bool current, bool focused) {
        paintQuickCustomerTile(p, box, *model, row, current, focused);
    });
    _customerGrid->setObjectName(QStringLiteral("quick-customer-grid"));
    _customerGrid->setTileMetrics(140, 125, 8, 8);
    _customerGrid->setModel(_customerModel);
    connect(_customerGrid, &TileGridView::activated, this, [this](int row) { activateCustomer(row); });
    connect(_customerGrid, &TileGridView::typed, this, &PosQuickScreen::forwardToSearch);
    // Customer groups have no path to walk up, unlike the categories: back closes the open group
    // and returns to no group at all.
    connect(_customerGrid, &TileGridView::backRequested, this, [this] { _state->openCustomerGroup(std::nullopt); });
    _customerEmpty = pqMessage();
    auto* listPage = new QWidget;
    auto* listColumn = bareColumn(listPage, 0);
    // True selects the customer form of the header. It has no edit column to ask about, so the
    // function passed is empty.
    listColumn->addWidget(new QuickListHeader(true, {}, listPage));
    listColumn->addWidget(_customerList, 1);
    _customerListPage = listPage;
    _customerStack->addWidget(listPage);
    _customerStack->addWidget(_customerGrid);
    _customerStack->addWidget(_customerEmpty);
    column->addWidget(_customerStack, 1);
    return page;
}

QWidget* PosQuickScreen::buildBottomBar() {
    // The bar has two parts. The left one stretches and may be scaled down; the right one keeps
    // the cart panel's width, so its buttons line up under the cart.
    auto* bar = new QWidget;
    auto* row = bareRow(bar, 6);
    QuickSaleState* s = _state.get();
    auto* leftPart = new QWidget;
    auto* left = bareRow(leftPart, 6);
    left->addWidget(new PosQuickActions([s] { s->lockScreen(); }, [s] { s->minimize(); }));
    // The store code gives way first: the bar is scaled down only when its
    // buttons alone do not fit, and the code takes what width is left.
    _storeCode = new StoreCodeLabel(QFont::Normal, QColor(0xF9, 0xD1, 0x34));
    _storeCode->setObjectName(QStringLiteral("store-code"));
    left->addWidget(new ShrinkFirst(_storeCode, leftPart), 1);
    left->addWidget(pqBottomButton(pickText("Đặt hàng", "Order", "Commander"), [s] { s->placeOrder(); }));
    left->addWidget(
        new CounterLockBadge(_container, QStringLiteral("counter.void_draft"),
                             pqBottomButton(pickText("Đặt lại", "Reorder", "Recommander"), [s] { s->resetSale(); })));
    // The member holds the badge around the button, not the button. Hiding or showing it therefore
    // takes the button along with its lock mark.
    _return = new CounterLockBadge(_container, QStringLiteral("counter.return"),
                                   pqBottomButton(pickText("Trả hàng", "Return", "Retour"), [s] { s->returnGoods(); }));
    left->addWidget(_return);
    row->addWidget(new FitWhenNarrow(leftPart), 1);
    auto* rightPart = new QWidget;
    rightPart->setFixedWidth(CartPanel::kWidth);
    auto* right = bareRow(rightPart);
    right->addStretch(1);
    auto* endSession =
        pqBottomButton(pickText("Kết phiên", "End session", "Clôturer la session"), [s] { s->finishSession(); }, 105);
    // The object name is on the inner button while _endSession is the badge around it, so a lookup
    // by name and the member give two different widgets.
    endSession->setObjectName(QStringLiteral("end-session"));
    _endSession = new CounterLockBadge(_container, QStringLiteral("counter.close_session"), endSession);
    right->addWidget(_endSession);
    auto* quick = pqBottomButton(QStringLiteral("⚡"), [this] { openQuickAccess(); }, 75);
    quick->setToolTip(pickText("Tiện ích", "Quick access", "Accès rapide"));
    quick->setObjectName(QStringLiteral("quick-access-button"));
    right->addWidget(quick);
    row->addWidget(rightPart);
    return bar;
}

void PosQuickScreen::installKeys() {
    // The table is filled once. Its handlers call into the state when a key is pressed, so whether
    // an action applies at that moment is left to the method called.
    QuickSaleState* s = _state.get();
    // Return and the keypad's Enter are separate keys in Qt, so paying needs an entry for each;
    // the next one covers the keypad.
    PosKeyBindings bindings{
        {posKey(Qt::Key_Return), [s] { s->payShortcut(); }},
        {posKey(Qt::Key_Enter), [s] { s->payShortcut(); }},
        {posKey(Qt::Key_F3), [s] { s->payByLoanShortcut(); }},
        {posKey(Qt::Key_F4), [s] { s->editInvoiceNoteShortcut(); }},
        {posKey(Qt::Key_F6), [s] { s->holdShortcut(); }},
        {posKey(Qt::Key_F8), [s] { s->reorder(); }},
        {posKey(Qt::Key_Escape), [s] { s->lockScreen(); }},
        {posKey(Qt::Key_A, true), [s] { s->addCustomerShortcut(); }},
        {posKey(Qt::Key_C, true), [s] { s->switchTab(PosTab::customers); }},
        {posKey(Qt::Key_P, true), [s] { s->switchTab(PosTab::products); }},
        {posKey(Qt::Key_F, true), [s] { s->openLookup(false); }},
        {posKey(Qt::Key_R, true), [s] { s->invoiceDiscountShortcut(); }},
        {posKey(Qt::Key_T, true), [this] { go(QStringLiteral("/pos/normal")); }},
        {posKey(Qt::Key_D, true), [this] { go(QStringLiteral("/pos/order")); }},
        {posKey(Qt::Key_L, false, true), [s] { s->minimize(); }},
    };
    _shortcuts->setBindings(std::move(bindings));
}

void PosQuickScreen::placeSearch() {
    // The bar's items move between the wide bar and the narrow toolbar row.
    QWidget* itemsSlot = _narrow ? _narrowItemsSlot : _wideTopSlot;
    QWidget* gearSlot = _narrow ? _narrowGearSlot : _brandBlock;
    // Adding a widget to a layout reparents it, so the parent tells where the items are now.
    // Moving them only on a mismatch lets this method run again at the same width without
    // disturbing anything. Going from wide to narrow moves three things: the items, the gear and
    // the search holder.
    if (_topItems->parentWidget() != itemsSlot) itemsSlot->layout()->addWidget(_topItems);
    if (_gear->parentWidget() != gearSlot) gearSlot->layout()->addWidget(_gear);
    _wideTopSlot->setVisible(!_narrow);
    _narrowTopRow->setVisible(_narrow);
    _wideSearchSlot->setVisible(!_narrow);
    _narrowBrand->setVisible(_narrow);
    QWidget* slot = _narrow ? _narrowSearchSlot : _wideSearchSlot;
    if (_searchHolder->parentWidget() != slot) {
        // Has to be read before the move, because changing a widget's parent takes the focus from
        // it. The focus is given back only if the search had it, so a change of width does not
        // pull the keys away from the cart.
        const bool hadFocus = _search->lineEdit()->hasFocus();
        slot->layout()->addWidget(_searchHolder);
        if (hadFocus) focusSearch();
    }
    _narrowSearchSlot->setVisible(_narrow);
    fitBrandBlock();
    // Comes after all the moves: reparenting disturbs Qt's own focus order, and the wanted order
    // depends on _narrow.
    applyTabChain();
}

void PosQuickScreen::applyTabChain() {
    // The top bar from the left (the search among its items when wide; in
    // the strip under it when narrow), the catalogue, the cart and the
    // bottom bar last.
    // The search box stands by itself, not its line: it hands the keys on
    // to the line and must not be left behind elsewhere in the chain.
    const QList<QWidget*> search{_search, _quantity, _add};
    QList<QWidget*> chain{_productsTab, _restaurant, _customersTab, _invoices};
    if (!_narrow) chain << search;
    chain << _auto << _listView << _gridView << _sync << _manage << _held << _newOrder << _gear;
    chain << tabStopsInside(_operatorBar);
    // When narrow, the search strip lies below the operator bar, so the search, quantity and add
    // button follow that bar's stops and not the tabs.
    if (_narrow) chain << search;
    // The stops are collected at the time of the call. Widgets created later in the stacks, the
    // cart or the bottom bar join the chain at the next call.
    chain << tabStopsInside(_left) << tabStopsInside(_cart) << tabStopsInside(_bottomBar);
    FitWhenNarrow::setTabChain(chain);
}

}  // namespace vyk
