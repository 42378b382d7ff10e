// Holds as files of schema 24 and 25 kept them, one row per held item, turned
// into the spans that replaced them.
#include <algorithm>
#include <optional>
#include <vector>

#include "data/local/sql_database.h"
#include "data/local/upload_holds.h"

namespace vyk::db::upload_holds {

namespace {

struct HeldRun {
    std::optional<QString> server;  ///< none: not held, the current server's
    std::int64_t lastId = 0;
};

}  // namespace

void spanItemHolds(SqlDatabase& database) {
    // The drain's index over the old mark: nothing reads the mark any more.
    database.execute(QStringLiteral("DROP INDEX IF EXISTS sync_queue_drain"));
    if (database.rawSelect(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'upload_holds'"))
            .empty()) {
        return;
    }

    // Waiting rows in id order, each with the server it is held for. Rows
    // held for one server were those waiting at one change, so they come in
    // runs; sent rows between them do not matter.
    std::vector<HeldRun> runs;
    for (const ResultRow& row : database.rawSelect(QStringLiteral(
             "SELECT sync_queue.id AS id, upload_holds.server AS server FROM sync_queue LEFT JOIN upload_holds "
             "ON upload_holds.item_kind = 'queue' AND upload_holds.item_id = CAST(sync_queue.id AS TEXT) "
             "WHERE sync_queue.sync_status IN ('PENDING', 'FAILED') ORDER BY sync_queue.id"))) {
        const std::optional<QString> server = row.text(u"server");
        const std::int64_t id = row.integer(u"id").value_or(0);
        if (runs.empty() || runs.back().server != server) {
            runs.push_back({server, id});
        } else {
            runs.back().lastId = id;
        }
    }
    // The last rows, when not held, are the current span's.
    if (!runs.empty() && !runs.back().server) runs.pop_back();
    const std::int64_t bound = runs.empty() ? 0 : runs.back().lastId;
    // A server only marked customers wait for gets an empty span of its own.
    for (const ResultRow& row : database.rawSelect(QStringLiteral(
             "SELECT DISTINCT upload_holds.server AS server FROM upload_holds JOIN customers "
             "ON customers.customer_id = upload_holds.item_id "
             "WHERE upload_holds.item_kind = 'customer' AND customers.is_dirty = 1 ORDER BY server"))) {
        const std::optional<QString> server = row.text(u"server");
        const bool spanned = std::any_of(runs.begin(), runs.end(), [&](const HeldRun& run) { return run.server == server; });
        if (!spanned) runs.push_back({server, bound});
    }

    bool anyHeld = false;
    for (const HeldRun& run : runs) anyHeld = anyHeld || run.server.has_value();
    if (anyHeld) {
        std::int64_t span = 0;
        for (const HeldRun& run : runs) {
            database.execute(
                QStringLiteral("INSERT INTO upload_spans (span_id, server, last_queue_id) VALUES (?, ?, ?)"),
                {++span, run.server ? SqlValue(*run.server) : SqlValue(), run.lastId});
        }
        // The current span, whose server the next change names.
        database.execute(QStringLiteral("INSERT INTO upload_spans (span_id) VALUES (?)"), {++span});
        // A held customer takes the first span of its server; the other marked
        // ones are the current span's.
        database.execute(QStringLiteral(
            "UPDATE customers SET upload_span = (SELECT min(upload_spans.span_id) FROM upload_spans "
            "JOIN upload_holds ON upload_holds.server = upload_spans.server "
            "WHERE upload_holds.item_kind = 'customer' AND upload_holds.item_id = customers.customer_id) "
            "WHERE is_dirty = 1"));
        database.execute(QStringLiteral("UPDATE customers SET upload_span = ? WHERE is_dirty = 1 AND upload_span IS NULL"),
                         {span});
    }
    database.execute(QStringLiteral("DROP TABLE upload_holds"));
}

}  // namespace vyk::db::upload_holds
