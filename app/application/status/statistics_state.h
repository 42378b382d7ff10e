#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "domain/date_time.h"

class QTimer;

namespace vyk {

class ProviderContainer;

namespace db {
class PosDatabase;
}

/// What the statistics dialog shows of the data exchange with the server.
struct StatisticsRecord {
    std::int64_t invoicesPending = 0;  ///< "Invoice" and "InvoiceDelete" rows waiting
    std::int64_t invoicesFailed = 0;
    std::int64_t ordersPending = 0;  ///< "Order" and "OrderCancel" rows waiting
    std::int64_t ordersFailed = 0;
    std::int64_t customersDirty = 0;
    std::int64_t customersInError = 0;  ///< marked for upload and failed 5 times or more
    std::optional<DateTime> lastPull;
    std::optional<DateTime> lastOrderPush;
    std::optional<DateTime> lastInvoicePush;
    std::optional<QString> latestError;

    /// "Fix error" is offered.
    bool hasFailures() const { return invoicesFailed > 0 || ordersFailed > 0 || customersInError > 0; }
};

/// Counts the queue by kind and state in one grouped query (no document is read).
StatisticsRecord readStatisticsRecord(db::PosDatabase& database, std::optional<DateTime> lastPull);
/// Every failed row back to pending and the customers' upload errors reset.
void requeueFailedUploads(db::PosDatabase& database);
/// The same, the queue's rows on a connection of its own to the file (each
/// row is rewritten whole, its payload included, so a thousand take about a
/// second) off the UI thread; the customers and the watchers after, here.
/// An in-memory database is done here at once.
QCoro::Task<> requeueFailedUploadsOffThread(std::shared_ptr<db::PosDatabase> database);

/// The user texts of the statistics dialog.
struct StatisticsTexts {
    static QString title(const QString& version);
    static QString online();
    static QString offline();
    static QString refresh();
    static QString fixError();
    static QString errorPrefix();
};

/// The rows (label, value), in order; values read "…" while no record is at
/// hand. Missing times read as 1 January of year 1, 00:00. `localeName`
/// chooses the date format.
std::vector<std::pair<QString, QString>> statisticsRows(const std::optional<StatisticsRecord>& record,
                                                        const QString& localeName);

/// The statistics dialog without its widgets: the record, the server status
/// from a ping every 5 s (only an answer newer than the last one applied
/// counts), reload and repair.
class StatisticsState : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::function<QCoro::Task<StatisticsRecord>()> load;
        std::function<QCoro::Task<bool>()> ping;
        std::function<QCoro::Task<>()> requeueFailed;
        std::chrono::milliseconds pingInterval{5000};
    };

    explicit StatisticsState(Dependencies dependencies, QObject* parent = nullptr);
    /// Over the container's database, upload and master-data services.
    static Dependencies dependenciesOf(ProviderContainer& container);
    ~StatisticsState() override;

    /// Loads the record, pings once and starts the periodic ping.
    void open();
    /// Stops the ping (the dialog closed).
    void close();

    const std::optional<StatisticsRecord>& record() const { return _record; }
    bool loading() const { return _loading; }
    /// "Error: " and the error when loading failed and no earlier record exists.
    std::optional<QString> errorText() const;
    /// None until the first ping answered.
    std::optional<bool> serverOnline() const { return _online; }
    bool fixOffered() const { return _record && _record->hasFailures(); }

    QCoro::Task<> reload();
    QCoro::Task<> fix();
    /// One ping of the server.
    QCoro::Task<> checkStatus();

signals:
    void changed();

private:
    Dependencies _deps;
    QTimer* _timer = nullptr;
    std::optional<StatisticsRecord> _record;
    bool _loading = false;
    std::optional<QString> _loadError;
    std::optional<bool> _online;
    std::uint64_t _pingsSent = 0;
    std::uint64_t _pingApplied = 0;
    std::uint64_t _loadsSent = 0;
    bool _open = false;
};

}  // namespace vyk
