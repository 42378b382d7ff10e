/*
 * Turns loosely typed server JSON into typed values and builds the search requests that go the
 * other way. Most scalar readers rest on str(), which gives any JSON value a text form, so a
 * number and the same number sent as text read alike. The reply unwrappers and the page loop are
 * strict instead: they share objectBody and throw V3ReplyFormatError on a wrong shape. Further
 * helpers handle store scope, media addresses, large ids and permanent refusals. Results of pick,
 * dataMap and dataList can point into their argument, so the JSON must outlive them.
 */
#include "data/remote/v3/v3_wire.h"

#include <QRegularExpression>

#include "data/remote/http_client.h"
#include "data/remote/http_error.h"
#include "data/remote/http_response.h"
#include "data/remote/v3/safe_json_parser.h"
#include "domain/json.h"

namespace vyk::v3 {

namespace {

// Static so that pick can return a reference even when no key matched.
const Json& wireNullJson() {
    static const Json value;
    return value;
}

const Json& emptyObject() {
    static const Json value = Json::object();
    return value;
}

/// A null body reads as an empty object; any other non-object is refused.
const Json& objectBody(const Json& body, const char* reader) {
    if (body.is_null()) return emptyObject();
    if (!body.is_object())
        throw V3ReplyFormatError(std::string(reader) + ": the reply is not an object but " + body.type_name());
    return body;
}

}  // namespace

QString str(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            return {};
        case Json::value_t::string:
            return QString::fromStdString(value.get_ref<const std::string&>());
        case Json::value_t::boolean:
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            // dump() keeps the JSON spelling: 12 gives "12", but 12.0 gives "12.0", which
            // wholeNumber then reads as 0.
            return QString::fromStdString(value.dump());
        default:
            return jsonGenericText(value);
    }
}

std::optional<QString> optStr(const Json& value) {
    QString text = str(value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

QString id(const Json& value) {
    return str(value).trimmed();
}

QString strOr(const Json& value, const QString& fallback) {
    return optStr(value).value_or(fallback);
}

bool flag(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    return str(value).trimmed() == QLatin1String("1");
}

std::optional<DateTime> dateOf(const Json& value) {
    QString text = str(value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    // Only the first blank changes: "2024-03-05 08:09:10" becomes "2024-03-05T08:09:10". A later
    // blank, such as one before a zone, is left for tryParse to judge.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank >= 0) text[blank] = QLatin1Char('T');
    return DateTime::tryParse(text);
}

Decimal dec(const Json& value) {
    if (value.is_null()) return Decimal();
    return Decimal::tryParse(str(value)).value_or(Decimal());
}

std::int64_t wholeNumber(const Json& value) {
    bool ok = false;
    const qlonglong number = str(value).trimmed().toLongLong(&ok);
    return ok ? number : 0;
}

// Keeps "not a number" apart from a real 0, which wholeNumber does not. A value beyond 64 bits
// also gives nothing.
std::optional<std::int64_t> wholeNumberOf(const QString& text) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

std::optional<QStringList> optStrList(const Json& map) {
    const Json& list = json::member(map, "feature_groups");
    if (!list.is_array()) return std::nullopt;
    QStringList items;
    for (const Json& item : list) {
        const QString text = str(item).trimmed();
        if (!text.isEmpty()) items << text;
    }
    // A list without usable texts gives an empty QStringList, not nullopt, so the caller can tell
    // "sent but empty" from "not sent".
    return items;
}

const Json& pick(const Json& map, std::initializer_list<std::string_view> keys) {
    if (!map.is_object()) return wireNullJson();
    for (std::string_view key : keys) {
        const auto it = map.find(key);
        if (it != map.end() && !it->is_null()) return *it;
    }
    return wireNullJson();
}

std::vector<const Json*> dataList(const Json& body) {
    const Json& object = objectBody(body, "dataList");
    const Json& data = json::member(object, "data");
    const Json& rows = data.is_null() ? object : data;
    std::vector<const Json*> result;
    if (!rows.is_array()) return result;
    result.reserve(rows.size());
    for (const Json& row : rows) {
        if (!row.is_object())
            throw V3ReplyFormatError(std::string("dataList: a row is not an object but ") + row.type_name());
        // Points into `body` without copying: the caller must keep the body alive and unchanged
        // while using the rows, and must not pass a temporary whose rows it keeps.
        result.push_back(&row);
    }
    return result;
}

const Json& dataMap(const Json& body) {
    const Json& object = objectBody(body, "dataMap");
    const Json& data = json::member(object, "data");
    // More lenient than dataList: a "data" that is a list or a text is passed over and the whole
    // object returned.
    return data.is_object() ? data : object;
}

QString dt(const DateTime& value) {
    const DateTime::Fields f = value.fields();
    return QString::asprintf("%d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
}

Json searchBody(const PosIdentity& identity, const QString& customerId, const QString& dateField, const DateTime& from,
                int page, const QString& search, const DateTime& to, const QString& user) {
    return searchBody(identity, customerId, dateField, from, page, search, to, user, Json::object());
}

Json searchBody(const PosIdentity& identity, const QString& customerId, const QString& dateField, const DateTime& from,
                int page, const QString& search, const DateTime& to, const QString& user, const Json& extraFilter) {
    const std::string dateKey = dateField.toStdString();
    Json filter = Json::object();
    // Both bounds are inclusive. dt() converts no zone, so the server receives the calendar fields
    // of `from` and `to` as they stand.
    filter[dateKey] = Json{{"greaterEqual", dt(from).toStdString()}, {"lessEqual", dt(to).toStdString()}};
    const QString userText = user.trimmed();
    if (!userText.isEmpty()) filter["user"] = Json{{"equal", userText.toStdString()}};
    const QString customer = customerId.trimmed();
    if (!customer.isEmpty()) filter["customer_id"] = Json{{"equal", customer.toStdString()}};
    // Applied last so that the caller's entries win; one named like `dateField` would replace the
    // date range itself.
    if (extraFilter.is_object())
        for (const auto& [key, value] : extraFilter.items()) filter[key] = value;

    Json params = Json::object();
    params["filter"] = std::move(filter);
    const QString searchText = search.trimmed();
    if (!searchText.isEmpty()) params["searchText"] = searchText.toStdString();
    // The double braces matter: a list of pairs headed by a text becomes an object, while single
    // braces would build a two-element array.
    params["sort"] = Json{{dateKey, "desc"}};
    params["paging"] = Json{{"pageSize", kSearchPageSize}, {"pageNumber", page}};

    Json body = Json::object();
    body["locationId"] = identity.locationId.toStdString();
    body["params"] = std::move(params);
    return body;
}

// Fetches one page at a time; a failed send or a wrong shape throws and drops the rows gathered so
// far. The parameters are taken by value so that they live in the coroutine frame, but whatever
// bodyOf captured by reference must outlive the task.
QCoro::Task<Json> searchAllPages(std::shared_ptr<HttpClient> client, QString path,
                                 std::function<Json(int page)> bodyOf) {
    Json rows = Json::array();
    std::optional<std::string> previousFirst;
    for (int page = 1; page <= kSearchMaxPages; ++page) {
        HttpRequest request;
        request.method = "POST";
        request.path = path;
        request.body = HttpBody::json(bodyOf(page));
        const HttpResponse reply = co_await client->send(std::move(request));

        const Json& body = objectBody(reply.data(), "searchAllPages");
        const Json& data = json::member(body, "data");
        if (!data.is_null() && !data.is_array())
            throw V3ReplyFormatError(std::string("searchAllPages: \"data\" is not a list but ") + data.type_name());
        const std::size_t pageRows = data.is_array() ? data.size() : 0;
        for (std::size_t i = 0; i < pageRows; ++i) {
            if (!data[i].is_object())
                throw V3ReplyFormatError(std::string("searchAllPages: a row is not an object but ") +
                                         data[i].type_name());
            // Copied, because `reply` is gone at the end of this turn of the loop.
            rows.push_back(data[i]);
        }

        const Json& count = json::member(body, "count");
        // Without a "count" the total equals the rows gathered so far, which ends the loop below.
        // With a count of 1200, full pages bring the rows to 500, 1000 and then 1200, and the
        // third page is the last.
        std::int64_t total = static_cast<std::int64_t>(rows.size());
        if (!count.is_null()) {
            if (count.is_number_integer())
                total = count.get<std::int64_t>();
            else if (count.is_number_float())
                total = static_cast<std::int64_t>(count.get<double>());
            else
                throw V3ReplyFormatError(std::string("searchAllPages: \"count\" is not a number but ") +
                                         count.type_name());
        }

        // The empty-page test must stay ahead of data[0], which needs at least one row.
        if (pageRows == 0 || static_cast<std::int64_t>(rows.size()) >= total) break;
        std::string first = data[0].dump();
        // The repeated rows were appended above, so the result can hold duplicates in this case.
        if (previousFirst && *previousFirst == first) break;  // the server ignores the page number
        previousFirst = std::move(first);
    }
    co_return rows;
}

std::optional<DateTime> serverWallClock(const std::optional<QString>& dateHeader) {
    if (!dateHeader) return std::nullopt;
    // The match starts at the day of the month, so the weekday is neither needed nor checked.
    static const QRegularExpression pattern(
        QStringLiteral(R"((\d{1,2}) ([A-Za-z]{3}) (\d{4}) (\d{2}):(\d{2}):(\d{2}) GMT)"));
    const QRegularExpressionMatch match = pattern.match(*dateHeader);
    if (!match.hasMatch()) return std::nullopt;
    static const QStringList months = {QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                       QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                       QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                       QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    // The index counts from 0 for "jan", hence the +1 below; -1 means three letters that name no
    // month.
    const qsizetype month = months.indexOf(match.captured(2).toLower());
    if (month < 0) return std::nullopt;
    const auto utc = DateTime::utc(match.captured(3).toInt(), static_cast<int>(month) + 1, match.captured(1).toInt(),
                                   match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!utc) return std::nullopt;
    // 25200 seconds are 7 hours. The shift is made in UTC and the resulting fields are then
    // relabelled as local, so the clock reading is the same whatever zone the device is in, but it
    // is not the same instant on a device outside UTC+7.
    const DateTime::Fields f = utc->addSeconds(25200).fields();
    return DateTime::local(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

// Just the exact text "0" counts as no store; "00" would be kept as a scope.
QString storeScopeOf(const QString& locationId) {
    const QString scope = locationId.trimmed();
    return scope == QLatin1String("0") ? QString() : scope;
}

StoreScopeMissing::StoreScopeMissing(const QString& operation)
    : std::runtime_error(
          ("StoreScopeMissing(" + operation + "): no store selected, store-scoped API not called").toStdString()),
      _operation(operation) {}

QString StoreScopeMissing::toString() const {
    return QString::fromUtf8(what());
}

// The returned scope is trimmed, so send it in the request instead of the raw id.
QString requireStoreScope(const QString& locationId, const QString& operation) {
    const QString scope = storeScopeOf(locationId);
    if (scope.isEmpty()) throw StoreScopeMissing(operation);
    return scope;
}

// With base "cdn/x/", the path "/img/a.png" and an http address with that same path both give
// "cdn/x/img/a.png".
QString resolveMediaUrl(const QString& path, const QString& base) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty()) return {};
    if (trimmed.startsWith(QLatin1String("blob:"), Qt::CaseInsensitive) ||
        trimmed.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return trimmed;
    QString root = base.trimmed();
    while (root.endsWith(QLatin1Char('/'))) root.chop(1);
    // Stops at the first slash after the host, so a port is dropped along with the host while the
    // path and what follows it stay.
    static const QRegularExpression origin(QStringLiteral("^https?://[^/]*"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString rest = trimmed;
    rest.remove(origin);
    while (rest.startsWith(QLatin1Char('/'))) rest.remove(0, 1);
    // An address with a host but no path names no file, so it gives "" and not the bare base.
    if (rest.isEmpty()) return {};
    return root.isEmpty() ? rest : root + QLatin1Char('/') + rest;
}

// Walks the raw text from one string token to the next, so digits inside a text value are not
// taken for a number. For example, {"orderId" : 12345678901234567} becomes
// {"orderId":"12345678901234567"}, losing the blanks around the colon.
QByteArray sanitizeBigIds(QByteArrayView text) {
    const char* s = text.data();
    const qsizetype n = text.size();
    auto isKeyChar = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };

    QByteArray out;
    qsizetype copied = 0;  // text before this index is already in `out` (or needs no change)
    qsizetype i = 0;
    while (i < n) {
        if (s[i] != '"') {
            ++i;
            continue;
        }
        // A string token: find its end, noting whether it is a plain key.
        qsizetype j = i + 1;
        bool plain = true;
        while (j < n && s[j] != '"') {
            if (s[j] == '\\') {
                plain = false;
                // Skips the escaped character too, so that an escaped quote does not end the
                // token. This can carry j past n, which the check after the loop catches.
                j += 2;
                continue;
            }
            if (!isKeyChar(s[j])) plain = false;
            ++j;
        }
        if (j >= n) break;  // unterminated: leave the rest to the decoder
        const qsizetype length = j - i - 1;
        // Looks at the last two letters only: "id", "customerId" and also "paid" match, "ID" does
        // not.
        if (plain && length >= 2 && s[j - 1] == 'd' && (s[j - 2] == 'i' || s[j - 2] == 'I')) {
            qsizetype k = j + 1;
            while (k < n && isSpace(s[k])) ++k;
            // The colon tells a key from a value: in "type": "id" the second token stops here.
            if (k < n && s[k] == ':') {
                ++k;
                while (k < n && isSpace(s[k])) ++k;
                const qsizetype numberStart = k;
                if (k < n && s[k] == '-') ++k;
                const qsizetype digitsStart = k;
                while (k < n && isDigit(s[k])) ++k;
                qsizetype after = k;
                while (after < n && isSpace(s[after])) ++after;
                // The sign is not counted as a digit but is kept in the text. Requiring a comma or
                // closing bracket next leaves fractions and exponents alone: 1234567890123456.5
                // stays a number.
                if (k - digitsStart >= 16 && after < n && (s[after] == ',' || s[after] == '}' || s[after] == ']')) {
                    if (out.isEmpty()) out.reserve(n + 64);
                    // Copies everything since the last rewrite up to the key's closing quote, then
                    // adds the colon and the quoted digits. `copied` and `i` both move past the
                    // number, so nothing is written twice or lost.
                    out.append(s + copied, j + 1 - copied);
                    out.append(":\"", 2);
                    out.append(s + numberStart, k - numberStart);
                    out.append('"');
                    copied = k;
                    i = k;
                    continue;
                }
            }
        }
        i = j + 1;
    }
    // Any rewrite moves `copied` past 0, so here the input is returned byte for byte.
    if (copied == 0) return text.toByteArray();
    out.append(s + copied, n - copied);
    return out;
}

std::optional<Json> safeJsonDecode(QByteArrayView text) {
    if (!text.isValidUtf8()) {
        // Going through QString puts replacement characters where the bytes were malformed. The
        // result is valid UTF-8, so the recursion goes one level deep.
        const QByteArray repaired = QString::fromUtf8(text).toUtf8();
        return safeJsonDecode(repaired);
    }
    // One pass that applies the large-id rule of sanitizeBigIds while parsing.
    return parseKeepingBigIds(text);
}

std::optional<QString> serverRejectionCode(const HttpError& error) {
    if (!error.response()) return std::nullopt;
    const int status = error.response()->statusCode;
    // Unauthorized, timeout, too early and too many requests may pass when the same request is
    // sent later, so they are not permanent.
    if (status < 400 || status > 499 || status == 401 || status == 408 || status == 425 || status == 429)
        return std::nullopt;
    const Json& body = error.response()->data();
    if (!body.is_object()) return std::nullopt;
    return optStr(json::member(body, "message"));
}

// Rethrowing is how the type behind the pointer is found. Errors other than HttpError, such as
// StoreScopeMissing or V3ReplyFormatError, give nothing.
std::optional<QString> serverRejectionCode(const std::exception_ptr& error) {
    if (!error) return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& httpError) {
        return serverRejectionCode(httpError);
    } catch (...) {
        return std::nullopt;
    }
}

V3NotImplemented::V3NotImplemented()
    : std::logic_error("V3 getOrderByCode chưa được triển khai (Pha 2/3). Xem docs/migrate-api-v3.md") {}

// Declared [[noreturn]], so it must throw on every path; a function that returns a value can then
// consist of this call alone.
void todo() {
    throw V3NotImplemented();
}

}  // namespace vyk::v3
