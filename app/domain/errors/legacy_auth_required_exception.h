#pragma once

#include <stdexcept>

#include <QString>

namespace vyk {

/// A feature of the legacy service that needs a sign-in with a password; the
/// message is the user's text in the language current when it was raised.
class LegacyAuthRequiredException : public std::runtime_error {
public:
    explicit LegacyAuthRequiredException(const QString& message)
        : std::runtime_error(message.toStdString()), _message(message) {}
    const QString& message() const { return _message; }

private:
    QString _message;
};

}  // namespace vyk
