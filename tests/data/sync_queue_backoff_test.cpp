/*
 * Pins the retry delays and the sorting of error texts into passing and lasting causes. Both
 * functions are called statically with plain values, so no database or clock is involved. The
 * delay cases cover the ladder, the spread and out-of-range input, and the text cases cover
 * trimming, letter case and partial matches.
 */
#include "data/sync/sync_backoff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vyk::SyncBackoff;
using namespace std::chrono_literals;

namespace {

TEST(SyncBackoffDelay, LadderTimesSpreadClampedToTwentyPercent) {
    struct Case {
        std::int64_t attempt;
        double spread;
        std::chrono::microseconds expected;
    };
    // Each expected time is the ladder step times (1 + 0.2 * spread), with spread held to -1..1.
    // For {2, 0.5} that is 30 s * 1.1 = 33 s, and {0, 5} counts as spread 1, giving 10 s * 1.2 =
    // 12 s. Attempts below 1 use the first step and those above 5 the last, even at the limits of
    // the integer type.
    const Case cases[] = {
        {-3, 0, 10s}, {0, 0, 10s},   {1, 0, 10s},      {2, 0, 30s},          {3, 0, 60s},
        {4, 0, 300s}, {5, 0, 900s},  {7, 1, 1080s},    {4, -1, 240s},        {0, 5, 12s},
        {3, -7, 48s}, {2, 0.5, 33s}, {6, -0.25, 855s}, {INT64_MAX, 0, 900s}, {INT64_MIN, 1, 12s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SyncBackoff::delay(c.attempt, c.spread), c.expected) << c.attempt << " " << c.spread;
    }
    // NaN counts as no spread, while infinity is clamped to 1: 60 s * 1.2 = 72 s.
    EXPECT_EQ(SyncBackoff::delay(3, std::numeric_limits<double>::quiet_NaN()), 60s);
    EXPECT_EQ(SyncBackoff::delay(3, std::numeric_limits<double>::infinity()), 72s);
}

TEST(SyncBackoffDelay, AnySpreadInRangeStaysWithinTwentyPercentOfItsBase) {
    // A step of 0.125 is exact in binary, so the loop visits -1 to 0.875 without drift.
    for (double spread = -1.0; spread < 1.0; spread += 0.125) {
        const auto d = SyncBackoff::delay(4, spread);
        EXPECT_GE(d, 240s);
        EXPECT_LE(d, 360s);
    }
}

TEST(SyncBackoffIsTransient, ClassifiesStoredReasons) {
    struct Case {
        std::optional<QString> reason;
        bool expected;
    };
    // Surrounding white space is ignored, but code-like reasons must match from their start: "x
    // server_error_busy" fails. The status phrase may stand inside a longer text, is
    // case-sensitive, and needs the number to end there, so 5030 does not pass as 503.
    const Case cases[] = {
        {std::nullopt, false},
        {QString(), false},
        {QStringLiteral("   "), false},
        {QStringLiteral("pos_error_network_unavailable"), true},
        {QStringLiteral("  pos_error_network_unavailable\n"), true},
        {QStringLiteral("pos_error_network_unavailable_x"), false},
        {QStringLiteral("  pos_error_server_unavailable — HTTP 502  "), true},
        {QStringLiteral("error_update_product_balance_lock_timeout"), true},
        {QStringLiteral("error_next_transaction_code_lock_timeout"), true},
        {QStringLiteral("server_error_busy"), true},
        {QStringLiteral("x server_error_busy"), false},
        {QStringLiteral("HTTP 400"), false},
        {QStringLiteral("pos_error_permission_denied"), false},
        {QStringLiteral("Http status error: status code of 503 from server"), true},
        {QStringLiteral("status code of 503"), true},
        {QStringLiteral("status code of 5030"), false},
        {QStringLiteral("STATUS CODE OF 503"), false},
        {QStringLiteral("status code of 404"), false},
        {QStringLiteral("request failed: connection timeout after 30 s"), true},
        {QStringLiteral("receive timeout"), true},
        {QStringLiteral("send timeout"), true},
        {QStringLiteral("connection error: host unreachable"), true},
        {QStringLiteral("SocketException: Connection refused"), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SyncBackoff::isTransient(c.reason), c.expected)
            << c.reason.value_or(QStringLiteral("<none>")).toStdString();
    }
}

}  // namespace
