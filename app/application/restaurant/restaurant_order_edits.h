#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "core/default_customer.h"
#include "core/stock_guard.h"
#include "domain/catalog/customer.h"
#include "domain/catalog/dining_table.h"
#include "domain/catalog/product.h"
#include "domain/catalog/product_unit_product.h"
#include "domain/catalog/staff_user.h"
#include "domain/sale/order_calculator.h"
#include "domain/sale/sale_document.h"

namespace vyk {

class ProviderContainer;
class RestaurantHost;
class RestaurantScreenState;
class SaveChain;

/// The edits of the selected table order on the restaurant screen: line
/// quantities with the stock check and the rule for taking back dishes, the
/// line and order dialogs, customers, dishes added from the menu, the staff
/// pick, tapping a table and opening a looked-up document.
///
/// An edit names its line by id and applies only while the order it started
/// on is still the selected one. Additions (dish taps, plus presses, any
/// raise of a quantity) run one after the other, each checked against the
/// lines it finds when its turn comes.
class RestaurantOrderEdits : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::function<std::shared_ptr<const OrderCalculator>()> calculator{};
        std::function<std::shared_ptr<StockChecks>()> stock{};
        /// The guards; each explains a refusal itself.
        std::function<bool()> canEditPrice{};
        std::function<bool(bool invoice)> canApplyReduction{};
        std::function<bool()> canManageCustomers{};
        /// The store's walk-in customer, loaded when needed (may be none).
        std::function<QCoro::Task<std::optional<DefaultCustomerInfo>>()> walkInCustomer{};
        /// The walk-in customer as known now, without loading.
        std::function<std::optional<DefaultCustomerInfo>()> walkInCustomerNow{};
        /// A member's points before the order; none when nobody is signed in.
        std::function<QCoro::Task<std::optional<std::int64_t>>(QString customerId, QString orderId)> memberPoints{};
        /// Remembers that the order's seller was picked by hand.
        std::function<void(QString orderId)> markSellerPicked{};
        /// The product's fresh record from the server (none offline or failed).
        std::function<QCoro::Task<std::optional<Product>>(QString productId)> freshProduct{};
        /// The product list is read again (a refreshed dish changed its tax).
        std::function<void()> productListStale{};
        /// The cart of the quick sale screen: whether it holds lines of a
        /// document other than `documentId`, and loading a document into it.
        std::function<bool(QString documentId)> cartHoldsOtherSale{};
        std::function<void(SaleDocument)> loadIntoCart{};
    };

    /// What the workspace shows next, asked of the screen.
    enum class Tab { tables, customers };

    RestaurantOrderEdits(RestaurantScreenState& state, Dependencies dependencies, QObject* parent = nullptr);
    ~RestaurantOrderEdits() override;

    static std::unique_ptr<RestaurantOrderEdits> fromContainer(ProviderContainer& container,
                                                               RestaurantScreenState& state);

    /// The screen switches its workspace tab (set by the screen).
    std::function<void(Tab)> selectTab{};
    /// The screen replaces itself by the quick sale screen (set by the screen).
    std::function<void()> goToQuickSale{};

    // ---- lines ----
    /// Sets the line's quantity after the stock check (raises only); a note
    /// is stored with it, or alone when the quantity is refused.
    QCoro::Task<void> setLineQuantityChecked(QString lineId, Decimal quantity, std::optional<QString> note = {});
    /// Sets the line's quantity under the reduction rule; 0 or less removes it.
    QCoro::Task<void> setLineQuantity(QString lineId, Decimal quantity, std::optional<QString> note = {});
    /// Plus (+1, stock-checked) or minus (−1) from the quantity the line has
    /// when its turn comes.
    QCoro::Task<void> stepLine(QString lineId, int step);
    QCoro::Task<void> removeLine(QString lineId);
    /// Whether lowering the line to `quantity` may go ahead (may ask).
    QCoro::Task<bool> allowReduceLine(SaleLine line, Decimal quantity);
    QCoro::Task<bool> allowReducePrintedOrder();
    QCoro::Task<void> editLine(QString lineId);
    QCoro::Task<void> editLineQuantity(QString lineId);
    QCoro::Task<void> editLinePrice(QString lineId);
    QCoro::Task<void> editLineDiscount(QString lineId);
    QCoro::Task<void> editLineNote(QString lineId);

    // ---- the order ----
    QCoro::Task<void> editGuests();
    /// The ticket: customer, guests, booked time; then the amounts, the
    /// invoice promotion and the member's points again.
    QCoro::Task<void> editTicket();
    QCoro::Task<void> editOrderDiscount();
    QCoro::Task<void> editOrderSurcharge();
    QCoro::Task<void> editOrderNote();
    /// A staff member from the picker: only a choice in the list (by hand)
    /// keeps the order's seller at payment.
    void pickStaff(const StaffUser& member, bool pickedByHand);

    // ---- customers ----
    /// Puts the customer on the order (the amounts stay) and returns to the tables.
    void assignCustomer(const Customer& customer);
    /// The chip's clear button: the walk-in customer, amounts recomputed.
    void clearCustomer();
    /// Alt+A: a new customer from the customer editor onto the order.
    QCoro::Task<void> addCustomer();
    QCoro::Task<void> loadOrderMemberPoints(QString customerId);

    // ---- dishes, tables, documents ----
    QCoro::Task<void> addDish(Product product, std::optional<ProductUnitProduct> unit = std::nullopt);
    QCoro::Task<void> tapTable(DiningTable table, QString areaName, bool occupied);
    QCoro::Task<void> openLookedUpOrder(SaleDocument document);

    /// Completes once the additions queued so far have run.
    QCoro::Task<void> waitForAdditions();

private:
    /// The selected order's line, while `orderId` is still the selected order.
    std::optional<SaleLine> lineOf(const QString& orderId, const QString& lineId) const;
    bool same(const QString& orderId) const;
    /// Runs `step` behind the additions queued before it.
    QCoro::Task<void> queueAddition(std::function<QCoro::Task<void>()> step);
    QCoro::Task<void> setQuantityCheckedNow(QString orderId, QString lineId, Decimal quantity,
                                            std::optional<QString> note);
    QCoro::Task<void> setQuantityNow(QString orderId, QString lineId, Decimal quantity,
                                     std::optional<QString> note);
    QCoro::Task<void> addDishNow(QString orderId, Product product, std::optional<ProductUnitProduct> unit);
    QCoro::Task<void> refreshDish(QString orderId, Product product);
    void storeNote(const QString& orderId, const QString& lineId, const std::optional<QString>& note);
    std::shared_ptr<const OrderCalculator> calculator() const;
    void recalculate(SaleDocument& order) const;

    RestaurantScreenState& _state;
    RestaurantHost& _host;
    Dependencies _deps;
    std::shared_ptr<SaveChain> _additions;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace vyk
