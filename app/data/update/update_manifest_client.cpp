/*
 * Requests the release manifest and turns the reply into an UpdateManifest. fetch() rejects an
 * unusable address before any request is sent, adds the current time to the query, and accepts the
 * body either as JSON already decoded by the HTTP client or as text it parses itself. Both routes
 * meet at the check for a JSON object.
 */
#include "data/update/update_manifest_client.h"

#include <QDateTime>
#include <QUrlQuery>

#include "data/remote/http_client.h"
#include "domain/json.h"

namespace vyk {

UpdateManifestClient::UpdateManifestClient(std::shared_ptr<HttpClient> client, std::function<qint64()> nowMs)
    : _client(std::move(client)), _nowMs(std::move(nowMs)) {}

qint64 UpdateManifestClient::defaultNowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

QUrl UpdateManifestClient::requestUrl(const QUrl& manifestUrl, qint64 nowMs) {
    QUrl url = manifestUrl;
    QUrlQuery query(url);
    // Replaces an existing "t" instead of adding a second one: "?a=1&t=5" at time 900 becomes
    // "?a=1&t=900".
    query.removeAllQueryItems(QStringLiteral("t"));
    query.addQueryItem(QStringLiteral("t"), QString::number(nowMs));
    url.setQuery(query);
    return url;
}

QCoro::Task<UpdateManifest> UpdateManifestClient::fetch(QUrl manifestUrl) {
    // The manifest decides what gets installed: only over verified TLS.
    if (!manifestUrl.isValid() || manifestUrl.host().isEmpty() ||
        manifestUrl.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        throw ManifestFormatError("manifest address is not an https address");
    // This local reference keeps the HTTP client alive across the await; nothing after it touches
    // the members.
    auto client = _client;
    HttpRequest request;
    request.method = "GET";
    request.path = requestUrl(manifestUrl, _nowMs()).toString(QUrl::FullyEncoded);
    request.replyType = HttpReplyType::json;
    const HttpResponse response = co_await client->send(std::move(request));
    std::optional<Json> document;
    if (response.dataKind == HttpResponse::DataKind::json && response.json) {
        document = *response.json;
    } else {
        // Served without a JSON content type: decode the text ourselves.
        document = json::parse(response.dataKind == HttpResponse::DataKind::bytes ? QString::fromUtf8(response.bytes)
                                                                                  : response.text);
        if (!document) throw ManifestFormatError("manifest is not JSON");
    }
    if (!document->is_object()) throw ManifestFormatError("manifest is not a JSON object");
    // The manifest is given the address as configured, without the added "t".
    co_return UpdateManifest::parse(*document, manifestUrl);
}

}  // namespace vyk
