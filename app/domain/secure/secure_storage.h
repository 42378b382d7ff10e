#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

namespace QCoro {
template <typename T>
class Task;
}

namespace vyk {

/// The storage itself failed (no keyring, access refused); the message says
/// why but never carries the stored value.
class SecureStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Texts kept under keys in storage bound to the signed-in system user. A
/// missing key reads as none; every other failure is a SecureStorageError.
/// There is no plain-file fall-back: without a keyring operations fail.
class SecureStorage {
public:
    virtual ~SecureStorage() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    /// Deleting a missing key is not an error.
    virtual QCoro::Task<void> remove(QString key) = 0;
};

}  // namespace vyk
