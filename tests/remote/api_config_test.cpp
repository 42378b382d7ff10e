/*
 * Pins down how the API configuration behaves as a value. Each of the groups auth, orders,
 * masterData and util picks a backend, and the base addresses stand beside them. The tests cover
 * the defaults, the JSON form and its reading, copying, hashing, the one-time move from legacy to
 * v3 and the notifier's signal. They need neither network nor storage: the flag that the migration
 * has run is simply an argument.
 */
#include <gtest/gtest.h>

#include <QHash>

#include "data/remote/api_config.h"
#include "data/remote/api_config_notifier.h"
#include "domain/json.h"

namespace vyk {
namespace {

// Dereferences the parse result unchecked, so the text must be valid JSON.
Json parsed(const char* text) {
    return *json::parse(std::string_view(text));
}

// The modern address is empty by default. For the other two only scheme and ending are checked,
// which leaves the host free to change.
TEST(ApiConfigTest, DefaultsPointEveryGroupAtTheCurrentApi) {
    const ApiConfig config = ApiConfig::defaults();
    EXPECT_TRUE(config.allV3());
    EXPECT_EQ(config.modernBaseUrl, QString());
    EXPECT_TRUE(config.legacyBaseUrl.startsWith("http://"));
    EXPECT_TRUE(config.legacyBaseUrl.endsWith(":8180/ZaReva/rest/dravel/"));
    EXPECT_TRUE(config.v3BaseUrl.startsWith("https://"));
    EXPECT_TRUE(config.v3BaseUrl.endsWith("/api/"));
}

// The keys have a fixed order, groups first and addresses after them. The backends and addresses
// are mixed on purpose, so that two swapped fields would break the round trip.
TEST(ApiConfigTest, JsonFormKeepsKeyOrderAndRoundTrips) {
    ApiConfig config = ApiConfig::defaults().copyWith(ApiBackend::modern, ApiBackend::legacy, ApiBackend::v3,
                                                      ApiBackend::legacy, QStringLiteral("https://h/api/"));
    // copyWith's fifth argument is the v3 address, so the modern one is set on the field itself.
    config.modernBaseUrl = QStringLiteral("http://m/");
    const Json json = config.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"auth", "orders", "masterData", "util", "legacyBaseUrl", "modernBaseUrl",
                                              "v3BaseUrl"}));
    EXPECT_EQ(json["auth"], "modern");
    EXPECT_EQ(json["orders"], "legacy");
    EXPECT_EQ(json["masterData"], "v3");
    EXPECT_EQ(ApiConfig::fromJson(json), config);
}

// Reading does not fill gaps with the defaults: a missing group becomes legacy, not v3, and a
// missing address stays empty. Reading an incomplete document is therefore not the same as
// ApiConfig::defaults().
TEST(ApiConfigTest, LenientReading) {
    const ApiConfig onlyAuth = ApiConfig::fromJson(parsed(R"({"auth":"modern"})"));
    EXPECT_EQ(onlyAuth.auth, ApiBackend::modern);
    EXPECT_EQ(onlyAuth.orders, ApiBackend::legacy);
    EXPECT_EQ(onlyAuth.masterData, ApiBackend::legacy);
    EXPECT_EQ(onlyAuth.util, ApiBackend::legacy);
    EXPECT_EQ(onlyAuth.legacyBaseUrl, QString());
    EXPECT_EQ(onlyAuth.modernBaseUrl, QString());
    EXPECT_EQ(onlyAuth.v3BaseUrl, QString());

    // Backend names are matched exactly, so V3 in capitals counts as unknown. Unknown names and
    // values of another kind fall back to legacy without an error.
    for (const char* group : {R"({"auth":"V3"})", R"({"auth":3})", R"({"auth":null})", R"({"auth":["v3"]})"})
        EXPECT_EQ(ApiConfig::fromJson(parsed(group)).auth, ApiBackend::legacy) << group;

    EXPECT_EQ(ApiConfig::fromJson(parsed(R"({"v3BaseUrl":null})")).v3BaseUrl, QString());
    // Addresses are read more strictly than groups: null counts as absent, but a number or a
    // boolean throws.
    EXPECT_THROW(ApiConfig::fromJson(parsed(R"({"v3BaseUrl":12})")), ApiConfigFormatError);
    EXPECT_THROW(ApiConfig::fromJson(parsed(R"({"legacyBaseUrl":false})")), ApiConfigFormatError);
}

// Leaving out the fifth argument keeps the v3 address of base, while passing one replaces it. The
// legacy address is carried over from base.
TEST(ApiConfigTest, CopyWithReplacesTheCurrentAddressOnlyWhenGiven) {
    const ApiConfig base = ApiConfig::defaults();
    const ApiConfig kept =
        base.copyWith(ApiBackend::legacy, ApiBackend::legacy, ApiBackend::legacy, ApiBackend::legacy);
    EXPECT_EQ(kept.v3BaseUrl, base.v3BaseUrl);
    EXPECT_TRUE(kept.allLegacy());
    const ApiConfig cleared =
        base.copyWith(ApiBackend::v3, ApiBackend::v3, ApiBackend::v3, ApiBackend::v3, QString(""));
    EXPECT_EQ(cleared.v3BaseUrl, QString(""));
    EXPECT_EQ(cleared.legacyBaseUrl, base.legacyBaseUrl);
}

// One value comes from JSON and the other is set field by field. Equal values must have equal
// hashes, or a lookup in a hash container would miss them. For the unequal pair the hashes are not
// compared, since different values may share one.
TEST(ApiConfigTest, EqualValuesHashAlike) {
    ApiConfig a = ApiConfig::fromJson(parsed(R"({"auth":"v3","orders":"modern","v3BaseUrl":"https://x/api/"})"));
    ApiConfig b;
    b.auth = ApiBackend::v3;
    b.orders = ApiBackend::modern;
    b.masterData = ApiBackend::legacy;
    b.util = ApiBackend::legacy;
    b.legacyBaseUrl = QString();
    b.modernBaseUrl = QString();
    b.v3BaseUrl = QStringLiteral("https://x/api/");
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.util = ApiBackend::v3;
    EXPECT_NE(a, b);
}

// The second argument tells whether the migration has already run. An empty result means there is
// nothing to save; otherwise the result is the configuration to store. An all-legacy configuration
// moves to v3, its modern address is emptied, and empty legacy and v3 addresses receive the
// defaults.
TEST(ApiConfigTest, MigrationRunsOnce) {
    ApiConfig allLegacy = ApiConfig::defaults().copyWith(ApiBackend::legacy, ApiBackend::legacy, ApiBackend::legacy,
                                                         ApiBackend::legacy, QString(""));
    allLegacy.legacyBaseUrl = QString();
    allLegacy.modernBaseUrl = QStringLiteral("http://m/");

    const auto migrated = migrateLegacyApiConfig(allLegacy, false);
    // The lines below dereference the result, so an empty one has to end the test here.
    ASSERT_TRUE(migrated);
    EXPECT_TRUE(migrated->allV3());
    EXPECT_EQ(migrated->modernBaseUrl, QString());
    EXPECT_EQ(migrated->legacyBaseUrl, ApiConfig::defaultLegacyBaseUrl());
    EXPECT_EQ(migrated->v3BaseUrl, ApiConfig::defaultV3BaseUrl());

    // Set back to legacy after the flag was saved: stays as it is.
    EXPECT_FALSE(migrateLegacyApiConfig(allLegacy, true));

    // Addresses already given are kept.
    ApiConfig custom = allLegacy;
    custom.legacyBaseUrl = QStringLiteral("http://old/");
    custom.v3BaseUrl = QStringLiteral("https://new/api/");
    const auto kept = migrateLegacyApiConfig(custom, false);
    EXPECT_EQ(kept->legacyBaseUrl, QStringLiteral("http://old/"));
    EXPECT_EQ(kept->v3BaseUrl, QStringLiteral("https://new/api/"));

    // Any group off legacy: saved again unchanged, only the flag set.
    ApiConfig mixed = allLegacy;
    // One group away from legacy is enough to count as a deliberate choice. The result still holds
    // a value, which is different from the empty one for a finished migration.
    mixed.util = ApiBackend::modern;
    EXPECT_EQ(migrateLegacyApiConfig(mixed, false), mixed);
}

// The notifier starts with the defaults, so setting them again is no change and sends no signal.
// The first differing value sends exactly one.
TEST(ApiConfigTest, NotifierPublishesOnlyChanges) {
    ApiConfigNotifier notifier;
    int heard = 0;
    QObject::connect(&notifier, &ApiConfigNotifier::changed, [&](const ApiConfig&) { ++heard; });
    EXPECT_EQ(notifier.state(), ApiConfig::defaults());
    notifier.setState(ApiConfig::defaults());
    EXPECT_EQ(heard, 0);
    notifier.setState(
        ApiConfig::defaults().copyWith(ApiBackend::legacy, ApiBackend::v3, ApiBackend::v3, ApiBackend::v3));
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(notifier.state().auth, ApiBackend::legacy);
}

}  // namespace
}  // namespace vyk
