#pragma once

// The sixteen tables of the terminal's database, in schema order: each
// table class knows its SQL name, its columns in declaration order and its
// primary key.

#include <vector>

#include "data/local/sql_table.h"

namespace vyk::db {

/// Table products.
class ProductsTable : public SqlTable {
public:
    explicit ProductsTable(SqlDatabase& database) : SqlTable(database, tableSchema()) {}
    static const TableSchema& tableSchema();
};

/// Table product_units.
class ProductUnitsTable : public SqlTable {
public:
    explicit ProductUnitsTable(SqlDatabase& database) : SqlTable(database, tableSchema()) {}
    static const TableSchema& tableSchema();
};

/// Table customers.
class CustomersTable : public SqlTable {
public:
    explicit CustomersTable(SqlDatabase& database) : SqlTable(database, tableSchema()) {}
    static const TableSchema& tableSchema();
};

/// Table customer_categories.
class CustomerCategoriesTable : public SqlTable {
public:
    explicit CustomerCategoriesTable(SqlDatabase& database) : SqlTable(database, tableSchema()) {}
    static const TableSchema& tableSchema();
};

/// Table promotion_programs.
class PromotionProgramsTable : public SqlTable {
public:
    explicit PromotionProgramsTable(SqlDatabase& database) : SqlTable(database, tableSchema()) {}
    static const TableSchema& tableSchema();
};

/// Table orders.
class OrdersTable : public SqlTable {
public:
    explicit OrdersTable(SqlDatabase& database) : SqlTable(database, tableSchema()) {}
    static const TableSchema& tableSchema();
};

/// Table sync_queue.
class SyncQueueTable : public SqlTable {
public:
    explicit SyncQueueTable(SqlDatabase& database) : SqlTable(database, tableSchema()) {}
    static const TableSchema& tableSchema();
};

/// Table app_settings.
class AppSettingsTable : public SqlTable {
public:
    explicit AppSettingsTable(SqlDatabase& database) : SqlTable(database, tableSchema()) {}
    static const TableSchema& tableSchema();
};

/// Table areas.
class AreasTable : public SqlTable {
public:
    explicit AreasTable(SqlDatabase& database) : SqlTable(database, tableSchema()) {}
    static const TableSchema& tableSchema();
};

/// Table dining_tables.
class DiningTablesTable : public SqlTable {
public:
    explicit DiningTablesTable(SqlDatabase& database) : SqlTable(database, tableSchema()) {}
    static const TableSchema& tableSchema();
};

/// Table product_printers.
class ProductPrintersTable : public SqlTable {
public:
    explicit ProductPrintersTable(SqlDatabase& database) : SqlTable(database, tableSchema()) {}
    static const TableSchema& tableSchema();
};

/// Table pos_sessions.
class PosSessionsTable : public SqlTable {
public:
    explicit PosSessionsTable(SqlDatabase& database) : SqlTable(database, tableSchema()) {}
    static const TableSchema& tableSchema();
};

/// Table transaction_codes.
class TransactionCodesTable : public SqlTable {
public:
    explicit TransactionCodesTable(SqlDatabase& database) : SqlTable(database, tableSchema()) {}
    static const TableSchema& tableSchema();
};

/// Table invoice_rule_bundles.
class InvoiceRuleBundlesTable : public SqlTable {
public:
    explicit InvoiceRuleBundlesTable(SqlDatabase& database) : SqlTable(database, tableSchema()) {}
    static const TableSchema& tableSchema();
};

/// Table customer_field_values.
class CustomerFieldValuesTable : public SqlTable {
public:
    explicit CustomerFieldValuesTable(SqlDatabase& database) : SqlTable(database, tableSchema()) {}
    static const TableSchema& tableSchema();
};

/// Table paid_qr_intents: the bank-transfer intents the money came in by,
/// written the moment the dialog knows, until the invoice has claimed them;
/// committed_invoice_id is set in the transaction that stores the invoice.
class PaidQrIntentsTable : public SqlTable {
public:
    explicit PaidQrIntentsTable(SqlDatabase& database) : SqlTable(database, tableSchema()) {}
    static const TableSchema& tableSchema();
};

/// The servers uploads were made for, one span per stretch of time between
/// two server changes, oldest first; the last span is the current server's.
/// A span holds the upload queue rows with ids above the previous span's
/// last_queue_id up to its own (the last span: every id above), and the
/// customers whose upload_span names it (null: the first span). An upload
/// goes only while its span's server is the current one. A null server is
/// the one that was current when an older file was upgraded.
class UploadSpansTable : public SqlTable {
public:
    explicit UploadSpansTable(SqlDatabase& database) : SqlTable(database, tableSchema()) {}
    static const TableSchema& tableSchema();
};

/// Table table_write_attempts: on a serving terminal, the payments, part
/// payments, joins and splits clients sent lately, each by the id its writer
/// drew for it, with the documents it stored (written in the same transaction
/// as they were). A client that got no answer sends the same attempt again;
/// it is answered from here, and another writer's attempt never is.
class TableWriteAttemptsTable : public SqlTable {
public:
    explicit TableWriteAttemptsTable(SqlDatabase& database) : SqlTable(database, tableSchema()) {}
    static const TableSchema& tableSchema();
};

/// The schemas of the eighteen tables in schema order.
const std::vector<const TableSchema*>& posSchemaTables();

}  // namespace vyk::db
