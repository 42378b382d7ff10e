/*
 * Pairs each gateway interface with BackendPlaceholder, the small base that remembers which back
 * end the object stands for. Callers hold a placeholder like any other gateway; a call reaches the
 * override, which reports its own name through the inherited fail. The back end is fixed at
 * construction and there is no other state, so calls do not depend on their order or on each
 * other. Supporting an operation for real means replacing the class behind the gateway interface,
 * with no change for its callers.
 */
#pragma once

// Stand-ins for the gateways of the legacy and intermediate back ends, which
// this build does not have yet: every operation fails at once with
// BackendNotAvailable naming the back end and the operation (a ping answers
// false). A small family of one-line classes, kept together.
#include "data/remote/api_config.h"
#include "domain/gateway/auth_gateway.h"
#include "domain/gateway/back_office_gateway.h"
#include "domain/gateway/catalog_extras_gateway.h"
#include "domain/gateway/invoice_gateway.h"
#include "domain/gateway/maintenance_gateway.h"
#include "domain/gateway/master_data_gateway.h"
#include "domain/gateway/order_gateway.h"
#include "domain/gateway/pos_token_gateway.h"
#include "domain/gateway/util_gateway.h"

namespace vyk {

/// Throws BackendNotAvailable for `operation` on `backend`.
[[noreturn]] void throwBackendNotAvailable(ApiBackend backend, const char* operation);

// The part the placeholders share. It is not a gateway itself and has no virtual destructor, so an
// object must not be deleted through a pointer to this base.
class BackendPlaceholder {
public:
    // There is no default constructor, so a placeholder cannot exist without a back end to name.
    // The derived classes inherit this constructor, still explicit, which prevents a bare
    // ApiBackend from turning into a gateway by accident.
    explicit BackendPlaceholder(ApiBackend backend) : _backend(backend) {}
    ApiBackend backend() const { return _backend; }

protected:
    // Must not return: callers place only an unreachable co_return after it, and returning from a
    // noreturn function is undefined behaviour. The text should be Latin-1, since it is converted
    // with fromLatin1.
    [[noreturn]] void fail(const char* operation) const { throwBackendNotAvailable(_backend, operation); }

private:
    // Set once by the constructor and used for the error message; it does not select any
    // behaviour.
    ApiBackend _backend;
};

// Sign-in and the location lookups around it. Every override is marked as such, so a changed
// signature in AuthGateway breaks the build here instead of leaving a method that no longer
// replaces anything.
class AuthGatewayPlaceholder : public AuthGateway, public BackendPlaceholder {
public:
    using BackendPlaceholder::BackendPlaceholder;
    // Arguments are taken by value, as suits coroutines: the task owns its copies, while a
    // reference could dangle once an implementation suspends and the caller's temporaries are
    // gone.
    QCoro::Task<AuthResult> login(Credentials credentials) override;
    QCoro::Task<AuthResult> restore(QString accessToken) override;
    QCoro::Task<PasswordCheck> verifyPassword(QString accountDomain, QString password, QString userName) override;
    QCoro::Task<void> requestPasswordReset() override;
    QCoro::Task<std::vector<LocationInfo>> getLocations(QString accountId, QString userId) override;
    QCoro::Task<std::optional<LocationInfo>> getLocationDetail(QString locationId) override;
    QCoro::Task<std::vector<StoreInfo>> getStores(QString accountId, QString locationId) override;
};

// Registration of a point of sale and the preview of an invoice code. Both fail, so neither a
// token code nor a preview can come from a back end that is not there.
class PosTokenGatewayPlaceholder : public PosTokenGateway, public BackendPlaceholder {
public:
    using BackendPlaceholder::BackendPlaceholder;
    QCoro::Task<std::int64_t> registerPos(PosIdentity identity, PosDevice device,
                                          std::optional<std::int64_t> legacyTokenCode, QString userName) override;
    // The optional allows a working gateway to have no preview; here awaiting the task throws
    // instead of giving an empty value.
    QCoro::Task<std::optional<QString>> previewInvoiceCode(PosIdentity identity) override;
};

// A single operation, kept as its own class because BackOfficeGateway is its own interface and can
// be supplied separately from sign-in.
class BackOfficeGatewayPlaceholder : public BackOfficeGateway, public BackendPlaceholder {
public:
    using BackendPlaceholder::BackendPlaceholder;
    QCoro::Task<std::optional<QString>> backOfficeUrl(QString locationId) override;
};

// Reads and writes of orders alike fail. Nothing is queued or kept for later, so a document passed
// in is dropped when the task ends and the caller must still hold its own copy.
class OrderGatewayPlaceholder : public OrderGateway, public BackendPlaceholder {
public:
    using BackendPlaceholder::BackendPlaceholder;
    QCoro::Task<SaveResult> saveOrderWithLog(PosIdentity identity, SaleDocument order) override;
    QCoro::Task<SaveResult> cancelOrder(PosIdentity identity, SaleDocument order) override;
    QCoro::Task<std::optional<SaleDocument>> getOrderByCode(PosIdentity identity, QString orderCode) override;
    QCoro::Task<std::vector<SaleDocument>> searchOrders(PosIdentity identity, DateTime from, DateTime to,
                                                        OrderSearchFilter filter) override;
};

// The invoice counterpart of OrderGatewayPlaceholder, with the same rule that no document is
// retained. Here deleteInvoice returns a void task, so it has to be awaited for the failure to be
// seen.
class InvoiceGatewayPlaceholder : public InvoiceGateway, public BackendPlaceholder {
public:
    using BackendPlaceholder::BackendPlaceholder;
    QCoro::Task<SaveResult> saveInvoiceWithLog(PosIdentity identity, SaleDocument invoice) override;
    QCoro::Task<void> deleteInvoice(PosIdentity identity, QString invoiceId) override;
    QCoro::Task<std::optional<SaleDocument>> getInvoiceByCode(PosIdentity identity, QString invoiceCode) override;
    QCoro::Task<std::vector<SaleDocument>> searchInvoices(PosIdentity identity, DateTime from, DateTime to,
                                                          InvoiceSearchFilter filter) override;
};

// Products, customers, loyalty, promotions and tables. No empty lists are given for the many list
// results, so a caller copying master data cannot mistake an unavailable back end for one without
// data.
class MasterDataGatewayPlaceholder : public MasterDataGateway, public BackendPlaceholder {
public:
    using BackendPlaceholder::BackendPlaceholder;
    // Neither changedSince nor page is looked at: the first page fails in the same way as a later
    // one, with or without a start date.
    QCoro::Task<ProductPage> getProductsByUpdateDate(PosIdentity identity, std::optional<DateTime> changedSince,
                                                     std::int64_t page) override;
    QCoro::Task<std::vector<Product>> getProductsByIds(PosIdentity identity, QStringList productIds) override;
    QCoro::Task<std::optional<QString>> findProductIdByUnitBarcode(PosIdentity identity, QString barcode) override;
    QCoro::Task<std::vector<ProductCategory>> getProductCategories(PosIdentity identity) override;
    QCoro::Task<std::vector<ProductPrinter>> getProductPrinters(PosIdentity identity) override;
    QCoro::Task<CustomerPage> getCustomersByUpdateDate(PosIdentity identity, std::optional<DateTime> changedSince,
                                                       std::int64_t page) override;
    QCoro::Task<std::vector<Customer>> searchCustomers(PosIdentity identity, QString search) override;
    QCoro::Task<std::optional<Customer>> getDefaultCustomer(PosIdentity identity) override;
    QCoro::Task<std::vector<CustomerCategory>> getCustomerCategories(PosIdentity identity) override;
    QCoro::Task<std::optional<CustomerBalance>> getCustomerBalance(PosIdentity identity, QString customerId) override;
    QCoro::Task<std::optional<CustomerPrepaidCard>> getPrepaidCardByNumber(PosIdentity identity,
                                                                           QString cardNumber) override;
    QCoro::Task<std::optional<LoyaltyProgram>> getLoyaltyProgram(PosIdentity identity) override;
    QCoro::Task<std::optional<std::int64_t>> getLoyaltyPoint(PosIdentity identity, QString customerId) override;
    QCoro::Task<std::vector<PromotionProgram>> getPromotionPrograms(PosIdentity identity) override;
    QCoro::Task<std::vector<Area>> getAreas(PosIdentity identity) override;
    QCoro::Task<std::vector<DiningTable>> getTables(PosIdentity identity) override;
};

// Units, stock, system parameters and staff, split from the master data because the gateway
// interfaces are split that way.
class CatalogExtrasGatewayPlaceholder : public CatalogExtrasGateway, public BackendPlaceholder {
public:
    using BackendPlaceholder::BackendPlaceholder;
    QCoro::Task<std::vector<ProductUnitProduct>> getProductUnits(PosIdentity identity, QString productId) override;
    QCoro::Task<std::optional<Decimal>> getProductBalance(PosIdentity identity, QString storeId,
                                                          QString productId) override;
    QCoro::Task<SystemParams> getSystemParams(PosIdentity identity) override;
    QCoro::Task<std::vector<StaffUser>> getUsers(QString accountId) override;
};

// Edits to areas, tables, favourites and invoice templates. Saves return text and deletes a void
// task, but both kinds end in the same exception, and no change is made before it is thrown.
class MaintenanceGatewayPlaceholder : public MaintenanceGateway, public BackendPlaceholder {
public:
    using BackendPlaceholder::BackendPlaceholder;
    QCoro::Task<QString> saveArea(PosIdentity identity, QString areaName, QString userName,
                                  AreaSaveOptions options) override;
    QCoro::Task<void> deleteArea(PosIdentity identity, QString areaId) override;
    QCoro::Task<QString> saveTable(PosIdentity identity, QString areaId, std::int64_t capacity, QString tableName,
                                   QString userName, TableSaveOptions options) override;
    QCoro::Task<void> deleteTable(PosIdentity identity, QString tableId) override;
    QCoro::Task<std::vector<FavouriteGroup>> getFavourites(PosIdentity identity) override;
    // An absent groupId makes no difference here, as the arguments are ignored.
    QCoro::Task<QString> saveFavourite(PosIdentity identity, std::optional<QString> groupId, QString groupName,
                                       QStringList productIds, QString userName, FavouriteSaveOptions options) override;
    QCoro::Task<void> deleteFavourite(PosIdentity identity, QString groupId) override;
    QCoro::Task<std::vector<InvoiceTemplateRecord>> getInvoiceTemplates(PosIdentity identity) override;
    QCoro::Task<QString> saveInvoiceTemplate(PosIdentity identity, QString templateDocument,
                                             std::optional<QString> templateId, QString templateName,
                                             QString templateType, QString userName) override;
};

/// The ping of a back end this build does not have: false, at once.
class UtilGatewayPlaceholder : public UtilGateway, public BackendPlaceholder {
public:
    using BackendPlaceholder::BackendPlaceholder;
    // The stored back end plays no part in the answer; it is still available through backend().
    QCoro::Task<bool> ping() override;
};

}  // namespace vyk
