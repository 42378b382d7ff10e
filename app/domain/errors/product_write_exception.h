#pragma once

#include <stdexcept>

#include <QString>

namespace vyk {

/// The product-write gateway could not create or update a product.
class ProductWriteException : public std::runtime_error {
public:
    ProductWriteException(const QString& message, bool offline)
        : std::runtime_error(message.toStdString()), _message(message), _offline(offline) {}
    /// Text for the user.
    const QString& message() const { return _message; }
    /// The server could not be reached.
    bool offline() const { return _offline; }

private:
    QString _message;
    bool _offline;
};

}  // namespace vyk
