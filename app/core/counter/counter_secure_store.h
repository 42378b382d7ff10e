#pragma once

#include <QString>
#include <memory>

#include "domain/serial_chain.h"

namespace vyk {

class SecureStorage;

QString counterBundleKey(const QString& accountId, const QString& locationId);
QString counterSessionKey(const QString& accountId, const QString& locationId);
/// Names the one store whose device session is in force ("account.location").
QString counterSessionActiveKey();

/// The counter's share of secure storage, with the one chain on which every
/// write of the device session and the staff bundle runs, so that a clear and
/// a later save take effect in call order.
class CounterSecureStore {
public:
    explicit CounterSecureStore(std::shared_ptr<SecureStorage> storage) : _storage(std::move(storage)) {}

    SecureStorage& storage() const { return *_storage; }
    SerialChain& chain() { return _chain; }

private:
    std::shared_ptr<SecureStorage> _storage;
    SerialChain _chain;
};

}  // namespace vyk
