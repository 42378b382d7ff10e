#pragma once

// A provider container for the counter's tests: a temporary database, a
// store switch the test sets, and a keyring in memory.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "application/container/provider_container.h"
#include "application/providers/counter_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "counter/counter_test_support.h"
#include "data/local/pos_database.h"
#include "domain/secure/memory_secure_storage.h"

namespace vyk::test {

class CounterContainerTest : public ::testing::Test {
protected:
    /// The container with the three stand-ins and the test's own overrides.
    void openContainer(std::vector<Override> more = {}) {
        ASSERT_TRUE(dir.isValid());
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        std::vector<Override> overrides{
            databaseProvider.overrideWithValue(database),
            catalogExtrasGatewayProvider.overrideWithValue(gateway),
            counterSecureStorageProvider.overrideWithValue(keyring),
        };
        for (Override& override : more) overrides.push_back(std::move(override));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }

    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::shared_ptr<SwitchGateway> gateway = std::make_shared<SwitchGateway>();
    std::shared_ptr<MemorySecureStorage> keyring = std::make_shared<MemorySecureStorage>();
    std::unique_ptr<ProviderContainer> container;
};

}  // namespace vyk::test
