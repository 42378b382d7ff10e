/*
 * Lists the picture versions of a store's products and downloads single pictures with a size cap.
 * The version list is requested first and parsed by parseVersions, which can also be used on its
 * own. Downloads are streamed into a buffer through a callback, and the outcome is judged only
 * after the request has ended.
 */
#include "data/remote/v3/product_image_gateway_v3.h"

#include <QUrl>

#include "data/remote/http_client.h"
#include "data/remote/v3/v3_reply.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/errors/product_picture_too_large.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk {

using namespace v3;

ProductImageGatewayV3::ProductImageGatewayV3(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

// No value means the reply was refused or malformed; an empty map means the server listed no
// pictures. Callers must keep the two apart. Items without an id or version are skipped, and for a
// repeated product id the last version wins.
std::optional<std::map<QString, QString>> ProductImageGatewayV3::parseVersions(const Json& body) const {
    if (!succeeded(body)) return std::nullopt;
    const Json& data = json::member(body, "data");
    if (!data.is_object()) return std::nullopt;
    const Json& items = json::member(data, "items");
    if (!items.is_array()) return std::nullopt;
    std::map<QString, QString> versions;
    for (const Json& item : items) {
        if (!item.is_object()) continue;
        const QString productId = str(json::member(item, "product_id")).trimmed();
        const Json& version = json::member(item, "version");
        if (productId.isEmpty() || version.is_null()) continue;
        versions[productId] = str(version);
    }
    return versions;
}

QCoro::Task<std::optional<std::map<QString, QString>>> ProductImageGatewayV3::listProductImageVersions(
    PosIdentity identity) {
    auto client = _client;
    std::optional<HttpResponse> response;
    std::optional<HttpError> failure;
    try {
        const HttpQuery query{{QStringLiteral("locationId"), identity.locationId}};
        response = co_await client->get(QStringLiteral("product/image-versions"), query);
    } catch (const HttpError& error) {
        failure = error;
    }
    if (failure) {
        const int status = failure->statusCode();
        // Client errors such as 403 or 404 give no list. A 401, a 5xx or anything else outside 400
        // to 499 is thrown on, so the caller sees a lapsed sign-in or a failed server as an error.
        if (status >= 400 && status <= 499 && status != 401) co_return std::nullopt;
        throw *failure;
    }
    co_return parseVersions(response->data());
}

QCoro::Task<std::optional<QByteArray>> ProductImageGatewayV3::downloadProductImage(QString imageUrl) {
    const QUrl url(imageUrl.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) co_return std::nullopt;

    // The buffer and the flag are shared with the callback, which moves into the request; shared
    // ownership keeps them valid for as long as either side exists.
    auto buffer = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    HttpRequest request;
    request.method = "GET";
    request.path = url.toString(QUrl::FullyEncoded);
    request.replyType = HttpReplyType::bytes;
    request.receiveTimeout = std::chrono::seconds(60);
    request.extra.insert(http_extra::logQuiet, true);
    request.onData = [buffer, tooLarge](QByteArrayView chunk) {
        // Tested before appending, so the buffer never grows past the cap. Exactly 16,777,216
        // bytes are accepted; one more stops the download.
        if (buffer->size() + chunk.size() > kMaxPictureBytes) {
            *tooLarge = true;
            return false;  // stop reading: the picture is not kept
        }
        buffer->append(chunk);
        return true;
    };
    auto client = _client;
    std::optional<HttpError> failure;
    try {
        co_await client->send(std::move(request));
    } catch (const HttpError& error) {
        failure = error;
    }
    // Must come before the failure check: stopping the read may itself end the request with an
    // error, which would hide the real cause.
    if (*tooLarge) {
        log::warn(QStringLiteral("image"), QStringLiteral("product picture over 16 MiB dropped"));
        // Not "no picture": the caller keeps the picture it already has.
        throw ProductPictureTooLarge();
    }
    if (failure) {
        if (failure->statusCode() == 404) co_return std::nullopt;
        throw *failure;
    }
    if (buffer->isEmpty()) co_return std::nullopt;
    co_return *buffer;
}

}  // namespace vyk
