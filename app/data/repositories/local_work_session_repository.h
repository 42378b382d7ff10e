#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "domain/decimal.h"
#include "domain/observable.h"
#include "domain/repository/work_session_repository.h"
#include "domain/shift/work_session.h"

namespace vyk {

namespace db {
class PosDatabase;
struct PosSession;
}  // namespace db

/// The terminal's cash-drawer shifts, kept in the table pos_sessions. A shift
/// is open while it has no closing time; nothing here stops two open shifts
/// at one location (the shift controller decides when to open one).
class LocalWorkSessionRepository : public WorkSessionRepository {
public:
    explicit LocalWorkSessionRepository(db::PosDatabase& database) : _database(database) {}

    /// The open shift of the location opened last; nullopt when none is open.
    std::optional<WorkSession> current(const QString& locationId) override;
    /// current() now, and again after every change of pos_sessions.
    Observable<std::optional<WorkSession>> watchCurrent(const QString& locationId) override;
    /// Stores the shift as open and gives it back as stored (its opening time
    /// to the second). An id already stored fails with SQLite's key error.
    WorkSession open(const WorkSession& session) override;
    /// Closes an open shift now with the counted cash; gives the number of
    /// rows changed: 0 for an unknown id or a shift already closed, which
    /// keeps its first closing.
    std::int64_t close(const QString& sessionId, const Decimal& countedCash,
                       const std::optional<QString>& note) override;

    /// A stored row as a WorkSession; opening cash that is not a decimal reads as zero.
    static WorkSession toWorkSession(const db::PosSession& row);

private:
    db::PosDatabase& _database;
};

}  // namespace vyk
