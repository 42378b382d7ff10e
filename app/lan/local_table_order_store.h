#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QHash>
#include <vector>

#include "domain/date_time.h"
#include "domain/table_order/table_order_store.h"
#include "lan/open_order_feed.h"
#include "lan/repeated_table_write.h"

namespace vyk {

class SyncEngine;
class TableOrderWriteThread;

/// One committed write of a table order: the text stored and the document it
/// decodes to; neither for a removed order.
struct WrittenTableOrder {
    QString orderId;
    QString payload;
    std::shared_ptr<const SaleDocument> order;
};

namespace db {
class PosDatabase;
}

/// Table orders in the local orders table, each write queued for the back
/// end through the upload engine. Serves one account and store: it sees only
/// their rows and refuses a document or stored row of another.
///
/// A write's check, code, version and row write run in one synchronous
/// transaction (the engine's enqueue nests in it), so two overlapping writes
/// of one version cannot both pass; only the POS token is awaited, before it.
class LocalTableOrderStore : public TableOrderStore {
public:
    using TokenSource = std::function<QCoro::Task<std::int64_t>()>;
    using Clock = std::function<DateTime()>;

    /// What a document handed to a write is known to be: `readsBackSame` when
    /// it was read from text that it writes back to byte for byte. Then what
    /// its stored text reads back as follows from it and the fields the write
    /// sets, and the write's listener gets that without reading the text.
    enum class TextForm : bool { unknown, readsBackSame };

    LocalTableOrderStore(std::shared_ptr<db::PosDatabase> database, std::shared_ptr<SyncEngine> engine,
                         TokenSource posToken, QString accountId, QString locationId, Clock clock = &DateTime::now);

    const QString& accountId() const { return _accountId; }
    const QString& locationId() const { return _locationId; }

    QCoro::Task<std::optional<SaleDocument>> findOpenByTable(QString tableId) override;
    QCoro::Task<SaleDocument> saveOpen(SaleDocument order) override;
    QCoro::Task<SaleDocument> finalizePaid(SaleDocument order) override;
    QCoro::Task<PaidPart> finalizePart(SaleDocument paid, SaleDocument rest) override;
    QCoro::Task<SaleDocument> saveJoined(SaleDocument order, QString sourceId, std::int64_t sourceVersion) override;
    QCoro::Task<SplitOrders> saveSplit(SaleDocument moved, SaleDocument rest) override;
    QCoro::Task<void> remove(QString orderId, std::optional<std::int64_t> version = std::nullopt) override;

    Observable<std::set<QString>> occupiedTables() override;
    Observable<std::set<QString>> reservedTables() override;
    Observable<std::set<QString>> printedTables() override;
    Observable<std::map<QString, OpenTableSummary>> openTableSummaries() override;

    /// The open orders, decoded once per change of the orders table.
    Observable<OpenOrderRows> openOrders() const { return _feed.rows(); }
    /// The open orders now.
    OpenOrderRows openOrdersNow() const { return _feed.readNow(); }

    // Synchronous forms of the writes, for callers that must not await.
    // `attemptId` names a client's write that it sends again while it gets no
    // answer: a repeat of an attempt stored already is answered with what it
    // stored, and writes nothing. Empty for a write that is never sent again
    // (this terminal's own); such a write is only ever checked as new.
    std::optional<SaleDocument> findOpenByTableNow(const QString& tableId);
    SaleDocument saveOpenWith(SaleDocument order, std::int64_t posToken, TextForm form = TextForm::unknown);
    SaleDocument finalizePaidWith(SaleDocument order, std::int64_t posToken, const QString& attemptId = {});
    PaidPart finalizePartWith(SaleDocument paid, SaleDocument rest, std::int64_t posToken,
                              const QString& attemptId = {});
    SplitOrders saveSplitWith(SaleDocument moved, SaleDocument rest, std::int64_t posToken,
                              const QString& attemptId = {});
    SaleDocument saveJoinedWith(SaleDocument order, const QString& sourceId, std::int64_t sourceVersion,
                                std::int64_t posToken, const QString& attemptId = {});
    void removeNow(const QString& orderId, std::optional<std::int64_t> version);

    /// Saves of open orders (`saveOpen`) go to `thread`, which writes them on
    /// its own connection to the same file; this store then adopts each
    /// write as one made elsewhere. Without one they are written here.
    void setWriteThread(std::shared_ptr<TableOrderWriteThread> thread) { _writeThread = std::move(thread); }

    /// Told of each write after its commit (the store on the serving
    /// terminal's request thread reports its writes this way).
    void setWriteListener(std::function<void(const WrittenTableOrder&)> listener) {
        _writeListener = std::move(listener);
    }
    /// Another connection to the same file committed `writes` (in that
    /// order): their documents are taken as written, without decoding the
    /// text again, and every watcher of the orders, their codes and the
    /// upload queue reads again.
    void adoptWrittenElsewhere(const std::vector<WrittenTableOrder>& writes);

private:
    /// What a write needs of the stored open order it replaces.
    struct StoredOrder {
        std::int64_t version = 0;
        std::optional<QString> remoteId;
    };
    /// An open order as this store last wrote it: its stored text and what
    /// that text decodes to for StoredOrder.
    struct WrittenOrder {
        QString payload;
        StoredOrder stored;
    };

    // The writes' bodies, run inside the caller's transaction; the caller
    // tells the listener after the commit.
    SaleDocument saveOpenIn(SaleDocument order, std::int64_t posToken, QString& payload,
                            std::shared_ptr<const SaleDocument>& decoded, TextForm form = TextForm::unknown);
    SaleDocument finalizePaidIn(SaleDocument order, std::int64_t posToken, QString& payload);
    bool removeIn(const QString& orderId, std::optional<std::int64_t> version);
    /// Removes the order a write took every line off; refused when it was
    /// stored and has no row any more.
    bool removeEmptiedIn(const SaleDocument& rest);
    void tellRemoved(const QString& orderId);

    std::optional<StoredOrder> checkWritable(const SaleDocument& order, bool isSave);
    /// What the attempt `attemptId` of a write of `order` stored, when it was
    /// stored already (a repeat of a write whose reply was lost).
    std::optional<AttemptStored> repeatOf(const QString& attemptId, const SaleDocument& order);
    /// The stored text of an order (empty when it has no row).
    QString storedPayload(const QString& orderId);
    void checkOwnDocument(const SaleDocument& order) const;
    /// Throws TableOrderUploadUnavailable without an upload engine.
    void requireEngine() const;
    /// Writes the row; gives the JSON text stored.
    QString upsert(SaleDocument& order);
    void rememberWritten(const SaleDocument& order, QString payload);
    /// What `payload`, just written from `order`, reads back as, once for the
    /// write listener and the open-order feed (the feed's read on the
    /// commit's notice then decodes nothing); null when no listener is set,
    /// as the feed then decodes it in its read. With `readsBackSame` it is
    /// taken from the order instead of reading the text.
    std::shared_ptr<const SaleDocument> decodeForListener(const SaleDocument& order, const QString& payload,
                                                          TextForm form = TextForm::unknown);
    void tellWritten(const SaleDocument& order, const QString& payload,
                     std::shared_ptr<const SaleDocument> decoded = nullptr);

    /// Saves of one order follow each other: its next write checks the
    /// version against the text written last, which need not be decoded
    /// again while the row still holds exactly that text.
    QHash<QString, WrittenOrder> _written;

    std::shared_ptr<db::PosDatabase> _database;
    std::shared_ptr<SyncEngine> _engine;
    TokenSource _posToken;
    QString _accountId;
    QString _locationId;
    Clock _clock;
    OpenOrderFeed _feed;
    std::function<void(const WrittenTableOrder&)> _writeListener;
    std::shared_ptr<TableOrderWriteThread> _writeThread;
};

}  // namespace vyk
