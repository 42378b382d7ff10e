/*
 * Wraps each keyring operation in a QtKeychain job that lives in the coroutine's own frame, awaits
 * its finished signal, and turns job errors into exceptions, except for a missing entry on read or
 * remove.
 */
#include "data/secure/keychain_secure_storage.h"

#include <qt6keychain/keychain.h>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

namespace vyk {
namespace {

/// Runs a prepared job to its end on the event loop.
QCoro::Task<void> finish(QKeychain::Job& job) {
    // QtKeychain jobs delete themselves after finishing by default; these are local variables of
    // the calling coroutine, which still reads the error and text afterwards.
    job.setAutoDelete(false);
    // A job may finish inside start() (no session bus): note it before waiting.
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &job, [&done] { done = true; });
    job.start();
    if (!done) co_await qCoro(&job, &QKeychain::Job::finished);
}

[[noreturn]] void failKeychainJob(const char* operation, const QKeychain::Job& job) {
    throw SecureStorageError(std::string("secure storage ") + operation + " failed for " + job.key().toStdString() +
                             ": " + job.errorString().toStdString());
}

}  // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : _service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key) {
    QKeychain::ReadPasswordJob job(_service);
    job.setKey(key);
    co_await finish(job);
    // Must come before the general check, which would turn a key without an entry into an
    // exception instead of nullopt.
    if (job.error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job.error() != QKeychain::NoError) failKeychainJob("read", job);
    co_return job.textData();
}

QCoro::Task<void> KeychainSecureStorage::write(QString key, QString value) {
    QKeychain::WritePasswordJob job(_service);
    job.setKey(key);
    job.setTextData(value);
    co_await finish(job);
    if (job.error() != QKeychain::NoError) failKeychainJob("write", job);
}

QCoro::Task<void> KeychainSecureStorage::remove(QString key) {
    QKeychain::DeletePasswordJob job(_service);
    job.setKey(key);
    co_await finish(job);
    // Deleting a key that has no entry counts as done, so a repeated remove succeeds.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) failKeychainJob("delete", job);
}

}  // namespace vyk
