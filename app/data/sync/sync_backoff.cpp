/*
 * Turns a failure count into a waiting time and decides from a stored reason's text whether the
 * failure may pass by itself. Neither changes any state, so a random spread has to come from the
 * caller.
 */
#include "data/sync/sync_backoff.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace vyk {

const QString SyncBackoff::kNetworkUnavailable = QStringLiteral("pos_error_network_unavailable");
const QString SyncBackoff::kServerUnavailable = QStringLiteral("pos_error_server_unavailable");

std::chrono::microseconds SyncBackoff::delay(std::int64_t attempt, double spread) {
    std::int64_t baseSeconds = 900;
    if (attempt <= 1)
        baseSeconds = 10;
    else if (attempt == 2)
        baseSeconds = 30;
    else if (attempt == 3)
        baseSeconds = 60;
    else if (attempt == 4)
        baseSeconds = 300;
    // Must come before the clamp, which lets a NaN through, and llround has no defined result for
    // one.
    if (std::isnan(spread)) spread = 0;
    spread = std::clamp(spread, -1.0, 1.0);
    // The spread moves the wait by at most a fifth. Attempt 3 with spread 0.5 gives 60 s × 1.1 =
    // 66 s; with −1 it gives 48 s.
    const double micros = static_cast<double>(baseSeconds) * 1e6 * (1.0 + 0.2 * spread);
    return std::chrono::microseconds(std::llround(micros));
}

const QStringList& SyncBackoff::transportErrorMarkers() {
    static const QStringList markers{
        QStringLiteral("connection timeout"), QStringLiteral("send timeout"),    QStringLiteral("receive timeout"),
        QStringLiteral("connection error"),   QStringLiteral("SocketException"),
    };
    return markers;
}

bool SyncBackoff::isTransient(const std::optional<QString>& reason) {
    const QString text = reason.value_or(QString()).trimmed();
    if (text.isEmpty()) return false;
    if (text == kNetworkUnavailable) return true;
    if (text.startsWith(kServerUnavailable)) return true;
    if (text.contains(QLatin1String("_lock_timeout"))) return true;
    if (text.startsWith(QLatin1String("server_error_"))) return true;
    for (const QString& marker : transportErrorMarkers()) {
        if (text.contains(marker)) return true;
    }
    // Transport errors of the older back ends carry the server's status this way.
    static const QRegularExpression legacy5xx(QStringLiteral(R"(status code of 5\d\d\b)"));
    // The word boundary wants exactly three digits: "status code of 503" matches, "status code of
    // 5031" does not.
    return legacy5xx.match(text).hasMatch();
}

}  // namespace vyk
