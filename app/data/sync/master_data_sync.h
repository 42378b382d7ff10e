#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

#include "domain/catalog/customer.h"
#include "domain/catalog/product.h"
#include "domain/date_time.h"
#include "domain/gateway/pos_identity.h"
#include "domain/gateway/sync_progress.h"

class QTimer;

namespace vyk {

class CustomerFieldValuesSync;
class CustomerUploader;
class InvoiceRulesSync;
class MasterDataGateway;
class ProductPageWriter;
class PromotionEngine;
class PullGate;

namespace db {
class PosDatabase;
}

/// Ends a pull whose object was disposed (the session it pulled for ended).
class MasterDataSyncCancelled : public std::runtime_error {
public:
    MasterDataSyncCancelled() : std::runtime_error("MasterDataSyncCancelled: session ended") {}
};

/// Keeps the terminal's copy of the store's master data in step with the
/// server: invoice rules, product categories, products and their units,
/// customer categories, the walk-in customer, promotions, the restaurant
/// layout, customers and their custom-field values, in that order.
///
/// Products and customers are pulled from a stored marker (start time of the
/// last complete pull of the kind, read back ten minutes early). A full pull
/// resets the markers and downloads everything again; rows the server no
/// longer has go only at the end of a complete download whose row count
/// reached the server's own count, so a failed or short pull removes nothing.
///
/// One pull per database at a time: a pull asked while another runs waits for
/// it and answers its summary, unless it asks for more (a full pull after an
/// incremental one) or the running pull belongs to a disposed object; it then
/// runs after it. Pages are written in short transactions of their own, on
/// a thread of their own where the database allows it (see
/// ProductPageWriter), while the next page is fetched; the loop goes back to
/// the event loop between pages.
///
/// Held by shared pointer: a running pull keeps the object alive, and after
/// `dispose` stops at its next check.
class MasterDataSync : public std::enable_shared_from_this<MasterDataSync> {
public:
    static constexpr std::int64_t kProductPageSize = 500;
    static constexpr std::int64_t kCustomerPageSize = 2000;
    static constexpr int kMaxPages = 2000;
    static constexpr int kSweepChunk = 500;
    /// Ids a sweep reads before it lets the event loop run.
    static constexpr int kSweepReadChunk = 1000;
    /// Seen ids a pull frees before it lets the event loop run.
    static constexpr int kReleaseChunk = 10000;
    static constexpr std::int64_t kMarkerMarginSeconds = 600;
    /// Page notices: at most one a second, and none for the rest of a pull
    /// once one took longer than this.
    static constexpr std::int64_t kPageNoticeGapMicros = 1000000;
    static constexpr std::int64_t kPageNoticeBudgetMicros = 25000;

    struct Dependencies {
        std::shared_ptr<db::PosDatabase> database;
        std::shared_ptr<MasterDataGateway> gateway;
        std::shared_ptr<PromotionEngine> promotions;
        std::function<PosIdentity()> identityOf;
        /// Keeps the store's walk-in customer where the cart reads it; none
        /// leaves the stored one as it is.
        std::function<void(const QString& accountId, const Customer& customer)> keepWalkInCustomer;
        /// The gateway offers the current API's look-ups (products by id or
        /// unit barcode, customer search); reported by the gateway providers.
        bool serverLookups = false;
        std::shared_ptr<CustomerUploader> customerUploader;    ///< optional
        std::shared_ptr<InvoiceRulesSync> invoiceRules;        ///< optional
        std::shared_ptr<CustomerFieldValuesSync> fieldValues;  ///< optional
        std::function<void(const SyncProgress&)> onProgress;
        std::function<void()> onPageWritten;
        std::function<void()> onPulled;
        std::function<void(bool force)> prefetchImages;
        std::function<bool()> cartHasLines;
        /// "vi", "fr" or anything else (English) for the summary.
        std::function<QString()> language;
        std::chrono::milliseconds tickInterval = std::chrono::seconds(180);
        /// How long a product page waits for a write lock held elsewhere
        /// before the pull fails.
        std::chrono::milliseconds pageLockWait = std::chrono::seconds(20);
        /// Now, in local time (tests set it).
        std::function<DateTime()> clock;
    };

    static std::shared_ptr<MasterDataSync> create(Dependencies dependencies);
    ~MasterDataSync();
    MasterDataSync(const MasterDataSync&) = delete;
    MasterDataSync& operator=(const MasterDataSync&) = delete;

    // ---- keys and markers ----

    /// 2000-01-01 00:00:00 local time.
    static DateTime epoch();
    static QString productMarkerKey(const PosIdentity& identity);
    static QString customerMarkerKey(const QString& accountId);
    static QString customerRepulledKey(const QString& accountId);
    /// The summary of a pull in the language given.
    static QString summaryText(const QString& language, std::int64_t products, std::int64_t customers,
                               std::int64_t promotions, std::int64_t tables);

    // ---- operations ----

    /// One pull; its summary. Fails with the error of the first step that
    /// fails, or with MasterDataSyncCancelled.
    QCoro::Task<QString> syncAll(bool full = false);
    /// One incremental pull unless the periodic tick or another background
    /// run is pulling; never fails.
    QCoro::Task<void> syncAllInBackground();
    void startPeriodicPull();
    void stopPeriodicPull();
    bool periodicPullRunning() const { return _timer != nullptr; }
    /// One timer tick: true when a pull ran and finished.
    QCoro::Task<bool> pullTick();
    /// The later of the two markers of the current identity (each already
    /// ten minutes early), when after the epoch.
    QCoro::Task<std::optional<DateTime>> lastPulledAt();
    void dispose();
    bool disposed() const { return *_disposed; }

    /// Re-reads the given products and stores them (current API only).
    QCoro::Task<std::vector<Product>> refreshProducts(QStringList productIds);
    /// Finds and stores the product of a unit barcode (current API only).
    QCoro::Task<bool> pullProductByUnitBarcode(QString barcode);
    /// Fills the promotion engine from the stored promotions.
    QCoro::Task<void> loadPromotionsFromDb();
    /// Active customers matching the text on the server, also stored locally
    /// (a customer with unsent local changes keeps them).
    QCoro::Task<std::vector<Customer>> lookupCustomers(QString search);

    // ---- steps (public for their tests) ----

    QCoro::Task<void> _syncProductCategories(PosIdentity identity);
    QCoro::Task<std::int64_t> _syncProducts(PosIdentity identity);
    void _writeProducts(const PosIdentity& identity, const std::vector<Product>& products);
    /// A page handed to the writer, told to the screens once it is in.
    struct WrittenPage {
        std::int64_t rows = 0;        ///< products written
        std::int64_t fetchedSum = 0;  ///< rows fetched up to this page
        std::int64_t total = 0;       ///< the server's count known then
    };
    /// Waits until the writer has the page in, then reports it.
    QCoro::Task<void> _pageIn(ProductPageWriter& writer, WrittenPage page);
    /// Deletes the location's products outside `seen`, in chunks, in one
    /// transaction, after reading their ids in chunks between which the
    /// event loop runs; gives the number deleted.
    QCoro::Task<std::int64_t> _sweepProducts(PosIdentity identity, QSet<QString> seen);
    QCoro::Task<std::int64_t> _syncCustomers(PosIdentity identity, bool sweepUnseen);
    /// Stores the customers; a row with unsent local changes is skipped.
    void _writeCustomers(const std::vector<Customer>& customers);
    /// Deletes the clean customers outside `seen`; gives the number deleted.
    QCoro::Task<std::int64_t> _sweepCustomers(QSet<QString> seen);
    QCoro::Task<void> _syncCustomerCategories(PosIdentity identity);
    QCoro::Task<void> _syncDefaultCustomer(PosIdentity identity);
    QCoro::Task<std::int64_t> _syncPromotions(PosIdentity identity);
    QCoro::Task<std::int64_t> _syncRestaurant(PosIdentity identity);

    DateTime _lastSync(const QString& key);
    void _saveLastSync(const QString& key, const DateTime& time);
    void _throwIfDisposed() const;
    void _notifyPageWritten();

private:
    explicit MasterDataSync(Dependencies dependencies);

    QCoro::Task<QString> gatedPull(bool full);
    QCoro::Task<QString> pull(bool full);
    DateTime now() const;
    void report(const SyncProgress& progress);
    QString language() const;

    Dependencies _deps;
    std::shared_ptr<PullGate> _gate;
    std::shared_ptr<bool> _disposed = std::make_shared<bool>(false);
    std::unique_ptr<QTimer> _timer;
    bool _pulling = false;
    bool _offlineWarned = false;
    std::optional<DateTime> _lastPageNotice;
    std::int64_t _pageNoticeGapMicros = kPageNoticeGapMicros;
    bool _pageNoticesPaused = false;
    std::int64_t _rowsWritten = 0;  ///< product and customer rows written in this pull
    std::int64_t _lastNoticeRows = 0;
    std::int64_t _lastNoticeMicros = 0;
};

}  // namespace vyk
