#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "data/local/result_row.h"
#include "data/local/sql_error.h"
#include "data/local/sql_expr.h"
#include "data/local/sql_row.h"
#include "data/local/sql_table.h"
#include "domain/observable.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vyk::db {

class WalCheckpointer;
class WriteTurns;

/// The kind of change a raw update makes (kept for the callers' clarity; all
/// kinds tell the watchers of the named tables alike).
enum class UpdateKind { Insert, Update, Delete };

/// The typed query layer over one SQLite file. Synchronous: every call runs
/// on the caller's (the UI) thread and returns when SQLite is done.
///
/// The file is opened by the first operation of any kind; prepareSchema()
/// then runs once before anything else. When opening fails, the error is
/// remembered and every later operation fails with it.
///
/// Writes tell the watchers of the tables they change: at once outside a
/// transaction, and once after the outermost commit inside one (never after a
/// rollback, never while the transaction is still open).
class SqlDatabase {
public:
    /// How long a statement waits for a lock another connection holds before
    /// it fails with SQLite's busy error.
    static constexpr std::chrono::milliseconds kBusyLimit{5000};
    /// How long a transaction of this process waits at most to let in first
    /// a connection that waits for the lock first (one frame of the screens).
    static constexpr std::chrono::milliseconds kGiveWayLimit{16};

    explicit SqlDatabase(QString path);
    virtual ~SqlDatabase();
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    const QString& path() const { return _path; }
    /// Whether the database is a file a second connection can open (not one
    /// held in memory, which only this connection sees).
    bool isSharedFile() const { return !_path.isEmpty() && !_path.startsWith(u':'); }
    /// Opens the file now (the first operation would); throws on failure.
    void open();
    bool isOpen() const { return _state == State::Open; }

    /// Has this connection wait up to `limit` for the write lock, and the
    /// other connections of this process to the same file let it in before
    /// their next write while it waits: for writes on a thread of their own
    /// that a stream of short transactions on another thread would otherwise
    /// keep out. Its transactions must stay short: the others wait for them.
    void waitFirstForLock(std::chrono::milliseconds limit);

    // ---- typed operations ----

    /// All matching rows, mapped, in result order.
    template <RowClass Row>
    std::vector<Row> select(const SqlTable& table, const SelectQuery& query = {}) {
        table.checkRowClass(Row::schema());
        std::vector<Row> rows;
        selectRows(table, query,
                   [&rows](std::vector<FieldValue>& values) { rows.push_back(rowFromValues<Row>(std::move(values))); });
        return rows;
    }

    /// No row gives nullopt, one row gives it, more than one is an SqlError.
    template <RowClass Row>
    std::optional<Row> selectSingleOrNone(const SqlTable& table, const SelectQuery& query = {}) {
        std::vector<Row> rows = select<Row>(table, query);
        if (rows.empty()) return std::nullopt;
        if (rows.size() > 1) throwTooManyRows(table);
        return std::move(rows.front());
    }

    /// The select's result now, and again after every change of the table.
    template <RowClass Row>
    Observable<std::vector<Row>> watch(const SqlTable& table, const SelectQuery& query = {}) {
        table.checkRowClass(Row::schema());
        return watchQuery<std::vector<Row>>({table.sqlName()},
                                            [this, table, query] { return select<Row>(table, query); });
    }

    /// Integrity check as an insert, then INSERT of the present columns; gives
    /// the new rowid. A key clash fails with SQLite's constraint error.
    template <typename Change>
    std::int64_t insert(const SqlTable& table, const Change& change) {
        return write(table, change, WriteMode::Insert, nullptr);
    }

    /// INSERT … ON CONFLICT (primary key) DO UPDATE SET every present column:
    /// a new key inserts, an existing key keeps its absent columns.
    template <typename Change>
    std::int64_t insertOrUpdate(const SqlTable& table, const Change& change) {
        return write(table, change, WriteMode::InsertOrUpdate, nullptr);
    }

    /// UPDATE of the present columns on the matching rows; gives their number.
    /// A change set with nothing present changes nothing and gives 0.
    template <typename Change>
    std::int64_t update(const SqlTable& table, const SqlExpr& where, const Change& change) {
        return write(table, change, WriteMode::Update, &where);
    }

    /// Deletes the matching rows (all when there is no filter); gives their number.
    std::int64_t deleteWhere(const SqlTable& table, const std::optional<SqlExpr>& where = std::nullopt);

    // ---- raw statements ----

    /// Runs one statement; watchers are not told.
    void execute(const QString& sql, const std::vector<SqlValue>& args = {});
    /// Runs one query and gives its rows.
    std::vector<ResultRow> rawSelect(const QString& sql, const std::vector<SqlValue>& args = {});
    /// Runs one statement that changes `tables`; gives the changed row count
    /// and tells the watchers of those tables.
    std::int64_t rawUpdate(const QString& sql, const std::vector<SqlValue>& args, const QStringList& tables,
                           UpdateKind kind = UpdateKind::Update);
    /// Another connection to the same file changed `tables`: their watchers
    /// here read again.
    void changedElsewhere(const QStringList& tables);
    /// A raw query watched like a typed select; `readsFrom` names its tables.
    Observable<std::vector<ResultRow>> watchRaw(const QString& sql, const std::vector<SqlValue>& args,
                                                const QStringList& readsFrom);

    /// The value of `run` now, and again after every committed change of one
    /// of `tables`. A failing re-run is logged and skipped; a failing first
    /// run throws from subscribe().
    template <typename T>
    Observable<T> watchQuery(QStringList tables, std::function<T()> run) {
        return Observable<T>([this, tables, run](typename Observable<T>::Listener listener) {
            listener(run());
            return addWatcher(tables, [run, listener] { listener(run()); });
        });
    }

    // ---- transactions ----

    /// Runs `body` in one transaction: committed when it returns, rolled back
    /// when it throws (the exception passes on). A transaction inside another
    /// is a savepoint of it. Watchers hear of the changes once, after the
    /// outermost commit.
    template <typename F>
    std::invoke_result_t<F&> transaction(F&& body) {
        using R = std::invoke_result_t<F&>;
        beginLevel();
        if constexpr (std::is_void_v<R>) {
            try {
                body();
            } catch (...) {
                rollbackLevel();
                throw;
            }
            commitLevel();
        } else {
            std::optional<R> result;
            try {
                result.emplace(body());
            } catch (...) {
                rollbackLevel();
                throw;
            }
            commitLevel();
            return std::move(*result);
        }
    }

    bool inTransaction() const { return !_levels.empty(); }
    /// The worker that copies the log into the file; none when commits copy
    /// it themselves (a database in memory or without a log).
    WalCheckpointer* walCheckpointer() const { return _checkpointer.get(); }

    /// Runs `setUp` (schema additions such as indexes) unless a call with the
    /// same `key` already ran it on this object outside a transaction. Inside
    /// one it always runs, since a rollback would undo its work.
    void runOnce(const QString& key, const std::function<void()>& setUp);

    /// The number of writes through this object that have changed `table`
    /// (typed writes and raw updates naming it), counted as each statement
    /// runs: inside transactions too, and before any watcher hears of it.
    /// Readers that keep results compare it to know when they are stale.
    std::uint64_t changeCount(const QString& table) const { return _changeCounts.value(table); }

    /// The row id of the last insert on this connection.
    std::int64_t lastInsertRowid();

    /// Starts listing the rowids that writes touch in `table` (a rowid
    /// table), so that a reader keeping its rows can read again only those.
    void trackChangedRows(const QString& table);
    /// The rowids of `table` that writes have touched since its change count
    /// was `since`, each once, ascending. It may list more than changed (the
    /// writes of a rolled-back transaction stay listed); rows deleted to make
    /// room for an INSERT OR REPLACE are not listed, only the row put in
    /// their place. Nullopt when it is not known: the table is not tracked,
    /// `since` lies before tracking began, the list grew too long and was
    /// cut, or a write deleted rows without SQLite naming them (a delete of
    /// every row).
    std::optional<std::vector<std::int64_t>> changedRowids(const QString& table, std::uint64_t since) const;

protected:
    /// Runs once when the file has been opened, before any other statement;
    /// the database's own statements may be used. Throwing fails the opening.
    virtual void prepareSchema() {}
    /// Hands the copying of the write-ahead log to a worker of its own (a
    /// file database in WAL mode only; called from prepareSchema()).
    void copyLogInBackground();

private:
    enum class State { Closed, Opening, Open, Failed };
    enum class WriteMode { Insert, InsertOrUpdate, Update };
    struct Watcher;
    struct WatchRegistry;
    class Statement;

    template <typename Change>
    std::int64_t write(const SqlTable& table, const Change& change, WriteMode mode, const SqlExpr* where) {
        table.checkRowClass(Change::schema());
        ChangeValues values = changeValues(change);
        const auto failures = table.schema().checkIntegrity(values.values, mode != WriteMode::Update);
        if (!failures.empty()) throw InvalidDataError(TableSchema::integrityMessage(changeText(change), failures));
        return writeValues(table, values, mode, where);
    }

    sqlite3* connection();
    void openFile();
    void closeConnection();
    sqlite3_stmt* prepare(const QString& sql, bool& cached);
    /// Runs the select and hands each row's values (one per column) to `onRow`,
    /// which may take them over.
    void selectRows(const SqlTable& table, const SelectQuery& query,
                    const std::function<void(std::vector<FieldValue>&)>& onRow);
    std::int64_t writeValues(const SqlTable& table, const ChangeValues& values, WriteMode mode, const SqlExpr* where);
    const QString& insertSql(const SqlTable& table, const ChangeValues& values, WriteMode mode);
    [[noreturn]] void throwTooManyRows(const SqlTable& table);

    void tableChanged(const QString& table);
    static void onRowWritten(void* database, int operation, const char* databaseName, const char* table,
                             long long rowid);
    void notifyWatchers(const QSet<QString>& tables);
    Subscription addWatcher(const QStringList& tables, std::function<void()> rerun);

    void beginLevel();
    void commitLevel();
    void rollbackLevel();
    void runControl(const QString& sql);

    /// SQLite met a lock another connection holds: waits a slice (or until
    /// a connection of this process lets it go) and has SQLite try again,
    /// until this connection's limit has passed since the wait began.
    static int onBusy(void* database, int count);
    /// Before this connection takes the write lock for a transaction or a
    /// write of its own: lets in first a connection that waits first.
    void takeTurn();
    /// After a call into SQLite that may have waited for the lock.
    void lockWaitEnded();
    /// This connection let the write lock go.
    void lockReleased();

    QString _path;
    sqlite3* _db = nullptr;
    std::unique_ptr<WalCheckpointer> _checkpointer;
    /// Shared with the other connections of this process to the file.
    std::shared_ptr<WriteTurns> _turns;
    std::chrono::milliseconds _busyLimit = kBusyLimit;
    bool _waitsFirst = false;
    /// This connection's wait is told to the others (`_waitsFirst`).
    bool _claimed = false;
    std::chrono::steady_clock::time_point _busySince;
    State _state = State::Closed;
    std::exception_ptr _failure;
    QHash<QString, sqlite3_stmt*> _statements;
    struct InsertKey {
        const TableSchema* schema;
        int mode;
        std::uint64_t mask;
        bool operator==(const InsertKey&) const = default;
    };
    struct InsertKeyHash {
        std::size_t operator()(const InsertKey& key) const {
            return std::hash<const void*>()(key.schema) ^ (std::hash<std::uint64_t>()(key.mask) << 1) ^
                   static_cast<std::size_t>(key.mode);
        }
    };
    std::unordered_map<InsertKey, QString, InsertKeyHash> _insertSql;
    /// Tables changed inside each open transaction level (outermost first).
    std::vector<QSet<QString>> _levels;
    std::shared_ptr<WatchRegistry> _watchers;
    QSet<QString> _pendingNotice;
    bool _notifying = false;
    /// Keys of runOnce calls whose work is committed.
    QSet<QString> _ranOnce;
    QHash<QString, std::uint64_t> _changeCounts;

    /// The rowids written in one tracked table, each tagged with the change
    /// count its statement brings the table to.
    struct RowJournal {
        QString table;
        QByteArray utf8Name;
        /// Changes are listed for readers at this change count or later.
        std::uint64_t knownFrom = 0;
        std::vector<std::pair<std::uint64_t, std::int64_t>> rows;
    };
    std::vector<RowJournal> _rowJournals;
    /// Rows SQLite named to the update hook since the last statement began.
    std::int64_t _rowsHooked = 0;
};

}  // namespace vyk::db
