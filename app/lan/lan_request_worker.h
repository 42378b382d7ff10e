#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QString>

#include "domain/date_time.h"
#include "lan/lan_peer_policy.h"
#include "lan/lan_router.h"

class QThreadPool;

namespace vyk {

class LocalTableOrderStore;

/// Answers the order server's requests on a thread of its own, so that a
/// client's save (its decoding, check, code, row and upload-queue write)
/// never holds up the serving terminal's screen.
///
/// The thread has its own connection to the database file, with a table-order
/// store and an upload engine that only queues (the terminal's own engine
/// sends the rows). Requests are answered in the order they came. Writes
/// that are waiting together run in one transaction, each in a savepoint of
/// its own, and are committed once: a refused write rolls back only its own
/// part and gets its own refusal, while saves that arrive together share one
/// sync of the file instead of waiting for each other's. No write is answered
/// before its commit; when the commit fails, every write of that transaction
/// gets the failure reply; a write that fails (rather than being refused)
/// ends its transaction, so one that SQLite rolled back takes no later write
/// with it. Saves of one order keep their order and version checks: a later
/// one checks against the earlier one's version. Reads run alone, outside
/// any open transaction, so they never see an uncommitted write.
///
/// A save's body is read (decoded and checked) on a reading thread of its
/// own as soon as it is handed over, so the request thread, when its turn
/// comes, only checks and writes; when its turn comes first, the request
/// thread reads it itself.
///
/// After each transaction the terminal's own store (`shown`, on the UI
/// thread) adopts the documents it wrote, once for all its writes, so its
/// watchers read again without decoding them once more, and `uploadsDue` is
/// called once when rows were queued.
class LanRequestWorker {
public:
    struct Scope {
        QString databasePath;
        QString accountId;
        QString locationId;
        /// The signed-in user the queued rows belong to.
        QString userName;
        LanPeerPolicy policy = LanPeerPolicy::localNetwork();
        std::function<DateTime()> clock = &DateTime::now;
        /// No more writes are taken into a shared transaction once it has
        /// run this long, so that a reply never waits long for others' work.
        std::chrono::nanoseconds batchWork = std::chrono::milliseconds(4);
    };

    LanRequestWorker(Scope scope, std::shared_ptr<LocalTableOrderStore> shown, std::function<void()> uploadsDue);
    /// Waits for the requests handed over (each is short).
    ~LanRequestWorker();
    LanRequestWorker(const LanRequestWorker&) = delete;
    LanRequestWorker& operator=(const LanRequestWorker&) = delete;

    /// The reply, computed on the worker thread; never throws. Resumes on the
    /// caller's thread after the terminal's own store has adopted the writes.
    QCoro::Task<LanReply> route(LanRequest request, std::int64_t posToken);

    /// Requests handed over that the thread has not taken up yet.
    std::size_t waiting() const;
    /// Requests the thread has taken up so far.
    std::uint64_t taken() const;

    /// At most this many writes share one transaction.
    static constexpr std::size_t kBatchLimit = 16;

private:
    struct Connection;

    std::shared_ptr<Connection> _connection;
    std::shared_ptr<LocalTableOrderStore> _shown;
    std::function<void()> _uploadsDue;
    std::unique_ptr<QThreadPool> _thread;
    std::unique_ptr<QThreadPool> _readers;
};

}  // namespace vyk
