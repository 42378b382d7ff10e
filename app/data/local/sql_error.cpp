/*
 * Turns a failed SQLite call into an SqlError, taking text and extended code from the connection,
 * or from the bare result code without one.
 */
#include "data/local/sql_error.h"

#include <sqlite3.h>

namespace vyk::db {

SqlError SqlError::fromCode(int rc, sqlite3* connection, const QString& context) {
    int extended = rc;
    QString text;
    if (connection) {
        extended = sqlite3_extended_errcode(connection);
        // The extended code is kept only when its low byte agrees with rc: 2067 & 0xff is 19.
        if ((extended & 0xff) != (rc & 0xff)) extended = rc;
        text = QString::fromUtf8(sqlite3_errmsg(connection));
    }
    if (text.isEmpty()) text = QString::fromUtf8(sqlite3_errstr(rc));
    QString message = QStringLiteral("%1 (code %2)").arg(text).arg(extended);
    if (!context.isEmpty()) message += QStringLiteral(", while running: ") + context;
    return SqlError(rc & 0xff, extended, message);
}

}  // namespace vyk::db
