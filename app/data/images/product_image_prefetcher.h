#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "domain/gateway/pos_identity.h"

namespace vyk {

class ProductImageFileStore;
class ProductImageGateway;

enum class ProductImagePrefetchStatus { done, budgetFull, unsupported, offline, skipped };

QString productImagePrefetchStatusName(ProductImagePrefetchStatus status);

struct ProductImagePrefetchResult {
    ProductImagePrefetchStatus status = ProductImagePrefetchStatus::done;
    int downloaded = 0;
    int removed = 0;
    int failed = 0;

    /// "done downloaded=3 removed=0 failed=1".
    QString toString() const;
    bool operator==(const ProductImagePrefetchResult&) const = default;
};

/// Fills the picture cache of one signed-in account in the background:
/// drops pictures the server or the catalogue forgot, fetches changed ones in
/// chunks with a few downloads at a time, and stops at the byte budget or
/// when the server cannot be reached.
class ProductImagePrefetcher {
public:
    struct Dependencies {
        std::shared_ptr<ProductImageGateway> gateway;
        std::shared_ptr<ProductImageFileStore> store;
        std::function<PosIdentity()> identityOf;
        /// Product id → picture address.
        std::function<QCoro::Task<std::map<QString, QString>>()> imageAddresses;
        /// Every product id of the local catalogue.
        std::function<QCoro::Task<QSet<QString>>()> localProductIds;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
        int workers = 3;
        int chunkSize = 50;
        qint64 byteBudget = 314572800;
        qint64 minIntervalSeconds = 1800;
    };

    explicit ProductImagePrefetcher(Dependencies deps);

    QCoro::Task<ProductImagePrefetchResult> run(bool force = false);
    bool isRunning() const { return _running; }

    /// The budget check a worker makes before each picture.
    static bool budgetReached(qint64 totalBytes, int entries, int inFlight, qint64 budget);

private:
    struct RunState;
    QCoro::Task<ProductImagePrefetchResult> body();
    QCoro::Task<> worker(std::shared_ptr<RunState> state);

    Dependencies _deps;
    bool _running = false;
    std::optional<QDateTime> _lastCompleted;
};

/// Runs the prefetcher the function gives, if any; logs and swallows failures.
QCoro::Task<std::optional<ProductImagePrefetchResult>> prefetchProductImages(
    std::function<QCoro::Task<std::shared_ptr<ProductImagePrefetcher>>()> prefetcher, bool force = false);

}  // namespace vyk
