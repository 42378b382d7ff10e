/*
 * Builds the addresses of the back office and the support chat, with their tokens placed in the
 * fragment. backOfficeOpenUrl is the guarded entry: it checks the scheme and host, then either
 * returns the address as it stands or lets backOfficeSsoUrl add the token. backOfficeSsoUrl itself
 * checks no host, so callers that use it directly must have decided that the token may go there.
 */
#include "core/web_links.h"

#include "core/build_info.h"

#include <QHostAddress>
#include <QStringList>
#include <QUrl>

#include "data/remote/path_segment.h"

namespace vyk {
namespace {

QString withoutTrailingSlashes(QString address) {
    while (address.endsWith(QLatin1Char('/'))) address.chop(1);
    return address;
}

bool isLoopback(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

/// The token may go to this address: https on a trusted host, or http on loopback.
bool mayCarryToken(const QUrl& url, const QString& apiBaseUrl, const QString& backOfficeHost) {
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    if (scheme == QLatin1String("http") && isLoopback(host)) return true;
    if (scheme != QLatin1String("https") || host.isEmpty()) return false;
    // An API address without a scheme, such as "api.example", parses as a path and has no host.
    // The test for an empty host below keeps it from matching. Hosts must be equal in full, so a
    // subdomain does not match.
    const QString apiHost = QUrl(apiBaseUrl.trimmed()).host().toLower();
    return (!apiHost.isEmpty() && host == apiHost) || (!backOfficeHost.isEmpty() && host == backOfficeHost.toLower());
}

}  // namespace

// Blanks are left out of the percent-encoding and replaced afterwards. A real "+" is "%2B" by
// then, so the two stay apart: "a b+c" becomes "a+b%2Bc".
QString formEncode(const QString& value) {
    QByteArray encoded = QUrl::toPercentEncoding(value, QByteArrayLiteral(" "));
    encoded.replace(' ', '+');
    return QString::fromLatin1(encoded);
}

bool carriesTicket(const QString& address) {
    return address.contains(QLatin1Char('?')) || address.contains(QLatin1Char('#'));
}

QString backOfficeSsoUrl(const QString& address, const QString& domain, const QString& locationId,
                         const QString& token) {
    QStringList parameters{QStringLiteral("token=") + formEncode(token)};
    if (!domain.isEmpty()) parameters << QStringLiteral("domain=") + formEncode(domain);
    if (!locationId.isEmpty()) parameters << QStringLiteral("location=") + formEncode(locationId);
    return withoutTrailingSlashes(address.trimmed()) + QStringLiteral("/sso#") + parameters.join(QLatin1Char('&'));
}

std::optional<QString> backOfficeOpenUrl(const QString& address, const QString& domain, const QString& locationId,
                                         const QString& token, const QString& apiBaseUrl,
                                         const QString& backOfficeHost) {
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Anything but a web page (file:, javascript:, a program's scheme) never opens.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    // Comes before the token test, so an address with its own query or fragment opens even when
    // there is no token. Nothing is added to it, hence no host check.
    if (carriesTicket(trimmed)) return trimmed;
    if (token.isEmpty() || !mayCarryToken(url, apiBaseUrl, backOfficeHost)) return std::nullopt;
    return backOfficeSsoUrl(trimmed, domain, locationId, token);
}

QString defaultSupportChatBaseUrl() {
    return QString::fromUtf8(build_info::supportChatBaseUrl);
}

QString supportChatUrl(const QString& chatToken, const QString& channelKey, const QString& chatBaseUrl) {
    return withoutTrailingSlashes(chatBaseUrl) + QStringLiteral("/chat/") + pathSegment(channelKey) +
           QStringLiteral("#token=") + formEncode(chatToken);
}

}  // namespace vyk
