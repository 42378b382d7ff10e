/*
 * Reads invoice rules and customer custom-field values with GET requests. Each method checks the
 * reply's envelope before using its data and throws a runtime_error naming the path when the shape
 * is wrong. HTTP errors pass to the caller, except a 403 saying the rules are unavailable, which
 * fetchBundle turns into a bundle with version "off". Changed values come one page at a time, and
 * following the cursor is left to the caller.
 */
#include "data/remote/v3/invoice_rules_gateway_v3.h"

#include <stdexcept>

#include "data/remote/http_client.h"
#include "data/remote/v3/v3_reply.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/json.h"
#include "domain/log.h"
#include "domain/rules/customer_field_value_change.h"

namespace vyk {

using namespace v3;

InvoiceRulesGatewayV3::InvoiceRulesGatewayV3(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

// The result can refer into response, so callers keep the response in a named local while they
// read it. A missing success flag is accepted; a body that is not an object or an explicit false
// throws. path serves only the error text.
const Json& InvoiceRulesGatewayV3::_data(const HttpResponse& response, const char* path) {
    const Json& body = response.data();
    const Json& success = json::member(body, "success");
    if (!body.is_object() || (success.is_boolean() && !success.get<bool>()))
        throw std::runtime_error(std::string(path) + ": unexpected response");
    return json::member(body, "data");
}

QCoro::Task<RuleBundle> InvoiceRulesGatewayV3::fetchBundle(PosIdentity identity) {
    auto client = _client;
    std::optional<HttpResponse> response;
    std::optional<HttpError> failure;
    try {
        const HttpQuery query{{QStringLiteral("locationId"), identity.locationId}};
        response = co_await client->get(QStringLiteral("invoice-rules/bundle"), query);
    } catch (const HttpError& error) {
        failure = error;
    }
    if (failure) {
        // A proxy or an older server may refuse with a plain-text body: its
        // text is the message then.
        const std::optional<HttpResponse>& reply = failure->response();
        QString message;
        if (reply && reply->data().is_object())
            message = str(json::member(reply->data(), "message"));
        else if (reply)
            message = reply->bodyText();
        // Matches by substring because the message may be a whole plain-text body with the marker
        // somewhere inside. A 403 without either marker is still thrown.
        if (failure->statusCode() == 403 && (message.contains(QLatin1String("feature_requires_mongo")) ||
                                             message.contains(QLatin1String("invoice_rules_disabled")))) {
            log::info(QStringLiteral("sync"), QStringLiteral("invoice rules off: 403"));
            RuleBundle off;
            // A version that is not empty keeps this apart from a malformed bundle, which is
            // refused below for having none.
            off.version = QStringLiteral("off");
            co_return off;
        }
        throw *failure;
    }
    const Json& body = response->data();
    const Json& success = json::member(body, "success");
    const Json& data = json::member(body, "data");
    if (!body.is_object() || (success.is_boolean() && !success.get<bool>()) || !data.is_object())
        throw std::runtime_error("invoice-rules/bundle: unexpected response");
    RuleBundle bundle = RuleBundle::fromJson(data);
    // With this check, every bundle returned has a version, so callers need not handle an empty
    // one.
    if (bundle.version.isEmpty()) throw std::runtime_error("invoice-rules/bundle: missing version");
    co_return bundle;
}

QCoro::Task<QHash<QString, QString>> InvoiceRulesGatewayV3::fetchCustomerValues(QString customerId) {
    auto client = _client;
    const HttpQuery query{{QStringLiteral("targetType"), QStringLiteral("customer")},
                          {QStringLiteral("targetId"), customerId}};
    const HttpResponse response = co_await client->get(QStringLiteral("custom-fields/values"), query);
    const Json& data = _data(response, "custom-fields/values");
    if (!data.is_array()) throw std::runtime_error("custom-fields/values: unexpected response");
    QHash<QString, QString> values;
    for (const Json& item : data) {
        if (!item.is_object()) continue;
        const QString fieldId = str(json::member(item, "field_id")).trimmed();
        const QString value = str(json::member(item, "value"));
        // A field with no value is left out rather than stored as "", so callers see it as absent.
        // If a field id repeats, the later value replaces the earlier one.
        if (fieldId.isEmpty() || value.isEmpty()) continue;
        values.insert(fieldId, value);
    }
    co_return values;
}

QCoro::Task<CustomerFieldValuesPage> InvoiceRulesGatewayV3::fetchCustomerValueChanges(
    std::optional<QString> cursor, std::int64_t limit, std::optional<QString> changedSince) {
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("custom-fields/values/customers");
    // Unset and empty filters are both left out of the query, while limit is always sent: cursor
    // "c2" with limit 50 and no start time gives cursor=c2 and limit=50.
    if (changedSince && !changedSince->isEmpty()) request.query.append({QStringLiteral("updatedSince"), *changedSince});
    if (cursor && !cursor->isEmpty()) request.query.append({QStringLiteral("cursor"), *cursor});
    request.query.append({QStringLiteral("limit"), QString::number(limit)});
    request.extra.insert(http_extra::logQuiet, true);
    auto client = _client;
    const HttpResponse response = co_await client->send(std::move(request));
    const Json& data = _data(response, "custom-fields/values/customers");
    if (!data.is_object()) throw std::runtime_error("custom-fields/values/customers: unexpected response");
    CustomerFieldValuesPage page;
    // Entries that are not objects are dropped, so a page can hold fewer items than the server
    // sent. A short page is therefore no sign of the end.
    for (const Json& item : json::member(data, "items"))
        if (item.is_object()) page.items.push_back(CustomerFieldValueChange::fromJson(item));
    // Passed back as cursor to get the following page. An empty one must end the paging, since an
    // empty cursor is not sent and the first page would be requested again.
    page.nextCursor = str(json::member(data, "next_cursor")).trimmed();
    page.serverTime = str(json::member(data, "server_time")).trimmed();
    co_return page;
}

}  // namespace vyk
