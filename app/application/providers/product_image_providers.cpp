/*
 * Opens the signed-in account's picture cache and runs prefetches over it. The prefetcher cell
 * resolves the root folder, opens and sweeps the account's store, publishes it as the current one
 * and joins it to the gateway and the product queries. A prefetch awaits that cell in a guarded
 * background task. The published store is shared by the whole process, so disposing the cell
 * withdraws it again.
 */
#include "application/providers/product_image_providers.h"

#include <QDir>
#include <QStandardPaths>

#include "application/images/product_image_store_bridge.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/session_providers.h"
#include "core/error_handling.h"
#include "core/session.h"
#include "data/images/product_image_file_store.h"
#include "data/images/product_image_prefetcher.h"
#include "data/local/pos_database.h"
#include "domain/gateway/product_image_gateway.h"

namespace vyk {
namespace {

std::shared_ptr<ProductImageGateway> imageGatewayOrNull(const Ref& ref) {
    // Only the missing-gateway error turns into null; another exception still reaches the caller.
    try {
        return ref.watch(productImageGatewayProvider);
    } catch (const NoGatewayError&) {
        return nullptr;
    }
}

/// Picture addresses of the location's shown products that point at the web.
std::map<QString, QString> imageAddressesOf(db::PosDatabase& database, const QString& locationId) {
    std::map<QString, QString> addresses;
    const auto rows = database.rawSelect(QStringLiteral("SELECT \"product_id\", \"image_data\" FROM \"products\" "
                                                        "WHERE \"location_id\" = ? AND \"disp_status\" = ?"),
                                         {locationId, QStringLiteral("1")});
    for (const auto& row : rows) {
        const QString id = row.text(u"product_id").value_or(QString());
        const QString image = row.text(u"image_data").value_or(QString());
        // The prefix also admits "https". A null column reads as empty text and is left out; if a
        // product id occurs twice, the later row wins.
        if (image.startsWith(QStringLiteral("http"))) addresses[id] = image;
    }
    return addresses;
}

// Unlike the address query this one has no location or status filter, so hidden products and those
// of other locations are in the set too.
QSet<QString> allProductIdsOf(db::PosDatabase& database) {
    QSet<QString> ids;
    for (const auto& row : database.rawSelect(QStringLiteral("SELECT \"product_id\" FROM \"products\"")))
        ids.insert(row.text(u"product_id").value_or(QString()));
    return ids;
}

QCoro::Task<void> prefetchPicturesInBackground(std::weak_ptr<void> alive, ProviderContainer* container, bool force) {
    // A named local: a lambda built inside a co_await call is destroyed twice by GCC 12.
    std::function<QCoro::Task<std::shared_ptr<ProductImagePrefetcher>>()> prefetcher =
        [alive, container]() -> QCoro::Task<std::shared_ptr<ProductImagePrefetcher>> {
        // Checked when the prefetcher is asked for, not when the task was started, because the
        // container may go away in between.
        if (!alive.lock()) co_return std::shared_ptr<ProductImagePrefetcher>();
        co_return co_await container->future(productImagePrefetcherProvider);
    };
    co_await prefetchProductImages(std::move(prefetcher), force);
}

}  // namespace

const Cell<ProductImageRootResolver> productImageRootProvider(
    "productImageRootProvider", [](const Ref&) -> ProductImageRootResolver {
        return []() -> QCoro::Task<std::optional<QString>> {
            const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
            // No support folder means no root, which makes the prefetcher cell give null.
            // Otherwise, on Windows, a support folder C:/Data/app yields
            // C:\Data\app\product_images; the folder is not created here.
            if (support.isEmpty()) co_return std::nullopt;
            co_return QDir::toNativeSeparators(QDir(support).filePath(QStringLiteral("product_images")));
        };
    });

const AsyncCell<std::shared_ptr<ProductImagePrefetcher>> productImagePrefetcherProvider(
    "productImagePrefetcherProvider", [](Ref ref) -> QCoro::Task<std::shared_ptr<ProductImagePrefetcher>> {
        const std::optional<Session> session = ref.watch(sessionProvider).state();
        auto gateway = imageGatewayOrNull(ref);
        // Session and gateway are both watched before this return, so a later sign-in still
        // rebuilds a cell that gave null.
        if (!session || !gateway || session->accountId.isEmpty()) co_return std::shared_ptr<ProductImagePrefetcher>();
        const PosIdentity seen = identityOf(session);
        const ProductImageRootResolver resolveRoot = ref.watch(productImageRootProvider);
        auto database = ref.watch(databaseProvider);
        const std::optional<QString> root = co_await resolveRoot();
        // The session may have changed during the await. An outdated build must stop here, or it
        // would publish the old account's store over the new one's.
        if (!root || !ref.isCurrent()) co_return std::shared_ptr<ProductImagePrefetcher>();

        auto store = ProductImageFileStore::openAccount(*root, session->accountId);
        if (!store) co_return std::shared_ptr<ProductImagePrefetcher>();
        // Swept before it is published, so code that goes through the current store does not reach
        // it earlier.
        store->sweepOrphans();
        ProductImageFileStore::setCurrent(store);
        auto bridge = std::make_shared<ProductImageStoreBridge>(store);
        ProductImageStore::setOpen(bridge.get());
        // The bridge was published as a raw pointer; this callback owns a share, so it lives until
        // it is withdrawn. The comparison leaves a bridge in place that a later build has already
        // published.
        ref.onDispose([store, bridge] {
            ProductImageFileStore::clearCurrent(store.get());
            if (ProductImageStore::open() == bridge.get()) ProductImageStore::setOpen(nullptr);
        });

        ProductImagePrefetcher::Dependencies deps;
        deps.gateway = gateway;
        deps.store = store;
        // Rebuilt on every session change, so the identity seen here is the
        // session's; a run still under way after a sign-out keeps it.
        deps.identityOf = [seen] { return seen; };
        // The query runs at each call, so products written since the prefetcher was built are
        // included.
        deps.imageAddresses = [database, seen]() -> QCoro::Task<std::map<QString, QString>> {
            co_return imageAddressesOf(*database, seen.locationId);
        };
        deps.localProductIds = [database]() -> QCoro::Task<QSet<QString>> { co_return allProductIdsOf(*database); };
        co_return std::make_shared<ProductImagePrefetcher>(std::move(deps));
    });

void startProductImagePrefetch(ProviderContainer& container, bool force) {
    startGuarded(prefetchPicturesInBackground(container.aliveToken(), &container, force));
}

}  // namespace vyk
