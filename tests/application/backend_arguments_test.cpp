/*
 * Checks how command-line options redirect the backend services and the support chat. Both
 * functions return an empty optional when no option applies, and addresses outside this computer
 * are left out and listed in `ignored`.
 */
#include "application/sign_in/backend_arguments.h"

#include <gtest/gtest.h>

namespace vyk {
namespace {

TEST(BackendArgumentsTest, PutsEveryGroupOnTheNamedServiceAndTakesOnlyLoopbackAddresses) {
    const ApiConfig current = ApiConfig::defaults();
    // --api-base is not one of the options read here, so not even a loopback address counts.
    EXPECT_FALSE(apiConfigFromArguments(current, {QStringLiteral("--api-base=http://127.0.0.1:9/api/")}));

    QStringList ignored;
    // Mixes both spellings, --name=value and --name value. The legacy address is not loopback, so
    // it is dropped while the other two options still take effect.
    const auto modern = apiConfigFromArguments(
        current,
        {QStringLiteral("--backend=modern"), QStringLiteral("--modern-base=http://127.0.0.1:9/modern"),
         QStringLiteral("--legacy-base"), QStringLiteral("http://192.0.2.1:8180/ZaReva/rest/dravel/")},
        &ignored);
    ASSERT_TRUE(modern);
    EXPECT_EQ(modern->auth, ApiBackend::modern);
    EXPECT_EQ(modern->orders, ApiBackend::modern);
    EXPECT_EQ(modern->masterData, ApiBackend::modern);
    EXPECT_EQ(modern->util, ApiBackend::modern);
    // A missing final slash is added to the base address.
    EXPECT_EQ(modern->modernBaseUrl, QStringLiteral("http://127.0.0.1:9/modern/"));
    EXPECT_EQ(modern->legacyBaseUrl, current.legacyBaseUrl);
    EXPECT_EQ(modern->v3BaseUrl, current.v3BaseUrl);
    // Reported in the joined form, although it was given as two arguments.
    EXPECT_EQ(ignored, QStringList{QStringLiteral("--legacy-base=http://192.0.2.1:8180/ZaReva/rest/dravel/")});

    ignored.clear();
    // An unknown backend name yields no configuration at all, only an entry in `ignored`.
    EXPECT_FALSE(apiConfigFromArguments(current, {QStringLiteral("--backend=soap")}, &ignored));
    EXPECT_EQ(ignored.size(), 1);
    const auto legacy = apiConfigFromArguments(
        current, {QStringLiteral("--backend=legacy"), QStringLiteral("--legacy-base=http://localhost:7/ZaReva/")});
    ASSERT_TRUE(legacy);
    EXPECT_TRUE(legacy->allLegacy());
    EXPECT_EQ(legacy->legacyBaseUrl, QStringLiteral("http://localhost:7/ZaReva/"));
}

TEST(BackendArgumentsTest, TheSupportChatAddressMovesOnlyToThisComputer) {
    EXPECT_FALSE(supportChatBaseFromArguments({QStringLiteral("--api-base=http://127.0.0.1:9/api/")}));
    // The chat address stays as written, with no slash added.
    EXPECT_EQ(supportChatBaseFromArguments({QStringLiteral("--support-chat-base=http://127.0.0.1:9/chat")}),
              QStringLiteral("http://127.0.0.1:9/chat"));
    EXPECT_EQ(supportChatBaseFromArguments({QStringLiteral("--support-chat-base"), QStringLiteral("http://localhost:9/")}),
              QStringLiteral("http://localhost:9/"));
    QStringList ignored;
    EXPECT_FALSE(supportChatBaseFromArguments({QStringLiteral("--support-chat-base=https://chat.example.org")}, &ignored));
    EXPECT_EQ(ignored, QStringList{QStringLiteral("--support-chat-base=https://chat.example.org")});
}

}  // namespace
}  // namespace vyk
