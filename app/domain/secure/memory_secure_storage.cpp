/*
 * Keeps the entries in a hash; each operation checks the failing flag first, so a failing storage
 * neither reads nor changes them.
 */
#include "domain/secure/memory_secure_storage.h"

#include <QCoro/QCoroTask>

namespace vyk {

void MemorySecureStorage::checkWorking() const {
    if (_failing) throw SecureStorageError("secure storage unavailable");
}

QCoro::Task<std::optional<QString>> MemorySecureStorage::read(QString key) {
    checkWorking();
    const auto found = _entries.constFind(key);
    if (found == _entries.constEnd()) co_return std::nullopt;
    co_return *found;
}

QCoro::Task<void> MemorySecureStorage::write(QString key, QString value) {
    checkWorking();
    _entries.insert(key, value);
    // Being a coroutine, this stores an error from checkWorking in the task, to be thrown where it
    // is awaited.
    co_return;
}

QCoro::Task<void> MemorySecureStorage::remove(QString key) {
    checkWorking();
    _entries.remove(key);
    co_return;
}

}  // namespace vyk
