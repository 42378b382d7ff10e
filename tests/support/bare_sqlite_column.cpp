/*
 * Reads the first column of each row a query yields through a read-only connection; a failed open
 * or prepare gives an empty list, the same as no rows.
 */
#include "support/bare_sqlite_column.h"

#include <sqlite3.h>

namespace vyk::test {

QStringList bareSqliteColumn(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    QStringList values;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const auto* text = sqlite3_column_text(statement, 0);
                values << (text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString());
            }
        }
        sqlite3_finalize(statement);
    }
    // Needed after a failed open too, which can still leave a handle.
    sqlite3_close_v2(db);
    return values;
}

}  // namespace vyk::test
