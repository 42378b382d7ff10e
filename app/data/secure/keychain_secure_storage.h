#pragma once

#include <QString>

#include "domain/secure/secure_storage.h"

namespace vyk {

/// Secure storage in the system keyring (the Secret Service on Linux, the
/// credential store on Windows) through QtKeychain, under one service name.
/// Never falls back to a plain file: without a keyring every operation fails
/// with a SecureStorageError naming the operation and the key, not the value.
class KeychainSecureStorage : public SecureStorage {
public:
    explicit KeychainSecureStorage(QString service = QStringLiteral("vyk_pos"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString _service;
};

}  // namespace vyk
