// Cost of the typed table layer against bare SQLite, and of one watch re-run.
//
// TypedInsert and BareInsert write the same 100 000 product-sized rows (the
// 23 columns of the products table) in transactions of 500 rows each: the
// typed layer through change-set-free whole rows, the floor through one
// prepared statement bound by hand. Compare the two as a ratio (goal ≤ 1.5).
// WatchRerun times one re-run of a watch over 50 000 rows after a write;
// SelectFloor reads the same rows by hand with a bare statement.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "data/local/pos_database.h"
#include "data/local/product_rows.h"
#include "data/local/sql_row.h"

namespace pos_database_bench {

namespace {

using namespace vyk;
using namespace vyk::db;

// A multiple of kPage, which the insert loops count on: they step by kPage and read rows start to
// start + kPage - 1 with no check against the end. 100 000 / 500 gives 200 transactions; a total
// that is no multiple would read past the vector in the last one.
constexpr int kRows = 100000;
constexpr int kPage = 500;

using ProductRow = db::Product;

// Built inside a static's initialiser, so the first call pays for all rows and later calls return
// the same vector. Each benchmark calls it ahead of its timed loop to keep that cost out of the
// result. The values depend on i alone, so every benchmark writes identical data.
const std::vector<ProductRow>& sampleRows() {
    static const std::vector<ProductRow> rows = [] {
        std::vector<ProductRow> result;
        result.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            const QString n = QString::number(i);
            // The initialiser is positional, so its order has to follow the members of ProductRow.
            // Padding to eight digits turns i = 1 into P00000001, the id that WatchRerun updates.
            result.push_back(ProductRow{QStringLiteral("P") + n.rightJustified(8, u'0'),
                                        QStringLiteral("SP") + n,
                                        QStringLiteral("Cà phê sữa đá hộp %1 gói").arg(i),
                                        QStringLiteral("1"),
                                        QString::number(12000 + i % 977),
                                        QStringLiteral("0"),
                                        QString::number(11000 + i % 977),
                                        QStringLiteral("U") + n,
                                        QStringLiteral("hộp"),
                                        QStringLiteral("CAT") + QString::number(i % 40),
                                        QStringLiteral("Đồ uống"),
                                        QStringLiteral("T10"),
                                        QStringLiteral("10"),
                                        QStringLiteral("893") + n.rightJustified(10, u'0'),
                                        QString::number(9000 + i % 500),
                                        QStringLiteral("Nhà sản xuất A"),
                                        std::nullopt,
                                        std::nullopt,
                                        QStringLiteral("L1"),
                                        QStringLiteral("1"),
                                        QStringLiteral("ít đá, nhiều sữa"),
                                        std::nullopt,
                                        std::nullopt});
        }
        return result;
    }();
    return rows;
}

void TypedInsert(benchmark::State& state) {
    const auto& rows = sampleRows();
    for (auto _ : state) {
        // Creating the folder, opening the file and making the tables stay off the clock, and each
        // iteration starts from an empty database, so the ids never collide with those of the
        // round before.
        state.PauseTiming();
        QTemporaryDir dir;
        {
            // Lives in its own block so that it is destroyed while the clock is stopped, and
            // before the folder that holds its file is removed.
            PosDatabase db(dir.filePath(QStringLiteral("bench.sqlite")));
            db.open();
            const ProductsTable& products = db.products();
            state.ResumeTiming();
            for (int start = 0; start < kRows; start += kPage) {
                db.transaction([&] {
                    for (int i = start; i < start + kPage; ++i) db.insert(products, rows[static_cast<std::size_t>(i)]);
                });
            }
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    // Turns the time into rows per second: three iterations count as 300 000 items, the same
    // figure as in BareInsert, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The length is given in bytes, two for each UTF-16 unit, so "U12" passes 6. A null QString is
// bound through u"" because SQLite stores NULL for a null pointer, and a plain QString member
// stands for text that is present, even if empty. SQLITE_TRANSIENT has SQLite copy the characters
// before the call returns.
void bindText(sqlite3_stmt* statement, int index, const QString& text) {
    sqlite3_bind_text16(statement, index, text.isNull() ? u"" : static_cast<const void*>(text.utf16()),
                        static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
}
// Keeps absent and empty apart: nullopt becomes SQL NULL, while an optional holding an empty
// string goes through the other overload and is stored as empty text.
void bindText(sqlite3_stmt* statement, int index, const std::optional<QString>& text) {
    if (text) {
        bindText(statement, index, *text);
    } else {
        sqlite3_bind_null(statement, index);
    }
}

void BareInsert(benchmark::State& state) {
    const auto& rows = sampleRows();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bench.sqlite"));
        // The temporary is destroyed at the end of this statement, so the typed layer has created
        // the tables and is gone before the bare connection opens the file.
        PosDatabase(path).open();  // the same fifteen tables
        sqlite3* db = nullptr;
        // Opened without the create flag, so the file must already exist, which the line before
        // sees to.
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        QStringList names;
        QStringList marks;
        // Names and question marks grow together, one of each per column, so the two lists always
        // have the same length. Values are later bound by position, so the schema's column order
        // must equal the order of ProductRow::fields().
        for (const ColumnDef& column : ProductsTable::tableSchema().columns()) {
            names << quoteIdentifier(column.sqlName);
            marks << QStringLiteral("?");
        }
        const QByteArray sql = (QStringLiteral("INSERT INTO \"products\" (") + names.join(QStringLiteral(", ")) +
                                QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + u')')
                                   .toUtf8();
        sqlite3_stmt* insert = nullptr;
        // Prepared once for each database and outside the timing; the loop only binds, steps and
        // resets. The -1 makes SQLite read up to the terminating zero, which QByteArray provides.
        sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr);
        state.ResumeTiming();
        for (int start = 0; start < kRows; start += kPage) {
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            for (int i = start; i < start + kPage; ++i) {
                const ProductRow& row = rows[static_cast<std::size_t>(i)];
                // SQLite numbers bound parameters from 1, whereas the result columns in
                // SelectFloor count from 0.
                int column = 1;
                // Unpacks the tuple of member pointers and binds each member in turn. The comma
                // fold runs strictly left to right, so column++ hands out 1, 2, 3 and so on in
                // field order, and the member's type picks the bindText overload.
                std::apply([&](auto... member) { (bindText(insert, column++, row.*member), ...); },
                           ProductRow::fields());
                if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert failed");
                // A stepped statement has to be reset before it takes new values; otherwise the
                // binds for the next row are refused. The old bindings survive the reset, but
                // every parameter is overwritten for each row.
                sqlite3_reset(insert);
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        state.PauseTiming();
        // The statement is finalized before its connection, since sqlite3_close_v2 keeps a
        // connection alive as long as a statement on it remains.
        sqlite3_finalize(insert);
        sqlite3_close_v2(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void WatchRerun(benchmark::State& state) {
    QTemporaryDir dir;
    PosDatabase db(dir.filePath(QStringLiteral("bench.sqlite")));
    const ProductsTable& products = db.products();
    const auto& rows = sampleRows();
    // Fills 50 000 rows in 100 transactions before the watch is set up, so none of these writes
    // reaches the subscriber or the clock.
    for (int start = 0; start < 50000; start += kPage) {
        db.transaction([&] {
            for (int i = start; i < start + kPage; ++i) db.insert(products, rows[static_cast<std::size_t>(i)]);
        });
    }
    std::size_t seen = 0;
    // The callback writes to seen by reference, so seen is declared first and outlives the
    // subscription. The ordering by product_name matches the ORDER BY in SelectFloor; change both
    // together or the comparison no longer holds.
    auto subscription = db.watch<ProductRow>(products, {.orderBy = {products.column(u"product_name").asc()}})
                            .subscribe([&](const std::vector<ProductRow>& result) { seen = result.size(); });
    std::int64_t n = 0;
    for (auto _ : state) {
        // The counter gives note a different text in every round, so no update rewrites the value
        // already there. Raw SQL is passed along with the name of the table it changes, the one
        // the watch reads.
        db.rawUpdate(QStringLiteral("UPDATE products SET note = ? WHERE product_id = 'P00000001'"),
                     {QString::number(++n)}, {QStringLiteral("products")});
    }
    // Checks after the loop that the last delivered list was complete, so a watch that delivered
    // nothing or only part of the table is reported as an error instead of a fast time.
    if (seen != 50000) state.SkipWithError("watch did not see every row");
}

/// The floor of WatchRerun: the same select read by hand into the same rows.
void SelectFloor(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.sqlite"));
    {
        // The block ends the typed database before the bare connection is opened on the same file,
        // leaving only one user of it during the timing.
        PosDatabase db(path);
        const ProductsTable& products = db.products();
        const auto& rows = sampleRows();
        for (int start = 0; start < 50000; start += kPage) {
            db.transaction([&] {
                for (int i = start; i < start + kPage; ++i) db.insert(products, rows[static_cast<std::size_t>(i)]);
            });
        }
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    QStringList names;
    // Columns are listed by name in schema order, because the loop below assigns them to
    // ProductRow::fields() purely by position.
    for (const ColumnDef& column : ProductsTable::tableSchema().columns()) names << quoteIdentifier(column.sqlName);
    const QByteArray sql = (QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) +
                            QStringLiteral(" FROM \"products\" ORDER BY \"product_name\" ASC"))
                               .toUtf8();
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr);
    // fromUtf8 makes its own copy of the characters, which is needed because SQLite's pointer is
    // good only until the next step or reset.
    auto text = [&](int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, i)),
                                 sqlite3_column_bytes(select, i));
    };
    auto optional = [&](int i) -> std::optional<QString> {
        // The type is asked before the text is read, so NULL comes back as nullopt and an empty
        // string stays an empty string, the reverse of what bindText does.
        if (sqlite3_column_type(select, i) == SQLITE_NULL) return std::nullopt;
        return text(i);
    };
    for (auto _ : state) {
        std::vector<ProductRow> result;
        while (sqlite3_step(select) == SQLITE_ROW) {
            ProductRow row;
            int column = 0;
            std::apply(
                [&](auto... member) {
                    (
                        [&] {
                            // Chosen at compile time for each member: plain QString members take
                            // the text as it is, the others go through the NULL check. The inner
                            // lambda is called on the spot, since a fold takes expressions and not
                            // statements, and the fold's left-to-right order keeps column in step
                            // with the fields.
                            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(row.*member)>, QString>) {
                                row.*member = text(column++);
                            } else {
                                row.*member = optional(column++);
                            }
                        }(),
                        ...);
                },
                ProductRow::fields());
            result.push_back(std::move(row));
        }
        // Rewinds the finished statement so that the next iteration runs the whole select again;
        // preparing it stays outside the measurement.
        sqlite3_reset(select);
        benchmark::DoNotOptimize(result.data());
    }
    sqlite3_finalize(select);
    sqlite3_close_v2(db);
}

// The iteration count is fixed instead of being chosen by the library, and both insert benchmarks
// use the same one, so each writes 3 × 100 000 rows.
BENCHMARK(TypedInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BareInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WatchRerun)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(SelectFloor)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

}  // namespace pos_database_bench
