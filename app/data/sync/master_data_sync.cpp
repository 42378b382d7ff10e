/*
 * Runs the master-data pull and decides when one may start. syncAll goes through gatedPull, which
 * joins or waits for a pull of the same database, and then through pull, which uploads local
 * customers, resets the markers for a full pull and runs the download steps in order. The timer
 * tick and the background run both end in syncAll and share the _pulling flag, so neither starts
 * while the other works. Cancellation is one shared flag that dispose sets and pull checks between
 * its steps.
 */
#include "data/sync/master_data_sync.h"

#include <QCoro/QCoroSignal>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <exception>

#include "domain/exception_text.h"
#include "data/local/pos_database.h"
#include "data/remote/http_error.h"
#include "data/sync/customer_field_values_sync.h"
#include "data/sync/customer_uploader.h"
#include "data/sync/invoice_rules_sync.h"
#include "data/sync/offline_failure.h"
#include "data/sync/pull_gate.h"
#include "domain/log.h"

namespace vyk {

// make_shared cannot reach the private constructor; a shared owner is needed because the
// coroutines call shared_from_this.
std::shared_ptr<MasterDataSync> MasterDataSync::create(Dependencies dependencies) {
    return std::shared_ptr<MasterDataSync>(new MasterDataSync(std::move(dependencies)));
}

MasterDataSync::MasterDataSync(Dependencies dependencies)
    : _deps(std::move(dependencies)), _gate(PullGate::of(_deps.database.get())) {}

// Defined here because the header only declares QTimer, and unique_ptr needs the full type to
// delete it.
MasterDataSync::~MasterDataSync() = default;

DateTime MasterDataSync::epoch() {
    return *DateTime::local(2000, 1, 1);
}

// Products are marked per account and location, customers per account alone, so a change of
// location keeps the customer marker.
QString MasterDataSync::productMarkerKey(const PosIdentity& identity) {
    return QStringLiteral("sync.lastSync.products.v2.") + identity.accountId + u'.' + identity.locationId;
}

QString MasterDataSync::customerMarkerKey(const QString& accountId) {
    return QStringLiteral("sync.lastSync.customers.") + accountId;
}

QString MasterDataSync::customerRepulledKey(const QString& accountId) {
    return QStringLiteral("sync.customersRepulled.isDefault.") + accountId;
}

QString MasterDataSync::summaryText(const QString& language, std::int64_t products, std::int64_t customers,
                                    std::int64_t promotions, std::int64_t tables) {
    const auto n = [](std::int64_t value) { return QString::number(value); };
    if (language == QLatin1String("vi")) {
        return QStringLiteral("SP: ") + n(products) + QStringLiteral(", KH: ") + n(customers) +
               QStringLiteral(", KM: ") + n(promotions) + QStringLiteral(", Bàn: ") + n(tables);
    }
    if (language == QLatin1String("fr")) {
        return QStringLiteral("Produits: ") + n(products) + QStringLiteral(", Clients: ") + n(customers) +
               QStringLiteral(", Promotions: ") + n(promotions) + QStringLiteral(", Tables: ") + n(tables);
    }
    return QStringLiteral("Products: ") + n(products) + QStringLiteral(", Customers: ") + n(customers) +
           QStringLiteral(", Promotions: ") + n(promotions) + QStringLiteral(", Tables: ") + n(tables);
}

DateTime MasterDataSync::now() const {
    return _deps.clock ? _deps.clock() : DateTime::now();
}

QString MasterDataSync::language() const {
    return _deps.language ? _deps.language() : QStringLiteral("en");
}

void MasterDataSync::report(const SyncProgress& progress) {
    if (_deps.onProgress) _deps.onProgress(progress);
}

// ---- markers, cancellation, page notice ----

DateTime MasterDataSync::_lastSync(const QString& key) {
    const std::optional<QString> stored = _deps.database->getSetting(key);
    // Never pulled counts as the epoch, and so does text that does not parse, so a damaged marker
    // leads to a wider pull, not a skipped one.
    if (!stored) return epoch();
    const std::optional<DateTime> parsed = DateTime::tryParse(*stored);
    if (!parsed) return epoch();
    // A marker of 10:00 reads back as 09:50; a reset one would land ten minutes before the epoch
    // and is raised to it.
    const DateTime early = parsed->addSeconds(-kMarkerMarginSeconds).toLocal();
    return early < epoch() ? epoch() : early;
}

void MasterDataSync::_saveLastSync(const QString& key, const DateTime& time) {
    _deps.database->setSetting(key, time.toLocal().toIso8601());
}

void MasterDataSync::_throwIfDisposed() const {
    if (*_disposed) throw MasterDataSyncCancelled();
}

void MasterDataSync::_notifyPageWritten() {
    if (_pageNoticesPaused) return;
    const DateTime current = now();
    if (_lastPageNotice && current.microsecondsSince(*_lastPageNotice) < _pageNoticeGapMicros) return;
    // The screens reload whole lists on a notice, which costs more as the pull
    // fills the table. When the reload would now take longer than the budget
    // (its last cost grown with the rows written since), the notices pause for
    // the rest of this pull: the screens must not stutter, and the end of the
    // pull refreshes them anyway.
    if (_lastNoticeRows > 0 &&
        _lastNoticeMicros * std::max<std::int64_t>(_rowsWritten, 1) / _lastNoticeRows >= kPageNoticeBudgetMicros) {
        _pageNoticesPaused = true;
        return;
    }
    _lastPageNotice = current;
    if (!_deps.onPageWritten) return;
    QElapsedTimer cost;
    cost.start();
    _deps.onPageWritten();
    _lastNoticeMicros = cost.nsecsElapsed() / 1000;
    _lastNoticeRows = std::max<std::int64_t>(_rowsWritten, 1);
    // And they get at most a twentieth of the time.
    _pageNoticeGapMicros = std::max<std::int64_t>(kPageNoticeGapMicros, 20 * _lastNoticeMicros);
    if (_lastNoticeMicros >= kPageNoticeBudgetMicros) _pageNoticesPaused = true;
}

// ---- the pull ----

QCoro::Task<QString> MasterDataSync::syncAll(bool full) {
    // gatedPull and pull take no reference of their own, so this one keeps the object alive across
    // their waits.
    auto self = shared_from_this();
    co_return co_await gatedPull(full);
}

QCoro::Task<QString> MasterDataSync::gatedPull(bool full) {
    auto gate = _gate;
    // Wait for the running pull of this database: join it when it gives what
    // was asked (and belongs to a live object), else run after it.
    while (auto running = gate->running()) {
        // Decided before the wait. A running full pull serves either request, a running
        // incremental one only an incremental request; otherwise the loop looks again, as another
        // waiter may have begun a pull meanwhile.
        const bool joinable = !running->ownerDisposed() && (running->full() || !full);
        // The signal of an ended run will not come again, so waiting for it would never return.
        if (!running->ended()) co_await qCoro(running.get(), &PullRun::finished);
        if (joinable) co_return running->outcome();
    }
    if (*_disposed) {
        report(SyncProgress::idle());
        throw MasterDataSyncCancelled();
    }
    // Nothing is awaited between the last look at the gate and this call, so two waiters cannot
    // both begin. The run gets the disposed flag itself, which lets later callers see that its
    // owner is gone.
    auto run = gate->begin(_disposed, full);
    try {
        QString summary = co_await pull(full);
        gate->end(run, summary, nullptr);
        co_return summary;
    } catch (...) {
        // The run must be ended on this path too, or the callers waiting for it would stay
        // suspended.
        gate->end(run, std::nullopt, std::current_exception());
        throw;
    }
}

QCoro::Task<QString> MasterDataSync::pull(bool full) {
    _pageNoticesPaused = false;
    _pageNoticeGapMicros = kPageNoticeGapMicros;
    _rowsWritten = 0;
    _lastNoticeRows = 0;
    _lastNoticeMicros = 0;
    const PosIdentity identity = _deps.identityOf ? _deps.identityOf() : PosIdentity{};
    // Goes first so that local edits reach the server before its list is read: up to 2000
    // customers for a full pull, 500 otherwise. The result is not looked at; the pull goes on with
    // edits still unsent.
    if (_deps.customerUploader) co_await _deps.customerUploader->pushDirty(full ? 20 : 5);

    if (full) {
        // Only the markers go back: rows the server no longer has are swept at
        // the end of the complete download, so a failed pull removes nothing.
        const QString epochText = epoch().toIso8601();
        // Both markers go back together, so a failure between them cannot leave a full pull for
        // one kind only.
        _deps.database->transaction([&] {
            _saveLastSync(productMarkerKey(identity), epoch());
            _deps.database->setSetting(customerMarkerKey(identity.accountId), epochText);
        });
    }

    try {
        if (_deps.invoiceRules) co_await _deps.invoiceRules->refresh();
        _throwIfDisposed();
        co_await _syncProductCategories(identity);
        _throwIfDisposed();
        const std::int64_t products = co_await _syncProducts(identity);
        _throwIfDisposed();
        co_await _syncCustomerCategories(identity);
        _throwIfDisposed();
        co_await _syncDefaultCustomer(identity);
        _throwIfDisposed();
        const std::int64_t promotions = co_await _syncPromotions(identity);
        _throwIfDisposed();
        const std::int64_t tables = co_await _syncRestaurant(identity);
        _throwIfDisposed();
        const std::int64_t customers = co_await _syncCustomers(identity, full);
        _throwIfDisposed();
        if (_deps.fieldValues) co_await _deps.fieldValues->refresh();
        _throwIfDisposed();
        // Reached only when no step threw. Customer groups, the walk-in customer, promotions and
        // the restaurant layout log their own errors, so a finished pull may still lack those.
        if (_deps.onPulled) _deps.onPulled();
        if (_deps.prefetchImages) _deps.prefetchImages(full);
        const QString summary = summaryText(language(), products, customers, promotions, tables);
        report(SyncProgress::idle());
        co_return summary;
    } catch (...) {
        report(SyncProgress::idle());
        throw;
    }
}

QCoro::Task<bool> MasterDataSync::pullTick() {
    auto self = shared_from_this();
    // A tick is dropped, not postponed, while a pull runs or the cart has lines; the next one
    // comes an interval later.
    if (_pulling || (_deps.cartHasLines && _deps.cartHasLines())) co_return false;
    const PosIdentity identity = _deps.identityOf ? _deps.identityOf() : PosIdentity{};
    if (identity.accountId.isEmpty() || identity.locationId.isEmpty()) co_return false;
    _pulling = true;
    try {
        co_await syncAll(false);
        // A finished pull arms the offline warning again, so a stretch without connection is
        // logged once, not at each tick.
        _offlineWarned = false;
        _pulling = false;
        co_return true;
    } catch (const MasterDataSyncCancelled&) {
        log::info(log::tag::sync, QStringLiteral("master data pull stopped: session ended"));
    } catch (const HttpError& error) {
        if (error.isOffline()) {
            if (!_offlineWarned) {
                log::warn(log::tag::sync, QStringLiteral("master data pull offline: ") + httpErrorKindName(error.kind()));
                _offlineWarned = true;
            }
        } else {
            log::error(log::tag::sync, QStringLiteral("master data pull failed"), error.description());
        }
    } catch (...) {
        log::error(log::tag::sync, QStringLiteral("master data pull failed"), exceptionText(std::current_exception()));
    }
    _pulling = false;
    co_return false;
}

QCoro::Task<void> MasterDataSync::syncAllInBackground() {
    auto self = shared_from_this();
    if (_pulling) co_return;
    _pulling = true;
    std::exception_ptr failure;
    try {
        co_await syncAll(false);
    } catch (const MasterDataSyncCancelled&) {
        log::info(log::tag::sync, QStringLiteral("background master data sync stopped: session ended"));
    } catch (...) {
        failure = std::current_exception();
    }
    // Handled outside the catch block because C++ allows no co_await in a handler, and the reload
    // below needs one.
    if (failure) {
        const QString text = exceptionText(failure);
        log::error(log::tag::sync, QStringLiteral("background master data sync failed"), text);
        SyncProgress progress;
        progress.error = text;
        report(progress);
        // The pull may have failed before its promotions step, so the engine is filled from what
        // is stored.
        try {
            co_await loadPromotionsFromDb();
        } catch (...) {
            log::error(log::tag::sync, QStringLiteral("promotions reload from db failed"),
                       exceptionText(std::current_exception()));
        }
    }
    _pulling = false;
}

void MasterDataSync::startPeriodicPull() {
    if (_timer || *_disposed) return;
    _timer = std::make_unique<QTimer>();
    _timer->setInterval(_deps.tickInterval);
    // A strong pointer here would make the timer, which the object owns, keep the object alive for
    // good.
    std::weak_ptr<MasterDataSync> weak = weak_from_this();
    QObject::connect(_timer.get(), &QTimer::timeout, [weak] {
        if (auto self = weak.lock()) self->pullTick();
    });
    _timer->start();
}

void MasterDataSync::stopPeriodicPull() {
    _timer.reset();
}

QCoro::Task<std::optional<DateTime>> MasterDataSync::lastPulledAt() {
    auto self = shared_from_this();
    const PosIdentity identity = _deps.identityOf ? _deps.identityOf() : PosIdentity{};
    const DateTime products = _lastSync(productMarkerKey(identity));
    const DateTime customers = _lastSync(customerMarkerKey(identity.accountId));
    const DateTime later = std::max(products, customers);
    if (later > epoch()) co_return later;
    co_return std::nullopt;
}

// Does not wait for a running pull, which stops at its next check; the flag stays set, so
// startPeriodicPull does nothing afterwards.
void MasterDataSync::dispose() {
    *_disposed = true;
    stopPeriodicPull();
}

}  // namespace vyk
