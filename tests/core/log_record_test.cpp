/*
 * Checks how one log record becomes text: time with offset, level letter, padded tag, optional
 * context, message, error and, below them, stack lines. Most cases start from a record built by a
 * small helper at a fixed time and change one or two fields before formatting. Length limits, line
 * joining and redaction are checked on the finished text, so the expected strings also fix the
 * order of the parts.
 */
#include "core/log_record.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vyk {
namespace {

// Tests run in Asia/Ho_Chi_Minh (UTC+7).
DateTime at(int millisecond, int microsecond = 0) {
    return *DateTime::local(2025, 3, 1, 8, 15, 42, millisecond, microsecond);
}

LogRecord record(LogLevel level, QString tag, QString message) {
    LogRecord r;
    r.time = at(123);
    r.level = level;
    r.tag = std::move(tag);
    r.message = std::move(message);
    return r;
}

TEST(FormatLogRecord, GoldenLines) {
    // The tag is padded to five characters and followed by a space, so `boot` gets two spaces. A
    // longer tag such as `counter` is not cut and just pushes the message right.
    EXPECT_EQ(formatLogRecord(record(LogLevel::Info, QStringLiteral("boot"), QStringLiteral("started"))),
              QStringLiteral("2025-03-01T08:15:42.123+07:00 I boot  started"));
    EXPECT_EQ(formatLogRecord(record(LogLevel::Debug, QStringLiteral("counter"), QStringLiteral("x"))),
              QStringLiteral("2025-03-01T08:15:42.123+07:00 D counter x"));

    LogRecord withMicros = record(LogLevel::Warn, QStringLiteral("db"), QStringLiteral("slow"));
    // Microseconds widen the fraction to six digits, 7 ms and 450 µs giving .007450; with none it
    // stays at three.
    withMicros.time = at(7, 450);
    EXPECT_EQ(formatLogRecord(withMicros), QStringLiteral("2025-03-01T08:15:42.007450+07:00 W db    slow"));

    LogRecord failed = record(LogLevel::Error, QStringLiteral("sync"), QStringLiteral("drain failed"));
    failed.error = describeError(std::runtime_error("disk full"));
    failed.context = LogContext{QStringLiteral("1001"), QStringLiteral("7"), QStringLiteral("thu ngan")};
    EXPECT_EQ(formatLogRecord(failed),
              QStringLiteral("2025-03-01T08:15:42.123+07:00 E sync  [acc=1001 loc=7 user=thu ngan] drain failed: "
                             "std::runtime_error: disk full"));
}

TEST(FormatLogRecord, ContextWithOnlyTheAccount) {
    LogRecord r = record(LogLevel::Info, QStringLiteral("auth"), QStringLiteral("signed in"));
    // One filled field is enough to show the whole context block, with a dash for each empty one;
    // a record without context has no block.
    r.context.accountNumber = QStringLiteral("1001");
    EXPECT_EQ(formatLogRecord(r),
              QStringLiteral("2025-03-01T08:15:42.123+07:00 I auth  [acc=1001 loc=- user=-] signed in"));
}

TEST(FormatLogRecord, KeepsOneLineAndCutsLongTexts) {
    // A carriage return with its line feed counts as one break and gives one mark, not two.
    EXPECT_EQ(formatLogRecord(record(LogLevel::Info, QStringLiteral("ui"), QStringLiteral("a\r\nb\nc"))),
              QStringLiteral("2025-03-01T08:15:42.123+07:00 I ui    a \u23CE b \u23CE c"));

    // The message keeps 2000 characters and names its full length behind the ellipsis. The error
    // below is cut at 500 without such a note.
    const QString longMessage = QString(2500, u'm');
    EXPECT_EQ(formatLogRecord(record(LogLevel::Info, QStringLiteral("ui"), longMessage)),
              QStringLiteral("2025-03-01T08:15:42.123+07:00 I ui    ") + QString(2000, u'm') +
                  QStringLiteral("\u2026(2500 chars)"));

    LogRecord r = record(LogLevel::Warn, QStringLiteral("http"), QStringLiteral("failed"));
    r.error = QString(600, u'e');
    EXPECT_EQ(formatLogRecord(r),
              QStringLiteral("2025-03-01T08:15:42.123+07:00 W http  failed: ") + QString(500, u'e'));
}

TEST(FormatLogRecord, StackLinesAreIndentedRedactedAndLimited) {
    LogRecord r = record(LogLevel::Warn, QStringLiteral("pay"), QStringLiteral("failed"));
    QStringList frames;
    // Each frame is followed by a blank line. Blank lines are skipped without using up the limit,
    // so the result is the head line plus frames 1 to 30, which makes 31 lines.
    for (int i = 1; i <= 35; ++i) frames << QStringLiteral("#%1 frame token=abc%1").arg(i) << QStringLiteral("  ");
    r.stack = frames.join(u'\n');
    const QStringList lines = formatLogRecord(r).split(u'\n');
    ASSERT_EQ(lines.size(), 31);
    EXPECT_EQ(lines[1], QStringLiteral("    #1 frame token=[redacted]"));
    EXPECT_EQ(lines[30], QStringLiteral("    #30 frame token=[redacted]"));

    // Info records never show a stack.
    r.level = LogLevel::Info;
    EXPECT_EQ(formatLogRecord(r).count(u'\n'), 0);
}

TEST(FormatLogRecord, RedactsWithTheGivenSecrets) {
    // Nothing in these texts marks the password the way `token=` does above, so it is found only
    // through the list passed in, in the message and the error alike.
    LogRecord r = record(LogLevel::Error, QStringLiteral("auth"), QStringLiteral("sign-in with s3cretPassw0rd"));
    r.error = QStringLiteral("AuthError: rejected s3cretPassw0rd");
    EXPECT_EQ(formatLogRecord(r, {QStringLiteral("s3cretPassw0rd")}),
              QStringLiteral("2025-03-01T08:15:42.123+07:00 E auth  sign-in with [redacted]: AuthError: rejected "
                             "[redacted]"));
}

}  // namespace
}  // namespace vyk
