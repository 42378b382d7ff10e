/*
 * Shows the state held by QuickSaleState and sends taps, keys and typed or scanned text back to
 * it. State changes and the watched providers lead to applyState(), which redraws the bars and
 * then refreshes either the products or the customers, whichever tab is open. Both refresh
 * functions remember the inputs they last showed and rebuild their rows when one of them differs.
 * The screen is also the host the state is given at construction, offering it dialogs, focus, the
 * search text and navigation. Dialogs and menus are coroutines, so the code after a co_await has
 * to allow for what changed meanwhile.
 */
#include "ui/screens/pos/pos_quick_screen.h"
#include "ui/widgets/counter_operator_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTimer>

#include "application/catalog_extras/stock_checks.h"
#include "application/container/provider_container.h"
#include "application/providers/sale_providers.h"
#include "application/sale/product_search_index_provider.h"
#include "application/sale/quick/quick_catalogue_model.h"
#include "application/sale/quick/quick_customer_model.h"
#include "core/money_format.h"
#include "l10n/app_localizations.h"
#include "ui/screens/manage/product_edit_dialog.h"
#include "ui/screens/orders/invoice_lookup_view.h"
#include "ui/screens/pos/gear_menu_popup.h"
#include "ui/screens/pos/quick_access_dialog.h"
#include "ui/screens/pos/sale_screen_binder.h"
#include "ui/screens/pos/quick_sale_painting.h"
#include "ui/widgets/cart/cart_panel.h"
#include "ui/widgets/cart/invoice_note_dialog.h"
#include "ui/widgets/held_sales_sheet.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/pos_shortcuts.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/tile_grid_view.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_text_input.h"
#include "ui/widgets/work_focus_keeper.h"

namespace vyk {

namespace {

// Widths below this count as narrow; exactly 1100 is still wide.
constexpr int kQuickNarrowWidth = 1100;

/// Draws a bar button as chosen (yellow text and frame) or not.
void pqMark(V1Button* button, bool on, bool frame = true) {
    // Starts from the button's present style, so height, font and gradient survive and the two
    // colours below are all that changes.
    V1ButtonStyle style = button->style();
    style.textColor = on ? QColor(0xF9, 0xD1, 0x34) : QColor(Qt::white);
    // With frame false a chosen button turns yellow in its text and keeps the grey border.
    style.borderColor = on && frame ? QColor(0xF9, 0xD1, 0x34) : QColor::fromRgba(0xFF363636);
    button->setButtonStyle(style);
}

// Rethrowing is the way to look inside an exception_ptr. A null pointer, or an exception not
// derived from std::exception, gives "?".
QString pqErrorText(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("?");
}

}  // namespace

PosQuickScreen::PosQuickScreen(ProviderContainer& container, Navigation navigation, QWidget* parent)
    : QWidget(parent), _container(container), _navigation(std::move(navigation)) {
    setObjectName(QStringLiteral("pos-quick"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#pos-quick { background: black; }"));
    _state = QuickSaleState::fromContainer(container, *this);
    _catalogueModel = new QuickCatalogueModel(this);
    _customerModel = new QuickCustomerModel(this);
    build();
    // Comes after build(), because the search box must exist to be handed over. Without an
    // operator bar among the children nothing is set.
    if (auto* bar = findChild<CounterOperatorBar*>()) bar->setFocusAfterSwitch(_search->lineEdit());
    connect(_state.get(), &QuickSaleState::changed, this, &PosQuickScreen::applyState);
    // Takes whatever arguments a provider passes to its listener and ignores them, since
    // applyState() reads the current values itself.
    auto follow = [this](auto&&...) { applyState(); };
    _watches.push_back(std::make_shared<Subscription>(container.listen(productSearchIndexProvider, follow)));
    _watches.push_back(std::make_shared<Subscription>(container.listen(productCategoryListProvider, follow)));
    _watches.push_back(std::make_shared<Subscription>(container.listen(customerListProvider, follow)));
    _watches.push_back(std::make_shared<Subscription>(container.listen(customerCategoryListProvider, follow)));
    // Sync progress affects the message of an empty catalogue, so its reports are ignored as soon
    // as there are rows; redrawing for each of them would be wasted work.
    QObject::connect(&container.read(syncProgressProvider), &SyncProgressNotifier::changed, this, [this] {
        if (_catalogueModel->rowCount() == 0) applyState();
    });
    applyState();
}

// Both sources of applyState() calls are cut while the members are still whole. QObject's own
// disconnect runs after this class's members are destroyed, too late for a signal sent while they
// go.
PosQuickScreen::~PosQuickScreen() {
    _watches.clear();
    disconnect(_state.get(), nullptr, this, nullptr);
}

// ---- binding ----

void PosQuickScreen::applyState() {
    const QuickSaleState& s = *_state;
    pqMark(_productsTab, s.tab() == PosTab::products);
    pqMark(_customersTab, s.tab() == PosTab::customers);
    _restaurant->setVisible(s.restaurantShown());
    const bool products = s.tab() == PosTab::products;
    _search->lineEdit()->setPlaceholderText(products
                                                ? pickText("TÌM SẢN PHẨM", "SEARCH PRODUCT", "CHERCHER UN PRODUIT")
                                                : pickText("TÌM KHÁCH HÀNG", "SEARCH CUSTOMER", "CHERCHER UN CLIENT"));
    _quantity->setVisible(!s.autoMode());
    _add->setVisible(!s.autoMode());
    // Written when it differs, so text the cashier is typing, and which the state already holds,
    // is not set over itself.
    if (_quantity->text() != s.quantityText()) _quantity->setText(s.quantityText());
    _auto->setText(s.autoMode() ? QStringLiteral("⚡") : QStringLiteral("ϟ"));
    pqMark(_auto, s.autoMode(), false);
    _auto->setToolTip(s.autoMode() ? pickText("Tự động: quét mã là thêm hàng (bấm để chuyển sang Thường)",
                                              "Auto: scanning a code adds the item (tap for Normal mode)",
                                              "Auto : scanner un code ajoute l'article (toucher pour le mode normal)")
                                   : pickText("Thường: hỏi số lượng (bấm để chuyển sang Tự động)",
                                              "Normal mode: ask for quantity (tap for Auto)",
                                              "Mode normal : demander la quantité (toucher pour Auto)"));
    pqMark(_listView, s.view() == PosView::list, false);
    pqMark(_gridView, s.view() == PosView::grid, false);
    _manage->setVisible(s.canManage());
    // The edit column follows the session and the store's rule.
    _productHeader->update();
    // The count is added from one upward: 3 held sales give "Held (3)", none gives plain "Held".
    const int held = s.heldCount();
    const QString heldLabel = pickText("Đơn chờ", "Held", "En pause");
    _held->setText(held > 0 ? heldLabel + QStringLiteral(" (%1)").arg(held) : heldLabel);
    _storeCode->setText(s.storeCodeText());
    fitBrandBlock();  // the bar's buttons and the manual entry come and go
    _return->setVisible(s.returnShown());
    _endSession->setVisible(s.endSessionShown());
    _left->setCurrentIndex(products ? 0 : 1);
    // The marked row shows its stock once the server answers.
    if (s.selectedProductId().value_or(QString()) != _balanceFor) {
        _balanceFor = s.selectedProductId().value_or(QString());
        _balanceWatch.reset();
        if (!_balanceFor.isEmpty()) {
            // The listener holds a guarded pointer instead of the screen, so a late answer finds
            // null once the list is gone.
            QPointer<QListView> list(_productList);
            _balanceWatch = std::make_shared<Subscription>(
                _container.listen(productBalanceProvider(_balanceFor), [list](auto&&...) {
                    if (list) list->viewport()->update();
                }));
        }
    }
    // The tab that is not open is left as it was; it catches up when it is opened, as that change
    // comes through here too.
    if (products) {
        refreshCatalogue();
    } else {
        refreshCustomers();
    }
}

// Returns the text that stands in place of the rows on the open tab, or an empty string while rows
// are shown.
QString PosQuickScreen::catalogueMessage() const {
    if (_state->tab() == PosTab::products)
        return _catalogueStack->currentWidget() == _catalogueEmpty ? _catalogueEmpty->text() : QString();
    return _customerStack->currentWidget() == _customerEmpty ? _customerEmpty->text() : QString();
}

// The cases are tried in order: failed load, first load, folders still being built, then the rows,
// and at last the message for no rows. Each early return leaves the remembered inputs alone unless
// it clears them on purpose.
void PosQuickScreen::refreshCatalogue() {
    const QuickSaleState& s = *_state;
    const ProductSearchIndex& index = _container.read(productSearchIndexProvider);
    const auto& categoriesState = _container.read(productCategoryListProvider);
    std::shared_ptr<const std::vector<ProductCategory>> categories;
    // An aliasing pointer with an empty owner: it frees nothing, and the provider's state goes on
    // owning the list. The list therefore has to outlive its use by the catalogue, and each
    // refresh hands over the current one. Without a list the pointer stays null.
    if (const auto* list = categoriesState.valueOrNull())
        categories = std::shared_ptr<const std::vector<ProductCategory>>(std::shared_ptr<void>(), list);
    _catalogue.setInputs(index, categories, pickText("Khác", "Other", "Autre"));
    const bool grid = s.view() == PosView::grid;
    const auto& productsState = _container.read(productListProvider);
    // Loading counts while there is no value yet; a reload with products at hand keeps them on
    // screen. The error case below follows the same rule.
    const bool loading = productsState.isLoading && !productsState.valueOrNull();
    _categoryStrip->setVisible(grid);
    if (productsState.hasError() && !productsState.valueOrNull()) {
        _catalogueEmpty->setText(
            pickText("Lỗi tải sản phẩm: ", "Failed to load products: ", "Erreur de chargement des produits : ") +
            pqErrorText(productsState.error));
        _catalogueStack->setCurrentWidget(_catalogueEmpty);
        return;
    }
    if (loading) {
        _catalogueEmpty->setText(pickText("Đang tải…", "Loading…", "Chargement…"));
        _catalogueStack->setCurrentWidget(_catalogueEmpty);
        return;
    }
    // A large catalogue's folders are built off the UI thread the first time.
    constexpr std::size_t kTreeInFrame = 5000;
    // The limit itself is still handled at once: 5000 products go on below, 5001 wait here. A
    // search or the list view passes by, as does a tree that is ready.
    if (grid && s.searchKey().isEmpty() && index.size() > kTreeInFrame && !_catalogue.treeReady()) {
        _catalogueEmpty->setText(pickText("Đang tải…", "Loading…", "Chargement…"));
        _catalogueStack->setCurrentWidget(_catalogueEmpty);
        // The address compared further down cannot be null, so this forces the rows to be set on
        // the next pass, after the waiting message.
        _shownProducts = nullptr;
        QPointer<PosQuickScreen> self(this);
        // The pointer is a parameter and not a capture: parameters are copied into the coroutine's
        // frame, whereas captures live in the lambda object, which is gone after this statement
        // while the coroutine may still be waiting.
        [](QPointer<PosQuickScreen> screen) -> QCoro::Task<void> {
            const bool ready = co_await screen->_catalogue.prepareTree();
            // The screen may have been closed during the wait, so the pointer is tested again. The
            // new applyState() call then finds the tree ready and goes on to the rows.
            if (ready && screen) screen->applyState();
        }(self);
        return;
    }
    // The address of the product list stands for its contents: the same address, search, folder
    // and view mean the same rows.
    const void* products = &index.products();
    if (products != _shownProducts || s.searchKey() != _shownKey || s.openCategoryId() != _shownCategory ||
        int(s.view()) != _shownView) {
        _shownProducts = products;
        _shownKey = s.searchKey();
        _shownCategory = s.openCategoryId();
        _shownView = int(s.view());
        _catalogueModel->setRows(index, grid ? _catalogue.gridRows(s.searchKey(), s.openCategoryId())
                                             : _catalogue.listRows(s.searchKey()));
        if (grid) rebuildCategoryTabs();
    } else {
        // The rows are the same, so a repaint is enough. Setting them again would reset the model
        // and lose the marked row and the scroll place.
        _productList->viewport()->update();
    }
    if (_catalogueModel->rowCount() == 0) {
        const bool folderOrSearch = grid && (!s.searchKey().isEmpty() || s.openCategoryId());
        const SyncProgress& progress = _container.read(syncProgressProvider).state();
        // A first download of a large catalogue is still bringing products in.
        const bool downloading = progress.running && progress.stage == SyncStage::products &&
                                 progress.pageSize > 0 && progress.pageSize < progress.total;
        _catalogueEmpty->setText(folderOrSearch ? pickText("Không có sản phẩm", "No products", "Aucun produit")
                                 : downloading
                                     ? pickText("Đang tải hàng hoá của cửa hàng…", "Loading the store catalog…",
                                                "Chargement du catalogue du magasin…")
                                     : pickText("Chưa có sản phẩm.\nBấm Đồng bộ để tải dữ liệu cửa hàng.",
                                                "No products yet.\nSync data or add demo products.",
                                                "Aucun produit.\nSynchronisez les données du magasin."));
        _catalogueStack->setCurrentWidget(_catalogueEmpty);
        return;
    }
    // The list view sits inside a page of its own, so the stack is given the page; currentList()
    // makes the way back to the list.
    _catalogueStack->setCurrentWidget(grid ? static_cast<QWidget*>(_productGrid) : _productListPage);
}

// Lays out the way to the open folder. With Beer open inside Drinks the tabs read ALL, DRINKS,
// BEER and the last is marked; with no folder open, ALL is marked.
void PosQuickScreen::rebuildCategoryTabs() {
    while (QLayoutItem* item = _categoryTabs->takeAt(0)) {
        // The stretch at the end has no widget; deleting null does nothing.
        delete item->widget();
        delete item;
    }
    const auto path = _catalogue.path(_state->openCategoryId());
    auto tab = [this](const QString& label, bool selected, std::function<void()> open) {
        V1ButtonStyle style;
        style.height = 34;
        style.minWidth = 70;
        style.fontSize = 13;
        style.textColor = selected ? QColor(0xF9, 0xD1, 0x34) : Qt::white;
        style.fontWeight = selected ? QFont::DemiBold : QFont::Normal;
        auto* button = new V1Button(label, [open] { open(); }, style, _categoryStrip);
        _categoryTabs->addWidget(button);
    };
    QuickSaleState* s = _state.get();
    tab(pickText("TẤT CẢ", "ALL", "TOUT"), path.empty(), [s] { s->openCategory(std::nullopt); });
    for (std::size_t i = 0; i < path.size(); ++i) {
        // The id is copied into the handler because the path is a local that ends with this
        // function.
        const QString id = path[i].id;
        tab(path[i].name.toUpper(), i + 1 == path.size(), [s, id] { s->openCategory(id); });
    }
    _categoryTabs->addStretch(1);
    // Qt puts new widgets at the end of the focus chain, so the chain is laid again after the tabs
    // are replaced.
    applyTabChain();
}

void PosQuickScreen::refreshCustomers() {
    const QuickSaleState& s = *_state;
    const auto& customersState = _container.read(customerListProvider);
    const auto* customers = customersState.valueOrNull();
    // A missing list is the sole reason for these messages: with customers at hand an error or a
    // reload leaves the rows on screen.
    if (!customers) {
        _groupStrip->setVisible(false);
        _customerEmpty->setText(
            customersState.hasError()
                ? pickText("Lỗi tải khách hàng: ", "Could not load customers: ", "Échec du chargement des clients: ") +
                      pqErrorText(customersState.error)
                : pickText("Đang tải…", "Loading…", "Chargement…"));
        _customerStack->setCurrentWidget(_customerEmpty);
        return;
    }
    const auto* categories = _container.read(customerCategoryListProvider).valueOrNull();
    const bool grid = s.view() == PosView::grid;
    // A cart change alone keeps the rows and the cashier's place in them.
    const bool same = customers == _shownCustomers && categories == _shownCustomerCategories &&
                      int(s.view()) == _shownCustomerView && s.searchKey() == _shownCustomerKey &&
                      s.selectedCustomerGroup() == _shownGroup;
    _groupStrip->setVisible(grid);
    // Lists are compared by address, as for products. The new inputs are remembered before the
    // model is filled, and the group comes into it along with view and search text.
    if (!same) {
        _shownCustomers = customers;
        _shownCustomerCategories = categories;
        _shownCustomerView = int(s.view());
        _shownCustomerKey = s.searchKey();
        _shownGroup = s.selectedCustomerGroup();
        _customerModel->setInputs(customers, categories);
        _customerModel->show(grid, s.searchKey(), s.selectedCustomerGroup());
    }
    // The chips show nothing but the chosen group, so they too stay as they are when no input has
    // changed.
    if (grid && !same) {
        while (QLayoutItem* item = _groupChips->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        QuickSaleState* state = _state.get();
        V1ButtonStyle style;
        style.height = 32;
        style.minWidth = 80;
        style.fontSize = 13;
        _groupChips->addWidget(new V1Button(
            pickText("TẤT CẢ", "ALL", "TOUT"), [state] { state->openCustomerGroup(std::nullopt); }, style,
            _groupStrip));
        // The open group's chip is a label in effect: its handler is empty, and the way out of the
        // group is the first chip.
        if (s.selectedCustomerGroup()) {
            style.fontWeight = QFont::DemiBold;
            _groupChips->addWidget(new V1Button(s.selectedCustomerGroup()->toUpper(), [] {}, style, _groupStrip));
        }
        _groupChips->addStretch(1);
    }
    if (_customerModel->rowCount() == 0) {
        // At the top of the grid the rows are groups, so an empty result there means no groups;
        // inside a group, in a search or in the list view it means no customers.
        const bool folders = grid && s.searchKey().isEmpty() && !s.selectedCustomerGroup();
        _customerEmpty->setText(
            folders ? pickText("Chưa có nhóm khách hàng", "No customer groups yet", "Aucune catégorie de client")
                    : pickText("Không có khách hàng", "No customers", "Aucun client"));
        _customerStack->setCurrentWidget(_customerEmpty);
        return;
    }
    _customerStack->setCurrentWidget(grid ? static_cast<QWidget*>(_customerGrid) : _customerListPage);
}

QWidget* PosQuickScreen::gearButton() const { return _gear; }

// Gives the widget that should take the keys. For the list view that is the list inside the page;
// otherwise it is the stack's current widget, which may be the grid or the message label.
QWidget* PosQuickScreen::currentList() const {
    QWidget* shown = _state->tab() == PosTab::products ? _catalogueStack->currentWidget()
                                                       : _customerStack->currentWidget();
    if (shown == _productListPage) return _productList;
    if (shown == _customerListPage) return _customerList;
    return shown;
}

// A folder opens and adds nothing to the sale. A row without a product is ignored, and the view
// decides which way the state adds the product.
void PosQuickScreen::activateProduct(int row) {
    if (_catalogueModel->isFolder(row)) {
        // The grid keeps the keys it had (opened by Space); a tap leaves
        // them in the search.
        const bool gridHadKeys = _productGrid->hasFocus();
        // The focus is noted before this call, since opening a folder may move it.
        _state->openCategory(_catalogueModel->folder(row).id);
        if (gridHadKeys) _productGrid->setFocus();
        return;
    }
    const Product* product = _catalogueModel->product(row);
    if (!product) return;
    if (_state->view() == PosView::grid) {
        _state->addWithUnit(*product);
    } else {
        _state->addAndSelect(*product);
    }
}

void PosQuickScreen::editProductAt(int row) {
    const Product* product = _catalogueModel->product(row);
    if (!product) return;
    _state->editProduct(*product);
}

// The pre-orders flag has no effect on a group row, which simply opens.
void PosQuickScreen::activateCustomer(int row, bool preOrders) {
    if (_customerModel->isFolder(row)) {
        const bool gridHadKeys = _customerGrid->hasFocus();
        _state->openCustomerGroup(_customerModel->groupName(row));
        if (gridHadKeys) _customerGrid->setFocus();
        return;
    }
    const Customer* customer = _customerModel->customer(row);
    if (!customer) return;
    if (preOrders) {
        _state->openCustomerPreOrders(*customer);
        return;
    }
    // Copied because the pointer leads into the model's data, which a refresh during the call
    // could replace.
    const Customer picked = *customer;
    _state->pickCustomer(picked);
    // Back to the box, so the next scan or typed letter lands in the search.
    focusSearch();
}

void PosQuickScreen::forwardToSearch(const QString& text) {
    // A scan or a typed letter goes to the box, never to the list's type-ahead.
    focusSearch();
    // insert() writes at the caret and replaces selected text, so further letters follow the first
    // one.
    _search->lineEdit()->insert(text);
}

bool PosQuickScreen::eventFilter(QObject* watched, QEvent* event) {
    // The place of the press is noted, in viewport coordinates, and the event goes on to the list
    // as usual.
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == _productList->viewport() || watched == _customerList->viewport()))
        _lastListPress = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (event->type() == QEvent::KeyPress && (watched == _productList || watched == _customerList)) {
        auto* list = static_cast<QListView*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // With no current row the keys act on the first one, so Up then leaves the list as well.
        const int row = list->currentIndex().isValid() ? list->currentIndex().row() : 0;
        const bool products = watched == _productList;
        QuickRowCursor& cursor = products ? _productCursor : _customerCursor;
        // Products: the edit button left of the row (wide layout, with the
        // right), the add button right of it; customers: pre-orders, then pick.
        const int buttonsLeft =
            products && _state->canEditProduct() && !QuickProductRowDelegate::narrowAt(list->viewport()->width()) ? 1 : 0;
        const int buttonsRight = products ? 1 : 2;
        // Fitted at every key, because the window's width or the right to edit may have changed
        // since the last one and taken the left button away.
        cursor.fit(buttonsLeft, buttonsRight);
        // Swallowed even when the list is empty, so the list's own handling of Space does not run.
        if (key->key() == Qt::Key_Space) {
            if (list->model()->rowCount() > 0) {
                if (products) {
                    // Below zero the cursor is on the edit button. Zero is the row itself, which
                    // adds the product just as the button right of it does.
                    if (cursor.position() < 0) {
                        editProductAt(row);
                    } else {
                        activateProduct(row);
                    }
                } else {
                    // Position 1 is the pre-orders button; the row itself at 0 and the pick button
                    // at 2 both pick the customer.
                    activateCustomer(row, cursor.position() == 1);
                }
            }
            return true;
        }
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
            if (key->key() == Qt::Key_Left) {
                cursor.left(buttonsLeft);
            } else {
                cursor.right(buttonsRight);
            }
            // The button cursor is no part of the model or its selection, so the view would not
            // repaint by itself.
            list->viewport()->update();
            return true;
        }
        if (key->key() == Qt::Key_Up && row == 0) {
            focusSearch();
            return true;
        }
        const QString text = key->text();
        // Control and Alt combinations pass through and can still act as shortcuts, as do keys
        // without printable text such as Enter or Down.
        if (!text.isEmpty() && text.at(0).isPrint() && text != QStringLiteral(" ") &&
            !(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
            forwardToSearch(text);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && watched == _search->lineEdit()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down) {
            QWidget* list = currentList();
            // A list gets a current row before it gets the focus, so that the first Down already
            // shows where the keys act. Other widgets just take the focus.
            if (auto* view = qobject_cast<QListView*>(list)) {
                if (!view->currentIndex().isValid() && view->model()->rowCount() > 0)
                    view->setCurrentIndex(view->model()->index(0, 0));
            }
            if (list) list->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PosQuickScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool narrow = width() < kQuickNarrowWidth;
    // The search is placed anew when the width crosses the limit: 1150 to 1090 does it, 1300 to
    // 1150 refits the brand block alone.
    if (narrow != _narrow) {
        _narrow = narrow;
        placeSearch();
    } else {
        fitBrandBlock();
    }
}

// Depends on which bar buttons are visible as well as on the width, so it has to run after either
// changes.
void PosQuickScreen::fitBrandBlock() {
    if (_narrow) {
        _brandBlock->setVisible(false);
        return;
    }
    // The block is as wide as the cart panel; where the bar's own buttons
    // need that room (a narrow wide window, text labels), the wordmark gives
    // way first and the gear menu stays.
    _brandBlock->setVisible(true);
    // Buttons squeezed below their natural width would cut their labels.
    // Summed here: the layouts' cached hints lag behind a move between slots.
    auto* row = static_cast<QHBoxLayout*>(_topItems->layout());
    int need = 0, shown = 0;
    for (int i = 0; i < row->count(); ++i) {
        QWidget* item = row->itemAt(i)->widget();
        if (!item || item->isHidden()) continue;
        ++shown;
        // The search box can shrink, so its minimum counts here and not its natural width. Outside
        // auto mode the quantity box and the add button share the slot and are added with a gap of
        // 8.
        if (item == _wideSearchSlot) {
            need += _search->minimumWidth();
            if (!_state->autoMode()) need += 8 + _quantity->width() + _add->sizeHint().width();
        } else {
            need += item->sizeHint().width();
        }
    }
    // Four shown items have three gaps; the lower bound keeps an empty bar from subtracting one.
    need += row->spacing() * std::max(0, shown - 1);
    // The two eights are taken off the width along with the items: a width of 1366 and a need of
    // 900 leave 450, and the wordmark shows if the cart panel is no wider than that.
    const int room = width() - 8 - 8 - need;
    const bool wordmark = room >= CartPanel::kWidth;
    _wideBrand->setVisible(wordmark);
    if (wordmark) {
        _brandBlock->setFixedWidth(CartPanel::kWidth);
    } else {
        // setFixedWidth() sets both limits, so both have to be released for the block to shrink to
        // the gear menu.
        _brandBlock->setMinimumWidth(0);
        _brandBlock->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void PosQuickScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs at every show without piling up: Qt moves a filter that is already installed to the
    // front instead of adding it twice.
    _search->lineEdit()->installEventFilter(this);
    // Shown in its window at last: the chain made while the screen was
    // built alone is laid again in the window's own.
    applyTabChain();
    // Put off until the show event is over. The screen may be hidden again by then, hence the
    // test; if it is destroyed first, Qt drops the call.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible()) return;
        // The screen can be shown many times, but the state is told of its start once.
        if (!_startedOnce) {
            _startedOnce = true;
            _state->started();
        }
        // The focus is taken when nothing else is using it, so a field already in use keeps its
        // caret.
        if (screenFocusIsIdle(this, _shortcuts)) focusSearch();
    });
}

// ---- host ----

QLineEdit* PosQuickScreen::searchBox() const { return _search->lineEdit(); }

bool PosQuickScreen::isShown() const { return isVisible(); }

void PosQuickScreen::showSnackBar(const QString& text) { PosSnackBar::show(this, text); }

// With this reason QLineEdit leaves its text unselected. A Tab reason would select it all, and the
// next forwarded letter would wipe what was typed.
void PosQuickScreen::focusSearch() { _search->lineEdit()->setFocus(Qt::OtherFocusReason); }

QString PosQuickScreen::searchText() const { return _search->text(); }

void PosQuickScreen::setSearchText(const QString& text) { _search->setText(text); }

bool PosQuickScreen::searchFocused() const { return _search->lineEdit()->hasFocus(); }

bool PosQuickScreen::caretInTextField() const { return posCaretIsInTextField(); }

// Gives no value when the dialog is cancelled, which is different from an unreadable entry: that
// counts as 1.
QCoro::Task<std::optional<Decimal>> PosQuickScreen::askQuantity(QString productName) {
    const AppLocalizations& l10n = appL10n();
    auto builder = [productName, &l10n](V1DialogRoute& route) -> QWidget* {
        // Enter in the field and the add button both end here. An emptied field does not parse and
        // closes the dialog with "1".
        auto finish = [&route](const QString& text) {
            const auto typed = Decimal::tryParse(text.trimmed());
            route.close(typed ? plainAmount(*typed) : QStringLiteral("1"));
        };
        auto* field = new V1TextInput(V1TextInputOptions{
            .text = QStringLiteral("1"),
            .hint = l10n.pick(QStringLiteral("Số lượng"), QStringLiteral("Quantity"), QStringLiteral("Quantité")),
            .inputRule = new QIntValidator(0, 999999),
            .autofocus = true,
            .onSubmitted = finish});
        field->setObjectName(QStringLiteral("quick-quantity-dialog-field"));
        field->setMinimumWidth(300);
        // The preset 1 is selected, so the first digit typed replaces it: typing 5 gives 5, not
        // 15.
        field->lineEdit()->selectAll();
        auto* cancel = new V1Button(l10n.pick(QStringLiteral("Hủy"), QStringLiteral("Cancel"), QStringLiteral("Annuler")),
                                    [&route] { route.dismiss(); });
        auto* add = new V1Button(l10n.pick(QStringLiteral("Thêm"), QStringLiteral("Add"), QStringLiteral("Ajouter")),
                                 [finish, field] { finish(field->text()); });
        return makeV1AlertDialog(route, V1AlertOptions{.title = l10n.pick(QStringLiteral("Số lượng — "),
                                                                          QStringLiteral("Quantity — "),
                                                                          QStringLiteral("Quantité — ")) +
                                                                productName,
                                                       .content = field,
                                                       .actions = {cancel, add}});
    };
    const auto answer = co_await showV1Dialog<QString>(this, builder);
    if (!answer) co_return std::nullopt;
    const auto value = Decimal::tryParse(*answer);
    co_return value ? *value : Decimal(1);
}

QCoro::Task<std::optional<QString>> PosQuickScreen::editInvoiceNote(QString current) {
    co_return co_await showInvoiceNoteDialog(this, current);
}

QCoro::Task<bool> PosQuickScreen::confirm(QString message, QString title, QString yes, QString no) {
    V1ConfirmLabels labels;
    labels.yesLabel = yes;
    labels.noLabel = no;
    co_return co_await showV1Confirm(this, message, title, labels);
}

QCoro::Task<std::optional<SaleDocument>> PosQuickScreen::lookupDocument(bool orders, QString onlyCustomerId) {
    if (orders) co_return co_await showOrderLookupDialog(this, _container, onlyCustomerId);
    co_return co_await showInvoiceLookupDialog(this, _container, LookupMode::invoices, onlyCustomerId);
}

// The product comes by value and so lives in the coroutine's frame, where it outlasts the wait
// even if the catalogue's rows are replaced.
QCoro::Task<bool> PosQuickScreen::editProduct(Product product) {
    co_return co_await showProductEditDialog(this, _container, std::move(product));
}

// The namespace is needed: inside the class the plain name means this method, which hides the free
// function.
QCoro::Task<void> PosQuickScreen::showHeldSalesSheet() { co_await vyk::showHeldSalesSheet(this, _container, *this); }

void PosQuickScreen::go(const QString& location) { _navigation.goTo(location); }

void PosQuickScreen::push(const QString& location) { _navigation.pushTo(location); }

QCoro::Task<void> PosQuickScreen::openGearMenu() {
    auto* state = _state.get();
    co_await openSaleGearMenu(this, _gear, state->gearEntries(), [state](QString value) { return state->runGear(value); });
}

QCoro::Task<void> PosQuickScreen::openQuickAccess() {
    auto* state = _state.get();
    co_await openSaleQuickAccess(this, state->quickAccessGroupsNow(),
                                 [state](QuickAccessAction action) { return state->runQuickAccess(action); });
}

QCoro::Task<void> PosQuickScreen::openSyncMenu() {
    std::vector<GearMenuEntry> entries;
    entries.push_back(GearMenuEntry{
        .label = pickText("Đồng bộ dữ liệu — Cập nhật thay đổi gần đây", "Synchronize Data — Update recent changes",
                          "Synchroniser les données — Mettre à jour les changements récents"),
        .value = QStringLiteral("sync")});
    // The full reload is offered when the state allows it; otherwise the menu has the one entry.
    if (_state->canFullSync())
        entries.push_back(GearMenuEntry{.label = pickText("Tải lại tất cả — Xóa và tải lại toàn bộ dữ liệu",
                                                          "Reload everything — Clear and download all data again",
                                                          "Tout recharger — Tout effacer et retélécharger"),
                                        .value = QStringLiteral("full")});
    QPointer<PosQuickScreen> self(this);
    const auto value = co_await showGearMenu(_sync, entries);
    // The screen may have gone while the menu was open, so it is tested before _state is touched.
    // A menu closed without a choice ends here too.
    if (!value || !self) co_return;
    co_await _state->runSync(*value == QLatin1String("full"));
}

}  // namespace vyk
