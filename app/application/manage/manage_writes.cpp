/*
 * Writes products, promotions and customers through the repositories that the container provides.
 * Product and promotion writes pair the row with its local-only mark inside one database
 * transaction, and product writes then invalidate the product list. Customers carry no such mark
 * here: the row is stored first and an upload of that one customer is started afterwards.
 */
#include "application/manage/manage_writes.h"

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/sync_providers.h"
#include "core/session.h"
#include "data/local/local_only_rows.h"
#include "data/local/pos_database.h"
#include "data/sync/customer_uploader.h"
#include "domain/repository/customer_repository.h"
#include "domain/repository/product_repository.h"
#include "domain/repository/product_unit_repository.h"
#include "domain/repository/promotion_repository.h"

namespace vyk::manage_writes {

namespace {

// Both parameters are taken by value because the coroutine can outlive storeCustomer(): references
// would dangle once the caller returned.
QCoro::Task<> pushSavedCustomer(std::shared_ptr<CustomerUploader> uploader, QString customerId) {
    QStringList only;
    only << customerId;
    co_await uploader->pushDirty(1, only);
}

}  // namespace

void storeLocalProduct(ProviderContainer& container, const Product& product) {
    db::PosDatabase& database = *container.read(databaseProvider);
    // Row and mark share a transaction, so a failure cannot leave a local product stored without
    // its mark.
    database.transaction([&] {
        container.read(productRepositoryProvider)->upsert(product);
        LocalOnlyRows(database).mark(LocalOnlyRows::Kind::Product, product.productId);
    });
    // Comes after the transaction so that readers of the list see the finished write; when the
    // transaction throws, this is skipped.
    container.invalidate(productListProvider);
}

void storeServerProduct(ProviderContainer& container, const Product& product) {
    db::PosDatabase& database = *container.read(databaseProvider);
    database.transaction([&] {
        container.read(productRepositoryProvider)->upsert(product);
        // Missing units leave the stored ones alone, while a present but empty list is still
        // passed on as the replacement.
        if (product.units) container.read(productUnitRepositoryProvider)->replaceUnits(product.productId, *product.units);
        LocalOnlyRows(database).unmark(LocalOnlyRows::Kind::Product, product.productId);
    });
    container.invalidate(productListProvider);
}

void storePromotion(ProviderContainer& container, const PromotionProgram& program) {
    db::PosDatabase& database = *container.read(databaseProvider);
    database.transaction([&] {
        container.read(promotionRepositoryProvider)->upsert(program);
        LocalOnlyRows(database).mark(LocalOnlyRows::Kind::Promotion, program.promotionId);
    });
}

void storeCustomer(ProviderContainer& container, const Customer& customer) {
    container.read(customerRepositoryProvider)->upsert(customer);
    std::shared_ptr<CustomerUploader> uploader;
    try {
        uploader = container.read(customerUploaderProvider);
    } catch (...) {
        return;  // no uploads with this back end: the engine sends it later
    }
    if (!uploader) return;
    // Started, not awaited: an offline push leaves the row marked for upload.
    pushSavedCustomer(std::move(uploader), customer.customerId);
}

void deleteProduct(ProviderContainer& container, const QString& productId) {
    db::PosDatabase& database = *container.read(databaseProvider);
    database.transaction([&] {
        container.read(productRepositoryProvider)->remove(productId);
        // The mark goes with the row, so no mark stays behind for a product that is gone.
        LocalOnlyRows(database).unmark(LocalOnlyRows::Kind::Product, productId);
    });
    container.invalidate(productListProvider);
}

void deleteCustomer(ProviderContainer& container, const QString& customerId) {
    // A single write with no mark to keep in step, so no transaction is opened here.
    container.read(customerRepositoryProvider)->remove(customerId);
}

void deletePromotion(ProviderContainer& container, const QString& promotionId) {
    db::PosDatabase& database = *container.read(databaseProvider);
    database.transaction([&] {
        container.read(promotionRepositoryProvider)->remove(promotionId);
        LocalOnlyRows(database).unmark(LocalOnlyRows::Kind::Promotion, promotionId);
    });
}

QString accountPrefix(ProviderContainer& container) {
    const std::optional<Session>& session = container.read(sessionProvider).state();
    // The account number is returned by value, so the caller's prefix does not depend on the
    // session state staying alive.
    return session ? session->accountNo : QString();
}

}  // namespace vyk::manage_writes
