#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "domain/json_fwd.h"

namespace vyk {

class SyncHub;
class SyncQueue;

namespace db {
class PosDatabase;
}

/// Invoices the server has accepted whose settling (the stored document takes
/// the server's id and code, the queue row becomes "SUCCESS") waits to be
/// written with others in one commit: a drain of a long queue pays one commit
/// per batch instead of one per row. A settle that is lost (a crash before
/// the commit) only sends the invoice again with the same id and code, which
/// the server answers with the copy it holds.
///
/// The engine commits the batch before anything that could depend on it: the
/// next page, a row of another kind, any other write of the pass, a new
/// enqueue, the end of the pass, and a short time limit. Events are told
/// after the commit, so listeners read the settled rows.
class SettleBatch {
public:
    /// Most settles held before a commit.
    static constexpr std::size_t kLimit = 20;

    SettleBatch(db::PosDatabase& database, SyncQueue& queue, SyncHub& hub);
    ~SettleBatch();
    SettleBatch(const SettleBatch&) = delete;
    SettleBatch& operator=(const SettleBatch&) = delete;

    /// Queue row `rowId` of invoice `entityId` was accepted with `remoteId`
    /// (may be empty) and `remoteCode`; `queuedText` is the row's payload and
    /// `queuedParse` its decoded object (taken over).
    void add(std::int64_t rowId, QString entityId, QString remoteId, std::optional<QString> remoteCode,
             QString queuedText, Json&& queuedParse);
    bool isEmpty() const { return _settles.empty(); }
    bool isFull() const { return _settles.size() >= kLimit; }

    /// Writes every held settle in one transaction, then tells the adopted
    /// codes. When the transaction fails nothing is written, the settles are
    /// dropped (their rows stay "PENDING" and are sent again) and the error
    /// passes on.
    void commit();

private:
    struct Settle;

    db::PosDatabase& _database;
    SyncQueue& _queue;
    SyncHub& _hub;
    std::vector<std::unique_ptr<Settle>> _settles;
};

}  // namespace vyk
