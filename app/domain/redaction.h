#pragma once

#include <QString>
#include <QStringList>

namespace vyk {

/// Removes secrets and personal data from a text before it is written to disk
/// or sent away: the given secrets of 8 characters or more (longest first),
/// token-like runs, SQL parameters, URL queries, the whole value of
/// Authorization, Proxy-Authorization and Cookie headers, password/token/pin
/// values and personal fields. Never throws on ordinary text.
QString redactSecrets(const QString& text, const QStringList& secrets = {});

/// A short form for error texts that are logged or sent to a server: redacted
/// without secrets, white space collapsed, trimmed, at most 300 characters.
QString redactCapped(const QString& text);

/// Text that replaces whatever was removed.
inline constexpr char16_t kRedacted[] = u"[redacted]";

/// The first `count` UTF-16 units of `text`, one fewer when the cut would
/// split a surrogate pair.
QString leftWhole(const QString& text, qsizetype count);

}  // namespace vyk
