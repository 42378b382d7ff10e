#include "core/sso_log.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include "domain/redaction.h"

namespace vyk {

namespace {

constexpr qsizetype kValueLimit = 80;

QString clean(const std::optional<QString>& value, const QStringList& secrets) {
    if (!value) return QStringLiteral("-");
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    QString text = *value;
    text.replace(whiteSpace, QStringLiteral("_"));
    text = leftWhole(redactSecrets(text, secrets), kValueLimit);
    return text.isEmpty() ? QStringLiteral("-") : text;
}

}  // namespace

QString formatSsoLogLine(const SsoLogEntry& entry, const QStringList& secrets) {
    QStringList parts{
        entry.time.toUtc().toIso8601(),
        clean(entry.outcome, secrets),
        QStringLiteral("sub=") + clean(entry.subject, secrets),
        QStringLiteral("accountNo=") + clean(entry.accountNumber, secrets),
        QStringLiteral("user_name=") + clean(entry.userName, secrets),
        QStringLiteral("locationId=") + clean(entry.locationId, secrets),
        QStringLiteral("exp=") +
            clean(entry.expiry ? std::optional<QString>(QString::number(*entry.expiry)) : std::nullopt, secrets),
        QStringLiteral("pid=") + QString::number(entry.processId),
    };
    if (entry.nonce) parts << QStringLiteral("nonce=") + clean(entry.nonce, secrets);
    return parts.join(u' ');
}

SsoLog::SsoLog(FolderFunction folder) : _folder(std::move(folder)) {}

void SsoLog::append(const SsoLogEntry& entry, const QStringList& secrets) const {
    try {
        const QString folderPath = _folder();
        if (folderPath.isEmpty()) return;
        QDir folder(folderPath);
        if (!folder.mkpath(QStringLiteral("."))) return;
        const QString path = folder.filePath(kFileName);

        QStringList lines;
        QFile existing(path);
        if (existing.exists()) {
            if (!existing.open(QIODevice::ReadOnly)) return;
            for (const QString& line : QString::fromUtf8(existing.readAll()).split(u'\n')) {
                QString text = line;
                if (text.endsWith(u'\r')) text.chop(1);
                if (!text.isEmpty()) lines << text;
            }
        }
        lines << formatSsoLogLine(entry, secrets);
        if (lines.size() > kLineLimit) lines = lines.mid(lines.size() - kLineLimit);

        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write((lines.join(u'\n') + u'\n').toUtf8());
        file.commit();
    } catch (...) {
        // The attempt goes unrecorded.
    }
}

}  // namespace vyk
