#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>

#include <QString>
#include <QStringList>

namespace vyk {

/// How a failed push is recorded: whether the server was not reached at all,
/// the reason stored on the row, and whether it is worth retrying on a timer.
struct SyncFailure {
    bool network = false;
    QString reason;
    bool transient = false;
    bool operator==(const SyncFailure&) const = default;
};

/// Back-off policy of the upload queue: how long a failed row waits before its
/// next automatic try, and which stored failure reasons are worth retrying on a
/// timer. All members are pure.
class SyncBackoff {
public:
    /// A retriable row stays "PENDING" while its attempts stay below this; the
    /// failure that reaches it parks the row as "FAILED".
    static constexpr std::int64_t kRetryLimit = 5;

    /// Reason stored for a failure without any answer from the server.
    static const QString kNetworkUnavailable;
    /// Prefix of the reason stored for a server outage (5xx, 404, 408, 425, 429).
    static const QString kServerUnavailable;

    /// Wait before try number `attempt` (failures counted so far, including the
    /// one just recorded): 10 s for 1 or less, 30 s, 60 s, 300 s, then 900 s from
    /// 5 on, times 1 + 0.2 × spread with the spread clamped to [−1, 1]. A NaN
    /// spread counts as 0.
    static std::chrono::microseconds delay(std::int64_t attempt, double spread);

    /// Whether a stored failure reason (trimmed; absent or blank → false) names
    /// a passing outage: the network or server-unavailable reasons, a server
    /// lock time-out, a "server_error_" code, the transport error texts of the
    /// HTTP client, or a legacy "status code of 5xx" text.
    static bool isTransient(const std::optional<QString>& reason);

    /// Sorts an error raised by a push: transport failures and time-outs are
    /// network failures; replies of 5xx, 404, 408, 425 or 429 a server outage;
    /// any other reply "HTTP <status>"; anything else its own text, lasting.
    static SyncFailure classify(const std::exception_ptr& error);

    /// Texts that the HTTP client's error messages carry for a connection
    /// time-out, a send time-out, a receive time-out, a connection error and a
    /// failed socket. Rows stored with such a text count as transient.
    static const QStringList& transportErrorMarkers();
};

}  // namespace vyk
