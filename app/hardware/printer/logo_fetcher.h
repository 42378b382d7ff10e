#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

namespace vyk {

/// Bounds of one logo download.
struct LogoFetchLimits {
    std::chrono::milliseconds timeout{std::chrono::seconds(10)};  ///< the whole fetch, body included
    qint64 maxBytes = 2 * 1024 * 1024;
    int maxRedirects = 5;
};

/// Loads a store logo from the URL the server gives, guarded: only http,
/// https and "data:" URLs; no credentials or cookies are sent; redirects
/// only to http(s); at most `maxBytes` within `timeout`. Used by receipts
/// and by the screens that show the store logo.
class LogoFetcher {
public:
    /// The bytes, or none when the URL is refused, the fetch fails, the
    /// status is not 2xx or the body is empty (each logged, tag "print").
    static QCoro::Task<std::optional<QByteArray>> fetch(QString url, LogoFetchLimits limits = {});
};

}  // namespace vyk
