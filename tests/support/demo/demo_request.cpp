/*
 * Builds the demo server's replies and reads its requests. Successes, refusals and search pages
 * share one JSON envelope with a "success" flag and carry a Date header. The text and key helpers
 * bring values to one form, so that ids and field names can be compared however the client wrote
 * them.
 */
#include "support/demo/demo_request.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>
#include <QUrlQuery>

namespace vyk::test::demo {

QByteArray httpDate() {
    // The C locale keeps day and month names in English whatever the system language.
    return QLocale::c()
        .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
        .toLatin1();
}

FakeReply ok(const Json& data) {
    return FakeReply::json(Json{{"success", true}, {"data", data}}).withHeader("Date", httpDate());
}

FakeReply refuse(const QString& code, int status) {
    return FakeReply::json(Json{{"success", false}, {"message", code.toStdString()}}, status)
        .withHeader("Date", httpDate());
}

FakeReply searchReply(const std::vector<const Json*>& rows, const Json& params) {
    const Json& paging = json::member(params, "paging");
    const std::int64_t size = std::max<std::int64_t>(1, json::integerOr(json::member(paging, "pageSize"), 500));
    const std::int64_t number = std::max<std::int64_t>(1, json::integerOr(json::member(paging, "pageNumber"), 1));
    Json data = Json::array();
    // Pages count from 1: with size 20, page 3 starts at row 40 and ends before 60. A page past
    // the end gives an empty list.
    const std::int64_t first = (number - 1) * size;
    for (std::int64_t i = first; i < first + size && i < static_cast<std::int64_t>(rows.size()); ++i)
        data.push_back(*rows[static_cast<std::size_t>(i)]);
    Json body{{"success", true}, {"data", std::move(data)}};
    const Json& skipCount = json::member(params, "skipCount");
    // The count covers all matches, not just this page, and is left out only when skipCount is
    // true.
    if (!(skipCount.is_boolean() && skipCount.get<bool>())) body["count"] = rows.size();
    return FakeReply::json(body).withHeader("Date", httpDate());
}

QStringList segmentsOf(const RecordedRequest& request) {
    QString path = request.path;
    if (path.startsWith(QLatin1String("/api/"))) path = path.mid(5);
    QStringList segments;
    // Decoding comes after the split, so an encoded slash stays inside its segment.
    // "/api/invoice/12" gives "invoice" and "12".
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments.append(QUrl::fromPercentEncoding(part.toLatin1()));
    return segments;
}

QString queryValue(const RecordedRequest& request, const char* name) {
    return request.queryItems().queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

// The number 12 and the string "12" both give the text 12, so ids match whichever way they were
// sent.
QString textOf(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_null()) return {};
    return QString::fromStdString(value.dump());
}

QString equalFilter(const Json& params, const char* key) {
    return textOf(json::member(json::member(json::member(params, "filter"), key), "equal"));
}

// Works through nested objects and lists and leaves plain values alone. Every capital gets its own
// underscore: "customerId" becomes customer_id, but "orderID" becomes order_i_d. Keys already in
// snake_case stay as they are.
Json snakeKeys(const Json& value) {
    if (value.is_array()) {
        Json list = Json::array();
        for (const Json& item : value) list.push_back(snakeKeys(item));
        return list;
    }
    if (!value.is_object()) return value;
    Json object = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
        std::string key;
        for (char c : it.key()) {
            if (c >= 'A' && c <= 'Z') {
                key += '_';
                key += static_cast<char>(c - 'A' + 'a');
            } else {
                key += c;
            }
        }
        object[key] = snakeKeys(it.value());
    }
    return object;
}

}  // namespace vyk::test::demo
