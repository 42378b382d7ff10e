#pragma once

#include <QString>

namespace vyk::log {

enum class Level { Debug, Info, Warn, Error };

/// Receives every record written through this seam. The application log
/// installs itself here at start-up; until then records go to stderr.
using Sink = void (*)(Level level, const QString& tag, const QString& message, const QString& error);

/// One record with everything a caller can give, for sinks that keep stacks.
struct Record {
    Level level = Level::Info;
    QString tag;
    QString message;
    QString error;  ///< empty when there is none
    QString stack;  ///< empty when there is none
};
using RecordSink = void (*)(const Record& record);

/// Installs a sink; null restores stderr. Replaces a record sink set earlier.
void setSink(Sink sink);
/// Installs a sink that also receives stacks; null restores stderr. Replaces a
/// sink set earlier with setSink.
void setRecordSink(RecordSink sink);

/// Writes one record; never throws.
void write(Level level, const QString& tag, const QString& message, const QString& error = {},
           const QString& stack = {});

inline void debug(const QString& tag, const QString& message) {
    write(Level::Debug, tag, message);
}
inline void info(const QString& tag, const QString& message) {
    write(Level::Info, tag, message);
}
inline void warn(const QString& tag, const QString& message, const QString& error = {}, const QString& stack = {}) {
    write(Level::Warn, tag, message, error, stack);
}
inline void error(const QString& tag, const QString& message, const QString& error = {}, const QString& stack = {}) {
    write(Level::Error, tag, message, error, stack);
}

}  // namespace vyk::log

/// The tags that name the log's areas; a file writing records of one area
/// uses these rather than a copy of its own.
namespace vyk::log::tag {
inline const QString auth = QStringLiteral("auth");
inline const QString boot = QStringLiteral("boot");
inline const QString counter = QStringLiteral("counter");
inline const QString db = QStringLiteral("db");
inline const QString http = QStringLiteral("http");
inline const QString images = QStringLiteral("images");
inline const QString lan = QStringLiteral("lan");
inline const QString nav = QStringLiteral("nav");
inline const QString print = QStringLiteral("print");
inline const QString product = QStringLiteral("product");
inline const QString sale = QStringLiteral("sale");
inline const QString sync = QStringLiteral("sync");
inline const QString update = QStringLiteral("update");
inline const QString zone = QStringLiteral("zone");
}  // namespace vyk::log::tag
