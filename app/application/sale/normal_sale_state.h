#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "application/sale/gear_menu_entries.h"
#include "application/sale/normal_sale_view.h"
#include "application/sale/quick_access_groups.h"
#include "application/sale/sale_pay_flow.h"
#include "application/sale/sale_screen_host.h"
#include "core/pos_settings_enums.h"
#include "domain/catalog/customer.h"
#include "domain/catalog/product.h"
#include "domain/catalog/product_unit_product.h"
#include "domain/catalog/unit_barcode_hit.h"
#include "domain/payment/customer_balance.h"
#include "domain/promotion/reduction_promotion.h"

namespace vyk {

class CurrentSale;
class ProductEntryTables;
class ProviderContainer;
class SaleCompletion;
class SaleScreenMenus;
struct SaleScreenNeighbours;
struct StaffUser;

/// What the normal sale screen's state needs of its widget beyond a sale
/// screen host: the focus, the search text, navigation and the dialogs that
/// belong to the screen itself.
class NormalSaleHost : public SaleScreenHost {
public:
    SaleScreenKind screenKind() const final { return SaleScreenKind::normal; }
    virtual void focusSearch() = 0;
    /// The quantity field takes the focus with its whole text selected.
    virtual void focusQuantity() = 0;
    virtual QString searchText() const = 0;
    virtual void setSearchText(const QString& text) = 0;
    /// Replaces the current route.
    virtual void go(const QString& location) = 0;
    /// Opens a route over this screen.
    virtual void push(const QString& location) = 0;
    /// The invoice note as typed (possibly empty), or none when cancelled.
    virtual QCoro::Task<std::optional<QString>> editInvoiceNote(QString current) = 0;
    /// A confirmation whose safe answer comes first: true only for yes.
    virtual QCoro::Task<bool> confirm(QString message, QString title, QString yes, QString no) = 0;
    /// The caret is in an editable text, or the search or quantity field has
    /// the focus: Enter and F3 belong to the field then.
    virtual bool typing() const = 0;
};

/// The normal sale screen without its widgets: the product entry (search,
/// quantity, unit, Auto), the customer and its debt, line and invoice edits,
/// paying, pausing, past invoices and orders, the keys' actions, the gear
/// menu and quick access. The cart is CurrentSale; every change of it goes
/// through its operations or the pay pipeline. After each wait a flow goes
/// on only while the screen is shown and the cart still holds the document
/// it started on.
class NormalSaleState : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::function<std::shared_ptr<SaleCompletion>()> completion{};
        std::function<std::shared_ptr<SaleScreenNeighbours>()> neighbours{};
        /// The catalogue's entry look-ups (never null once wired).
        std::function<std::shared_ptr<const ProductEntryTables>()> catalogue{};
        std::function<std::optional<SystemParams>()> params{};
        std::function<std::optional<Session>()> session{};
        /// The stored customer's wholesale flag; false when unknown or not loaded.
        std::function<bool(const QString& customerId)> isWholesaleCustomer{};
        /// `lookupUnitBarcode`: local units, then (online) one server pull.
        std::function<QCoro::Task<std::optional<UnitBarcodeHit>>(QString text, bool online)> unitLookup{};
        /// The product's selling units; may throw.
        std::function<QCoro::Task<std::vector<ProductUnitProduct>>(QString productId)> productUnits{};
        /// Marks the product's stock and units stale, so both are fetched afresh.
        std::function<void(const QString& productId)> refreshProductFacts{};
        /// The balance that refuses the add, or none.
        std::function<QCoro::Task<std::optional<Decimal>>(Product product, std::vector<SaleLine> lines,
                                                          Decimal baseQuantity, std::optional<Decimal> alreadyDeducted)>
            stockBlocking{};
        /// The stock box's text for the product and unit ("N/A" when it cannot be shown).
        std::function<QString(const Product&, const std::optional<ProductUnitProduct>&)> stockText{};
        std::function<ReductionPromotion(const QString& productId, const QString& customerCategoryId)>
            productPromotion{};
        /// The customer's balance from the server; none when signed out or
        /// none came back. Throws on failure.
        std::function<QCoro::Task<std::optional<CustomerBalance>>(QString customerId)> customerBalance{};
        std::function<std::optional<QString>(const QString& documentId)> invoiceCodePreview{};
        std::function<std::vector<SaleDocument>()> heldSales{};
        std::function<bool(GuardHost&, const QString& key)> counterAction{};
        std::function<bool(GuardHost&)> canEditPrice{};
        /// `invoice`: the invoice discount, else a line's.
        std::function<bool(GuardHost&, bool invoice)> canApplyReduction{};
        std::function<QCoro::Task<bool>(GuardHost&, QString lineId, Decimal quantity)> lineInStock{};
        std::function<SalePayServices()> payServices{};
        /// An order as a new invoice to be paid.
        std::function<QCoro::Task<SaleDocument>(SaleDocument order)> invoiceFromOrder{};
        std::function<void(SaleMode)> rememberSaleMode{};
        std::function<QCoro::Task<QString>(bool full)> syncAll{};
        std::function<void()> signOut{};
        std::function<void()> minimizeWindow{};
        std::function<bool(Permission)> can{};
        std::function<bool(SaleScreenHost&, Permission, const QString& refusal)> ensurePermission{};
        std::function<QStringList()> productCategoryNames{};
        std::function<QStringList()> customerCategoryNames{};
        std::function<DateTime()> clock{};
    };

    NormalSaleState(CurrentSale& cart, Dependencies dependencies, NormalSaleHost& host, bool orderMode,
                    QObject* parent = nullptr);
    ~NormalSaleState() override;

    /// The dependencies over the container's providers.
    static Dependencies dependenciesOf(ProviderContainer& container);
    /// The state over the container, following its providers.
    static std::unique_ptr<NormalSaleState> fromContainer(ProviderContainer& container, NormalSaleHost& host,
                                                          bool orderMode);

    // ---- fields ----
    bool orderMode() const { return _orderMode; }
    bool autoMode() const { return _auto; }
    const QString& quantityText() const { return _qtyText; }
    const std::optional<Product>& picked() const { return _picked; }
    const std::optional<Decimal>& priceOverride() const { return _priceOverride; }
    const std::vector<ProductUnitProduct>& units() const { return _units; }
    const std::optional<ProductUnitProduct>& unit() const { return _unit; }
    const std::optional<Decimal>& balance() const { return _balance; }
    QString defaultQtyText() const;
    CurrentSale& cart() const { return *_cart; }
    const NormalSaleView& view() const { return _view; }

    /// Builds the view again (an input outside the cart changed).
    void refresh();
    /// After the first frame: the device remembers this sale mode.
    void started();

    // ---- product entry ----
    void setQuantityText(const QString& text);
    /// Chooses the unit at `index` of the offered units (the first of them
    /// with its id).
    void chooseUnit(int index);
    /// A product chosen in the search field (with the unit of a unit-barcode
    /// suggestion): added at once in Auto mode, else picked for entry.
    QCoro::Task<void> productChosen(Product product, std::optional<ProductUnitProduct> unit = std::nullopt);
    /// Enter in the search field: true when the text was taken.
    QCoro::Task<bool> submitSearchText(QString text);
    void selectForEntry(const Product& product, std::optional<Decimal> quantity = std::nullopt,
                        std::optional<Decimal> priceOverride = std::nullopt,
                        std::optional<ProductUnitProduct> unit = std::nullopt);
    QCoro::Task<void> loadUnitsForPicked(Product product, std::optional<ProductUnitProduct> unit);
    static std::optional<ProductUnitProduct> initialUnitFor(const std::vector<ProductUnitProduct>& units,
                                                           const QString& unitId);
    /// "Add" and Enter in the quantity field: the picked product.
    QCoro::Task<void> addPicked();
    QCoro::Task<void> add(Product product, std::optional<ProductUnitProduct> unit);
    QCoro::Task<bool> allowStock(Product product, Decimal baseQuantity);
    bool sellWholesale() const;
    void resetProductInformation();
    void toggleAuto(std::optional<bool> value = std::nullopt);

    // ---- customer, lines and invoice ----
    QCoro::Task<void> pickCustomer();
    /// Picks a customer; true when one was applied (the rule gate's way).
    QCoro::Task<bool> pickCustomerForRules();
    QCoro::Task<void> loadBalance(QString customerId);
    void clearCustomer();
    QCoro::Task<void> addCustomer();
    /// "Debt Lookup": the balance as a snack bar.
    void debtLookup();
    void removeLine(const QString& lineId);
    QCoro::Task<void> editLine(QString lineId);
    QCoro::Task<void> setLineQuantity(QString lineId, Decimal quantity);
    QCoro::Task<void> stepLine(QString lineId, int delta);
    QCoro::Task<void> editLineQuantity(QString lineId);
    QCoro::Task<void> editLineDiscount(QString lineId);
    QCoro::Task<void> editLineNote(QString lineId);
    QCoro::Task<void> editLinePrice(QString lineId);
    QCoro::Task<void> editNote();
    QCoro::Task<void> editInvoiceSurcharge();
    QCoro::Task<void> editInvoiceDiscount();
    void setSalesperson(const StaffUser& member, bool pickedByHand);

    // ---- paying, pausing, starting over ----
    /// Runs a totals-panel button; nothing for one not shown or disabled.
    QCoro::Task<void> press(NormalSaleButton button);
    QCoro::Task<void> pay(std::optional<PaymentMethod> presetMethod = std::nullopt);
    QCoro::Task<void> printQr();
    QCoro::Task<void> hold();
    QCoro::Task<void> reorder();
    QCoro::Task<void> deleteSale();
    void beginNewSale();
    QCoro::Task<void> resumeHeld(QString id);
    QCoro::Task<void> deleteHeld(QString id);
    QCoro::Task<void> placeOrder();
    QCoro::Task<void> returnGoods();
    QCoro::Task<void> finishSession();

    // ---- past invoices and orders ----
    QCoro::Task<void> lookupInvoice();
    QCoro::Task<void> lookupOrder();

    // ---- keys, gear menu, quick access ----
    /// Enter and F3: nothing while typing; saves an edited invoice; pays a
    /// cart with lines.
    QCoro::Task<void> payWith(std::optional<PaymentMethod> method = std::nullopt);
    /// F6: pauses a cart with lines.
    QCoro::Task<void> holdKey();
    /// Alt+D.
    void switchMode();
    QCoro::Task<void> lock();
    void minimize();
    std::vector<GearMenuEntry> gearEntries() const;
    QCoro::Task<void> runGear(QString value);
    QuickAccessHost quickAccessHost() const;
    std::vector<QuickAccessGroup> quickAccessGroupsNow() const;
    QCoro::Task<void> runQuickAccess(QuickAccessAction action);

signals:
    void changed();

private:
    bool stillOn(const QPointer<NormalSaleState>& self, const QString& documentId) const;
    std::shared_ptr<SaleCompletion> completion() const;
    std::shared_ptr<SaleScreenNeighbours> neighbours() const;
    /// The gear menu and quick access over this screen's services and routes.
    SaleScreenMenus menus() const;
    std::optional<SaleLine> lineOf(const QString& lineId) const;
    SalePayFlow payFlow();
    void cartChanged();
    /// A looked-up document may replace the cart: asks first when the cart
    /// holds lines of another sale.
    QCoro::Task<bool> mayReplaceCart(QString incomingId);
    DateTime now() const;
    QString stockTextOf() const;

    CurrentSale* _cart;
    Dependencies _deps;
    NormalSaleHost& _host;
    bool _orderMode = false;
    bool _auto = false;
    QString _qtyText = QStringLiteral("1");
    std::optional<Product> _picked;
    std::optional<Decimal> _priceOverride;
    std::vector<ProductUnitProduct> _units;
    std::optional<ProductUnitProduct> _unit;
    std::optional<Decimal> _balance;
    /// The customer `_balance` (or its pending load) belongs to.
    QString _balanceCustomerId;
    /// Goes up whenever the pick changes, so a late step knows it is stale.
    std::uint64_t _pickSerial = 0;
    bool _wasReturnBill = false;
    /// While above zero, refresh() only notes that the view is stale; the
    /// outermost step builds it once (an add changes the cart and the entry).
    int _refreshHeld = 0;
    bool _refreshPending = false;
    friend class NormalSaleRefreshBatch;
    NormalSaleView _view;
    std::vector<std::shared_ptr<void>> _keepAlive;
};

}  // namespace vyk
