/*
 * Brings the picture store in line with what the server lists. run() lets one run through at a
 * time, switches the store to collected index writes and calls body(). That drops pictures no
 * longer wanted, works out which are missing or outdated and hands them in chunks to several
 * worker() coroutines. The workers share one RunState without a lock, so they must all resume on
 * the same thread; only the shrinking runs on pool threads. A status other than done in that state
 * stops the workers and the remaining chunks.
 */
#include "data/images/product_image_prefetcher.h"

#include <QCoro/QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <vector>

#include "data/images/product_image_file_store.h"
#include "data/images/shrink_product_image.h"
#include "data/remote/http_error.h"
#include "domain/gateway/product_image_gateway.h"
#include "domain/log.h"

namespace vyk {
namespace {


/// The shrinking workers: at most three, shared by every prefetcher.
QThreadPool& shrinkPool() {
    static QThreadPool pool;
    // The lambda runs once, on the first call, and replaces Qt's default limit, which follows the
    // number of processor cores.
    static const bool sized = [] {
        pool.setMaxThreadCount(3);
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

struct WantedItem {
    QString productId;
    QString version;
    QString address;
};

}  // namespace

// The switch has no default, so a compiler can point out an enumerator left out. The empty text
// covers values outside the enum.
QString productImagePrefetchStatusName(ProductImagePrefetchStatus status) {
    switch (status) {
        case ProductImagePrefetchStatus::done:
            return QStringLiteral("done");
        case ProductImagePrefetchStatus::budgetFull:
            return QStringLiteral("budgetFull");
        case ProductImagePrefetchStatus::unsupported:
            return QStringLiteral("unsupported");
        case ProductImagePrefetchStatus::offline:
            return QStringLiteral("offline");
        case ProductImagePrefetchStatus::skipped:
            return QStringLiteral("skipped");
    }
    return {};
}

// Gives, for example, "done downloaded=3 removed=1 failed=0".
QString ProductImagePrefetchResult::toString() const {
    return QStringLiteral("%1 downloaded=%2 removed=%3 failed=%4")
        .arg(productImagePrefetchStatusName(status))
        .arg(downloaded)
        .arg(removed)
        .arg(failed);
}

struct ProductImagePrefetcher::RunState {
    ProductImagePrefetchStatus status = ProductImagePrefetchStatus::done;
    int downloaded = 0;
    int failed = 0;
    // Downloads started and not yet finished; budgetReached() counts them at the average picture
    // size.
    int inFlight = 0;
    std::vector<WantedItem> chunk;
    // Index of the next item in `chunk` to hand out, shared by the workers.
    size_t position = 0;
};

ProductImagePrefetcher::ProductImagePrefetcher(Dependencies deps) : _deps(std::move(deps)) {}

bool ProductImagePrefetcher::budgetReached(qint64 totalBytes, int entries, int inFlight, qint64 budget) {
    // The sizes of running downloads are unknown, so each counts as an average cached picture.
    // With 900 bytes in 9 entries and 1 download running, the estimate is 900 + 100 = 1000, which
    // reaches a budget of 1000. An empty store has average 0, so running downloads then add
    // nothing.
    const qint64 average = entries > 0 ? totalBytes / entries : 0;
    return totalBytes + average * inFlight >= budget;
}

QCoro::Task<ProductImagePrefetchResult> ProductImagePrefetcher::run(bool force) {
    const ProductImagePrefetchResult skipped{ProductImagePrefetchStatus::skipped, 0, 0, 0};
    if (_running) co_return skipped;
    // With an interval of 600 seconds, a call after 599 is skipped and one after 600 runs. `force`
    // lifts this limit but not the one on overlapping runs.
    if (!force && _lastCompleted && _lastCompleted->secsTo(_deps.now()) < _deps.minIntervalSeconds) co_return skipped;
    _running = true;
    auto store = _deps.store;
    // Otherwise each stored or removed picture would rewrite the whole index.
    store->setAutoFlush(false);
    std::optional<ProductImagePrefetchResult> result;
    std::exception_ptr failure;
    try {
        result = co_await body();
    } catch (...) {
        // The exception is held back so that the steps below also run after a failure. Without
        // them, `_running` would stay true and later runs would be skipped.
        failure = std::current_exception();
    }
    store->setAutoFlush(true);
    if (store->isDirty()) store->flush();
    _running = false;
    if (failure) std::rethrow_exception(failure);
    // An offline run, like one that threw, does not start the waiting interval, so the next call
    // may try again at once.
    if (result->status != ProductImagePrefetchStatus::offline) _lastCompleted = _deps.now();
    if (result->downloaded > 0 || result->removed > 0 || result->failed > 0 ||
        result->status != ProductImagePrefetchStatus::done)
        log::info(log::tag::images, QStringLiteral("product image prefetch: ") + result->toString());
    co_return *result;
}

QCoro::Task<ProductImagePrefetchResult> ProductImagePrefetcher::body() {
    auto gateway = _deps.gateway;
    auto store = _deps.store;
    const PosIdentity identity = _deps.identityOf();
    std::optional<std::map<QString, QString>> versions;
    try {
        versions = co_await gateway->listProductImageVersions(identity);
    } catch (const HttpError& error) {
        // Being offline is an ordinary result; other HTTP errors end the run through run().
        if (!error.isOffline()) throw;
        co_return ProductImagePrefetchResult{ProductImagePrefetchStatus::offline, 0, 0, 0};
    }
    // Returns before anything is removed, so a server without a version list leaves the cached
    // pictures in place.
    if (!versions) co_return ProductImagePrefetchResult{ProductImagePrefetchStatus::unsupported, 0, 0, 0};

    QSet<QString> withImage;
    for (const auto& [id, version] : *versions) withImage.insert(id);
    store->setKnownWithImage(withImage);

    const std::map<QString, QString> addresses = co_await _deps.imageAddresses();
    const QSet<QString> localIds = co_await _deps.localProductIds();

    int removed = 0;
    // A copy of the ids, so removing entries inside the loop does not disturb it.
    const QStringList cached = store->productIds();
    for (const QString& id : cached) {
        // A picture stays only if the server lists it and the product exists locally.
        if (versions->count(id) && localIds.contains(id)) continue;
        store->remove(id);
        ++removed;
    }
    if (removed > 0) store->sweepOrphans();

    std::vector<WantedItem> wanted;
    for (const auto& [id, version] : *versions) {
        auto address = addresses.find(id);
        if (address == addresses.end()) continue;
        // The address must name the same product, or another product's picture would be stored
        // under this id.
        if (productIdFromImageUrl(address->second) != id) continue;
        const auto entry = store->entryFor(id);
        // A different version text counts as outdated, whether newer or older.
        if (entry && entry->v == version) continue;
        wanted.push_back({id, version, address->second});
    }

    auto state = std::make_shared<RunState>();
    // With 250 wanted items and a chunk size of 100, the chunks hold 100, 100 and 50. The chunk
    // size must be at least 1, or `start` would not advance.
    for (size_t start = 0; start < wanted.size() && state->status == ProductImagePrefetchStatus::done;
         start += size_t(_deps.chunkSize)) {
        const size_t end = std::min(wanted.size(), start + size_t(_deps.chunkSize));
        state->chunk.assign(wanted.begin() + qsizetype(start), wanted.begin() + qsizetype(end));
        state->position = 0;
        std::vector<QCoro::Task<>> running;
        const int count = std::min<int>(_deps.workers, int(state->chunk.size()));
        // A QCoro task starts running when it is called, so the workers overlap from here on.
        for (int i = 0; i < count; ++i) running.push_back(worker(state));
        // Every worker has to finish before the next round refills the chunk they index into.
        for (auto& task : running) co_await task;
        // Writing the index per chunk limits what an aborted run loses to the entries of the
        // current chunk.
        if (store->isDirty()) store->flush();
    }
    co_return ProductImagePrefetchResult{state->status, state->downloaded, removed, state->failed};
}

QCoro::Task<> ProductImagePrefetcher::worker(std::shared_ptr<RunState> state) {
    auto gateway = _deps.gateway;
    auto store = _deps.store;
    const qint64 budget = _deps.byteBudget;
    while (state->status == ProductImagePrefetchStatus::done && state->position < state->chunk.size()) {
        // Checked before each item is taken. Downloads already running still finish and are
        // stored.
        if (budgetReached(store->totalBytes(), store->entryCount(), state->inFlight, budget)) {
            state->status = ProductImagePrefetchStatus::budgetFull;
            co_return;
        }
        // Copied and counted before the first co_await, so no other worker takes the same item
        // while this one is suspended.
        const WantedItem item = state->chunk[state->position++];
        ++state->inFlight;
        bool offline = false;
        try {
            const std::optional<QByteArray> bytes = co_await gateway->downloadProductImage(item.address);
            if (!bytes) {
                // The server has no picture after all, so a cached older version goes too.
                store->remove(item.productId);
            } else {
                QFuture<std::optional<QByteArray>> shrinking =
                    QtConcurrent::run(&shrinkPool(), shrinkProductImage, QByteArray(*bytes));
                const std::optional<QByteArray> shrunk = co_await shrinking;
                if (!shrunk) {
                    ++state->failed;
                } else {
                    store->put(item.productId, item.version, *shrunk);
                    ++state->downloaded;
                }
            }
        } catch (const HttpError& error) {
            // Only an offline error stops the run; other failures are counted and the worker goes
            // on with the next item.
            if (error.isOffline())
                offline = true;
            else
                ++state->failed;
        } catch (const std::exception&) {
            ++state->failed;
        }
        // Reached after success and after the errors caught above, so a failed download does not
        // stay in the budget estimate.
        --state->inFlight;
        if (offline) {
            state->status = ProductImagePrefetchStatus::offline;
            co_return;
        }
    }
}

QCoro::Task<std::optional<ProductImagePrefetchResult>> prefetchProductImages(
    std::function<QCoro::Task<std::shared_ptr<ProductImagePrefetcher>>()> prefetcher, bool force) {
    try {
        // `target` keeps the prefetcher alive while its coroutine is suspended.
        std::shared_ptr<ProductImagePrefetcher> target = co_await prefetcher();
        if (!target) co_return std::nullopt;
        const ProductImagePrefetchResult result = co_await target->run(force);
        co_return result;
    } catch (const std::exception& error) {
        log::warn(log::tag::images, QStringLiteral("product image prefetch failed"), QString::fromUtf8(error.what()));
    }
    // The caller gets the same empty result for a failed run as for a missing prefetcher; the log
    // tells them apart.
    co_return std::nullopt;
}

}  // namespace vyk
