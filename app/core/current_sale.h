#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/counter/counter_operator.h"
#include "core/default_customer.h"
#include "core/member_points_book.h"
#include "core/session.h"
#include "domain/catalog/product.h"
#include "domain/catalog/product_unit_product.h"
#include "domain/date_time.h"
#include "domain/params/system_params.h"
#include "domain/sale/sale_document.h"

namespace vyk {

class OrderCalculator;

/// The cart: the one sale document being sold on this terminal, edited in
/// place. Every change recalculates what depends on it and publishes: the
/// document's `updDttm` is set, the revision goes up and `changed` is
/// emitted; nothing is copied. Lines are named by their id. What it needs
/// from the rest of the application it reads through `Services` at the
/// moment of use.
class CurrentSale : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::function<std::shared_ptr<const OrderCalculator>()> calculator;
        std::function<std::optional<Session>()> session;
        std::function<std::optional<CounterOperator>()> counterOperator;
        /// The latest known walk-in customer (its previous value while it reloads).
        std::function<std::optional<DefaultCustomerInfo>()> defaultCustomer;
        std::function<bool(const QString& saleId)> isSettling;
        std::function<std::optional<SystemParams>()> systemParams;
        /// Whether the stored customer with this id buys at wholesale.
        std::function<bool(const QString& customerId)> isWholesaleCustomer;
        std::function<std::vector<Product>()> productList;
        std::function<QCoro::Task<std::vector<ProductUnitProduct>>(QString productId)> productUnits;
        std::function<QCoro::Task<MemberPoints>(QString customerId, QString documentId)> memberPoints;
        /// The server's fresh copy of a product (empty when it has none).
        std::function<QCoro::Task<std::vector<Product>>(QString productId)> refreshProduct;
        /// Told when a refreshed product differs from the one sold.
        std::function<void()> productListStale;
        std::function<DateTime()> clock = &DateTime::now;
    };

    /// How long a product's server refresh counts as recent.
    static constexpr std::int64_t kRefreshMicros = 30'000'000;

    explicit CurrentSale(Services services, QObject* parent = nullptr);

    const SaleDocument& state() const { return _document; }
    /// Goes up with every publish.
    std::uint64_t revision() const { return _revision; }

    /// A new sale for the current scope; the cart facts start again (not the
    /// refresh times).
    void restart();

    // Line operations: nothing while read-only.
    void addProduct(const Product& product, bool isSellWholesale, const Decimal& quantity,
                    const std::optional<ProductUnitProduct>& unit = std::nullopt,
                    const std::optional<Decimal>& priceOverride = std::nullopt);
    void setLineQuantity(const QString& lineId, const Decimal& quantity);
    void removeLine(const QString& lineId);
    void updateLinePrice(const QString& lineId, const Decimal& price);
    void updateLineReduction(const QString& lineId, const Decimal& value, bool isPercent);
    void setLineNote(const QString& lineId, const QString& note);
    void setLineCustomFields(const QString& lineId, const OrderedTextMap& fields);

    // Header operations: nothing while a saved invoice is locked.
    void updateInvoiceReduction(const Decimal& value, bool isPercent);
    void updateInvoiceSurcharge(const Decimal& value, bool isPercent);
    void setInvoiceNote(const QString& note);
    /// Records the seller. `pickedByHand` false is the staff picker's default
    /// (the signed-in user): recorded, but the counter operator still takes
    /// the sale over at payment as for a sale without a seller.
    void setSalesperson(const QString& printedName, const QString& userId, bool pickedByHand = true);
    struct CustomerChoice {
        QString customerId{};
        QString customerCategoryId{};
        std::optional<QString> customerName{};
        std::optional<QString> customerCode{};
        std::optional<QString> customerPhone{};
        std::optional<QString> customerAddress{};
        bool isDefault = false;
    };
    void setCustomer(const CustomerChoice& choice);

    // Whole-cart operations.
    void clear();
    void load(const SaleDocument& document, bool editing = false);
    void loadReturn(const SaleDocument& document);
    void beginReturnWithoutInvoice();
    /// Republishes after a caller changed the document in place.
    void bump();
    /// The document, for callers that change it in place and then bump().
    SaleDocument& document() { return _document; }

    // The three followers of the scope.
    void operatorChanged(const std::optional<CounterOperator>& counterOperator);
    void loyaltyLoaded();
    void defaultCustomerLoaded(const std::optional<DefaultCustomerInfo>& info);

    // Queries.
    Decimal editingOriginalBaseOf(const QString& productId) const { return _loadedBase.value(productId); }
    bool sellerPickedByHand(const QString& saleId) const { return _sellerByHand && _document.id == saleId; }
    /// A saved document was opened for editing.
    bool isEditing() const { return _editing; }
    bool isSavedInvoiceLocked() const;
    bool isCustomerLocked() const;
    bool isReadOnly() const;

    /// The follow-ups started by the last operations (tests await them).
    QCoro::Task<> refreshFromServer(Product product);
    QCoro::Task<> repriceForWholesale(bool wholesale);
    QCoro::Task<> loadMemberCurrentPoints(QString customerId);

    static bool productChanged(const Product& before, const Product& after);

signals:
    void changed();

private:
    SaleDocument newSale() const;
    void applyDefaultCustomer(SaleDocument& document, const std::optional<DefaultCustomerInfo>& info) const;
    bool isSellWholesaleFor(const QString& customerId) const;
    SaleLine* lineById(const QString& lineId);
    std::shared_ptr<const OrderCalculator> calculator() const;
    void resetFacts();
    void publish();

    Services _services;
    SaleDocument _document;
    std::uint64_t _revision = 0;
    QHash<QString, std::int64_t> _refreshedAt;  // product id → micros since the epoch
    bool _sellerByHand = false;
    QHash<QString, Decimal> _loadedBase;
    bool _editing = false;
    QHash<QString, Decimal> _returnLimits;
};

}  // namespace vyk
