/*
 * Carries values between row fields, SQLite and JSON. On the way in, toSqlValue turns a field into
 * one of SQLite's storage forms and bindValue attaches that to a statement. On the way out, a
 * stored value either goes straight to a field through readColumn, or is taken raw by readSqlValue
 * and shaped later by fromSqlValue; the two routes share the real-to-text and date-time helpers
 * and should be changed together. Reading from SQLite coerces mismatched types, while reading from
 * JSON refuses them.
 */
#include "data/local/sql_value.h"

#include <cmath>
#include <functional>

#include <sqlite3.h>

#include "data/local/sql_error.h"
#include "domain/json.h"

namespace vyk::db {

namespace {

/// No UTF-16 surrogate at all, so certainly well-formed: one pass without an
/// early exit, which the compiler vectorises (Qt's own check goes unit by
/// unit).
bool withoutSurrogates(QStringView text) {
    const char16_t* units = text.utf16();
    unsigned found = 0;
    // The mask keeps the top five bits, which are the same for the whole range D800 to DFFF:
    // 0xD83D & 0xF800 gives 0xD800, while 0x0111 gives 0.
    for (qsizetype i = 0; i < text.size(); ++i) found |= (units[i] & 0xF800u) == 0xD800u ? 1u : 0u;
    return found == 0;
}

/// SQLite's own integer reading of a text: optional blanks and sign, then the
/// leading digits; 0 when there are none.
std::int64_t leadingInteger(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    std::uint64_t value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        const auto digit = static_cast<std::uint64_t>(text[i].unicode() - u'0');
        // Tests for overflow before multiplying, and clamps instead of wrapping. With value
        // 922337203685477580 and next digit 8, the positive limit is 922337203685477579, so the
        // result is INT64_MAX; the negative limit is one higher, so the digit is still accepted.
        if (value > (static_cast<std::uint64_t>(INT64_MAX) + (negative ? 1 : 0) - digit) / 10) {
            return negative ? INT64_MIN : INT64_MAX;
        }
        value = value * 10 + digit;
        ++i;
    }
    // Negates while unsigned: a magnitude of 2^63 has no positive int64 form, yet 0 - value wraps
    // to the bits of INT64_MIN.
    return negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
}

std::int64_t truncateReal(double value) {
    if (std::isnan(value)) return 0;
    // The literal rounds to 2^63, the first double above the int64 range. Both bounds and NaN must
    // be handled before the cast, which is undefined for values that do not fit.
    if (value >= 9.2233720368547758e18) return INT64_MAX;
    if (value <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<std::int64_t>(value);
}

QString realText(double value) {
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 reads as "0.3"; trailing zeros go
    // too, so 2.0 reads as "2".
    return QString::number(value, 'g', 15);
}

}  // namespace

std::int64_t toEpochSeconds(const DateTime& value) {
    const std::int64_t micros = value.microsecondsSinceEpoch();
    std::int64_t seconds = micros / 1000000;
    // Division truncates towards zero, so a negative remainder needs one step down: -1500000
    // microseconds gives -1 with remainder -500000, and so -2 seconds.
    if (micros % 1000000 < 0) --seconds;
    return seconds;
}

DateTime fromEpochSeconds(std::int64_t seconds) {
    return DateTime::fromMicrosecondsSinceEpoch(seconds * 1000000, false);
}

// The alternative held by the value alone decides the stored form; the kind is not consulted, so
// the value must already suit its column. Decimals arrive as text and are stored as text.
SqlValue toSqlValue(ColumnKind kind, const FieldValue& value) {
    return std::visit(
        [kind](const auto& v) -> SqlValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return std::monostate();
            } else if constexpr (std::is_same_v<T, QString>) {
                return v;
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return v;
            } else if constexpr (std::is_same_v<T, bool>) {
                return std::int64_t(v ? 1 : 0);
            } else {
                (void)kind;
                return toEpochSeconds(v);
            }
        },
        value);
}

FieldValue fromSqlValue(ColumnKind kind, const SqlValue& value) {
    // NULL leaves first for every kind. Whether the field may be null is decided later, when the
    // row is built from its values.
    if (isNull(value)) return std::monostate();
    switch (kind) {
        case ColumnKind::Text:
        case ColumnKind::Decimal:
            if (auto* text = std::get_if<QString>(&value)) return *text;
            if (auto* number = std::get_if<std::int64_t>(&value)) return QString::number(*number);
            if (auto* real = std::get_if<double>(&value)) return realText(*real);
            // The earlier tests have ruled out every other alternative, so this get cannot throw;
            // the blob's bytes are read as UTF-8.
            return QString::fromUtf8(std::get<QByteArray>(value));
        case ColumnKind::Integer:
        case ColumnKind::Boolean:
        case ColumnKind::DateTime: {
            std::int64_t number = 0;
            if (auto* integer = std::get_if<std::int64_t>(&value)) {
                number = *integer;
            } else if (auto* real = std::get_if<double>(&value)) {
                // Rounds towards zero: 3.9 becomes 3 and -3.9 becomes -3.
                number = truncateReal(*real);
            } else if (auto* text = std::get_if<QString>(&value)) {
                // Text never fails here: "12abc" gives 12 and "abc" gives 0, which then reads as
                // false for a boolean and as the epoch for a date-time.
                number = leadingInteger(*text);
            } else {
                number = leadingInteger(QString::fromUtf8(std::get<QByteArray>(value)));
            }
            if (kind == ColumnKind::Integer) return number;
            if (kind == ColumnKind::Boolean) return number != 0;
            return fromEpochSeconds(number);
        }
    }
    return std::monostate();
}

FieldValue readColumn(sqlite3_stmt* statement, int index, ColumnKind kind) {
    // The type must be asked before any value is fetched, because SQLite leaves it undefined after
    // a conversion.
    const int type = sqlite3_column_type(statement, index);
    if (type == SQLITE_NULL) return std::monostate();
    switch (kind) {
        case ColumnKind::Text:
        case ColumnKind::Decimal: {
            // Reals take the same formatter as fromSqlValue; SQLite's own text for 2.0 would be
            // "2.0", not "2".
            if (type == SQLITE_FLOAT) return realText(sqlite3_column_double(statement, index));
            // The file keeps UTF-8: reading it as such spares SQLite a conversion.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
            // The pointer belongs to the statement and lasts only until the next conversion or
            // step, so the text is copied into a QString at once. The byte count is asked after
            // the text, when it describes the UTF-8 form.
            return QString::fromUtf8(text, sqlite3_column_bytes(statement, index));
        }
        case ColumnKind::Integer:
        case ColumnKind::Boolean:
        case ColumnKind::DateTime: {
            // SQLite truncates a real and reads the leading digits of a text.
            const std::int64_t number = sqlite3_column_int64(statement, index);
            if (kind == ColumnKind::Integer) return number;
            if (kind == ColumnKind::Boolean) return number != 0;
            return fromEpochSeconds(number);
        }
    }
    return std::monostate();
}

SqlValue readSqlValue(sqlite3_stmt* statement, int index) {
    // With no column kind to go by, SQLite's storage class picks the alternative, so a boolean or
    // date-time column comes back as a plain integer until fromSqlValue shapes it.
    switch (sqlite3_column_type(statement, index)) {
        case SQLITE_INTEGER:
            return static_cast<std::int64_t>(sqlite3_column_int64(statement, index));
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement, index);
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
            return QString::fromUtf8(text, sqlite3_column_bytes(statement, index));
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, index));
            // SQLite gives a null pointer for a zero-length blob, which makes a null QByteArray
            // here; it is still a blob value and not SQL NULL.
            return QByteArray(data, sqlite3_column_bytes(statement, index));
        }
        default:
            return std::monostate();
    }
}

void bindValue(sqlite3_stmt* statement, int index, const SqlValue& value) {
    int rc = SQLITE_OK;
    if (isNull(value)) {
        rc = sqlite3_bind_null(statement, index);
    } else if (auto* number = std::get_if<std::int64_t>(&value)) {
        rc = sqlite3_bind_int64(statement, index, *number);
    } else if (auto* real = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(statement, index, *real);
    } else if (auto* text = std::get_if<QString>(&value)) {
        // The cheap scan settles text without surrogates. An emoji fails it because it is stored
        // as a surrogate pair, but then passes the full validity check and still takes the UTF-8
        // path.
        if (withoutSurrogates(*text) || text->isValidUtf16()) {
            // The file keeps UTF-8: Qt's conversion is many times quicker
            // than SQLite's, and gives the same bytes for well-formed text.
            const QByteArray utf8 = text->toUtf8();
            // A null pointer would bind SQL NULL, so an empty string passes "" with length 0.
            // SQLITE_TRANSIENT is needed because utf8 ends with this block, before the statement
            // is stepped.
            rc = sqlite3_bind_text(statement, index, utf8.isNull() ? "" : utf8.constData(),
                                   static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        } else {
            // An unpaired surrogate: SQLite's own conversion, as ever.
            // An empty QString may have no buffer; SQLite must still see "" and not NULL.
            const void* data = text->isNull() ? u"" : static_cast<const void*>(text->utf16());
            // The length is in bytes, two for each UTF-16 unit.
            rc = sqlite3_bind_text16(statement, index, data, static_cast<int>(text->size() * 2), SQLITE_TRANSIENT);
        }
    } else {
        const auto& bytes = std::get<QByteArray>(value);
        // As with text, a null buffer must not turn an empty blob into NULL.
        rc = sqlite3_bind_blob(statement, index, bytes.isNull() ? "" : bytes.constData(),
                               static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) throw SqlError::fromCode(rc, sqlite3_db_handle(statement), QStringLiteral("bind"));
}

QString plainText(const FieldValue& value) {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                // An absent value and the text "null" look the same here, so this form cannot be
                // read back reliably.
                return QStringLiteral("null");
            } else if constexpr (std::is_same_v<T, QString>) {
                return v;
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return QString::number(v);
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? QStringLiteral("true") : QStringLiteral("false");
            } else {
                const DateTime::Fields f = v.fields();
                // Zero padding keeps the parts at fixed width: month 3 gives "03" and millisecond
                // 5 gives "005".
                return QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
                    .arg(f.year, 4, 10, QLatin1Char('0'))
                    .arg(f.month, 2, 10, QLatin1Char('0'))
                    .arg(f.day, 2, 10, QLatin1Char('0'))
                    .arg(f.hour, 2, 10, QLatin1Char('0'))
                    .arg(f.minute, 2, 10, QLatin1Char('0'))
                    .arg(f.second, 2, 10, QLatin1Char('0'))
                    .arg(f.millisecond, 3, 10, QLatin1Char('0'));
            }
        },
        value);
}

Json toJson(const FieldValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, QString>) {
                return json::fromQString(v);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return v;
            } else if constexpr (std::is_same_v<T, bool>) {
                return v;
            } else {
                // Finer than the stored form: an instant 1.5 seconds after the epoch is 1500 here,
                // but 1 through toSqlValue.
                return v.millisecondsSinceEpoch();
            }
        },
        value);
}

std::optional<FieldValue> fieldFromJson(ColumnKind kind, const Json& value) {
    // JSON null is a successful read of an absent value, distinct from nullopt, which rowFromJson
    // reports as a wrong type.
    if (value.is_null()) return FieldValue();
    switch (kind) {
        case ColumnKind::Text:
        case ColumnKind::Decimal:
            if (value.is_string()) return FieldValue(QString::fromStdString(value.get<std::string>()));
            return std::nullopt;
        case ColumnKind::Integer:
            // No coercion, unlike fromSqlValue: 3.0 and "3" are both refused for an integer, as 1
            // is for a boolean.
            if (value.is_number_integer()) return FieldValue(value.get<std::int64_t>());
            return std::nullopt;
        case ColumnKind::Boolean:
            if (value.is_boolean()) return FieldValue(value.get<bool>());
            return std::nullopt;
        case ColumnKind::DateTime:
            if (value.is_number_integer()) {
                return FieldValue(DateTime::fromMillisecondsSinceEpoch(value.get<std::int64_t>(), false));
            }
            if (value.is_string()) {
                // Text that does not parse falls through to nullopt, so it counts as a wrong type
                // and not as an absent date.
                if (auto parsed = DateTime::tryParse(std::string_view(value.get_ref<const std::string&>()))) {
                    return FieldValue(*parsed);
                }
            }
            return std::nullopt;
    }
    return std::nullopt;
}

bool fieldEquals(const FieldValue& a, const FieldValue& b) {
    // Values of different alternatives are never equal, so integer 1 differs from true. This also
    // guarantees that b holds a DateTime when a does.
    if (a.index() != b.index()) return false;
    if (auto* time = std::get_if<DateTime>(&a)) return time->isAtSameMomentAs(std::get<DateTime>(b));
    return a == b;
}

// Must stay in step with fieldEquals: equal values need equal hashes. Values of different
// alternatives may collide, since fieldEquals still tells them apart.
std::size_t fieldHash(const FieldValue& value) {
    return std::visit(
        [](const auto& v) -> std::size_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return 0x9e3779b9u;
            } else if constexpr (std::is_same_v<T, QString>) {
                return qHash(v);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return std::hash<std::int64_t>()(v);
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? 1231u : 1237u;
            } else {
                // Hashes the instant at full microsecond precision and leaves out the zone, to
                // match the comparison by moment in fieldEquals.
                return std::hash<std::int64_t>()(v.microsecondsSinceEpoch());
            }
        },
        value);
}

void throwNullRead(const QString& column) {
    // No SQLite call has failed at this point, so the error carries the project's own code and
    // names the column in its message.
    throw SqlError(SqlError::kNullInNonNullColumn, 0,
                   QStringLiteral("Null value read from the non-nullable column \"%1\"").arg(column));
}

}  // namespace vyk::db
