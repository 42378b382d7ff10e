#pragma once

#include <stdexcept>

#include <QString>

namespace vyk {

/// A prepaid card could not be looked up (no answer, an error status, an
/// unreadable reply): unlike an unknown card, the card may well exist.
class PrepaidCardLookupException : public std::runtime_error {
public:
    explicit PrepaidCardLookupException(const QString& reason)
        : std::runtime_error(textOf(reason).toStdString()), _reason(reason) {}
    const QString& reason() const { return _reason; }
    /// "PrepaidCardLookupException(<reason>)".
    QString toString() const { return textOf(_reason); }

private:
    static QString textOf(const QString& reason) {
        return QStringLiteral("PrepaidCardLookupException(") + reason + u')';
    }
    QString _reason;
};

}  // namespace vyk
