#pragma once

#include <QString>
#include <optional>

namespace vyk {

/// Deployment addresses of the two web pages the terminal opens, kept beside
/// the API's default addresses (ApiConfig).
struct WebLinkHosts {
    /// The back office's host: the terminal's token may be sent there (and to
    /// the current API's host), never elsewhere.
    static constexpr const char* kBackOfficeHost = "admin.vyk-pos.vn";
};

/// application/x-www-form-urlencoded value: a blank becomes "+", reserved
/// characters are percent-encoded.
QString formEncode(const QString& value);

/// True when the address already carries a query or a fragment ("?" or "#").
bool carriesTicket(const QString& address);

/// The back-office sign-on address: the address without trailing "/", then
/// "/sso#token=…[&domain=…][&location=…]". The token travels in the fragment,
/// which browsers keep out of the request line.
QString backOfficeSsoUrl(const QString& address, const QString& domain, const QString& locationId,
                         const QString& token);

/// The address to open for the back office, or none. Only http(s) addresses
/// open; one that carries its own ticket opens unchanged; otherwise the token is
/// added, but only for https on the current API's host (taken from
/// `apiBaseUrl`) or on `backOfficeHost` (http is allowed on loopback).
std::optional<QString> backOfficeOpenUrl(
    const QString& address, const QString& domain, const QString& locationId, const QString& token,
    const QString& apiBaseUrl, const QString& backOfficeHost = QString::fromLatin1(WebLinkHosts::kBackOfficeHost));

/// The support-chat service of this build (VYK_SUPPORT_CHAT_BASE_URL).
QString defaultSupportChatBaseUrl();

/// "<chat address>/chat/<channel key as one path segment>#token=<form-encoded
/// token>". Throws UnsafePathSegment for a key of "", "." or "..".
QString supportChatUrl(const QString& chatToken, const QString& channelKey,
                       const QString& chatBaseUrl = defaultSupportChatBaseUrl());

}  // namespace vyk
