#pragma once

#include <stdexcept>

#include <QString>

namespace vyk {

/// The maintenance gateway could not save or delete (refused or failed).
class MaintenanceException : public std::runtime_error {
public:
    explicit MaintenanceException(const QString& message)
        : std::runtime_error(message.toStdString()), _message(message) {}
    const QString& message() const { return _message; }

private:
    QString _message;
};

}  // namespace vyk
