#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/log_directory.h"
#include "domain/date_time.h"

namespace vyk {

/// One sign-in attempt from a hand-off file.
struct SsoLogEntry {
    DateTime time;    ///< when the attempt ended
    QString outcome;  ///< "ok" or the failure's code
    std::optional<QString> subject;
    std::optional<QString> accountNumber;
    std::optional<QString> userName;
    std::optional<QString> locationId;
    std::optional<qint64> expiry;
    qint64 processId = 0;
    std::optional<QString> nonce;
};

/// One line of the sign-in log: UTC time, outcome and the key=value parts,
/// each value with white space as "_", redacted with `secrets` and cut at 80
/// characters ("-" when absent or empty).
QString formatSsoLogLine(const SsoLogEntry& entry, const QStringList& secrets = {});

/// The sign-in log "sso-login.log" in the log folder: one line per hand-off
/// sign-in attempt, the last 200 kept.
class SsoLog {
public:
    using FolderFunction = std::function<QString()>;
    static constexpr qsizetype kLineLimit = 200;
    static inline const QString kFileName = QStringLiteral("sso-login.log");

    explicit SsoLog(FolderFunction folder = &defaultLogDirectory);

    /// Adds the entry's line; `secrets` are the hand-off token and its parts.
    /// Every failure is swallowed: the attempt then goes unrecorded.
    void append(const SsoLogEntry& entry, const QStringList& secrets = {}) const;

private:
    FolderFunction _folder;
};

}  // namespace vyk
