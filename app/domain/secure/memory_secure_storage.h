#pragma once

#include <QHash>

#include "domain/secure/secure_storage.h"

namespace vyk {

/// Secure storage held in memory, for tests and for runs that must not touch
/// the user's keyring. `failing` makes every operation fail like a missing
/// keyring.
class MemorySecureStorage : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    const QHash<QString, QString>& entries() const { return _entries; }
    void setFailing(bool failing) { _failing = failing; }

private:
    void checkWorking() const;

    QHash<QString, QString> _entries;
    bool _failing = false;
};

}  // namespace vyk
