/*
 * Drives the static AppLog through a sink in memory and a clock set by hand, then compares the
 * lines that come out. Records wait in a queue, with repeated warnings and errors folded into a
 * count, and reach the sink by an explicit flush, a timer or an error. The log is shared by the
 * whole process, so the fixture installs it before a test and resets it afterwards; the overflow
 * tests reset it earlier to let the queue fill.
 */
#include "core/app_log.h"

#include <gtest/gtest.h>

#include "domain/log.h"
#include "log_test_support.h"

namespace vyk {
namespace {

using testing::CapturingLogSink;
using testing::processEventsUntil;

/// The log with a sink in memory and a clock the test moves. The flush timer
/// is an hour away unless a test says otherwise, so only explicit flushes and
/// errors write.
class AppLogTest : public ::testing::Test {
protected:
    void SetUp() override { install(std::chrono::hours(1)); }
    void TearDown() override { AppLog::reset(); }

    // The clock lambda reads now at call time, so assigning to now moves the log's time.
    void install(std::chrono::milliseconds flushEvery) {
        sink = std::make_shared<CapturingLogSink>();
        AppLog::install(
            sink, [this] { return now; }, flushEvery);
    }

    QStringList flushedLines() {
        AppLog::flush().waitForFinished();
        return sink->lines();
    }

    /// The part of a line after the time.
    static QString body(const QString& line) { return line.section(u' ', 1); }

    DateTime start = *DateTime::local(2025, 3, 1, 8, 0, 0);
    DateTime now = start;
    std::shared_ptr<CapturingLogSink> sink;
};

// The error pushes out the whole queue, so the earlier info line arrives in the same batch and
// ahead of it.
TEST_F(AppLogTest, InfoWaitsForTheFlushAndErrorIsWrittenAtOnce) {
    AppLog::info(QStringLiteral("boot"), QStringLiteral("starting"));
    EXPECT_TRUE(sink->batches.isEmpty());
    AppLog::error(QStringLiteral("zone"), QStringLiteral("uncaught zone error"), QStringLiteral("StateError: bad"));
    ASSERT_EQ(sink->batches.size(), 1);
    EXPECT_EQ(sink->lines(), (QStringList{QStringLiteral("2025-03-01T08:00:00.000+07:00 I boot  starting"),
                                          QStringLiteral("2025-03-01T08:00:00.000+07:00 E zone  uncaught zone error: "
                                                         "StateError: bad")}));
}

TEST_F(AppLogTest, FlushTimerWritesTheQueueAfterTheDelay) {
    AppLog::reset();
    install(std::chrono::milliseconds(10));
    AppLog::info(QStringLiteral("sync"), QStringLiteral("pulled"));
    ASSERT_TRUE(processEventsUntil([&] { return !sink->batches.isEmpty(); }));
    EXPECT_EQ(sink->lines(), QStringList{QStringLiteral("2025-03-01T08:00:00.000+07:00 I sync  pulled")});
}

// The calls span 0 to 9.9 s, inside one window: the first is written in full, the other 99 only
// raise its count.
TEST_F(AppLogTest, RepeatedWarningsCollapseIntoOneSummary) {
    for (int i = 0; i < 100; ++i) {
        now = start.addMilliseconds(i * 100);
        AppLog::warn(QStringLiteral("http"), QStringLiteral("ping failed"), QStringLiteral("SocketError: refused"));
    }
    now = start.addSeconds(60);
    const QStringList lines = flushedLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("2025-03-01T08:00:00.000+07:00 W http  ping failed: SocketError: refused"));
    EXPECT_EQ(lines[1], QStringLiteral("2025-03-01T08:01:00.000+07:00 W http  ping failed (repeated 99 times)"));
}

// Nothing was folded into the first burst, so its end writes no line.
TEST_F(AppLogTest, ASingleWarningLeavesNoSummary) {
    AppLog::warn(QStringLiteral("http"), QStringLiteral("ping failed"));
    now = start.addSeconds(120);
    AppLog::warn(QStringLiteral("http"), QStringLiteral("ping failed"));
    const QStringList lines = flushedLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(body(lines[1]), QStringLiteral("W http  ping failed"));
}

// The error text helps decide whether records match, so locked and full open separate bursts. The
// clock stands still, so it is the flush that closes the burst and writes its summary.
TEST_F(AppLogTest, DifferentErrorsDoNotCollapse) {
    AppLog::warn(QStringLiteral("db"), QStringLiteral("write failed"), QStringLiteral("E: locked"));
    AppLog::warn(QStringLiteral("db"), QStringLiteral("write failed"), QStringLiteral("E: full"));
    AppLog::warn(QStringLiteral("db"), QStringLiteral("write failed"), QStringLiteral("E: full"));
    const QStringList lines = flushedLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(body(lines[2]), QStringLiteral("W db    write failed (repeated 1 times)"));
}

// At 59,980 ms only 20 ms of the window are left, which keeps the real wait short. The flush timer
// is an hour off, so the burst's own timer must deliver the summary.
TEST_F(AppLogTest, ABurstTimerWritesTheSummaryWhenTheWindowEnds) {
    AppLog::warn(QStringLiteral("sync"), QStringLiteral("drain failed"));
    // Fold one more a moment before the window ends, then let the time pass.
    now = start.addMilliseconds(59'980);
    AppLog::warn(QStringLiteral("sync"), QStringLiteral("drain failed"));
    now = start.addSeconds(61);
    ASSERT_TRUE(processEventsUntil([&] { return sink->lines().size() == 2; }));
    EXPECT_EQ(body(sink->lines()[1]), QStringLiteral("W sync  drain failed (repeated 1 times)"));
}

// The repeat only raises the count, so a run of equal errors does not cause a write per error.
TEST_F(AppLogTest, AFoldedErrorDoesNotFlush) {
    AppLog::error(QStringLiteral("zone"), QStringLiteral("boom"));
    ASSERT_EQ(sink->batches.size(), 1);
    AppLog::error(QStringLiteral("zone"), QStringLiteral("boom"));
    EXPECT_EQ(sink->batches.size(), 1);
}

TEST_F(AppLogTest, The65thBurstClosesTheOldestFirst) {
    AppLog::warn(QStringLiteral("lan"), QStringLiteral("w0"));
    AppLog::warn(QStringLiteral("lan"), QStringLiteral("w0"));
    for (int i = 1; i <= 64; ++i) AppLog::warn(QStringLiteral("lan"), QStringLiteral("w%1").arg(i));
    const QStringList lines = flushedLines();
    ASSERT_EQ(lines.size(), 66);
    EXPECT_EQ(body(lines[63]), QStringLiteral("W lan   w63"));
    EXPECT_EQ(body(lines[64]), QStringLiteral("W lan   w0 (repeated 1 times)"));
    EXPECT_EQ(body(lines[65]), QStringLiteral("W lan   w64"));
}

// The queue holds 2000 entries and the notice takes one, so 1999 records survive and the oldest is
// 2500 - 1999 + 1 = 502.
TEST_F(AppLogTest, OverflowKeepsTheNewestBehindOneNotice) {
    AppLog::reset();  // no sink: records only accumulate
    for (int i = 1; i <= 2500; ++i) AppLog::info(QStringLiteral("sync"), QStringLiteral("r%1").arg(i));
    const QList<LogRecord> queued = AppLog::queuedRecords();
    ASSERT_EQ(queued.size(), 2000);
    EXPECT_EQ(queued[0].level, LogLevel::Warn);
    EXPECT_EQ(queued[0].tag, QStringLiteral("log"));
    EXPECT_EQ(queued[0].message, QStringLiteral("log queue overflow, dropped oldest entries"));
    EXPECT_EQ(queued[1].message, QStringLiteral("r502"));
    EXPECT_EQ(queued.last().message, QStringLiteral("r2500"));
}

// The warning is the oldest record yet outlasts the info ones. It and the notice take two of the
// 2000 places, leaving 1998.
TEST_F(AppLogTest, OverflowDropsLowPriorityRecordsFirst) {
    AppLog::reset();
    AppLog::warn(QStringLiteral("db"), QStringLiteral("keep me"));
    for (int i = 1; i <= 2100; ++i) AppLog::info(QStringLiteral("sync"), QStringLiteral("r%1").arg(i));
    const QList<LogRecord> queued = AppLog::queuedRecords();
    ASSERT_EQ(queued.size(), 2000);
    EXPECT_EQ(queued[0].message, AppLog::kOverflowMessage);
    EXPECT_EQ(queued[1].message, QStringLiteral("keep me"));
}

// Logged last but written first, and without the context bracket although a context is set.
TEST_F(AppLogTest, BannerGoesToTheFrontWithoutContext) {
    AppLog::setContext(QStringLiteral("1001"), QStringLiteral("7"), QStringLiteral("an"));
    AppLog::info(QStringLiteral("nav"), QStringLiteral("opened /login"));
    AppLog::banner(QStringLiteral("VYK POS 1.2.3 starting"));
    const QStringList lines = flushedLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(body(lines[0]), QStringLiteral("I boot  VYK POS 1.2.3 starting"));
    EXPECT_EQ(body(lines[1]), QStringLiteral("I nav   [acc=1001 loc=7 user=an] opened /login"));
}

// The text is queued before the secret is known, so masking only at the info call would let it
// through.
TEST_F(AppLogTest, SecretsApplyToRecordsQueuedBeforeThem) {
    AppLog::info(QStringLiteral("auth"), QStringLiteral("token is tok-0123456789"));
    AppLog::addSecret(QStringLiteral("tok-0123456789"));
    EXPECT_EQ(body(flushedLines()[0]), QStringLiteral("I auth  token is [redacted]"));
}

TEST_F(AppLogTest, SecretRegistrationRules) {
    // Seven characters are too short to register; the nine-character ones below are accepted.
    AppLog::addSecret(QStringLiteral("1234567"));
    EXPECT_TRUE(AppLog::secrets().isEmpty());
    // Thirty-three values meet a limit of 32, so the oldest, secret-01, is pushed out.
    for (int i = 1; i <= 33; ++i) AppLog::addSecret(QStringLiteral("secret-%1").arg(i, 2, 10, QChar(u'0')));
    const QStringList secrets = AppLog::secrets();
    ASSERT_EQ(secrets.size(), 32);
    EXPECT_EQ(secrets.first(), QStringLiteral("secret-02"));
    // Registering again moves it to the newest place.
    AppLog::addSecret(QStringLiteral("secret-02"));
    EXPECT_EQ(AppLog::secrets().last(), QStringLiteral("secret-02"));
    EXPECT_EQ(AppLog::secrets().size(), 32);
}

// nullopt leaves a field as it was, while an empty string clears it: the second call changes the
// account to 1002, keeps location 7 and drops the user.
TEST_F(AppLogTest, ContextRules) {
    AppLog::setContext(QStringLiteral("1001"), QStringLiteral("7"), QStringLiteral("an"));
    AppLog::setContext(QStringLiteral("1002"), std::nullopt, QString());
    EXPECT_EQ(AppLog::context(), (LogContext{QStringLiteral("1002"), QStringLiteral("7"), std::nullopt}));
    AppLog::setContext(QString(), QString(), QString());
    EXPECT_TRUE(AppLog::context().isEmpty());
}

// Context is captured when a record is queued, so clearing it later leaves record a alone. Unset
// fields print as a dash; a wholly empty context prints no bracket.
TEST_F(AppLogTest, QueuedRecordsKeepTheirContext) {
    AppLog::setContext(QStringLiteral("1001"), std::nullopt, std::nullopt);
    AppLog::info(QStringLiteral("auth"), QStringLiteral("a"));
    AppLog::setContext(QString(), QString(), QString());
    AppLog::info(QStringLiteral("auth"), QStringLiteral("b"));
    const QStringList lines = flushedLines();
    EXPECT_EQ(body(lines[0]), QStringLiteral("I auth  [acc=1001 loc=- user=-] a"));
    EXPECT_EQ(body(lines[1]), QStringLiteral("I auth  b"));
}

// The two-line stack becomes two lines indented by four spaces, hence three lines in all.
TEST_F(AppLogTest, TheDomainSeamReachesTheLog) {
    vyk::log::warn(QStringLiteral("db"), QStringLiteral("migration slow"), QStringLiteral("Timeout: 5 s"),
                   QStringLiteral("#0 migrate\n#1 open"));
    const QStringList lines = flushedLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(body(lines[0]), QStringLiteral("W db    migration slow: Timeout: 5 s"));
    EXPECT_EQ(lines[1], QStringLiteral("    #0 migrate"));
}

// An empty queue gives a future that is already finished, and the sink gets no empty batch.
TEST_F(AppLogTest, FlushWithNothingToWriteCompletes) {
    QFuture<void> done = AppLog::flush();
    EXPECT_TRUE(done.isFinished());
    EXPECT_TRUE(sink->batches.isEmpty());
}

// TearDown calls reset again after this, so reset has to work on a log that is no longer
// installed.
TEST_F(AppLogTest, ResetDropsEverything) {
    AppLog::addSecret(QStringLiteral("long-enough-secret"));
    AppLog::info(QStringLiteral("ui"), QStringLiteral("x"));
    AppLog::reset();
    EXPECT_FALSE(AppLog::isInstalled());
    EXPECT_TRUE(AppLog::queuedRecords().isEmpty());
    EXPECT_TRUE(AppLog::secrets().isEmpty());
}

}  // namespace
}  // namespace vyk
