/*
 * Carries the bare refusal message for callers, while what() and toString() give the same text
 * wrapped in the class name.
 */
#pragma once

#include <stdexcept>

#include <QString>

namespace vyk {

/// The server refused to give a back-office address.
class BackOfficeUrlRefused : public std::runtime_error {
public:
    explicit BackOfficeUrlRefused(const QString& message)
        : std::runtime_error(textOf(message).toStdString()), _message(message) {}
    const QString& message() const { return _message; }
    /// "BackOfficeUrlRefused(<message>)".
    QString toString() const { return textOf(_message); }

private:
    // Static because the constructor calls it to build the base class, before _message is
    // initialised.
    static QString textOf(const QString& message) { return QStringLiteral("BackOfficeUrlRefused(") + message + u')'; }
    QString _message;
};

}  // namespace vyk
