/*
 * Bridges SQLite to Qt's Unicode case conversion: after registration on a connection, a non-NULL
 * argument is decoded from UTF-8, lower-cased and returned as new text.
 */
#include "data/local/sql_unicode_lower.h"

#include <QString>
#include <sqlite3.h>

namespace vyk::db {

namespace {

void unicodeLowerCall(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // Fetch the text before its byte count: the fetch may convert the value and so change its
    // length.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int bytes = sqlite3_value_bytes(argv[0]);
    const QByteArray lowered = QString::fromUtf8(text, bytes).toLower().toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because lowered is destroyed on return.
    sqlite3_result_text(context, lowered.constData(), static_cast<int>(lowered.size()), SQLITE_TRANSIENT);
}

}  // namespace

void registerUnicodeLower(sqlite3* connection) {
    sqlite3_create_function_v2(connection, kUnicodeLowerFunction, 1,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, &unicodeLowerCall,
                               nullptr, nullptr, nullptr);
}

}  // namespace vyk::db
