/*
 * Runs one login through remember, load and forget against the settings of a temporary database. A
 * blank email stores nothing, while a missing full name is accepted.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/sign_in/remembered_login.h"
#include "data/local/pos_database.h"
#include "domain/repository/settings_repository.h"

namespace vyk {
namespace {

TEST(RememberedLoginTest, OnlyACompleteIdentityIsRememberedAndForgettingEmptiesIt) {
    QTemporaryDir dir;
    ProviderContainer container({databaseProvider.overrideWithValue(
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite"))))});
    SettingsRepository& settings = *container.read(settingsRepositoryProvider);

    // The email is blank once trimmed, so the call writes nothing at all, not even the usable
    // domain.
    rememberLogin(settings, QStringLiteral("demo"), QStringLiteral("Lan"), QStringLiteral("  "));
    EXPECT_FALSE(settings.get(QStringLiteral("login.savedDomain")));
    EXPECT_FALSE(loadRememberedLogin(settings));

    rememberLogin(settings, QStringLiteral(" demo "), std::nullopt, QStringLiteral(" lan@shop.vn "));
    const auto remembered = loadRememberedLogin(settings);
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->domain, QStringLiteral("demo"));
    EXPECT_EQ(remembered->email, QStringLiteral("lan@shop.vn"));
    EXPECT_EQ(remembered->fullName, std::nullopt);

    forgetRememberedLogin(settings);
    // Forgetting leaves each key in place with an empty string, unlike the first check, where the
    // domain key has no value. Loading must therefore treat empty text as no login.
    for (const char* key : {"login.savedDomain", "login.savedEmail", "login.savedFullName"})
        EXPECT_EQ(settings.get(QString::fromLatin1(key)), QString()) << key;
    EXPECT_FALSE(loadRememberedLogin(settings));
}

}  // namespace
}  // namespace vyk
