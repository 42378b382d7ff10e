#pragma once

// A provider container on a temporary database, pointed at the demo store on
// 127.0.0.1, with recording neighbours and the log captured in memory.
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "application/container/provider_container.h"
#include "application/sign_in/password_sign_in.h"
#include "application/providers/database_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/product_image_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/shell_providers.h"
#include "core/app_log.h"
#include "core/log_test_support.h"
#include "data/local/pos_database.h"
#include "data/remote/api_config.h"
#include "domain/json.h"
#include "support/demo/demo_store.h"
#include "support/fake_web_service.h"
#include "ui/shell_test_support.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppLog::install(sink);
        store = std::make_unique<DemoStore>(service, DemoStore::builtInSeed());
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        std::vector<Override> overrides{
            databaseProvider.overrideWithValue(database), shellNeighboursProvider.overrideWithValue(neighbours.hooks),
            // No picture cache: a pull here must not fill the user's own folders.
            productImageRootProvider.overrideWithValue(
                []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; })};
        for (Override& extra : moreOverrides()) overrides.push_back(std::move(extra));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        ApiConfig config = ApiConfig::defaults();
        config.v3BaseUrl = store->baseUrl();
        container->read(apiConfigProvider).setState(config);
    }
    /// Further overrides of a fixture's own (a scripted neighbour, say).
    virtual std::vector<Override> moreOverrides() { return {}; }
    void TearDown() override {
        container.reset();
        AppLog::reset();
    }

    /// Signs in as one of the demo users; the session then has no store.
    void signInAs(const QString& user) {
        const Credentials credentials{store->signIn().domain, user, store->signIn().password};
        auto pending = start(signInWithPassword(*container, credentials));
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
    }
    QStringList logLines() {
        AppLog::flush();
        pump();
        return sink->lines();
    }
    const std::optional<Session>& session() { return container->read(sessionProvider).state(); }

    LanguageScope english{QStringLiteral("en")};
    QTemporaryDir dir;
    std::shared_ptr<testing::CapturingLogSink> sink = std::make_shared<testing::CapturingLogSink>();
    FakeWebService service;
    std::unique_ptr<DemoStore> store;
    std::shared_ptr<db::PosDatabase> database;
    RecordingNeighbours neighbours;
    std::unique_ptr<ProviderContainer> container;
};

inline const QString kShopId = QStringLiteral("2024120500010000001");
inline const QString kRestaurantId = QStringLiteral("2024120500010000002");

}  // namespace vyk::test
