#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "data/local/pos_tables.h"
#include "data/local/sql_database.h"
#include "domain/json_fwd.h"

namespace vyk {
class SyncHub;
}

namespace vyk::db {

/// The terminal's one local database: the file "vyk_pos.sqlite" in the user's
/// documents folder (or the path given, in tests), its eighteen tables, the
/// schema version and the steps that bring an older file up to date.
///
/// Nothing touches the disk until the first operation, which opens the file
/// and creates or upgrades its schema in one transaction. When that fails the
/// file is left as it was and every operation of this object fails with the
/// same error.
class PosDatabase : public SqlDatabase {
public:
    static constexpr std::int64_t kSchemaVersion = 28;
    static const QString kFileName;

    /// The file in the user's documents folder.
    PosDatabase();
    /// The file at `path` (created if missing, as is its folder).
    explicit PosDatabase(QString path);
    ~PosDatabase() override;

    /// "<documents folder>/vyk_pos.sqlite".
    static QString defaultPath();

    /// Removes the database file at `path` with its "-wal" and "-shm"
    /// companions; true when none of them is left. Only for a file that no
    /// open object uses.
    static bool removeFiles(const QString& path);
    /// Copies the database file at `from` with its "-wal" and "-shm"
    /// companions to `to` (replacing what is there); true when all went.
    static bool copyFiles(const QString& from, const QString& to);

    /// The upload services' shared state of this database (made on first use).
    SyncHub& syncHub();

    /// Whether the open file runs with a write-ahead log (false when the file
    /// system refused it and the rollback journal is kept).
    bool usesWriteAheadLog();

    /// Runs `body` in one transaction whose commit does not wait for the disk
    /// (synchronous NORMAL for that commit only): for writes that are cheap to
    /// lose in a power cut because they are redone (settling an upload). Inside
    /// an open transaction it is simply part of it.
    template <typename F>
    std::invoke_result_t<F&> relaxedTransaction(F&& body) {
        if (inTransaction()) return transaction(body);
        RelaxedSync relaxed(*this);
        return transaction(body);
    }

    std::int64_t schemaVersion() const { return kSchemaVersion; }

    // The tables, created on first access and kept.
    const ProductsTable& products();
    const ProductUnitsTable& productUnits();
    const CustomersTable& customers();
    const CustomerCategoriesTable& customerCategories();
    const PromotionProgramsTable& promotionPrograms();
    const OrdersTable& orders();
    const SyncQueueTable& syncQueue();
    const AppSettingsTable& appSettings();
    const AreasTable& areas();
    const DiningTablesTable& diningTables();
    const ProductPrintersTable& productPrinters();
    const PosSessionsTable& posSessions();
    const TransactionCodesTable& transactionCodes();
    const InvoiceRuleBundlesTable& invoiceRuleBundles();
    const CustomerFieldValuesTable& customerFieldValues();
    const PaidQrIntentsTable& paidQrIntents();
    const UploadSpansTable& uploadSpans();
    const TableWriteAttemptsTable& tableWriteAttempts();

    /// The eighteen tables in schema order (every schema entity is a table).
    std::vector<const SqlTable*> allTables();
    std::vector<const SqlTable*> allSchemaEntities() { return allTables(); }

    // ---- settings (key/value text, compared exactly) ----

    /// The value stored under `key`; nullopt when there is none.
    std::optional<QString> getSetting(const QString& key);
    /// Stores `value` under `key`, replacing an earlier value.
    void setSetting(const QString& key, const QString& value);
    /// The value under `key` decoded as a JSON object; nullopt when there is
    /// none. Throws SettingFormatError when the text is not JSON or not an object.
    std::optional<Json> getJsonSetting(const QString& key);

    // ---- document-code counters ----

    /// Takes the next number for a location and code head, in one
    /// transaction: the stored number (0 when none) + max(skip, 0) + 1.
    std::int64_t nextTransactionCode(const QString& locationId, const QString& prefix, std::int64_t skip = 0);
    /// The number the next plain nextTransactionCode would give; writes nothing.
    std::int64_t peekTransactionCode(const QString& locationId, const QString& prefix);

protected:
    void prepareSchema() override;

private:
    /// synchronous=NORMAL while it lives, FULL again after.
    class RelaxedSync {
    public:
        explicit RelaxedSync(PosDatabase& database);
        ~RelaxedSync();
        RelaxedSync(const RelaxedSync&) = delete;
        RelaxedSync& operator=(const RelaxedSync&) = delete;

    private:
        PosDatabase& _database;
    };

    void chooseJournal();

private:
    template <typename T>
    const T& table(std::unique_ptr<T>& slot) {
        if (!slot) slot = std::make_unique<T>(*this);
        return *slot;
    }

    std::unique_ptr<ProductsTable> _products;
    std::unique_ptr<ProductUnitsTable> _productUnits;
    std::unique_ptr<CustomersTable> _customers;
    std::unique_ptr<CustomerCategoriesTable> _customerCategories;
    std::unique_ptr<PromotionProgramsTable> _promotionPrograms;
    std::unique_ptr<OrdersTable> _orders;
    std::unique_ptr<SyncQueueTable> _syncQueue;
    std::unique_ptr<AppSettingsTable> _appSettings;
    std::unique_ptr<AreasTable> _areas;
    std::unique_ptr<DiningTablesTable> _diningTables;
    std::unique_ptr<ProductPrintersTable> _productPrinters;
    std::unique_ptr<PosSessionsTable> _posSessions;
    std::unique_ptr<TransactionCodesTable> _transactionCodes;
    std::unique_ptr<InvoiceRuleBundlesTable> _invoiceRuleBundles;
    std::unique_ptr<CustomerFieldValuesTable> _customerFieldValues;
    std::unique_ptr<PaidQrIntentsTable> _paidQrIntents;
    std::unique_ptr<UploadSpansTable> _uploadSpans;
    std::unique_ptr<TableWriteAttemptsTable> _tableWriteAttempts;
    std::unique_ptr<SyncHub> _syncHub;
};

/// A stored setting that should be a JSON object is not.
class SettingFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vyk::db
