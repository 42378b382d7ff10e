#pragma once

#include <stdexcept>

#include <QString>

namespace vyk {

/// The chosen back end has no implementation of an operation in this build.
class BackendNotAvailable : public std::runtime_error {
public:
    BackendNotAvailable(const QString& backend, const QString& operation, const QString& message)
        : std::runtime_error(message.toStdString()), _backend(backend), _operation(operation), _message(message) {}
    const QString& backend() const { return _backend; }
    const QString& operation() const { return _operation; }
    /// The user's text, naming back end and operation.
    const QString& message() const { return _message; }

private:
    QString _backend;
    QString _operation;
    QString _message;
};

}  // namespace vyk
