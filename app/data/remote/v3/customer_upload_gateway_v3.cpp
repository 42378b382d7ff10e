/*
 * Creates a batch of customers on the server with one POST to customer/create-multi and reads back
 * a status for each customer id. createCustomers builds a row per customer with customerJson,
 * which formats the birthday through _isoDate, and hands the reply to parseResults. A reply with
 * success false ends in an exception. A customer the reply does not mention is missing from the
 * returned map.
 */
#include "data/remote/v3/customer_upload_gateway_v3.h"

#include "data/remote/http_client.h"
#include "data/remote/v3/v3_reply.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/errors/customer_upload_batch_exception.h"
#include "domain/json.h"

namespace vyk {

using namespace v3;

CustomerUploadGatewayV3::CustomerUploadGatewayV3(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

// The day is taken in the machine's local time zone, so an instant of 1990-05-01 17:30 UTC gives
// "1990-05-02" at UTC+7.
QString CustomerUploadGatewayV3::_isoDate(const std::optional<QString>& birthday) {
    if (!birthday) return {};
    const auto date = dateOf(Json(birthday->toStdString()));
    if (!date) return {};
    const QDate local = date->toQDateTime().toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(local.year(), 4, 10, QLatin1Char('0'))
        .arg(local.month(), 2, 10, QLatin1Char('0'))
        .arg(local.day(), 2, 10, QLatin1Char('0'));
}

// Unset text fields go out as "", while the category goes through json::optionalText. The
// wholesale flag is the text "1" or "0", not a JSON boolean.
Json CustomerUploadGatewayV3::customerJson(const Customer& customer) const {
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QString()).toStdString(); };
    Json row = Json::object();
    row["customer_id"] = customer.customerId.toStdString();
    row["customer_code"] = text(customer.customerCode);
    row["customer_full_name"] = customer.customerName.toStdString();
    row["mobile"] = text(customer.customerPhone);
    row["contact_phone"] = text(customer.landline);
    row["customer_category_id"] = json::optionalText(customer.customerCategoryId);
    row["email"] = text(customer.email);
    row["address"] = text(customer.address);
    row["birthday"] = _isoDate(customer.birthday).toStdString();
    row["notes"] = text(customer.note);
    row["is_close_partner"] = customer.isWholesale ? "1" : "0";
    row["customer_type"] = "1";
    return row;
}

std::map<QString, CustomerUploadResult> CustomerUploadGatewayV3::parseResults(const Json& body) const {
    const Json* list = nullptr;
    if (body.is_object()) {
        const Json& data = json::member(body, "data");
        if (data.is_object())
            list = &json::member(data, "results");
        else if (data.is_array())
            list = &data;
    }
    // Reached with null when "data" is absent, a scalar, or an object without "results". An empty
    // array is not null, so it is kept and gives an empty map.
    if (!list || list->is_null()) list = &json::member(body, "results");
    std::map<QString, CustomerUploadResult> results;
    if (!list->is_array()) return results;
    for (const Json& item : *list) {
        if (!item.is_object()) continue;
        const QString customerId = str(pick(item, {"customer_id", "customerId"})).trimmed();
        // A row without an id cannot be matched to a customer, so it is skipped. If an id occurs
        // twice, the later row wins.
        if (customerId.isEmpty()) continue;
        results[customerId] = CustomerUploadResult{
            .customerId = customerId,
            .status = CustomerUploadResult::statusFromText(str(json::member(item, "status")).trimmed())};
    }
    return results;
}

QCoro::Task<std::map<QString, CustomerUploadResult>> CustomerUploadGatewayV3::createCustomers(
    PosIdentity identity, std::vector<Customer> customers) {
    if (customers.empty()) co_return {};
    Json list = Json::array();
    for (const Customer& customer : customers) list.push_back(customerJson(customer));
    Json body = Json::object();
    body["locationId"] = identity.locationId.toStdString();
    body["customers"] = std::move(list);
    // This copy keeps the client alive while the coroutine is suspended, whatever happens to the
    // member.
    auto client = _client;
    const HttpResponse response =
        co_await client->post(QStringLiteral("customer/create-multi"), HttpBody::json(std::move(body)));
    const Json& reply = response.data();
    const Json& success = json::member(reply, "success");
    // Only an explicit boolean false refuses the batch; a missing or non-boolean success still
    // goes on to parseResults.
    if (success.is_boolean() && !success.get<bool>())
        throw CustomerUploadBatchException(str(json::member(reply, "message")));
    co_return parseResults(reply);
}

}  // namespace vyk
