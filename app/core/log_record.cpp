/*
 * Turns a log record into the text written to the log. formatLogRecord joins time, level letter,
 * padded tag, optional context, message and error on one line, then adds indented stack lines for
 * warnings and errors. Redaction runs before any cut, because a secret split by a limit would no
 * longer be recognised.
 */
#include "core/log_record.h"

#include <cstdlib>
#include <memory>
#include <typeinfo>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

#include "domain/redaction.h"

namespace vyk {

namespace {

constexpr qsizetype kMessageLimit = 2000;
constexpr qsizetype kErrorLimit = 500;
constexpr int kStackLines = 30;
// A minimum, not a limit: "log" gets two spaces, a longer tag stays whole.
constexpr qsizetype kTagWidth = 5;

QString twoDigits(int value) {
    return QString::number(value).rightJustified(2, u'0');
}

/// Line breaks shown as " ⏎ " so a record stays on one physical line.
QString oneLine(QString text) {
    // Comes first so that a Windows line break yields one mark, with no stray carriage return.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\n', QStringLiteral(" \u23CE "));
    return text;
}

QString contextValue(const std::optional<QString>& value) {
    return value ? *value : QStringLiteral("-");
}

}  // namespace

QChar logLevelLetter(LogLevel level) {
    // Indexed by the enum value, so the letters must stay in the order of LogLevel.
    static constexpr char letters[] = {'D', 'I', 'W', 'E'};
    return QChar::fromLatin1(letters[static_cast<int>(level)]);
}

QString formatLogTime(const DateTime& time) {
    const DateTime local = time.toLocal();
    const DateTime::Fields f = local.fields();
    QString text = QString::number(f.year).rightJustified(4, u'0') + u'-' + twoDigits(f.month) + u'-' +
                   twoDigits(f.day) + u'T' + twoDigits(f.hour) + u':' + twoDigits(f.minute) + u':' +
                   twoDigits(f.second) + u'.' + QString::number(f.millisecond).rightJustified(3, u'0');
    // Follows the milliseconds without a separator: 123 ms and 45 µs print as ".123045".
    if (f.microsecond != 0) text += QString::number(f.microsecond).rightJustified(3, u'0');
    const int offset = local.offsetFromUtcSeconds();
    // The sign is written separately so the divisions work on a positive number: -12600 seconds
    // gives 3 hours and 30 minutes, "-03:30".
    const int absolute = std::abs(offset);
    text += (offset >= 0 ? u'+' : u'-') + twoDigits(absolute / 3600) + u':' + twoDigits(absolute % 3600 / 60);
    return text;
}

QString formatLogRecord(const LogRecord& record, const QStringList& secrets) {
    QString line = formatLogTime(record.time);
    line += u' ';
    line += logLevelLetter(record.level);
    line += u' ';
    line += record.tag.leftJustified(kTagWidth, u' ');
    line += u' ';

    const LogContext& context = record.context;
    // Left out when nothing is known; otherwise a missing part shows as "-", as in "[acc=- loc=12
    // user=-]".
    if (!context.isEmpty()) {
        line += QStringLiteral("[acc=") + contextValue(context.accountNumber) + QStringLiteral(" loc=") +
                contextValue(context.locationId) + QStringLiteral(" user=") + contextValue(context.userName) +
                QStringLiteral("] ");
    }

    const QString message = oneLine(redactSecrets(record.message, secrets));
    // The marker gives the length after redaction and line-break replacement: a text of 2500 is
    // cut at 2000 and ends in "…(2500 chars)".
    if (message.size() > kMessageLimit) {
        line += leftWhole(message, kMessageLimit) + QStringLiteral("\u2026(") + QString::number(message.size()) +
                QStringLiteral(" chars)");
    } else {
        line += message;
    }

    if (!record.error.isEmpty()) {
        line += QStringLiteral(": ") + leftWhole(oneLine(redactSecrets(record.error, secrets)), kErrorLimit);
    }

    if (!record.stack.isEmpty() && (record.level == LogLevel::Warn || record.level == LogLevel::Error)) {
        int kept = 0;
        for (QStringView stackLine : QStringView(record.stack).split(u'\n')) {
            if (kept == kStackLines) break;
            if (stackLine.endsWith(u'\r')) stackLine.chop(1);
            // Blank lines are skipped before counting, so they use up none of the 30.
            if (stackLine.trimmed().isEmpty()) continue;
            line += QStringLiteral("\n    ") + redactSecrets(stackLine.toString(), secrets);
            ++kept;
        }
    }
    return line;
}

}  // namespace vyk
