#pragma once

#include <QString>
#include <QStringList>

namespace vyk::log {

/// Texts shorter than this are never registered: they would redact too much.
inline constexpr qsizetype kSecretMinLength = 8;
/// How many secrets are kept; the oldest goes first.
inline constexpr qsizetype kSecretLimit = 32;

/// Registers a text (a token, a password) that no log line may carry. Any
/// layer may register what it receives; the log redacts every line with them.
void addSecret(const QString& secret);
/// The registered secrets, oldest first.
QStringList secrets();
/// Forgets every secret (the log's reset, for tests).
void clearSecrets();

}  // namespace vyk::log
