/*
 * Defines the column layout, defaults and primary keys of the terminal's local tables, and the
 * ordered list that gathers them. Each tableSchema() builds its schema on the first call, keeps it
 * in a function-local static and hands out a reference to that same object afterwards, so
 * addresses stay valid and can be stored. The migrations work from these definitions, but CREATE
 * TABLE IF NOT EXISTS leaves a table that is already in a file untouched. An edit here therefore
 * reaches existing files only through a migration step and a higher PosMigrations::kSchemaVersion.
 */
#include "data/local/pos_tables.h"

namespace vyk::db {

namespace {

using C = ColumnDef;

// Must stay above kTextEmpty, which copies it: constants at namespace scope are initialised from
// top to bottom within a file.
const QString kEmpty = QStringLiteral("");
// Defaults shared by the schemas below. Decimal columns take their default as text, so a price
// starts as "0" and not as a number. The schemas read these constants when they are first built,
// so no tableSchema() may be called before this file's constants are initialised, for instance
// from another file's static initialiser.
const FieldValue kText0 = QStringLiteral("0");
const FieldValue kText1 = QStringLiteral("1");
const FieldValue kTextEmpty = QString(kEmpty);
// The cast makes the default a 64-bit integer; a bare 0 would be an int.
const FieldValue kInt0 = std::int64_t(0);
const FieldValue kFalse = false;

}  // namespace

// Only the id, code and name have neither a default nor permission to be null, so a write must
// supply those three. A row written with just them gets product_type "1", price "0", tax_percent
// "0" and disp_status "1", while barcode and note stay null.
const TableSchema& ProductsTable::tableSchema() {
    // The three strings are the SQL table name, the row class and the change-set class; the column
    // list and the primary key columns follow. The key names must match columns in the list.
    static const TableSchema schema(QStringLiteral("products"), QStringLiteral("Product"),
                                    QStringLiteral("ProductsCompanion"),
                                    {
                                        C::text(QStringLiteral("product_id")),
                                        C::text(QStringLiteral("product_code")),
                                        C::text(QStringLiteral("product_name")),
                                        C::text(QStringLiteral("product_type")).withDefault(kText1),
                                        C::decimal(QStringLiteral("price")).withDefault(kText0),
                                        C::decimal(QStringLiteral("price_big_sale")).withDefault(kText0),
                                        C::decimal(QStringLiteral("wholesale_price")).withDefault(kText0),
                                        C::text(QStringLiteral("default_product_unit_id")).withDefault(kTextEmpty),
                                        C::text(QStringLiteral("unit_name")).orNull(),
                                        C::text(QStringLiteral("default_product_category_id")).withDefault(kTextEmpty),
                                        C::text(QStringLiteral("category_name")).orNull(),
                                        C::text(QStringLiteral("default_tax_category_id")).withDefault(kTextEmpty),
                                        C::decimal(QStringLiteral("tax_percent")).withDefault(kText0),
                                        C::text(QStringLiteral("barcode")).orNull(),
                                        C::decimal(QStringLiteral("cost_price")).withDefault(kText0),
                                        C::text(QStringLiteral("manufacture_name")).orNull(),
                                        C::text(QStringLiteral("note")).orNull(),
                                        C::text(QStringLiteral("image_data")).orNull(),
                                        C::text(QStringLiteral("location_id")).orNull(),
                                        C::text(QStringLiteral("disp_status")).withDefault(kText1),
                                        C::text(QStringLiteral("short_description")).orNull(),
                                        C::text(QStringLiteral("product_balance_option")).orNull(),
                                        C::text(QStringLiteral("product_material_option")).orNull(),
                                    },
                                    {QStringLiteral("product_id")});
    return schema;
}

// The key is the pair of product and unit, so unit U1 under products P1 and P2 makes two rows,
// while a second P1/U1 row conflicts with the first.
const TableSchema& ProductUnitsTable::tableSchema() {
    // quantity starts at "1" where the prices start at "0", so a unit written without a quantity
    // counts as one. The key does not limit how many units of a product have is_default set; code
    // that writes the flag has to keep to one if it relies on that.
    static const TableSchema schema(QStringLiteral("product_units"), QStringLiteral("ProductUnit"),
                                    QStringLiteral("ProductUnitsCompanion"),
                                    {
                                        C::text(QStringLiteral("product_id")),
                                        C::text(QStringLiteral("product_unit_id")),
                                        C::text(QStringLiteral("unit_name")),
                                        C::decimal(QStringLiteral("quantity")).withDefault(kText1),
                                        C::decimal(QStringLiteral("price")).withDefault(kText0),
                                        C::decimal(QStringLiteral("price_big_sale")).withDefault(kText0),
                                        C::decimal(QStringLiteral("wholesale_price")).withDefault(kText0),
                                        C::text(QStringLiteral("barcode")).orNull(),
                                        C::boolean(QStringLiteral("is_default")).withDefault(kFalse),
                                    },
                                    {QStringLiteral("product_id"), QStringLiteral("product_unit_id")});
    return schema;
}

// Customer data from the server and the local upload state share a row. A row written without
// is_dirty starts unmarked with an error count of 0, so code that wants an upload has to set the
// mark itself. Triggers created by PosMigrations then stamp the marked customer with its span.
const TableSchema& CustomersTable::tableSchema() {
    // upload_span is last and nullable for a reason that holds for later columns too: ALTER TABLE
    // ADD COLUMN appends at the end, and SQLite refuses a new NOT NULL column that has no default.
    static const TableSchema schema(QStringLiteral("customers"), QStringLiteral("Customer"),
                                    QStringLiteral("CustomersCompanion"),
                                    {
                                        C::text(QStringLiteral("customer_id")),
                                        C::text(QStringLiteral("customer_code")).orNull(),
                                        C::text(QStringLiteral("customer_name")),
                                        C::text(QStringLiteral("customer_phone")).orNull(),
                                        C::text(QStringLiteral("customer_category_id")).withDefault(kTextEmpty),
                                        C::text(QStringLiteral("customer_category_name")).orNull(),
                                        C::text(QStringLiteral("email")).orNull(),
                                        C::text(QStringLiteral("address")).orNull(),
                                        C::text(QStringLiteral("note")).orNull(),
                                        C::text(QStringLiteral("landline")).orNull(),
                                        C::text(QStringLiteral("birthday")).orNull(),
                                        C::text(QStringLiteral("province_name")).orNull(),
                                        C::boolean(QStringLiteral("is_wholesale")).withDefault(kFalse),
                                        C::text(QStringLiteral("member_card")).orNull(),
                                        C::text(QStringLiteral("image_data")).orNull(),
                                        C::text(QStringLiteral("disp_status")).withDefault(kText1),
                                        C::boolean(QStringLiteral("is_dirty")).withDefault(kFalse),
                                        C::integer(QStringLiteral("sync_error_count")).withDefault(kInt0),
                                        C::boolean(QStringLiteral("is_default")).withDefault(kFalse),
                                        C::integer(QStringLiteral("upload_span")).orNull(),
                                    },
                                    {QStringLiteral("customer_id")});
    return schema;
}

// location_id may be null here, as in products, whereas areas, dining_tables and product_printers
// give it a text default. In SQL a null never matches with =, so a filter on location that should
// include such rows needs IS NULL.
const TableSchema& CustomerCategoriesTable::tableSchema() {
    static const TableSchema schema(QStringLiteral("customer_categories"), QStringLiteral("CustomerCategory"),
                                    QStringLiteral("CustomerCategoriesCompanion"),
                                    {
                                        C::text(QStringLiteral("category_id")),
                                        C::text(QStringLiteral("category_name")),
                                        C::text(QStringLiteral("disp_status")).withDefault(kText1),
                                        C::text(QStringLiteral("location_id")).orNull(),
                                    },
                                    {QStringLiteral("category_id")});
    return schema;
}

// The validity limits are plain text and not date-time columns, and a write must supply all four
// of them. Any comparison done in SQL is by characters: "2026-6-1" sorts after "2026-10-01", so
// such comparisons depend on zero-padded values in one format.
const TableSchema& PromotionProgramsTable::tableSchema() {
    // Both discount_amount and discount_percent default to "0" and neither excludes the other in
    // the schema. discount_type and object_type have no default, so the writer has to choose them.
    static const TableSchema schema(QStringLiteral("promotion_programs"), QStringLiteral("PromotionProgram"),
                                    QStringLiteral("PromotionProgramsCompanion"),
                                    {
                                        C::text(QStringLiteral("promotion_id")),
                                        C::text(QStringLiteral("promotion_name")).orNull(),
                                        C::text(QStringLiteral("discount_type")),
                                        C::text(QStringLiteral("object_type")),
                                        C::text(QStringLiteral("object_ids")).orNull(),
                                        C::text(QStringLiteral("detail_ids")).orNull(),
                                        C::text(QStringLiteral("begin_date")),
                                        C::text(QStringLiteral("end_date")),
                                        C::text(QStringLiteral("begin_time")),
                                        C::text(QStringLiteral("end_time")),
                                        C::decimal(QStringLiteral("buy_minimum_amount")).withDefault(kText0),
                                        C::decimal(QStringLiteral("discount_amount")).withDefault(kText0),
                                        C::decimal(QStringLiteral("discount_percent")).withDefault(kText0),
                                    },
                                    {QStringLiteral("promotion_id")});
    return schema;
}

// The order's content is kept as text in payload, beside columns that can be filtered on directly.
// disp_status starts at "0" here, unlike the other tables with that column, where it starts at
// "1"; a filter copied from one of those would miss orders left at the default.
const TableSchema& OrdersTable::tableSchema() {
    // order_code and upd_dttm may be null, so a row can be stored before either is known. order_id
    // is the key and must exist from the start.
    static const TableSchema schema(QStringLiteral("orders"), QStringLiteral("Order"),
                                    QStringLiteral("OrdersCompanion"),
                                    {
                                        C::text(QStringLiteral("order_id")),
                                        C::text(QStringLiteral("order_code")).orNull(),
                                        C::text(QStringLiteral("account_id")),
                                        C::text(QStringLiteral("account_no")),
                                        C::text(QStringLiteral("location_id")),
                                        C::text(QStringLiteral("store_id")).withDefault(kTextEmpty),
                                        C::text(QStringLiteral("customer_id")).withDefault(kTextEmpty),
                                        C::text(QStringLiteral("customer_name")).orNull(),
                                        C::text(QStringLiteral("table_id")).withDefault(kTextEmpty),
                                        C::text(QStringLiteral("disp_status")).withDefault(kText0),
                                        C::text(QStringLiteral("payment_status")).withDefault(kText0),
                                        C::text(QStringLiteral("payment_type")).withDefault(kText0),
                                        C::text(QStringLiteral("payload")),
                                        C::dateTime(QStringLiteral("upd_dttm")).orNull(),
                                    },
                                    {QStringLiteral("order_id")});
    return schema;
}

// A new row needs its type, entity, payload and creation time; it then starts as "PENDING" with 0
// attempts and no next_attempt_at or synced_at. Code that picks rows to send has to treat a null
// next_attempt_at as a case of its own, since comparing null with a time is not true in SQL.
const TableSchema& SyncQueueTable::tableSchema() {
    // The id is assigned by the database, and SQLite's AUTOINCREMENT does not hand out a deleted
    // row's id again, so ids keep the order of insertion. An integer primary key is itself the
    // rowid in SQLite, hence no separate rowid in the change set. Some columns repeat keys found
    // in payload: the KeepQueuePayloadKeys migration fills them and triggers maintain them, so a
    // renamed payload key has to be followed there.
    static const TableSchema schema(QStringLiteral("sync_queue"), QStringLiteral("SyncQueueData"),
                                    QStringLiteral("SyncQueueCompanion"),
                                    {
                                        C::autoIncrementKey(QStringLiteral("id")),
                                        C::text(QStringLiteral("sync_type")),
                                        C::text(QStringLiteral("entity_id")),
                                        C::text(QStringLiteral("payload")),
                                        C::text(QStringLiteral("sync_status")).withDefault(QStringLiteral("PENDING")),
                                        C::integer(QStringLiteral("attempts")).withDefault(kInt0),
                                        C::text(QStringLiteral("last_error")).orNull(),
                                        C::dateTime(QStringLiteral("created_at")),
                                        C::dateTime(QStringLiteral("synced_at")).orNull(),
                                        C::text(QStringLiteral("owner_account_id")).orNull(),
                                        C::text(QStringLiteral("owner_user_name")).orNull(),
                                        C::text(QStringLiteral("owner_location_id")).orNull(),
                                        C::dateTime(QStringLiteral("next_attempt_at")).orNull(),
                                        C::text(QStringLiteral("order_code")).orNull(),
                                        C::text(QStringLiteral("session_id")).orNull(),
                                        C::text(QStringLiteral("customer_id")).orNull(),
                                    },
                                    {QStringLiteral("id")}, /*companionHasRowid=*/false);
    return schema;
}

// One row per key, with the value as text whatever it stands for, so readers convert numbers and
// flags themselves. value cannot be null; a setting that was never stored shows as a missing row.
const TableSchema& AppSettingsTable::tableSchema() {
    static const TableSchema schema(QStringLiteral("app_settings"), QStringLiteral("AppSetting"),
                                    QStringLiteral("AppSettingsCompanion"),
                                    {
                                        C::text(QStringLiteral("key")),
                                        C::text(QStringLiteral("value")),
                                    },
                                    {QStringLiteral("key")});
    return schema;
}

// Only the id and the name must be supplied. The location falls back to a text default and is
// never null, so it can be compared with = in every row.
const TableSchema& AreasTable::tableSchema() {
    static const TableSchema schema(QStringLiteral("areas"), QStringLiteral("Area"), QStringLiteral("AreasCompanion"),
                                    {
                                        C::text(QStringLiteral("area_id")),
                                        C::text(QStringLiteral("area_name")),
                                        C::text(QStringLiteral("disp_status")).withDefault(kText1),
                                        C::text(QStringLiteral("location_id")).withDefault(kTextEmpty),
                                    },
                                    {QStringLiteral("area_id")});
    return schema;
}

// area_id has a default and no declared link to areas, so a table can be stored before its area,
// or without one. Removing an area does not touch the tables that name it.
const TableSchema& DiningTablesTable::tableSchema() {
    // field() gives table_name the member name tableLabel instead of one taken from the column.
    // SQL text still has to say table_name; only code that goes by field name uses tableLabel.
    static const TableSchema schema(QStringLiteral("dining_tables"), QStringLiteral("DiningTable"),
                                    QStringLiteral("DiningTablesCompanion"),
                                    {
                                        C::text(QStringLiteral("table_id")),
                                        C::text(QStringLiteral("area_id")).withDefault(kTextEmpty),
                                        C::text(QStringLiteral("table_name")).field(QStringLiteral("tableLabel")),
                                        C::integer(QStringLiteral("capacity")).withDefault(kInt0),
                                        C::text(QStringLiteral("disp_status")).withDefault(kText1),
                                        C::text(QStringLiteral("location_id")).withDefault(kTextEmpty),
                                    },
                                    {QStringLiteral("table_id")});
    return schema;
}

// A row ties one printer to one product, so printer R1 serving P1 and P2 takes two rows. Name,
// address and paper size are repeated in each of them, and a change to the printer has to update
// all rows with its printer_id.
const TableSchema& ProductPrintersTable::tableSchema() {
    // The key lists printer_id first, so its index suits lookups by printer or by the full pair
    // better than lookups by product alone.
    static const TableSchema schema(QStringLiteral("product_printers"), QStringLiteral("ProductPrinter"),
                                    QStringLiteral("ProductPrintersCompanion"),
                                    {
                                        C::text(QStringLiteral("printer_id")),
                                        C::text(QStringLiteral("product_id")),
                                        C::text(QStringLiteral("printer_name")),
                                        C::text(QStringLiteral("ip_address")).orNull(),
                                        C::text(QStringLiteral("paper_size")).orNull(),
                                        C::text(QStringLiteral("disp_status")).withDefault(kText1),
                                        C::text(QStringLiteral("location_id")).withDefault(kTextEmpty),
                                    },
                                    {QStringLiteral("printer_id"), QStringLiteral("product_id")});
    return schema;
}

// The columns stand in the same order as in PosSession::fields() and
// PosSessionsCompanion::fields(). A column added or moved here needs the same change in both.
const TableSchema& PosSessionsTable::tableSchema() {
    // opening_cash falls back to "0", but counted_cash is null until a count is stored, so a
    // drawer counted at "0" can be told from one not counted yet. closed_at is likewise null while
    // no closing time is recorded.
    static const TableSchema schema(QStringLiteral("pos_sessions"), QStringLiteral("PosSession"),
                                    QStringLiteral("PosSessionsCompanion"),
                                    {
                                        C::text(QStringLiteral("session_id")),
                                        C::text(QStringLiteral("location_id")),
                                        C::text(QStringLiteral("open_user")),
                                        C::dateTime(QStringLiteral("opened_at")),
                                        C::decimal(QStringLiteral("opening_cash")).withDefault(kText0),
                                        C::dateTime(QStringLiteral("closed_at")).orNull(),
                                        C::decimal(QStringLiteral("counted_cash")).orNull(),
                                        C::text(QStringLiteral("note")).orNull(),
                                    },
                                    {QStringLiteral("session_id")});
    return schema;
}

// Holds the highest code reached for each prefix at each location, starting from 0. Prefix A at
// locations L1 and L2 has two rows that count independently. The location has a default instead of
// allowing null because SQLite treats nulls in such a key as distinct, which would let one prefix
// have several counters.
const TableSchema& TransactionCodesTable::tableSchema() {
    // No change-set class: the counter writes whole rows.
    static const TableSchema schema(QStringLiteral("transaction_codes"), QStringLiteral("TransactionCode"), QString(),
                                    {
                                        C::text(QStringLiteral("prefix")),
                                        C::text(QStringLiteral("location_id")).withDefault(kTextEmpty),
                                        C::integer(QStringLiteral("max_code")).withDefault(kInt0),
                                    },
                                    {QStringLiteral("location_id"), QStringLiteral("prefix")});
    return schema;
}

// One bundle is kept per account and location. version is outside the key, so a newer version has
// to replace the stored row and two versions cannot stand side by side.
const TableSchema& InvoiceRuleBundlesTable::tableSchema() {
    // No column has a default or allows null, so a bundle is stored whole or not at all. version
    // is text: compared as such, "10" comes before "9", so it suits a test for equality better
    // than one for order.
    static const TableSchema schema(QStringLiteral("invoice_rule_bundles"), QStringLiteral("InvoiceRuleBundle"),
                                    QStringLiteral("InvoiceRuleBundlesCompanion"),
                                    {
                                        C::text(QStringLiteral("account_id")),
                                        C::text(QStringLiteral("location_id")),
                                        C::text(QStringLiteral("version")),
                                        C::text(QStringLiteral("payload")),
                                        C::dateTime(QStringLiteral("fetched_at")),
                                    },
                                    {QStringLiteral("account_id"), QStringLiteral("location_id")});
    return schema;
}

// Each value has a row of its own, keyed by account, customer and field, so a new field needs no
// new column. Customer C1 with fields F1 and F2 has two rows, and the same customer id under
// another account has separate ones.
const TableSchema& CustomerFieldValuesTable::tableSchema() {
    // value cannot be null, so a field without a value is a missing row or blank text, and readers
    // should expect both.
    static const TableSchema schema(
        QStringLiteral("customer_field_values"), QStringLiteral("CustomerFieldValue"),
        QStringLiteral("CustomerFieldValuesCompanion"),
        {
            C::text(QStringLiteral("account_id")),
            C::text(QStringLiteral("customer_id")),
            C::text(QStringLiteral("field_id")),
            C::text(QStringLiteral("value")),
            C::dateTime(QStringLiteral("upd_dttm")).orNull(),
        },
        {QStringLiteral("account_id"), QStringLiteral("customer_id"), QStringLiteral("field_id")});
    return schema;
}

// committed_invoice_id is null until an invoice is recorded for the payment, which lets IS NULL
// find the payments still without one. Only intent_id is unique; the schema accepts the same
// document or reference in several rows.
const TableSchema& PaidQrIntentsTable::tableSchema() {
    // amount is an integer, unlike the decimal text used for prices and drawer cash, so it holds
    // no fraction and has to be converted before the two are compared. It has no default, so a
    // payment cannot be stored without its amount.
    static const TableSchema schema(QStringLiteral("paid_qr_intents"), QStringLiteral("PaidQrIntent"),
                                    QStringLiteral("PaidQrIntentsCompanion"),
                                    {
                                        C::text(QStringLiteral("intent_id")),
                                        C::text(QStringLiteral("document_id")),
                                        C::text(QStringLiteral("reference")),
                                        C::integer(QStringLiteral("amount")),
                                        C::dateTime(QStringLiteral("recorded_at")),
                                        C::text(QStringLiteral("committed_invoice_id")).orNull(),
                                    },
                                    {QStringLiteral("intent_id")});
    return schema;
}

// span_id is a plain integer key and not an autoIncrementKey like the queue's id, so the writer
// supplies the number. server and last_queue_id may be null, and a null last_queue_id means none
// is recorded, which is not the same as 0.
const TableSchema& UploadSpansTable::tableSchema() {
    static const TableSchema schema(QStringLiteral("upload_spans"), QStringLiteral("UploadSpan"),
                                    QStringLiteral("UploadSpansCompanion"),
                                    {
                                        C::integer(QStringLiteral("span_id")),
                                        C::text(QStringLiteral("server")).orNull(),
                                        C::integer(QStringLiteral("last_queue_id")).orNull(),
                                    },
                                    {QStringLiteral("span_id")});
    return schema;
}

// The key is the attempt and not the order, so an order written twice keeps two rows, each with
// its own payload and time. Code that wants the latest attempt of an order has to choose by
// written_at.
const TableSchema& TableWriteAttemptsTable::tableSchema() {
    // rest_payload may be null while payload may not, so a reader has to handle an attempt that
    // has only the first.
    static const TableSchema schema(QStringLiteral("table_write_attempts"), QStringLiteral("TableWriteAttempt"),
                                    QStringLiteral("TableWriteAttemptsCompanion"),
                                    {
                                        C::text(QStringLiteral("attempt_id")),
                                        C::text(QStringLiteral("order_id")),
                                        C::text(QStringLiteral("payload")),
                                        C::text(QStringLiteral("rest_payload")).orNull(),
                                        C::dateTime(QStringLiteral("written_at")),
                                    },
                                    {QStringLiteral("attempt_id")});
    return schema;
}

// Gives the tables in schema order, the order in which PosMigrations creates them and RecreateAll
// drops them. The first call also builds any schema not built yet. The pointers refer to the
// function-local statics above, so callers may keep them but must not delete them.
const std::vector<const TableSchema*>& posSchemaTables() {
    // A new table needs an entry here for fresh files and a CreateTable step for files that
    // already exist. That step takes the schema as it stands now, so a table created late in an
    // upgrade already has its newest columns, which is why AddColumn has to cope with a column
    // that is there.
    static const std::vector<const TableSchema*> tables = {
        &ProductsTable::tableSchema(),
        &ProductUnitsTable::tableSchema(),
        &CustomersTable::tableSchema(),
        &CustomerCategoriesTable::tableSchema(),
        &PromotionProgramsTable::tableSchema(),
        &OrdersTable::tableSchema(),
        &SyncQueueTable::tableSchema(),
        &AppSettingsTable::tableSchema(),
        &AreasTable::tableSchema(),
        &DiningTablesTable::tableSchema(),
        &ProductPrintersTable::tableSchema(),
        &PosSessionsTable::tableSchema(),
        &TransactionCodesTable::tableSchema(),
        &InvoiceRuleBundlesTable::tableSchema(),
        &CustomerFieldValuesTable::tableSchema(),
        &PaidQrIntentsTable::tableSchema(),
        &UploadSpansTable::tableSchema(),
        &TableWriteAttemptsTable::tableSchema(),
    };
    return tables;
}

}  // namespace vyk::db
