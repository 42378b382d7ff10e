/*
 * Gathers the upload queue's counts, times and latest error into one record, turns it into
 * labelled rows, and follows the server's online state while the dialog is open. The state object
 * reaches the database and the server through three injected closures, which dependenciesOf()
 * builds over the container. open() starts a load and a ping and then the timer; loads and pings
 * are numbered, so that late answers can be recognised when they come back. fix() requeues the
 * failed uploads and loads again, and changed() tells the view to read the new state.
 */
#include "application/status/statistics_state.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <QTimer>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/master_data_providers.h"
#include "core/app_log.h"
#include "core/date_formats.h"
#include "core/sync_error_message.h"
#include "data/local/customer_upload_store.h"
#include "data/local/pos_database.h"
#include "data/local/sync_queue.h"
#include "data/local/sync_queue_inspection.h"
#include "data/sync/master_data_sync.h"
#include "domain/exception_text.h"
#include "domain/gateway/util_gateway.h"
#include "domain/kept_closure.h"
#include "l10n/app_localizations.h"

namespace vyk {

StatisticsRecord readStatisticsRecord(db::PosDatabase& database, std::optional<DateTime> lastPull) {
    SyncQueue::ensureIndexes(database);
    StatisticsRecord record;
    const auto counts = database.rawSelect(
        QStringLiteral("SELECT sync_type, sync_status, COUNT(id) AS n FROM sync_queue "
                       "WHERE sync_status IN ('PENDING', 'FAILED') GROUP BY sync_type, sync_status"));
    for (const db::ResultRow& row : counts) {
        const QString type = row.text(u"sync_type").value_or(QString());
        // The query lets through only PENDING and FAILED rows, so whatever is not failed here is
        // pending.
        const bool failed = row.text(u"sync_status") == SyncStatus::kFailed;
        const std::int64_t n = row.integer(u"n").value_or(0);
        // Two kinds share each counter, hence the adding: 3 pending invoices and 2 pending invoice
        // deletions arrive as two rows and give invoicesPending = 5. A kind named in neither line
        // is not counted.
        if (type == SyncType::kInvoice || type == SyncType::kInvoiceDelete) (failed ? record.invoicesFailed : record.invoicesPending) += n;
        if (type == SyncType::kOrder || type == SyncType::kOrderCancel) (failed ? record.ordersFailed : record.ordersPending) += n;
    }
    db::CustomerUploadStore customers(database);
    record.customersDirty = customers.countDirtyCustomers(false);
    record.customersInError = customers.countDirtyCustomers(true);
    SyncQueueInspection inspection(database);
    record.lastPull = lastPull;
    record.lastOrderPush = inspection.lastPushedAt(SyncType::kOrder);
    record.lastInvoicePush = inspection.lastPushedAt(SyncType::kInvoice);
    record.latestError = inspection.latestSyncError();
    return record;
}

void requeueFailedUploads(db::PosDatabase& database) {
    SyncQueue(database).requeueFailed();
    db::CustomerUploadStore(database).resetCustomerSyncErrors();
}

// The shared pointer is taken by value, so the coroutine itself keeps the database alive across
// the wait.
QCoro::Task<> requeueFailedUploadsOffThread(std::shared_ptr<db::PosDatabase> database) {
    const QString path = database->path();
    if (!database->isSharedFile()) {
        requeueFailedUploads(*database);  // no second connection sees an in-memory database
        co_return;
    }
    // The worker gets a copy of the path and opens its own connection, so the caller's connection
    // is not used from a second thread.
    QFuture<void> done = QtConcurrent::run([path] {
        db::SqlDatabase writer(path);
        SyncQueue(writer).requeueFailed();
    });
    co_await done;
    db::CustomerUploadStore(*database).resetCustomerSyncErrors();
    // The rows were written through another connection, so this one is told which table changed.
    database->changedElsewhere({QStringLiteral("sync_queue")});
}

// clang-format off
QString StatisticsTexts::title(const QString& version) { return QStringLiteral("KELVARUNDA ") + version; }
// pickText() takes its texts in the order Vietnamese, English, French; all three are plain
// strings, so the compiler would not notice a swap.
QString StatisticsTexts::online() { return pickText(QStringLiteral("Đang làm việc online"), QStringLiteral("Online"), QStringLiteral("En ligne")); }
QString StatisticsTexts::offline() { return pickText(QStringLiteral("Đang làm việc offline không có Internet"), QStringLiteral("Offline"), QStringLiteral("Hors ligne")); }
QString StatisticsTexts::refresh() { return pickText(QStringLiteral("Làm mới"), QStringLiteral("Refresh"), QStringLiteral("Rafraîchir")); }
QString StatisticsTexts::fixError() { return pickText(QStringLiteral("Sửa lỗi"), QStringLiteral("Fix error"), QStringLiteral("Corriger l'erreur")); }
QString StatisticsTexts::errorPrefix() { return pickText(QStringLiteral("Lỗi: "), QStringLiteral("Error: "), QStringLiteral("Erreur: ")); }
// clang-format on

namespace {

/// A time never reached reads 1 January of year 1 in the language's pattern,
/// its year in four digits as the Vietnamese pattern writes it: the other
/// locales' "y" would print a bare "1".
QString statisticsNeverText(const DateFormatter& format) {
    // Matches a "y" with no other "y" beside it: "d/M/y" becomes "d/M/yyyy" and prints 1/1/0001,
    // while "yy" and "yyyy" are left alone.
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)y(?!y)"));
    QString pattern = format.pattern();
    pattern.replace(shortYear, QStringLiteral("yyyy"));
    return QDateTime(QDate(1, 1, 1), QTime(0, 0)).toString(pattern);
}

}  // namespace

// Without a record the nine fixed rows are still returned, with the waiting mark as their value,
// so the dialog keeps its shape while loading. A tenth row is added only when the record carries
// an error.
std::vector<std::pair<QString, QString>> statisticsRows(const std::optional<StatisticsRecord>& record,
                                                        const QString& localeName) {
    const DateFormatter format = dateTimeSecFormat(localeName);
    const QString never = statisticsNeverText(format);
    const QString waiting = QStringLiteral("…");
    const auto count = [&](std::int64_t StatisticsRecord::*field) {
        return record ? QString::number((*record).*field) : waiting;
    };
    const auto time = [&](std::optional<DateTime> StatisticsRecord::*field) {
        if (!record) return waiting;
        // Two kinds of absence are kept apart: no record gives the waiting mark, a record without
        // this time gives the year 1 text.
        const std::optional<DateTime>& at = (*record).*field;
        return at ? format.format(*at) : never;
    };
    std::vector<std::pair<QString, QString>> rows{
        {pickText(QStringLiteral("Hóa đơn chưa đồng bộ:"), QStringLiteral("Invoices are not synchronized:"),
                  QStringLiteral("Factures non synchronisées:")),
         count(&StatisticsRecord::invoicesPending)},
        {pickText(QStringLiteral("Hóa đơn đồng bộ lỗi:"), QStringLiteral("Invoices with sync errors:"),
                  QStringLiteral("Factures en erreur de synchronisation:")),
         count(&StatisticsRecord::invoicesFailed)},
        {pickText(QStringLiteral("Đơn hàng chưa đồng bộ:"), QStringLiteral("Orders are not synchronized:"),
                  QStringLiteral("Commandes non synchronisées:")),
         count(&StatisticsRecord::ordersPending)},
        {pickText(QStringLiteral("Đơn hàng đồng bộ lỗi:"), QStringLiteral("Orders with sync errors:"),
                  QStringLiteral("Commandes en erreur de synchronisation:")),
         count(&StatisticsRecord::ordersFailed)},
        {pickText(QStringLiteral("Khách hàng chưa đồng bộ:"), QStringLiteral("Customers are not synchronized:"),
                  QStringLiteral("Clients non synchronisés:")),
         count(&StatisticsRecord::customersDirty)},
        {pickText(QStringLiteral("Sản phẩm chưa đồng bộ:"), QStringLiteral("Products are not synchronized:"),
                  QStringLiteral("Produits non synchronisés:")),
         record ? QStringLiteral("0") : waiting},
        {pickText(QStringLiteral("Cập nhật dữ liệu:"), QStringLiteral("Update Data:"),
                  QStringLiteral("Mettre à jour les données:")),
         time(&StatisticsRecord::lastPull)},
        {pickText(QStringLiteral("Cập nhật đơn hàng:"), QStringLiteral("Update Order:"),
                  QStringLiteral("Mettre à jour les commandes:")),
         time(&StatisticsRecord::lastOrderPush)},
        {pickText(QStringLiteral("Cập nhật hóa đơn:"), QStringLiteral("Update Invoice:"),
                  QStringLiteral("Mettre à jour les factures:")),
         time(&StatisticsRecord::lastInvoicePush)},
    };
    if (record && record->latestError)
        rows.emplace_back(pickText(QStringLiteral("Lý do lỗi gần nhất:"), QStringLiteral("Latest error reason:"),
                                   QStringLiteral("Dernière raison d'erreur :")),
                          syncErrorMessage(record->latestError));
    return rows;
}

StatisticsState::StatisticsState(Dependencies dependencies, QObject* parent)
    : QObject(parent), _deps(std::move(dependencies)) {}

StatisticsState::~StatisticsState() = default;

StatisticsState::Dependencies StatisticsState::dependenciesOf(ProviderContainer& container) {
    Dependencies deps;
    std::weak_ptr<void> alive = container.aliveToken();
    ProviderContainer* owner = &container;
    // The alive token is read after a co_await, and a coroutine lambda reaches its captures
    // through the closure object, so that object has to live until the load ends.
    deps.load = keepClosureAlive([owner, alive]() -> QCoro::Task<StatisticsRecord> {
        std::shared_ptr<db::PosDatabase> database = owner->read(databaseProvider);
        std::optional<DateTime> lastPull;
        if (auto sync = owner->read(masterDataSyncProvider)) lastPull = co_await sync->lastPulledAt();
        // The container may have closed during the wait. The exception leaves the database unread
        // and ends in the catch of reload().
        if (alive.expired()) throw std::runtime_error("closed");
        co_return readStatisticsRecord(*database, lastPull);
    });
    // The captured owner is used only before the wait, and the gateway is held by a local shared
    // pointer. No gateway counts as offline.
    deps.ping = [owner]() -> QCoro::Task<bool> {
        std::shared_ptr<UtilGateway> util = owner->read(utilGatewayProvider);
        if (!util) co_return false;
        co_return co_await util->ping();
    };
    deps.requeueFailed = [owner] { return requeueFailedUploadsOffThread(owner->read(databaseProvider)); };
    return deps;
}

void StatisticsState::open() {
    // Set before the first ping, because checkStatus() drops its answer while this is false.
    _open = true;
    // The timer is made once and reused when the dialog opens again, so the ping is not connected
    // twice.
    if (!_timer) {
        _timer = new QTimer(this);
        _timer->setInterval(_deps.pingInterval);
        connect(_timer, &QTimer::timeout, this, [this] { checkStatus(); });
    }
    reload();
    // The timer's first tick comes a whole interval later, so the first ping is sent directly.
    checkStatus();
    _timer->start();
}

// A ping already sent is not cancelled; if its answer comes while closed, checkStatus() drops it.
// A load under way may still finish and be stored.
void StatisticsState::close() {
    _open = false;
    if (_timer) _timer->stop();
}

std::optional<QString> StatisticsState::errorText() const {
    // A failed reload after a good one stays silent here, since the earlier record is still shown.
    if (_record || !_loadError) return std::nullopt;
    return StatisticsTexts::errorPrefix() + *_loadError;
}

QCoro::Task<> StatisticsState::reload() {
    // The object may be destroyed during the wait; the guarded pointer then turns null, and no
    // member may be touched after that.
    QPointer<StatisticsState> self(this);
    const std::uint64_t serial = ++_loadsSent;
    _loading = true;
    emit changed();
    std::optional<StatisticsRecord> record;
    std::optional<QString> failure;
    try {
        record = co_await _deps.load();
    } catch (...) {
        failure = exceptionText(std::current_exception());
        AppLog::warn(QStringLiteral("ui"), QStringLiteral("statistics load failed"), *failure);
    }
    // Only the newest load counts. If load 2 starts while 1 is under way, the result of 1 is
    // dropped even when it arrives first, and _loading stays true until 2 ends.
    if (!self || serial != _loadsSent) co_return;
    _loading = false;
    if (record) {
        _record = std::move(record);
        _loadError.reset();
    } else {
        // The old record is kept on failure, so the rows do not fall back to the waiting mark.
        _loadError = failure;
    }
    emit changed();
}

QCoro::Task<> StatisticsState::fix() {
    QPointer<StatisticsState> self(this);
    try {
        co_await _deps.requeueFailed();
    } catch (...) {
        AppLog::warn(QStringLiteral("ui"), QStringLiteral("statistics fix failed"), exceptionText(std::current_exception()));
    }
    if (!self) co_return;  // the dialog closed while the rows were requeued
    // Also reached when requeuing failed, so the dialog shows what the database really holds.
    co_await reload();
}

QCoro::Task<> StatisticsState::checkStatus() {
    QPointer<StatisticsState> self(this);
    const std::uint64_t serial = ++_pingsSent;
    // A ping that throws leaves this false and so counts as offline.
    bool online = false;
    try {
        online = co_await _deps.ping();
    } catch (...) {
        AppLog::warn(QStringLiteral("ui"), QStringLiteral("server ping failed"), exceptionText(std::current_exception()));
    }
    // Pings overlap when the server is slow: an older answer arriving after a
    // newer one must not overwrite it.
    if (!self || !_open || serial <= _pingApplied) co_return;
    // Stored even when the status is unchanged. If ping 2 answers before ping 1, this becomes 2
    // and the late answer 1 is dropped. Unlike reload(), an answer need not be the newest sent:
    // with a server slower than the interval, that rule would discard one answer after another.
    _pingApplied = serial;
    if (_online == online) co_return;
    _online = online;
    emit changed();
}

}  // namespace vyk
