/*
 * Turns calls to a back end that is not offered into a BackendNotAvailable error with a readable
 * message. An override passes its own name to fail, which adds the back end held by the object and
 * ends in throwBackendNotAvailable. The bodies are coroutines, so the exception is kept in the
 * returned task and comes out when the caller awaits it, just as a failure of a real request
 * would. The ping is the exception: it completes normally with false.
 */
#include "data/remote/backend_placeholders.h"

#include "domain/errors/backend_not_available.h"
#include "l10n/app_localizations.h"

namespace vyk {

// Builds the message in Vietnamese, English and French and lets pickText choose. The back end and
// operation are also passed separately, so a handler need not parse the text.
void throwBackendNotAvailable(ApiBackend backend, const char* operation) {
    const QString name = apiBackendName(backend);
    const QString op = QString::fromLatin1(operation);
    // The two-argument arg fills %1 and %2 in one pass, so a percent sign inside either name is
    // not taken for a placeholder. For v3 and "login" the English text reads: The "v3" back end
    // does not offer login in this version.
    throw BackendNotAvailable(
        name, op,
        pickText(QStringLiteral("Máy chủ \"%1\" chưa hỗ trợ thao tác %2 trong phiên bản này.").arg(name, op),
                 QStringLiteral("The \"%1\" back end does not offer %2 in this version.").arg(name, op),
                 QStringLiteral("Le serveur « %1 » ne propose pas %2 dans cette version.").arg(name, op)));
}

// The pattern of the failing operations below: fail throws, and the co_return after it is never
// executed but must stay. It is what makes the function a coroutine; without it the exception
// would leave the call itself instead of travelling in the task, and a caller that only guards its
// co_await could miss it.
QCoro::Task<AuthResult> AuthGatewayPlaceholder::login(Credentials) {
    fail("login");
    co_return {};
}

QCoro::Task<AuthResult> AuthGatewayPlaceholder::restore(QString) {
    // The operation name is typed by hand and appears in the user's message, so the compiler will
    // not notice when it no longer matches the method after a rename.
    fail("restore");
    co_return {};
}

// Fails instead of returning a PasswordCheck, so an unavailable back end is not mistaken for a
// verdict on the password.
QCoro::Task<PasswordCheck> AuthGatewayPlaceholder::verifyPassword(QString, QString, QString) {
    fail("verifyPassword");
    co_return {};
}

QCoro::Task<void> AuthGatewayPlaceholder::requestPasswordReset() {
    fail("requestPasswordReset");
    // A void task needs the bare co_return for the same reason: it keeps the function a coroutine.
    co_return;
}

QCoro::Task<std::vector<LocationInfo>> AuthGatewayPlaceholder::getLocations(QString, QString) {
    fail("getLocations");
    co_return {};
}

// An empty optional would read as "no such location"; the exception keeps "not found" apart from
// "cannot ask".
QCoro::Task<std::optional<LocationInfo>> AuthGatewayPlaceholder::getLocationDetail(QString) {
    fail("getLocationDetail");
    co_return {};
}

QCoro::Task<std::vector<StoreInfo>> AuthGatewayPlaceholder::getStores(QString, QString) {
    fail("getStores");
    co_return {};
}

// No code is made up here: a caller cannot go on with a default 0 as if the registration had
// worked.
QCoro::Task<std::int64_t> PosTokenGatewayPlaceholder::registerPos(PosIdentity, PosDevice, std::optional<std::int64_t>,
                                                                  QString) {
    fail("registerPos");
    co_return {};
}

QCoro::Task<std::optional<QString>> PosTokenGatewayPlaceholder::previewInvoiceCode(PosIdentity) {
    fail("previewInvoiceCode");
    co_return {};
}

QCoro::Task<std::optional<QString>> BackOfficeGatewayPlaceholder::backOfficeUrl(QString) {
    fail("backOfficeUrl");
    co_return {};
}

// The default SaveResult in the co_return never reaches the caller, so an order cannot pass for
// saved.
QCoro::Task<SaveResult> OrderGatewayPlaceholder::saveOrderWithLog(PosIdentity, SaleDocument) {
    fail("saveOrderWithLog");
    co_return {};
}

QCoro::Task<SaveResult> OrderGatewayPlaceholder::cancelOrder(PosIdentity, SaleDocument) {
    fail("cancelOrder");
    co_return {};
}

QCoro::Task<std::optional<SaleDocument>> OrderGatewayPlaceholder::getOrderByCode(PosIdentity, QString) {
    fail("getOrderByCode");
    co_return {};
}

// An empty list would look like a search without hits, which is why this throws too.
QCoro::Task<std::vector<SaleDocument>> OrderGatewayPlaceholder::searchOrders(PosIdentity, DateTime, DateTime,
                                                                             OrderSearchFilter) {
    fail("searchOrders");
    co_return {};
}

QCoro::Task<SaveResult> InvoiceGatewayPlaceholder::saveInvoiceWithLog(PosIdentity, SaleDocument) {
    fail("saveInvoiceWithLog");
    co_return {};
}

// With no result to inspect, the exception on awaiting is the only sign that nothing was deleted.
QCoro::Task<void> InvoiceGatewayPlaceholder::deleteInvoice(PosIdentity, QString) {
    fail("deleteInvoice");
    co_return;
}

QCoro::Task<std::optional<SaleDocument>> InvoiceGatewayPlaceholder::getInvoiceByCode(PosIdentity, QString) {
    fail("getInvoiceByCode");
    co_return {};
}

QCoro::Task<std::vector<SaleDocument>> InvoiceGatewayPlaceholder::searchInvoices(PosIdentity, DateTime, DateTime,
                                                                                 InvoiceSearchFilter) {
    fail("searchInvoices");
    co_return {};
}

// An empty page could be read as "nothing has changed", so the update fails visibly instead.
QCoro::Task<ProductPage> MasterDataGatewayPlaceholder::getProductsByUpdateDate(PosIdentity, std::optional<DateTime>,
                                                                               std::int64_t) {
    fail("getProductsByUpdateDate");
    co_return {};
}

QCoro::Task<std::vector<Product>> MasterDataGatewayPlaceholder::getProductsByIds(PosIdentity, QStringList) {
    fail("getProductsByIds");
    co_return {};
}

QCoro::Task<std::optional<QString>> MasterDataGatewayPlaceholder::findProductIdByUnitBarcode(PosIdentity, QString) {
    fail("findProductIdByUnitBarcode");
    co_return {};
}

QCoro::Task<std::vector<ProductCategory>> MasterDataGatewayPlaceholder::getProductCategories(PosIdentity) {
    fail("getProductCategories");
    co_return {};
}

QCoro::Task<std::vector<ProductPrinter>> MasterDataGatewayPlaceholder::getProductPrinters(PosIdentity) {
    fail("getProductPrinters");
    co_return {};
}

QCoro::Task<CustomerPage> MasterDataGatewayPlaceholder::getCustomersByUpdateDate(PosIdentity, std::optional<DateTime>,
                                                                                 std::int64_t) {
    fail("getCustomersByUpdateDate");
    co_return {};
}

QCoro::Task<std::vector<Customer>> MasterDataGatewayPlaceholder::searchCustomers(PosIdentity, QString) {
    fail("searchCustomers");
    co_return {};
}

QCoro::Task<std::optional<Customer>> MasterDataGatewayPlaceholder::getDefaultCustomer(PosIdentity) {
    fail("getDefaultCustomer");
    co_return {};
}

QCoro::Task<std::vector<CustomerCategory>> MasterDataGatewayPlaceholder::getCustomerCategories(PosIdentity) {
    fail("getCustomerCategories");
    co_return {};
}

// Throws rather than giving an empty balance, which could be taken for a customer without one.
QCoro::Task<std::optional<CustomerBalance>> MasterDataGatewayPlaceholder::getCustomerBalance(PosIdentity, QString) {
    fail("getCustomerBalance");
    co_return {};
}

QCoro::Task<std::optional<CustomerPrepaidCard>> MasterDataGatewayPlaceholder::getPrepaidCardByNumber(PosIdentity,
                                                                                                     QString) {
    fail("getPrepaidCardByNumber");
    co_return {};
}

QCoro::Task<std::optional<LoyaltyProgram>> MasterDataGatewayPlaceholder::getLoyaltyProgram(PosIdentity) {
    fail("getLoyaltyProgram");
    co_return {};
}

QCoro::Task<std::optional<std::int64_t>> MasterDataGatewayPlaceholder::getLoyaltyPoint(PosIdentity, QString) {
    fail("getLoyaltyPoint");
    co_return {};
}

QCoro::Task<std::vector<PromotionProgram>> MasterDataGatewayPlaceholder::getPromotionPrograms(PosIdentity) {
    fail("getPromotionPrograms");
    co_return {};
}

QCoro::Task<std::vector<Area>> MasterDataGatewayPlaceholder::getAreas(PosIdentity) {
    fail("getAreas");
    co_return {};
}

QCoro::Task<std::vector<DiningTable>> MasterDataGatewayPlaceholder::getTables(PosIdentity) {
    fail("getTables");
    co_return {};
}

QCoro::Task<std::vector<ProductUnitProduct>> CatalogExtrasGatewayPlaceholder::getProductUnits(PosIdentity, QString) {
    fail("getProductUnits");
    co_return {};
}

// The unknown stock is reported as an error, not as an empty value or zero.
QCoro::Task<std::optional<Decimal>> CatalogExtrasGatewayPlaceholder::getProductBalance(PosIdentity, QString, QString) {
    fail("getProductBalance");
    co_return {};
}

// Default parameters are not handed out, as they would be indistinguishable from a real answer.
QCoro::Task<SystemParams> CatalogExtrasGatewayPlaceholder::getSystemParams(PosIdentity) {
    fail("getSystemParams");
    co_return {};
}

QCoro::Task<std::vector<StaffUser>> CatalogExtrasGatewayPlaceholder::getUsers(QString) {
    fail("getUsers");
    co_return {};
}

// No id or other text is returned for an area that was not stored; the same holds for the other
// saves below.
QCoro::Task<QString> MaintenanceGatewayPlaceholder::saveArea(PosIdentity, QString, QString, AreaSaveOptions) {
    fail("saveArea");
    co_return {};
}

QCoro::Task<void> MaintenanceGatewayPlaceholder::deleteArea(PosIdentity, QString) {
    fail("deleteArea");
    co_return;
}

QCoro::Task<QString> MaintenanceGatewayPlaceholder::saveTable(PosIdentity, QString, std::int64_t, QString, QString,
                                                              TableSaveOptions) {
    fail("saveTable");
    co_return {};
}

QCoro::Task<void> MaintenanceGatewayPlaceholder::deleteTable(PosIdentity, QString) {
    fail("deleteTable");
    co_return;
}

// Reading fails like writing does, so a caller cannot take an empty list and save it back as the
// real one.
QCoro::Task<std::vector<FavouriteGroup>> MaintenanceGatewayPlaceholder::getFavourites(PosIdentity) {
    fail("getFavourites");
    co_return {};
}

QCoro::Task<QString> MaintenanceGatewayPlaceholder::saveFavourite(PosIdentity, std::optional<QString>, QString,
                                                                  QStringList, QString, FavouriteSaveOptions) {
    fail("saveFavourite");
    co_return {};
}

QCoro::Task<void> MaintenanceGatewayPlaceholder::deleteFavourite(PosIdentity, QString) {
    fail("deleteFavourite");
    co_return;
}

QCoro::Task<std::vector<InvoiceTemplateRecord>> MaintenanceGatewayPlaceholder::getInvoiceTemplates(PosIdentity) {
    fail("getInvoiceTemplates");
    co_return {};
}

QCoro::Task<QString> MaintenanceGatewayPlaceholder::saveInvoiceTemplate(PosIdentity, QString, std::optional<QString>,
                                                                        QString, QString, QString) {
    fail("saveInvoiceTemplate");
    co_return {};
}

// Does not call fail: for a ping, being unavailable is an ordinary answer, so callers need no
// exception handling for this case.
QCoro::Task<bool> UtilGatewayPlaceholder::ping() {
    co_return false;
}

}  // namespace vyk
