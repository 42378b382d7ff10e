/*
 * Holds one cash-drawer shift as a typed row, and the set of column values a write to that table
 * carries. Both structs take their columns from PosSessionsTable::tableSchema() and expose member
 * pointers through fields(), so row code can walk them without naming each member. Equality goes
 * through shared helpers instead of a hand-written comparison. A change to the table's columns has
 * to be made in the schema, both structs, both tuples and insert().
 */
#pragma once

#include <optional>
#include <tuple>

#include <QString>

#include "data/local/pos_tables.h"
#include "data/local/sql_row.h"
#include "domain/date_time.h"

namespace vyk::db {

/// One row of pos_sessions: a cash-drawer shift. Cash amounts are decimal text.
struct PosSession {
    QString sessionId;
    QString locationId;
    QString openUser;
    DateTime openedAt;
    QString openingCash;
    std::optional<DateTime> closedAt;
    // Unset means no count is stored, which is different from a counted drawer of "0".
    std::optional<QString> countedCash;
    std::optional<QString> note;

    static const TableSchema& schema() { return PosSessionsTable::tableSchema(); }
    // The tuple follows the column order of the pos_sessions schema, from session_id to note; keep
    // the two in step.
    static constexpr auto fields() {
        return std::tuple{&PosSession::sessionId,   &PosSession::locationId,  &PosSession::openUser,
                          &PosSession::openedAt,    &PosSession::openingCash, &PosSession::closedAt,
                          &PosSession::countedCash, &PosSession::note};
    }
    bool operator==(const PosSession& other) const { return rowEquals(*this, other); }
};

/// What a write to pos_sessions sets.
struct PosSessionsCompanion {
    Value<QString> sessionId = {};
    Value<QString> locationId = {};
    Value<QString> openUser = {};
    Value<DateTime> openedAt = {};
    Value<QString> openingCash = {};
    Value<std::optional<DateTime>> closedAt = {};
    Value<std::optional<QString>> countedCash = {};
    Value<std::optional<QString>> note = {};
    // Not a column of the schema, so fields() leaves it out.
    Value<std::int64_t> rowid = {};

    /// The four columns without a default are required; the others optional.
    static PosSessionsCompanion insert(QString sessionId, QString locationId, QString openUser, DateTime openedAt,
                                       Value<QString> openingCash = {}, Value<std::optional<DateTime>> closedAt = {},
                                       Value<std::optional<QString>> countedCash = {},
                                       Value<std::optional<QString>> note = {}, Value<std::int64_t> rowid = {}) {
        // Braces fill the members by position, so this list must follow the declaration order.
        // countedCash and note share a type, and swapping them would still compile.
        return {std::move(sessionId),   std::move(locationId), std::move(openUser),    openedAt,
                std::move(openingCash), std::move(closedAt),   std::move(countedCash), std::move(note),
                std::move(rowid)};
    }

    static const TableSchema& schema() { return PosSessionsTable::tableSchema(); }
    static constexpr auto fields() {
        return std::tuple{&PosSessionsCompanion::sessionId,   &PosSessionsCompanion::locationId,
                          &PosSessionsCompanion::openUser,    &PosSessionsCompanion::openedAt,
                          &PosSessionsCompanion::openingCash, &PosSessionsCompanion::closedAt,
                          &PosSessionsCompanion::countedCash, &PosSessionsCompanion::note};
    }
    bool operator==(const PosSessionsCompanion& other) const { return companionEquals(*this, other); }
};

}  // namespace vyk::db
