#pragma once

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
/// sends the rows). Requests are answered one at a time in the order they
/// came, each write in one transaction, so saves of one order keep their
/// order and version checks exactly as when they ran on the UI thread.
///
/// After each answer the terminal's own store (`shown`, on the UI thread)
/// adopts the documents written, so its watchers read again without
/// decoding them once more, and `uploadsDue` is called when rows were queued.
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
    };

    LanRequestWorker(Scope scope, std::shared_ptr<LocalTableOrderStore> shown, std::function<void()> uploadsDue);
    /// Waits for the requests handed over (each is short).
    ~LanRequestWorker();
    LanRequestWorker(const LanRequestWorker&) = delete;
    LanRequestWorker& operator=(const LanRequestWorker&) = delete;

    /// The reply, computed on the worker thread; never throws. Resumes on the
    /// caller's thread after the terminal's own store has adopted the writes.
    QCoro::Task<LanReply> route(LanRequest request, std::int64_t posToken);

private:
    struct Connection;

    std::shared_ptr<Connection> _connection;
    std::shared_ptr<LocalTableOrderStore> _shown;
    std::function<void()> _uploadsDue;
    std::unique_ptr<QThreadPool> _thread;
};

}  // namespace vyk
