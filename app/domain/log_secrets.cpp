/*
 * Keeps a process-wide, mutex-guarded list of texts to redact, holding each text once and dropping
 * the oldest past the limit.
 */
#include "domain/log_secrets.h"

#include <mutex>

namespace vyk::log {

namespace {
std::mutex secretsMutex;
QStringList registered;
}  // namespace

void addSecret(const QString& secret) {
    if (secret.size() < kSecretMinLength) return;
    std::lock_guard lock(secretsMutex);
    // Removing first moves a repeated secret to the newest end, so it is not the next to be
    // dropped.
    registered.removeAll(secret);
    registered.append(secret);
    while (registered.size() > kSecretLimit) registered.removeFirst();
}

QStringList secrets() {
    std::lock_guard lock(secretsMutex);
    return registered;
}

void clearSecrets() {
    std::lock_guard lock(secretsMutex);
    registered.clear();
}

}  // namespace vyk::log
