/*
 * Checks how the settings document in the database drives the API configuration and the language.
 * Each test stores text under PosSettings::kSettingKey before building its container, then
 * compares the providers with appL10n(). That language is shared by the whole process, so teardown
 * sets it back to Vietnamese for the tests that follow.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/settings_providers.h"
#include "data/local/pos_database.h"
#include "l10n/app_localizations.h"
#include "support/fake_event_loop.h"

namespace vyk {
namespace {

// Owns the task through its by-value parameter and returns true, so an empty result in awaitTask
// means that the update did not complete.
QCoro::Task<bool> finished(QCoro::Task<void> task) {
    co_await std::move(task);
    co_return true;
}

class SettingsProviders : public ::testing::Test {
protected:
    void TearDown() override {
        applyAppLocale(QLocale(QStringLiteral("vi")));
        EXPECT_EQ(ElementBase::liveCount(), 0);
    }

    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("settings.sqlite")));
};

TEST_F(SettingsProviders, SavedSettingsDriveTheApiConfigurationAndTheLocale) {
    PosSettings stored;
    stored.localeCode = QStringLiteral("fr");
    database->setSetting(PosSettings::kSettingKey, stored.toJsonText());

    ProviderContainer container({databaseProvider.overrideWithValue(database)});
    // Keeps the locale provider alive so that the later save re-evaluates it.
    Subscription locale = container.listen(localeProvider, [](const QLocale&) {});
    PosSettingsNotifier& settings = container.read(posSettingsProvider);
    const auto loaded = test::awaitTask(settings.document());
    ASSERT_TRUE(loaded.value);
    EXPECT_EQ(container.read(localeProvider).language(), QLocale::French);
    EXPECT_EQ(appL10n().language(), AppLanguage::Fr) << "evaluating the locale applies it";

    // One update changes both the language and the base URL, and each must reach its own provider.
    const auto saved = test::awaitTask(finished(settings.update([](PosSettings s) {
        s.localeCode = QStringLiteral("en");
        s.apiConfig.v3BaseUrl = QStringLiteral("https://staging.example/api/");
        return s;
    })));
    ASSERT_TRUE(saved.value);
    EXPECT_EQ(container.read(apiConfigProvider).state().v3BaseUrl, "https://staging.example/api/");
    EXPECT_EQ(container.read(localeProvider).language(), QLocale::English);
    EXPECT_EQ(appL10n().language(), AppLanguage::En);
}

TEST_F(SettingsProviders, UnreadableSettingsGiveVietnamese) {
    // Starts from English, so ending in Vietnamese proves that the fallback was applied and not
    // merely left in place.
    applyAppLocale(QLocale(QStringLiteral("en")));
    database->setSetting(PosSettings::kSettingKey, QStringLiteral("not json"));
    ProviderContainer container({databaseProvider.overrideWithValue(database)});
    EXPECT_EQ(container.read(localeProvider).language(), QLocale::Vietnamese);
    EXPECT_EQ(appL10n().language(), AppLanguage::Vi);
    // The parse failure shows up as a status; reading the locale does not throw.
    EXPECT_EQ(container.read(posSettingsProvider).status(), PosSettingsNotifier::Status::failed);
}

}  // namespace
}  // namespace vyk
