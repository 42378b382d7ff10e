#include "data/local/pos_migrations.h"

#include "data/local/pos_tables.h"
#include "data/local/queue_payload_keys.h"
#include "data/local/sql_database.h"
#include "data/local/upload_holds.h"
#include "domain/log.h"

namespace vyk::db {

namespace {

using ActionKind = MigrationAction::Kind;


MigrationAction createTable(const TableSchema& table, const QString& guard = {}) {
    return {ActionKind::CreateTable, &table, {}, guard};
}
MigrationAction addColumn(const TableSchema& table, const QString& column, const QString& guard = {}) {
    return {ActionKind::AddColumn, &table, column, guard};
}
MigrationAction deleteRows(const TableSchema& table) {
    return {ActionKind::DeleteAllRows, &table, {}, {}};
}
MigrationAction deleteProductSyncMarks(const QString& guard = {}) {
    return {ActionKind::DeleteProductSyncMarks, nullptr, {}, guard};
}

bool hasColumn(SqlDatabase& database, const QString& table, const QString& column) {
    const auto rows = database.rawSelect(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    for (const ResultRow& row : rows) {
        if (row.text(u"name") == column) return true;
    }
    return false;
}

}  // namespace

const std::vector<MigrationStep>& PosMigrations::steps() {
    static const std::vector<MigrationStep> steps = [] {
        const TableSchema& products = ProductsTable::tableSchema();
        const TableSchema& customers = CustomersTable::tableSchema();
        const TableSchema& areas = AreasTable::tableSchema();
        const TableSchema& diningTables = DiningTablesTable::tableSchema();
        const TableSchema& productPrinters = ProductPrintersTable::tableSchema();
        const TableSchema& syncQueue = SyncQueueTable::tableSchema();
        const QString v5 = QStringLiteral("addColumn skipped (v5 migration)");
        const QString v12 = QStringLiteral("addColumn skipped (v12 migration)");
        const QString v13 = QStringLiteral("addColumn skipped (v13 migration)");
        const QString queueOwner = QStringLiteral("addColumn skipped (queue owner migration)");
        const QString v15 = QStringLiteral("addColumn skipped (v15 migration)");
        const QString v20 = QStringLiteral("createTable skipped (v20 migration)");
        const QString v21 = QStringLiteral("addColumn skipped (v21 migration)");
        return std::vector<MigrationStep>{
            {2,
             {createTable(areas), createTable(diningTables), createTable(productPrinters),
              addColumn(OrdersTable::tableSchema(), QStringLiteral("table_id"))}},
            {3, {createTable(PosSessionsTable::tableSchema())}},
            {4, {{ActionKind::RecreateAll, nullptr, {}, {}}}},
            {5,
             {addColumn(products, QStringLiteral("barcode"), v5), addColumn(products, QStringLiteral("cost_price"), v5),
              addColumn(products, QStringLiteral("manufacture_name"), v5),
              addColumn(products, QStringLiteral("note"), v5),
              addColumn(customers, QStringLiteral("customer_category_name"), v5),
              addColumn(customers, QStringLiteral("email"), v5), addColumn(customers, QStringLiteral("address"), v5),
              addColumn(customers, QStringLiteral("note"), v5)}},
            {6, {addColumn(products, QStringLiteral("location_id")), deleteProductSyncMarks()}},
            {7,
             {addColumn(customers, QStringLiteral("landline")), addColumn(customers, QStringLiteral("birthday")),
              addColumn(customers, QStringLiteral("province_name")),
              addColumn(customers, QStringLiteral("is_wholesale"))}},
            {8, {createTable(CustomerCategoriesTable::tableSchema())}},
            {9, {addColumn(customers, QStringLiteral("member_card"))}},
            {10,
             {addColumn(products, QStringLiteral("image_data")), addColumn(customers, QStringLiteral("image_data"))}},
            {11, {createTable(TransactionCodesTable::tableSchema())}},
            {12, {addColumn(products, QStringLiteral("tax_percent"), v12), deleteProductSyncMarks()}},
            {13,
             {addColumn(areas, QStringLiteral("location_id"), v13),
              addColumn(diningTables, QStringLiteral("location_id"), v13),
              addColumn(productPrinters, QStringLiteral("location_id"), v13), deleteRows(areas),
              deleteRows(diningTables), deleteRows(productPrinters)}},
            {14,
             {addColumn(syncQueue, QStringLiteral("owner_account_id"), queueOwner),
              addColumn(syncQueue, QStringLiteral("owner_user_name"), queueOwner),
              addColumn(syncQueue, QStringLiteral("owner_location_id"), queueOwner)}},
            {15,
             {addColumn(customers, QStringLiteral("is_dirty"), v15),
              addColumn(customers, QStringLiteral("sync_error_count"), v15),
              {ActionKind::MarkRecentCustomersDirty,
               &customers,
               {},
               QStringLiteral("mark dirty customers skipped (v15 migration)")}}},
            {16,
             {{ActionKind::RebuildTable,
               &ProductUnitsTable::tableSchema(),
               {},
               QStringLiteral("rebuild product_units skipped (v16 migration)")},
              deleteProductSyncMarks(QStringLiteral("reset product sync marks skipped (v16 migration)"))}},
            {17,
             {addColumn(syncQueue, QStringLiteral("next_attempt_at"),
                        QStringLiteral("addColumn skipped (v17 migration)"))}},
            {18,
             {addColumn(products, QStringLiteral("short_description"),
                        QStringLiteral("addColumn skipped (v18 migration)")),
              deleteProductSyncMarks(QStringLiteral("reset product sync marks skipped (v18 migration)"))}},
            {19,
             {addColumn(customers, QStringLiteral("is_default"), QStringLiteral("addColumn skipped (v19 migration)"))}},
            {20,
             {createTable(InvoiceRuleBundlesTable::tableSchema(), v20),
              createTable(CustomerFieldValuesTable::tableSchema(), v20)}},
            {21,
             {addColumn(products, QStringLiteral("product_balance_option"), v21),
              addColumn(products, QStringLiteral("product_material_option"), v21),
              deleteProductSyncMarks(QStringLiteral("reset product sync marks skipped (v21 migration)"))}},
            {22,
             {createTable(PaidQrIntentsTable::tableSchema(), QStringLiteral("createTable skipped (v22 migration)"))}},
            // A file made by step 22 of this build has the column already
            // (its table is created as declared now): no warning then.
            {23, {addColumn(PaidQrIntentsTable::tableSchema(), QStringLiteral("committed_invoice_id"))}},
            // Steps 24 and 25 kept holds one row per held upload (a table
            // upload_holds and a mark on each queue row); step 26 replaced
            // them with spans, so a file below 24 goes straight to those.
            {24, {}},
            {25, {}},
            // Holds as spans: one row per server change instead of one per
            // held upload; the per-item holds of 24 and 25 are carried over.
            {26,
             {createTable(UploadSpansTable::tableSchema(), QStringLiteral("createTable skipped (v26 migration)")),
              addColumn(customers, QStringLiteral("upload_span"), QStringLiteral("addColumn skipped (v26 migration)")),
              {ActionKind::SpanItemHolds, nullptr, {}, {}},
              {ActionKind::CreateCustomerMarkTriggers, nullptr, {}, {}}}},
            // The queue's look-ups by what a payload names read columns kept
            // beside it, not the payload: replacing a row no longer parses
            // its old and new payloads for the indexes.
            {27,
             {addColumn(syncQueue, QStringLiteral("order_code")), addColumn(syncQueue, QStringLiteral("session_id")),
              addColumn(syncQueue, QStringLiteral("customer_id")),
              {ActionKind::KeepQueuePayloadKeys, nullptr, {}, {}}}},
            // A client's table write sent again after its reply was lost is
            // known by the id its writer drew, not by what it holds.
            {28, {createTable(TableWriteAttemptsTable::tableSchema())}},
        };
    }();
    return steps;
}

std::int64_t PosMigrations::customerMarkBound() {
    const DateTime from = *DateTime::local(2011, 11, 11);
    const DateTime to = *DateTime::local(2026, 6, 1);
    return to.microsecondsSince(from) / 1000;
}

void PosMigrations::create(SqlDatabase& database) {
    for (const TableSchema* table : posSchemaTables()) database.execute(table->createTableSql());
    upload_holds::createCustomerMarkTriggers(database);
    queue_payload_keys::createTriggers(database);
}

void PosMigrations::upgrade(SqlDatabase& database, std::int64_t from) {
    for (const MigrationStep& step : steps()) {
        if (from >= step.version) continue;
        for (const MigrationAction& action : step.actions) {
            if (action.guardWarning.isEmpty()) {
                run(database, action, step.version);
                continue;
            }
            try {
                // A savepoint of its own, so a failed action leaves nothing half done.
                database.transaction([&] { run(database, action, step.version); });
            } catch (const std::exception& error) {
                // SQLite may have rolled back the whole upgrade (a full disk, an
                // I/O error): then there is nothing left to go on with.
                if (!database.inTransaction()) throw;
                log::warn(log::tag::db, action.guardWarning, QString::fromUtf8(error.what()));
            }
        }
        // Step 4 rebuilt every table with today's columns: nothing later applies.
        if (step.actions.size() == 1 && step.actions.front().kind == ActionKind::RecreateAll) return;
    }
}

void PosMigrations::run(SqlDatabase& database, const MigrationAction& action, int version) {
    switch (action.kind) {
        case ActionKind::CreateTable:
            database.execute(action.table->createTableSql());
            return;
        case ActionKind::AddColumn:
            // A file whose earlier upgrade stopped half way may have the column
            // already; adding it again would fail and keep the file from opening.
            if (hasColumn(database, action.table->sqlName(), action.column)) {
                const QString where = QStringLiteral("%1.%2 already present (v%3 migration)")
                                          .arg(action.table->sqlName(), action.column)
                                          .arg(version);
                if (action.guardWarning.isEmpty()) {
                    log::info(log::tag::db, QStringLiteral("addColumn skipped: ") + where);
                } else {
                    log::warn(log::tag::db, action.guardWarning, QStringLiteral("column ") + where);
                }
                return;
            }
            database.execute(action.table->addColumnSql(action.column));
            return;
        case ActionKind::RecreateAll:
            for (const TableSchema* table : posSchemaTables()) database.execute(table->dropTableSql());
            create(database);
            return;
        case ActionKind::RebuildTable:
            database.execute(action.table->dropTableSql());
            database.execute(action.table->createTableSql());
            return;
        case ActionKind::DeleteAllRows:
            database.execute(QStringLiteral("DELETE FROM ") + quoteIdentifier(action.table->sqlName()));
            return;
        case ActionKind::DeleteProductSyncMarks:
            database.execute(QStringLiteral("DELETE FROM app_settings WHERE \"key\" LIKE 'sync.lastSync.products.%'"));
            return;
        case ActionKind::MarkRecentCustomersDirty:
            database.execute(QStringLiteral("UPDATE customers SET is_dirty = 1, sync_error_count = 0 "
                                            "WHERE length(customer_id) > 14 AND "
                                            "CAST(substr(customer_id, length(customer_id) - 13, 12) AS INTEGER) >= ?"),
                             {customerMarkBound()});
            return;
        case ActionKind::SpanItemHolds:
            upload_holds::spanItemHolds(database);
            return;
        case ActionKind::CreateCustomerMarkTriggers:
            upload_holds::createCustomerMarkTriggers(database);
            return;
        case ActionKind::KeepQueuePayloadKeys:
            // The indexes on the payload's own JSON go; the queue builds
            // the ones on the columns when it first opens the file.
            for (const char* index : {"sync_queue_invoice_customer", "sync_queue_waiting_code",
                                      "sync_queue_waiting_session"})
                database.execute(QStringLiteral("DROP INDEX IF EXISTS ") + QLatin1String(index));
            queue_payload_keys::fillFromPayloads(database);
            queue_payload_keys::createTriggers(database);
            return;
    }
}

}  // namespace vyk::db
