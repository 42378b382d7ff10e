/*
 * Keeps cash-drawer shifts as rows that are inserted open and later updated with a closing time
 * and counted cash. Reading the current shift once and watching it share one query, so both pick
 * the same row, and every shift handed out goes through the same row mapping. Nothing is cached
 * here: each call works on the database.
 */
#include "data/repositories/local_work_session_repository.h"

#include <stdexcept>

#include "data/local/pos_database.h"
#include "data/local/pos_session_row.h"

namespace vyk {

namespace {

db::SelectQuery openShiftOf(const db::PosSessionsTable& table, const QString& locationId) {
    // With shifts opened at 08:00 and 14:00 both still open, the descending order and the limit
    // give the 14:00 one; once that is closed, the 08:00 shift is current.
    return {.where = table.column(u"closed_at").isNull() && table.column(u"location_id").equals(locationId),
            .orderBy = {table.column(u"opened_at").desc()},
            .limit = 1};
}

}  // namespace

WorkSession LocalWorkSessionRepository::toWorkSession(const db::PosSession& row) {
    return WorkSession{
        .id = row.sessionId,
        .locationId = row.locationId,
        .userName = row.openUser,
        .openedAt = row.openedAt,
        .openingCash = Decimal::tryParse(row.openingCash).value_or(Decimal()),
    };
}

std::optional<WorkSession> LocalWorkSessionRepository::current(const QString& locationId) {
    const auto& table = _database.posSessions();
    const auto row = _database.selectSingleOrNone<db::PosSession>(table, openShiftOf(table, locationId));
    if (!row) return std::nullopt;
    return toWorkSession(*row);
}

Observable<std::optional<WorkSession>> LocalWorkSessionRepository::watchCurrent(const QString& locationId) {
    const auto& table = _database.posSessions();
    return _database.watch<db::PosSession>(table, openShiftOf(table, locationId))
        .map([](const std::vector<db::PosSession>& rows) -> std::optional<WorkSession> {
            // The query's limit leaves at most one row, so front() is the whole result; it must
            // not be called on an empty vector.
            if (rows.empty()) return std::nullopt;
            return toWorkSession(rows.front());
        });
}

WorkSession LocalWorkSessionRepository::open(const WorkSession& session) {
    const auto& table = _database.posSessions();
    // No closing time is passed, and openShiftOf relies on closed_at being null to find the row.
    _database.insert(table, db::PosSessionsCompanion::insert(session.id, session.locationId, session.userName,
                                                             session.openedAt, session.openingCash.toString()));
    // Read back the row just written, not whichever open shift of the
    // location happens to be newest.
    const auto row =
        _database.selectSingleOrNone<db::PosSession>(table, {.where = table.column(u"session_id").equals(session.id)});
    if (!row) throw std::runtime_error("the work session just opened could not be read back");
    return toWorkSession(*row);
}

// The open check is part of the update's own condition, not a read beforehand, so no other write
// can come between test and change.
std::int64_t LocalWorkSessionRepository::close(const QString& sessionId, const Decimal& countedCash,
                                               const std::optional<QString>& note) {
    const auto& table = _database.posSessions();
    // Only an open shift is closed: closing again must not overwrite the
    // first count and closing time.
    return _database.update(
        table, table.column(u"session_id").equals(sessionId) && table.column(u"closed_at").isNull(),
        db::PosSessionsCompanion{.closedAt = DateTime::now(), .countedCash = countedCash.toString(), .note = note});
}

}  // namespace vyk
