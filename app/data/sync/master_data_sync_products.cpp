// The product steps of the master-data pull and the product look-ups.
#include <QCoro/QCoroTimer>
#include <chrono>

#include "data/local/local_only_rows.h"
#include "data/local/pos_database.h"
#include "data/remote/http_error.h"
#include "data/repositories/local_product_category_repository.h"
#include "data/sync/master_data_sync.h"
#include "data/sync/offline_failure.h"
#include "data/sync/product_page_write.h"
#include "data/sync/product_page_writer.h"
#include "data/sync/sweep_ids.h"
#include "domain/exception_text.h"
#include "domain/gateway/master_data_gateway.h"
#include "domain/log.h"

namespace vyk {

namespace {

/// Rows the server names for another store are not this store's (rows
/// without a store are everyone's).
bool belongsTo(const Product& product, const PosIdentity& identity) {
    return !product.locationId || product.locationId->isEmpty() || *product.locationId == identity.locationId;
}

}  // namespace

QCoro::Task<void> MasterDataSync::_syncProductCategories(PosIdentity identity) {
    try {
        const std::vector<ProductCategory> categories = co_await _deps.gateway->getProductCategories(identity);
        _throwIfDisposed();
        if (categories.empty()) co_return;
        LocalProductCategoryRepository(*_deps.database).replace(identity.locationId, categories);
    } catch (const MasterDataSyncCancelled&) {
        throw;
    } catch (...) {
        const auto error = std::current_exception();
        if (offlineKindOf(error)) co_return;
        log::warn(log::tag::sync, QStringLiteral("product categories sync failed"), exceptionText(error));
    }
}

QCoro::Task<std::int64_t> MasterDataSync::_syncProducts(PosIdentity identity) {
    const QString markerKey = productMarkerKey(identity);
    const DateTime since = _lastSync(markerKey);
    const bool fromEpoch = !(since > epoch());
    const std::optional<DateTime> changedSince = fromEpoch ? std::nullopt : std::optional<DateTime>(since);
    QSet<QString> seen;
    DateTime stamp = now();
    std::int64_t sum = 0;
    std::int64_t knownTotal = 0;
    bool totalGiven = false;
    bool complete = false;
    std::optional<QString> previousFirstId;
    // A page is written while the next one is fetched; the screens hear of it
    // (notice and progress) once it is in.
    ProductPageWriter writer(_deps.database, _deps.pageLockWait);
    std::optional<WrittenPage> inFlight;

    for (int index = 0; index < kMaxPages; ++index) {
        ProductPage page = co_await _deps.gateway->getProductsByUpdateDate(identity, changedSince, index);
        _throwIfDisposed();
        if (index == 0 && page.serverTime) stamp = page.serverTime->toLocal();
        if (page.total >= 0) {
            knownTotal = page.total;
            totalGiven = true;
            if (fromEpoch) reserveForTotal(seen, knownTotal);
        }
        if (page.fetched == 0) {
            complete = true;
            break;
        }
        // The reply was read and decoded in the same turn of the event loop:
        // let the screens run before the page is handed on.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        _throwIfDisposed();
        std::erase_if(page.products, [&identity](const Product& product) { return !belongsTo(product, identity); });
        if (fromEpoch) {
            for (const Product& product : page.products) seen.insert(product.productId);
        }
        if (inFlight) co_await _pageIn(writer, *std::exchange(inFlight, std::nullopt));
        _throwIfDisposed();
        sum += page.fetched;
        const std::optional<QString> firstId =
            page.products.empty() ? std::nullopt : std::optional<QString>(page.products.front().productId);
        inFlight = WrittenPage{
            .rows = static_cast<std::int64_t>(page.products.size()), .fetchedSum = sum, .total = knownTotal};
        writer.write(identity, std::move(page.products));
        if (knownTotal > 0 && sum >= knownTotal) {
            complete = true;
            break;
        }
        if (page.fetched < kProductPageSize) {
            complete = true;
            break;
        }
        if (previousFirstId && firstId && *previousFirstId == *firstId) break;  // the same page again
        previousFirstId = firstId;
        // Let the screens breathe between pages.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        _throwIfDisposed();
    }
    if (inFlight) co_await _pageIn(writer, *inFlight);
    co_await writer.close();

    // Only a download that reached the server's own count may remove rows: an
    // empty answer without a count never empties the catalogue.
    if (complete && fromEpoch && totalGiven && sum >= knownTotal) co_await _sweepProducts(identity, seen);
    // Stored with a wait for the disk, which covers the pages before it.
    if (complete) _saveLastSync(markerKey, stamp);
    co_await releaseInChunks(std::move(seen), kReleaseChunk);
    co_return sum;
}

QCoro::Task<void> MasterDataSync::_pageIn(ProductPageWriter& writer, WrittenPage page) {
    co_await writer.written();
    _rowsWritten += page.rows;
    report({.stage = SyncStage::products,
            .done = page.fetchedSum,
            .total = page.total,
            .running = true,
            .pageSize = SyncProgress::kProductPageSize});
    if (page.rows > 0) _notifyPageWritten();
}

void MasterDataSync::_writeProducts(const PosIdentity& identity, const std::vector<Product>& products) {
    writeProductPage(*_deps.database, identity, products);
}

QCoro::Task<std::int64_t> MasterDataSync::_sweepProducts(PosIdentity identity, QSet<QString> seen) {
    // The unary plus keeps the location index out of the plan: the ids are
    // read in rowid order, which that index would make a sort per chunk.
    SweepSource source{.table = QStringLiteral("products"),
                       .idColumn = QStringLiteral("product_id"),
                       .condition = QStringLiteral("+location_id = ?"),
                       .args = {identity.locationId}};
    std::function<void()> stopIfDisposed = [this] { _throwIfDisposed(); };
    QStringList gone =
        co_await unseenIds(_deps.database, std::move(source), std::move(seen), kSweepReadChunk, stopIfDisposed);
    if (gone.isEmpty()) co_return 0;
    db::PosDatabase& database = *_deps.database;
    const std::int64_t swept = database.transaction([&] {
        // Products saved only on this terminal are not the server's to remove.
        // Read inside the transaction, as a page write reads them: the ids were
        // read a chunk at a time with the screens running between chunks, so a
        // product the manager saved here meanwhile is among them.
        const QSet<QString> keptHere = LocalOnlyRows(database).ids(LocalOnlyRows::Kind::Product);
        gone.removeIf([&keptHere](const QString& id) { return keptHere.contains(id); });
        return deleteIdsInChunks(database, gone, kSweepChunk,
                                 {QStringLiteral("products"), QStringLiteral("product_units")},
                                 QStringLiteral("product_id"));
    });
    log::info(log::tag::sync,
              QStringLiteral("swept ") + QString::number(swept) + QStringLiteral(" products no longer on server"));
    co_return swept;
}

QCoro::Task<std::vector<Product>> MasterDataSync::refreshProducts(QStringList productIds) {
    auto self = shared_from_this();
    const PosIdentity identity = _deps.identityOf ? _deps.identityOf() : PosIdentity{};
    if (!_deps.serverLookups || identity.accountId.isEmpty() || productIds.isEmpty()) co_return {};
    try {
        std::vector<Product> products = co_await _deps.gateway->getProductsByIds(identity, productIds);
        if (*_disposed) co_return {};
        _writeProducts(identity, products);
        co_return products;
    } catch (...) {
        const auto error = std::current_exception();
        if (!offlineKindOf(error))
            log::warn(log::tag::sync, QStringLiteral("product refresh failed"), exceptionText(error));
    }
    co_return {};
}

QCoro::Task<bool> MasterDataSync::pullProductByUnitBarcode(QString barcode) {
    auto self = shared_from_this();
    const PosIdentity identity = _deps.identityOf ? _deps.identityOf() : PosIdentity{};
    if (!_deps.serverLookups || identity.accountId.isEmpty() || barcode.trimmed().isEmpty()) co_return false;
    try {
        const std::optional<QString> id = co_await _deps.gateway->findProductIdByUnitBarcode(identity, barcode);
        if (!id || id->isEmpty()) co_return false;
        QStringList ids;
        ids.append(*id);
        const std::vector<Product> found = co_await refreshProducts(ids);
        co_return !found.empty();
    } catch (...) {
        const auto error = std::current_exception();
        if (!offlineKindOf(error))
            log::warn(log::tag::sync, QStringLiteral("unit barcode lookup failed"), exceptionText(error));
    }
    co_return false;
}

}  // namespace vyk
