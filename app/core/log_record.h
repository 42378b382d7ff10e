#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

#include "domain/date_time.h"
#include "domain/exception_text.h"

namespace vyk {

/// Levels in order of weight; written as "D", "I", "W", "E".
enum class LogLevel { Debug, Info, Warn, Error };

/// Who the records are about: account number, store (location) id, user name.
struct LogContext {
    std::optional<QString> accountNumber;
    std::optional<QString> locationId;
    std::optional<QString> userName;

    bool isEmpty() const { return !accountNumber && !locationId && !userName; }
    bool operator==(const LogContext&) const = default;
};

/// One record of the application log.
struct LogRecord {
    DateTime time;  ///< local time
    LogLevel level = LogLevel::Info;
    QString tag;
    QString message;
    /// The failure being reported, as "Kind: text" (see describeError); empty when none.
    QString error;
    /// Stack lines, one per line; empty when none.
    QString stack;
    LogContext context;
};

/// The level's letter.
QChar logLevelLetter(LogLevel level);

/// The text of a record: one line, plus one indented line per stack line of a
/// warning or an error. Messages, error texts and stack lines are redacted
/// with `secrets`; messages are cut at 2000 characters with a length marker,
/// error texts at 500, stacks at 30 lines.
QString formatLogRecord(const LogRecord& record, const QStringList& secrets = {});

/// "2025-03-01T08:15:42.123+07:00": local time with milliseconds (and
/// microseconds when not zero) and the UTC offset.
QString formatLogTime(const DateTime& time);

}  // namespace vyk
