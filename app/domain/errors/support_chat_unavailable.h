#pragma once

#include <optional>
#include <stdexcept>

#include <QString>

namespace vyk {

/// The support chat cannot be opened. `reason` is "network" when no answer
/// came, "invalid_response", the server's message, or "HTTP <status>".
class SupportChatUnavailable : public std::runtime_error {
public:
    explicit SupportChatUnavailable(const QString& reason, std::optional<int> statusCode = std::nullopt)
        : std::runtime_error(textOf(reason, statusCode).toStdString()), _reason(reason), _statusCode(statusCode) {}
    const QString& reason() const { return _reason; }
    std::optional<int> statusCode() const { return _statusCode; }
    /// "SupportChatUnavailable(<reason>, <status or null>)".
    QString toString() const { return textOf(_reason, _statusCode); }

private:
    static QString textOf(const QString& reason, std::optional<int> statusCode) {
        return QStringLiteral("SupportChatUnavailable(") + reason + QStringLiteral(", ") +
               (statusCode ? QString::number(*statusCode) : QStringLiteral("null")) + u')';
    }
    QString _reason;
    std::optional<int> _statusCode;
};

}  // namespace vyk
