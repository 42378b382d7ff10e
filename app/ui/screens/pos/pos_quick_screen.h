#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "application/sale/quick/quick_catalogue.h"
#include "application/sale/quick/quick_row_cursor.h"
#include "application/sale/quick/quick_sale_state.h"
#include "application/sale/sale_screen_menus.h"

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QHBoxLayout;

namespace vyk {

class CartPanel;
class PosShortcuts;
class ProviderContainer;
class QuickCatalogueModel;
class QuickCustomerModel;
class TileGridView;
class V1BarIcon;
class V1Button;
class V1TextInput;
class KitElidedLabel;
class QuickListHeader;
class NarrowToolbarRow;

/// The quick sale screen ("/pos"): the top bar with the tabs, the search
/// box and the view switch, the operator bar, the catalogue (a product list
/// or category tiles) or the customers tab beside the cart panel, and the
/// bottom bar. It binds a QuickSaleState; the lists are views over models of
/// positions in the shared search index.
class PosQuickScreen : public QWidget, public QuickSaleHost {
    Q_OBJECT
public:
    using Navigation = SaleScreenRoutes;

    PosQuickScreen(ProviderContainer& container, Navigation navigation, QWidget* parent = nullptr);
    ~PosQuickScreen() override;

    QuickSaleState& state() const { return *_state; }
    PosShortcuts* shortcuts() const { return _shortcuts; }
    QLineEdit* searchBox() const;
    QListView* productList() const { return _productList; }
    TileGridView* productGrid() const { return _productGrid; }
    QListView* customerList() const { return _customerList; }
    TileGridView* customerGrid() const { return _customerGrid; }
    QuickCatalogueModel* catalogueModel() const { return _catalogueModel; }
    QuickCustomerModel* customerModel() const { return _customerModel; }
    CartPanel* cartPanel() const { return _cart; }
    /// The list or grid shown now.
    QWidget* currentList() const;
    bool narrow() const { return _narrow; }
    /// The toolbar row the bar's items sit in while narrow.
    NarrowToolbarRow* narrowToolbar() const { return _narrowTopRow; }
    QWidget* topItems() const { return _topItems; }
    QWidget* gearButton() const;
    /// The catalogue's message in place of the list ("" when the list shows).
    QString catalogueMessage() const;

    // QuickSaleHost
    bool isShown() const override;
    void showSnackBar(const QString& text) override;
    QObject* dialogAnchor() override { return this; }
    void focusSearch() override;
    QString searchText() const override;
    void setSearchText(const QString& text) override;
    bool searchFocused() const override;
    bool caretInTextField() const override;
    QCoro::Task<std::optional<Decimal>> askQuantity(QString productName) override;
    QCoro::Task<std::optional<QString>> editInvoiceNote(QString current) override;
    QCoro::Task<bool> confirm(QString message, QString title, QString yes, QString no) override;
    QCoro::Task<std::optional<SaleDocument>> lookupDocument(bool orders, QString onlyCustomerId) override;
    QCoro::Task<void> showHeldSalesSheet() override;
    QCoro::Task<bool> editProduct(Product product) override;
    void go(const QString& location) override;
    void push(const QString& location) override;

    QCoro::Task<void> openGearMenu();
    QCoro::Task<void> openQuickAccess();
    QCoro::Task<void> openSyncMenu();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildTopBar();
    QWidget* buildCatalogue();
    QWidget* buildCustomers();
    QWidget* buildBottomBar();
    void installKeys();
    void applyState();
    void refreshCatalogue();
    void refreshCustomers();
    void rebuildCategoryTabs();
    void activateProduct(int row);
    void activateCustomer(int row, bool preOrders = false);
    void editProductAt(int row);
    void placeSearch();
    /// Tab in reading order: the top bar, the catalogue, the cart, the
    /// bottom bar last; made again when the search moves or tabs change.
    void applyTabChain();
    void fitBrandBlock();
    void forwardToSearch(const QString& text);

    ProviderContainer& _container;
    Navigation _navigation;
    std::unique_ptr<QuickSaleState> _state;
    QuickCatalogue _catalogue;
    QuickCatalogueModel* _catalogueModel = nullptr;
    QuickCustomerModel* _customerModel = nullptr;
    bool _narrow = false;
    bool _startedOnce = false;
    /// What the models were last built from.
    QString _shownKey;
    std::optional<QString> _shownCategory;
    std::optional<QString> _shownGroup;
    int _shownView = -1;
    const void* _shownProducts = nullptr;
    const void* _shownCustomers = nullptr;
    const void* _shownCustomerCategories = nullptr;
    int _shownCustomerView = -1;
    QString _shownCustomerKey;

    PosShortcuts* _shortcuts = nullptr;
    V1Button* _productsTab = nullptr;
    V1Button* _restaurant = nullptr;
    V1Button* _customersTab = nullptr;
    V1Button* _invoices = nullptr;
    QWidget* _operatorBar = nullptr;
    QWidget* _bottomBar = nullptr;
    QWidget* _topItems = nullptr;
    QWidget* _wideTopSlot = nullptr;
    NarrowToolbarRow* _narrowTopRow = nullptr;
    QWidget* _narrowItemsSlot = nullptr;
    QWidget* _narrowGearSlot = nullptr;
    QWidget* _brandBlock = nullptr;
    QLabel* _wideBrand = nullptr;
    QLabel* _narrowBrand = nullptr;
    QWidget* _searchHolder = nullptr;
    QWidget* _wideSearchSlot = nullptr;
    QWidget* _narrowSearchSlot = nullptr;
    V1TextInput* _search = nullptr;
    QLineEdit* _quantity = nullptr;
    V1Button* _add = nullptr;
    V1Button* _auto = nullptr;
    V1Button* _listView = nullptr;
    V1Button* _gridView = nullptr;
    V1Button* _sync = nullptr;
    V1Button* _manage = nullptr;
    V1Button* _held = nullptr;
    V1Button* _newOrder = nullptr;
    V1Button* _gear = nullptr;
    QStackedWidget* _left = nullptr;
    QStackedWidget* _catalogueStack = nullptr;
    QWidget* _categoryStrip = nullptr;
    QHBoxLayout* _categoryTabs = nullptr;
    QWidget* _productListPage = nullptr;
    QWidget* _customerListPage = nullptr;
    QListView* _productList = nullptr;
    TileGridView* _productGrid = nullptr;
    QLabel* _catalogueEmpty = nullptr;
    QStackedWidget* _customerStack = nullptr;
    QWidget* _groupStrip = nullptr;
    QHBoxLayout* _groupChips = nullptr;
    QListView* _customerList = nullptr;
    TileGridView* _customerGrid = nullptr;
    QLabel* _customerEmpty = nullptr;
    CartPanel* _cart = nullptr;
    KitElidedLabel* _storeCode = nullptr;
    QWidget* _return = nullptr;
    QWidget* _endSession = nullptr;
    std::vector<std::shared_ptr<void>> _watches;
    QuickListHeader* _productHeader = nullptr;
    /// Which part of the current list row the keyboard is on.
    QuickRowCursor _productCursor;
    QuickRowCursor _customerCursor;
    /// Where the last press in a list fell (its click picks the row's part).
    QPoint _lastListPress;
    QString _balanceFor;
    std::shared_ptr<void> _balanceWatch;
};

}  // namespace vyk
