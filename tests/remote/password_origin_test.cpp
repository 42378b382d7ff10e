/*
 * Checks the rule that a password may go only to an https address with a host or to a loopback
 * http address, and the texts that explain a refusal. One table drives both the yes-or-no function
 * and the throwing one, so the two cannot drift apart. The second test switches the app locale
 * between calls to show that texts follow the current language.
 */
#include "data/remote/password_origin.h"

#include <gtest/gtest.h>

#include "l10n/app_localizations.h"

namespace vyk {
namespace {

TEST(PasswordOriginTest, HttpsOrThisComputerOnly) {
    const struct {
        const char* base;
        bool safe;
    } cases[] = {
        {"https://legacy.example.vn/ZaReva/rest/dravel/", true},
        {"http://127.0.0.1:8180/ZaReva/", true},
        {"http://127.255.255.254/", true},
        {"http://LOCALHOST:80/", true},
        {"http://[::1]:9/", true},
        {"http://192.0.2.1:8180/ZaReva/rest/dravel/", false},
        {"http://legacy.vyk-pos.vn:8180/ZaReva/rest/dravel/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://128.0.0.1/", false},
        {"https:///nohost", false},
        {"ftp://127.0.0.1/", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isCredentialSafeBase(QString::fromLatin1(c.base)), c.safe) << c.base;
        if (c.safe) {
            EXPECT_NO_THROW(requirePasswordSafeOrigin(QString::fromLatin1(c.base))) << c.base;
        } else {
            EXPECT_THROW(requirePasswordSafeOrigin(QString::fromLatin1(c.base)), InsecurePasswordOrigin) << c.base;
        }
    }
}

TEST(PasswordOriginTest, TextsInTheLanguageCurrentWhenRaised) {
    applyAppLocale(QLocale(QStringLiteral("fr")));
    QString french;
    try {
        requirePasswordSafeOrigin(QStringLiteral("http://192.0.2.1:8180/"));
    } catch (const InsecurePasswordOrigin& refused) {
        // Kept outside the try block for the comparison at the end; if nothing is thrown it stays
        // empty and the next check fails.
        french = refused.message();
    }
    EXPECT_TRUE(french.startsWith(QStringLiteral("Connexion refusée"))) << french.toStdString();
    EXPECT_TRUE(httpsLegacyAddressText().contains(QStringLiteral("https")));
    applyAppLocale(QLocale(QStringLiteral("en")));
    EXPECT_TRUE(httpsLegacyAddressText().startsWith(QStringLiteral("This feature needs an https address")));
    applyAppLocale(QLocale(QStringLiteral("vi")));
    EXPECT_NE(insecureSignInAddressText(), french);
}

}  // namespace
}  // namespace vyk
