/*
 * Checks that generated ids consist of a prefix, a millisecond count and a two-digit suffix, and
 * that the count behind them never repeats within the process. _msSince2011 moves ahead of the
 * clock when called faster than it ticks, so order and uniqueness hold even for calls in the same
 * millisecond or from several threads. The last test covers asId, which turns JSON values into id
 * text.
 */
#include "domain/ids.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <set>
#include <thread>

#include "domain/json.h"

using vyk::Json;

namespace {

TEST(Ids, GenNextIdIsPrefixMillisecondsAndTwoDigitSuffix) {
    const QString id = vyk::genNextId(QStringLiteral("4821"));
    // The first group is greedy but must leave two digits for the second, so the suffix is the
    // last two digits.
    static const QRegularExpression shape(QStringLiteral("^4821(\\d+)(\\d\\d)$"));
    const auto match = shape.match(id);
    ASSERT_TRUE(match.hasMatch()) << id.toStdString();
    // The suffix runs from 01 to 99 and is zero padded, which keeps the id length fixed; 00 is not
    // used.
    const int suffix = id.right(2).toInt();
    EXPECT_GE(suffix, 1);
    EXPECT_LE(suffix, 99);
    // 2011-11-11 is more than 10^11 ms ago: 12 digits of milliseconds.
    EXPECT_EQ(id.size(), 4 + 12 + 2);
}

TEST(Ids, EmptyPrefixStartsWithTheMillisecondCount) {
    const std::int64_t before = vyk::_msSince2011();
    const QString id = vyk::genNextId(QString());
    // Cutting the two suffix digits leaves the bare count, as there is no prefix to skip.
    const std::int64_t ms = id.left(id.size() - 2).toLongLong();
    // Only six leading digits are compared, because time passes between the calls: in a 12-digit
    // count they change once per 1,000,000 ms, about 17 minutes.
    EXPECT_TRUE(id.startsWith(QString::number(before + 1).left(6))) << id.toStdString();
    EXPECT_GT(ms, before);
}

TEST(Ids, MillisecondsStrictlyIncreaseWithinTheSameMillisecond) {
    const std::int64_t a = vyk::_msSince2011();
    const std::int64_t b = vyk::_msSince2011();
    const std::int64_t c = vyk::_msSince2011();
    EXPECT_GT(b, a);
    EXPECT_GT(c, b);
    // Calls faster than the clock ticks differ by exactly one.
    std::int64_t previous = vyk::_msSince2011();
    // The clock may tick between two calls and hide the step of one, so up to 1000 pairs are tried
    // until one shows it.
    bool sawStep = false;
    for (int i = 0; i < 1000 && !sawStep; ++i) {
        const std::int64_t next = vyk::_msSince2011();
        sawStep = next == previous + 1;
        previous = next;
    }
    EXPECT_TRUE(sawStep);
}

TEST(Ids, MillisecondsStayUniqueAcrossThreads) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<std::int64_t>> issued(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&issued, t] {
            // Each thread appends only to its own inner vector, and the outer one is sized
            // beforehand, so the test needs no lock.
            for (int i = 0; i < kPerThread; ++i) issued[static_cast<std::size_t>(t)].push_back(vyk::_msSince2011());
        });
    for (auto& thread : threads) thread.join();
    // A set drops duplicates, so 4 * 2000 calls must leave 8000 entries.
    std::set<std::int64_t> all;
    for (const auto& list : issued) all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
}

// Null gives an empty id, and strings are kept as they are, outer spaces included.
TEST(Ids, AsIdReadsAnyJsonValue) {
    EXPECT_EQ(vyk::asId(Json()), QString());
    EXPECT_EQ(vyk::asId(Json(5)), QStringLiteral("5"));
    EXPECT_EQ(vyk::asId(Json(123456789012345LL)), QStringLiteral("123456789012345"));
    EXPECT_EQ(vyk::asId(Json(" a1 ")), QStringLiteral(" a1 "));
    EXPECT_EQ(vyk::asId(Json(true)), QStringLiteral("true"));
    EXPECT_EQ(vyk::asId(Json(1.5)), QStringLiteral("1.5"));
}

}  // namespace
