/*
 * Keeps the bare message of a failed batch beside a labelled text, which what() returns as UTF-8
 * and toString() as a QString.
 */
#pragma once

#include <stdexcept>

#include <QString>

namespace vyk {

/// A whole batch of the customer upload failed.
class CustomerUploadBatchException : public std::runtime_error {
public:
    explicit CustomerUploadBatchException(const QString& message)
        : std::runtime_error(textOf(message).toStdString()), _message(message) {}
    const QString& message() const { return _message; }
    /// "CustomerUploadBatchException(<message>)".
    QString toString() const { return textOf(_message); }

private:
    // Static, since it runs while the base is being constructed and must not read _message.
    static QString textOf(const QString& message) {
        return QStringLiteral("CustomerUploadBatchException(") + message + u')';
    }
    QString _message;
};

}  // namespace vyk
