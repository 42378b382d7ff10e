#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "application/sale/gear_menu_entries.h"
#include "application/sale/normal_sale_state.h"
#include "application/sale/quick/quick_sale_host.h"
#include "application/sale/quick_access_groups.h"
#include "domain/catalog/customer.h"
#include "domain/catalog/product.h"
#include "domain/catalog/product_unit_product.h"

namespace vyk {

class CurrentSale;
class OrderCalculator;
class ProviderContainer;
class SalePayFlow;
class SaleScreenMenus;

enum class PosTab { products, customers };
enum class PosView { list, grid };

/// A text of the product box resolved to a product, with the unit when a
/// unit barcode found it.
struct ResolvedEntry {
    Product product;
    std::optional<ProductUnitProduct> unit{};
};

/// The quick sale screen without its widgets: the tab and view, the search
/// key and the open folders, Auto or Normal mode, the product entry (scale
/// label, code, unit barcode, unique name; the quantity dialog; the stock
/// check), the bars' and keys' actions, repeating an invoice, looked-up
/// documents and the customers tab's picks. The cart is CurrentSale: every
/// change of it goes through its operations, the pay pipeline or the sale
/// completion. After each wait a flow goes on only while the screen is shown
/// and the cart still holds the document it started on.
class QuickSaleState : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        /// What the quick screen shares with the normal sale screen.
        NormalSaleState::Dependencies sale{};
        /// The products displayed at a location (the repeat's price list).
        std::function<std::vector<Product>(const QString& locationId)> activeProducts{};
        std::function<std::shared_ptr<const OrderCalculator>()> calculator{};
        /// Reads the local customer list again.
        std::function<void()> reloadCustomers{};
    };

    QuickSaleState(CurrentSale& cart, Dependencies dependencies, QuickSaleHost& host, QObject* parent = nullptr);
    ~QuickSaleState() override;

    static Dependencies dependenciesOf(ProviderContainer& container);
    /// The state over the container, following its providers.
    static std::unique_ptr<QuickSaleState> fromContainer(ProviderContainer& container, QuickSaleHost& host);

    // ---- fields ----
    PosTab tab() const { return _tab; }
    PosView view() const { return _view; }
    const QString& searchKey() const { return _searchKey; }
    const std::optional<QString>& openCategoryId() const { return _openCategoryId; }
    const std::optional<QString>& selectedCustomerGroup() const { return _selectedCustomerGroup; }
    bool autoMode() const { return _autoMode; }
    const std::optional<QString>& selectedProductId() const { return _selectedProductId; }
    const QString& quantityText() const { return _quantityText; }
    CurrentSale& cart() const { return *_cart; }
    const Dependencies& dependencies() const { return _deps; }

    /// After the first frame: the device remembers the quick sale mode.
    void started();

    // ---- top bar ----
    /// "Select product": the products tab, no open category, no search key;
    /// the box keeps its text.
    void selectProducts();
    /// "Select customer": the list read again, no open group, the box emptied.
    void selectCustomers();
    /// Alt+C and Alt+P: the tab only.
    void switchTab(PosTab tab);
    void setView(PosView view);
    void toggleAutoMode();
    /// "New order": a new empty sale, no question; a cart with lines needs
    /// the draft-void key first.
    void newOrder();
    /// The box's text changed.
    void searchEdited(const QString& text);
    void setQuantityText(const QString& text);
    void openCategory(std::optional<QString> categoryId);
    void openCustomerGroup(std::optional<QString> group);

    // ---- bottom bar and keys ----
    bool typingInField() const;
    /// Enter and F3: nothing while typing; else the pay pipeline's entry.
    QCoro::Task<void> payShortcut();
    QCoro::Task<void> payByLoanShortcut();
    QCoro::Task<void> placeOrder();
    QCoro::Task<void> resetSale();
    QCoro::Task<void> returnGoods();
    QCoro::Task<void> finishSession();
    QCoro::Task<void> holdShortcut();
    QCoro::Task<void> editInvoiceNoteShortcut();
    QCoro::Task<void> invoiceDiscountShortcut();
    QCoro::Task<void> addCustomerShortcut();
    QCoro::Task<void> lockScreen();
    void minimize();
    QCoro::Task<void> runSync(bool full);
    bool canFullSync() const;
    bool canManage() const;
    bool returnShown() const;
    bool restaurantShown() const;
    bool endSessionShown() const;
    int heldCount() const;
    QString storeCodeText() const;
    std::vector<GearMenuEntry> gearEntries() const;
    QCoro::Task<void> runGear(QString value);
    std::vector<QuickAccessGroup> quickAccessGroupsNow() const;
    QCoro::Task<void> runQuickAccess(QuickAccessAction action);

    // ---- repeat and lookups ----
    /// F8: a past invoice of the sale's customer again, at today's prices.
    QCoro::Task<void> reorder();
    QCoro::Task<void> openLookup(bool orders);

    // ---- customers tab ----
    void pickCustomer(const Customer& customer);
    QCoro::Task<void> openCustomerPreOrders(Customer customer);

    // ---- catalogue and entry ----
    QCoro::Task<void> onSearchSubmit(QString text);
    /// True when the text was a scale label of a known product, added or not.
    QCoro::Task<bool> tryAddScale(QString text);
    /// The exact code, then a unit barcode (awaited), then the one product
    /// whose folded name or code holds the text.
    QCoro::Task<std::optional<ResolvedEntry>> resolveEntry(QString text);
    QCoro::Task<void> manualAdd();
    /// True when a line reached the cart.
    QCoro::Task<bool> addWithUnit(Product product, Decimal quantity = Decimal(1),
                                  std::optional<ProductUnitProduct> unit = std::nullopt);
    /// A list row's tap or add button: added, then the row is marked.
    QCoro::Task<void> addAndSelect(Product product);
    QCoro::Task<bool> allowStock(Product product, Decimal amount);
    void markSelected(const QString& productId);
    /// The list's edit column: administrators and managers always; other
    /// staff with a sales or stock role when the store allows it (allowed
    /// while the store's parameters are not loaded).
    bool canEditProduct() const;
    /// A list row's edit button: the row marked, then the product dialog,
    /// only while the user may edit products.
    QCoro::Task<void> editProduct(Product product);
    bool sellWholesale() const;

signals:
    void changed();

private:
    bool stillOn(const QPointer<QuickSaleState>& self, const QString& documentId) const;
    std::shared_ptr<SaleCompletion> completion() const;
    std::shared_ptr<SaleScreenNeighbours> neighbours() const;
    /// The gear menu and quick access over this screen's services and routes.
    SaleScreenMenus menus() const;
    SalePayFlow payFlow();
    /// Adds after an allowed stock check: only to the document checked, and
    /// the entry is cleared only when a line was added; the box only while it
    /// still holds what was submitted. True when a line was added.
    bool addChecked(const QString& documentId, const QString& submitted, const Product& product, bool wholesale,
                    const Decimal& quantity, const std::optional<ProductUnitProduct>& unit,
                    const std::optional<Decimal>& priceOverride, bool resetQuantity);
    /// A document replaces the cart: asks first when it holds another sale's lines.
    QCoro::Task<bool> mayReplaceCart(QString incomingId);

    CurrentSale* _cart;
    Dependencies _deps;
    QuickSaleHost& _host;
    PosTab _tab = PosTab::products;
    PosView _view = PosView::list;
    QString _searchKey;
    std::optional<QString> _openCategoryId;
    std::optional<QString> _selectedCustomerGroup;
    bool _autoMode = true;
    std::optional<QString> _selectedProductId;
    QString _quantityText = QStringLiteral("1");
    std::vector<std::shared_ptr<void>> _keepAlive;
};

}  // namespace vyk
