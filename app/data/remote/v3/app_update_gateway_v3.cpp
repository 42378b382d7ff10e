/*
 * Fetches the address of the update manifest and folds a missing route, a refused reply and an
 * unacceptable address into one empty result, so the caller only has to handle exceptions for real
 * request failures.
 */
#include "data/remote/v3/app_update_gateway_v3.h"

#include "data/remote/http_client.h"
#include "data/remote/password_origin.h"
#include "data/remote/v3/v3_reply.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/json.h"

namespace vyk {

using namespace v3;

AppUpdateGatewayV3::AppUpdateGatewayV3(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

QCoro::Task<std::optional<QString>> AppUpdateGatewayV3::manifestUrl() {
    // The local copy keeps the client alive across the co_await, even if the gateway is destroyed
    // while the request runs.
    auto client = _client;
    std::optional<HttpResponse> response;
    std::optional<HttpError> failure;
    try {
        response = co_await client->get(QStringLiteral("pos/update-manifest-url"));
    } catch (const HttpError& error) {
        failure = error;
    }
    if (failure) {
        // A 404 counts as "no manifest"; a 500, for example, is thrown on to the caller.
        if (failure->statusCode() == 404) co_return std::nullopt;
        throw *failure;
    }
    const Json& body = response->data();
    if (body.is_null() || !succeeded(body)) co_return std::nullopt;
    const std::optional<QString> url = optStr(json::member(dataMap(body), "url"));
    // The terminal fetches the manifest and trusts the installer address it
    // names: only https (or this computer) without user info is followed.
    if (!url || !isSafeServerGivenAddress(*url)) co_return std::nullopt;
    co_return url;
}

QCoro::Task<std::optional<QString>> AppUpdateGatewayNone::manifestUrl() {
    co_return std::nullopt;
}

}  // namespace vyk
