#pragma once

#include <QString>

namespace vyk::log {

enum class Level { Debug, Info, Warn, Error };

/// Receives every record written through this seam. The application log
/// installs itself here at start-up; until then records go to stderr.
using Sink = void (*)(Level level, const QString& tag, const QString& message, const QString& error);

void setSink(Sink sink);

/// Writes one record; never throws.
void write(Level level, const QString& tag, const QString& message, const QString& error = {});

inline void info(const QString& tag, const QString& message) {
    write(Level::Info, tag, message);
}
inline void warn(const QString& tag, const QString& message, const QString& error = {}) {
    write(Level::Warn, tag, message, error);
}
inline void error(const QString& tag, const QString& message, const QString& error = {}) {
    write(Level::Error, tag, message, error);
}

}  // namespace vyk::log
