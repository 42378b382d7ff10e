#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "data/local/table_schema.h"

namespace vyk::db {

class SqlDatabase;

/// One action of an upgrade step.
struct MigrationAction {
    enum class Kind {
        CreateTable,               ///< CREATE TABLE IF NOT EXISTS of `table`
        AddColumn,                 ///< ALTER TABLE … ADD COLUMN `column`, unless the file has it already
        RecreateAll,               ///< drop every table in schema order, create them all; ends the upgrade
        RebuildTable,              ///< drop `table` and create it empty
        DeleteAllRows,             ///< DELETE FROM `table`
        DeleteProductSyncMarks,    ///< forget the product pull marks so the next pull starts over
        MarkRecentCustomersDirty,  ///< queue locally made customers from 2026-06-01 on for upload again
        SpanItemHolds,             ///< per-item upload holds (upload_holds) carried over as spans
        CreateCustomerMarkTriggers,  ///< the triggers that stamp a customer marked for upload with its span
        KeepQueuePayloadKeys,        ///< queue rows' payload keys read into their columns, and kept by triggers
    };
    Kind kind;
    const TableSchema* table = nullptr;
    QString column;
    /// The warning written when the action fails or finds its column already
    /// there; empty for an action whose failure ends the upgrade.
    QString guardWarning;
};

/// The actions that bring a file from `version - 1` to `version`.
struct MigrationStep {
    int version;
    std::vector<MigrationAction> actions;
};

/// Creation and upgrade of the terminal's database file.
class PosMigrations {
public:
    static constexpr std::int64_t kSchemaVersion = 28;

    /// Steps 2 to 28 in order.
    static const std::vector<MigrationStep>& steps();

    /// Creates the eighteen tables in schema order, the customers'
    /// upload-span triggers and the queue's payload-key triggers.
    static void create(SqlDatabase& database);
    /// Runs every step above `from`, in order, on the database's open
    /// transaction. Guarded actions run in a savepoint of their own, so a
    /// failed one leaves nothing behind and the upgrade goes on.
    static void upgrade(SqlDatabase& database, std::int64_t from);

    /// Milliseconds from 2011-11-11 to 2026-06-01, both local midnight: the
    /// stamp from which local customer ids are queued again.
    static std::int64_t customerMarkBound();

private:
    static void run(SqlDatabase& database, const MigrationAction& action, int version);
};

}  // namespace vyk::db
