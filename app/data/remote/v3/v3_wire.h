#pragma once

// The current JSON API's wire conventions, shared by every gateway of it:
// readers that take any JSON value and never fail, reply unwrapping, the
// server's date form, search bodies and paging, the store scope, media
// addresses, large-id-safe decoding and permanent refusals.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "domain/date_time.h"
#include "domain/decimal.h"
#include "domain/gateway/pos_identity.h"
#include "domain/json_fwd.h"

namespace vyk {

class HttpClient;
class HttpError;

namespace v3 {

// ---- Value readers: any JSON value, never a failure ----

/// "" for null; a text as it is; a number as written (12, 1.5); true as
/// "true"; objects and lists in their generic text form. Not trimmed.
QString str(const Json& value);
/// str() trimmed, or nothing when that is empty.
std::optional<QString> optStr(const Json& value);
inline std::optional<QString> strOrNull(const Json& value) {
    return optStr(value);
}
/// An id: str() trimmed (a number becomes its digits).
QString id(const Json& value);
/// str() trimmed, or `fallback` when that is empty.
QString strOr(const Json& value, const QString& fallback);
/// The JSON true, or a value whose str() trimmed is "1" (so "true" and 1.0
/// read as false, the number 1 as true).
bool flag(const Json& value);
/// A date-time from str() trimmed with its first blank turned into "T";
/// no zone reads as local time. Nothing when empty or unreadable.
std::optional<DateTime> dateOf(const Json& value);
/// The decimal written by the value's text form; 0 for null or unreadable.
Decimal dec(const Json& value);
/// The whole number written by str(); 0 when it is not a whole-number text.
std::int64_t wholeNumber(const Json& value);
/// The whole number written in `text` (a server id), none when it is not one.
std::optional<std::int64_t> wholeNumberOf(const QString& text);
/// A map's "feature_groups": the trimmed text of each element (null counts
/// as ""), empty ones left out; nothing when missing or not a list.
std::optional<QStringList> optStrList(const Json& map);

/// The value of the first key, in the order given, that is present in the map
/// and not null (a present empty text counts); a JSON null when none is.
const Json& pick(const Json& map, std::initializer_list<std::string_view> keys);

// ---- Replies ----

/// A reply body these readers cannot use (not an object, a row that is not an
/// object, a "count" that is not a number).
class V3ReplyFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The rows of a reply: its "data" when present and not null, else the body
/// itself; when that is a list, its elements (each must be an object), else
/// no rows. A null body counts as an empty object; any other body that is
/// not an object throws V3ReplyFormatError. Does not look at "success".
std::vector<const Json*> dataList(const Json& body);
/// The reply's "data" when it is an object, else the whole body. A null body
/// counts as an empty object; any other non-object throws V3ReplyFormatError.
const Json& dataMap(const Json& body);

/// The server's date-time form: "2024-03-05 08:09:10" from the value's own
/// calendar fields (no zone).
QString dt(const DateTime& value);

// ---- Searches ----

/// The body of a date-range search: "locationId", then "params" with
/// "filter" (the date range under `dateField`, "user" and "customer_id" when
/// given, then `extraFilter`'s entries), "searchText" when given, "sort"
/// (`dateField` descending) and "paging" (500 rows, page `page`).
Json searchBody(const PosIdentity& identity, const QString& customerId, const QString& dateField, const DateTime& from,
                int page, const QString& search, const DateTime& to, const QString& user);
/// As above, with further filter entries (an entry of a name already
/// present replaces it in place).
Json searchBody(const PosIdentity& identity, const QString& customerId, const QString& dateField, const DateTime& from,
                int page, const QString& search, const DateTime& to, const QString& user, const Json& extraFilter);

/// Pages of a search have this many rows; at most this many pages are asked.
inline constexpr int kSearchPageSize = 500;
inline constexpr int kSearchMaxPages = 40;

/// POSTs `path` with bodyOf(1), bodyOf(2), … and gathers the rows of every
/// page (as a JSON array) until a page is empty, the rows reach the reply's
/// "count" (no "count": after the first page), a page starts with the same
/// row as the one before (the rows of that page are kept), or 40 pages.
QCoro::Task<Json> searchAllPages(std::shared_ptr<HttpClient> client, QString path,
                                 std::function<Json(int page)> bodyOf);

// ---- Clock, scope, media ----

/// The server's wall clock at UTC+7 as a local value, from an HTTP "Date"
/// header ("Tue, 05 Mar 2024 17:30:00 GMT" gives 6 March 2024 00:30:00).
std::optional<DateTime> serverWallClock(const std::optional<QString>& dateHeader);

/// The location id trimmed; "" when it is "0".
QString storeScopeOf(const QString& locationId);

/// Raised before a store-scoped request is sent without a store.
class StoreScopeMissing : public std::runtime_error {
public:
    explicit StoreScopeMissing(const QString& operation);
    const QString& operation() const { return _operation; }
    /// "StoreScopeMissing(<operation>): no store selected, store-scoped API not called".
    QString toString() const;

private:
    QString _operation;
};

/// storeScopeOf(locationId), or throws StoreScopeMissing naming the operation
/// (by convention its path, such as "order/search").
QString requireStoreScope(const QString& locationId, const QString& operation);

/// The address of a media file: "blob:" and "data:" texts unchanged; any
/// absolute address rebased onto `base` (its host dropped); otherwise `base`
/// (without its trailing "/") + "/" + the path without leading "/".
QString resolveMediaUrl(const QString& path, const QString& base);

// ---- Decoding and refusals ----

/// Rewrites every bare integer of 16 or more digits under a key made of
/// letters and "_" ending in "id" or "Id" as a text of exactly its digits, so
/// large ids survive decoding; other numbers stay numbers.
QByteArray sanitizeBigIds(QByteArrayView text);
/// sanitizeBigIds, then standard JSON decoding; nothing when it is not JSON.
/// Malformed UTF-8 is replaced, not refused.
std::optional<Json> safeJsonDecode(QByteArrayView text);

/// The message code of a permanent refusal: an HTTP error with a reply whose
/// status is 400 to 499 but not 401, 408, 425 or 429, and whose object body
/// has a non-empty "message" (trimmed). Nothing means transient.
std::optional<QString> serverRejectionCode(const HttpError& error);
std::optional<QString> serverRejectionCode(const std::exception_ptr& error);

/// Raised by operations of the current API that do not exist yet.
class V3NotImplemented : public std::logic_error {
public:
    V3NotImplemented();
};
/// Throws V3NotImplemented.
[[noreturn]] void todo();

}  // namespace v3
}  // namespace vyk
