/*
 * Finds a store's logo by building an ordered list of addresses and trying them until one yields
 * an image. logoCandidates makes the list from the API origin, the store's own path and its id;
 * loadLocationLogoBytes then decodes or downloads each entry and checks the bytes with
 * isReadableImage. A candidate that fails in any of these steps gives way to the next one.
 */
#include "application/sign_in/location_logo.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QImageReader>
#include <QUrl>

#include "data/remote/api_config.h"
#include "data/remote/http_client.h"
#include "data/remote/http_error.h"
#include "data/remote/http_response.h"
#include "data/remote/path_segment.h"

namespace vyk {
namespace {

constexpr int kMaxLogoSide = 4096;
constexpr std::chrono::milliseconds kLogoTimeout{10000};

bool isWebAddress(const QString& text) {
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Takes what follows the first comma as Base64. Characters outside that alphabet end the decoding
// with an error, so a damaged or differently encoded payload gives none instead of broken bytes.
std::optional<QByteArray> decodeDataUrl(const QString& candidate) {
    const qsizetype comma = candidate.indexOf(QLatin1Char(','));
    if (comma <= 0) return std::nullopt;
    const QByteArray encoded = candidate.mid(comma + 1).toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
    return decoded.decoded;
}

std::shared_ptr<HttpClient> anonymousClient() {
    HttpClientOptions options;
    options.connectTimeout = kLogoTimeout;
    options.receiveTimeout = kLogoTimeout;
    options.replyType = HttpReplyType::bytes;
    return HttpClient::create(std::move(options));
}

QCoro::Task<std::optional<QByteArray>> fetch(std::shared_ptr<HttpClient> client, QString address) {
    HttpRequest request;
    request.path = address;
    request.replyType = HttpReplyType::bytes;
    // Shared between this coroutine and the data callback, so both stay valid for as long as the
    // request holds the callback.
    auto body = std::make_shared<QByteArray>();
    auto tooLong = std::make_shared<bool>(false);
    request.onData = [body, tooLong](QByteArrayView chunk) {
        // Tested before the chunk is added, so the body stays within the limit: with 2,000,000
        // bytes held, a chunk of 100,000 would pass 2,097,152 and is refused, while a reply of
        // exactly 2 MiB fits.
        if (body->size() + chunk.size() > kMaxLogoBytes) {
            *tooLong = true;
            return false;
        }
        body->append(chunk.data(), chunk.size());
        return true;
    };
    bool failed = false;
    try {
        co_await client->send(std::move(request));
    } catch (const std::exception&) {
        failed = true;
    }
    // The flag is checked besides the exception, so a reply that was cut off counts as none
    // whether send throws or returns normally.
    if (failed || *tooLong || body->isEmpty()) co_return std::nullopt;
    co_return *body;
}

}  // namespace

QString apiOrigin(const ApiConfig& config) {
    const QUrl url(config.v3BaseUrl.trimmed());
    if (url.isValid() && !url.host().isEmpty() &&
        (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))) {
        return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
            .toString(QUrl::StripTrailingSlash);
    }
    return QStringLiteral("https://") + QLatin1String(ApiConfig::kDefaultV3Host);
}

QStringList logoCandidates(const QString& origin, const QString& locationId, const std::optional<QString>& logoPath) {
    QStringList candidates;
    auto add = [&candidates](const QString& candidate) {
        if (!candidate.isEmpty() && !candidates.contains(candidate)) candidates.append(candidate);
    };
    QString path = logoPath.value_or(QString()).trimmed();
    const QString fallback = locationId.isEmpty() ? QString()
                                                  : origin + QStringLiteral("/api/location/") +
                                                        pathSegment(locationId) + QStringLiteral("/image");
    if (!path.isEmpty()) {
        if (path.startsWith(QLatin1String("data:")) || isWebAddress(path)) {
            // used as it is
        } else if (path.startsWith(QLatin1String("//"))) {
            // This test must stand before the one for a single "/", which would match too and join
            // the address to the origin.
            path = QStringLiteral("https:") + path;
        } else if (path.startsWith(QLatin1Char('/'))) {
            add(origin + path);
        } else {
            const QUrl parsed(path);
            if (!parsed.isValid() || parsed.scheme().isEmpty()) add(origin + QLatin1Char('/') + path);
        }
        add(path);
    }
    // Comes last, so the store's own path is preferred; without a location id it is empty and add
    // drops it.
    add(fallback);
    return candidates;
}

std::optional<QString> resolveLogoUrl(const QString& origin, const QString& locationId,
                                      const std::optional<QString>& logoPath) {
    const QStringList candidates = logoCandidates(origin, locationId, logoPath);
    if (candidates.isEmpty()) return std::nullopt;
    return candidates.first();
}

bool isReadableImage(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The reader gives the size before the pixels are decoded, so an image over 4096 on either
    // side is refused without that work. A format that cannot tell its size in advance is refused
    // as well.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxLogoSide || size.height() > kMaxLogoSide) return false;
    return !reader.read().isNull();
}

QCoro::Task<std::optional<QByteArray>> loadLocationLogoBytes(QStringList candidates) {
    std::shared_ptr<HttpClient> client;
    for (const QString& candidate : candidates) {
        std::optional<QByteArray> bytes;
        if (candidate.startsWith(QLatin1String("data:"))) {
            bytes = decodeDataUrl(candidate);
        } else if (isWebAddress(candidate)) {
            // Made at the first web address and reused for later ones; a list with just "data:"
            // entries needs no client.
            if (!client) client = anonymousClient();
            bytes = co_await fetch(client, candidate);
        }
        if (bytes && isReadableImage(*bytes)) co_return bytes;
    }
    co_return std::nullopt;
}

}  // namespace vyk
