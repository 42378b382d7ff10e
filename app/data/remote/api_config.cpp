/*
 * Converts the choice of back end per endpoint group, and the base addresses, to settings JSON and
 * back, and moves an all-legacy configuration to v3. A stored document is read by fromJson, its
 * result can then pass through migrateLegacyApiConfig, and toJson writes the form that fromJson
 * reads. Group names go out through apiBackendName and come back through backendOf, so both must
 * agree on the spelling. The functions work on copies and leave the configuration they are given
 * untouched.
 */
#include "data/remote/api_config.h"

#include <QHash>

#include "domain/json.h"

namespace vyk {

QString apiBackendName(ApiBackend backend) {
    switch (backend) {
        case ApiBackend::legacy:
            return QStringLiteral("legacy");
        case ApiBackend::modern:
            return QStringLiteral("modern");
        case ApiBackend::v3:
            return QStringLiteral("v3");
    }
    // Reached only for a value outside the enumeration. The fallback matches backendOf, which also
    // gives legacy for text it does not know.
    return QStringLiteral("legacy");
}

QString ApiConfig::defaultLegacyBaseUrl() {
#ifdef VYK_DEFAULT_LEGACY_BASE_URL
    // The build's choice (a CMake cache entry), https where the deployment has it.
    return QStringLiteral(VYK_DEFAULT_LEGACY_BASE_URL);
#else
    return QStringLiteral("http://") + QLatin1String(kDefaultLegacyHost) + QStringLiteral(":8180/ZaReva/rest/dravel/");
#endif
}

QString ApiConfig::defaultV3BaseUrl() {
    return QStringLiteral("https://") + QLatin1String(kDefaultV3Host) + QStringLiteral("/api/");
}

ApiConfig ApiConfig::defaults() {
    return ApiConfig{};
}

ApiConfig ApiConfig::copyWith(ApiBackend auth_, ApiBackend orders_, ApiBackend masterData_, ApiBackend util_,
                              std::optional<QString> v3BaseUrl_) const {
    ApiConfig copy = *this;
    copy.auth = auth_;
    copy.orders = orders_;
    copy.masterData = masterData_;
    copy.util = util_;
    // An address that is given but empty still overwrites; only nullopt keeps the present one.
    if (v3BaseUrl_) copy.v3BaseUrl = *v3BaseUrl_;
    return copy;
}

bool ApiConfig::allV3() const {
    return auth == ApiBackend::v3 && orders == ApiBackend::v3 && masterData == ApiBackend::v3 && util == ApiBackend::v3;
}

bool ApiConfig::allLegacy() const {
    return auth == ApiBackend::legacy && orders == ApiBackend::legacy && masterData == ApiBackend::legacy &&
           util == ApiBackend::legacy;
}

Json ApiConfig::toJson() const {
    Json json = Json::object();
    json["auth"] = apiBackendName(auth).toStdString();
    json["orders"] = apiBackendName(orders).toStdString();
    json["masterData"] = apiBackendName(masterData).toStdString();
    json["util"] = apiBackendName(util).toStdString();
    json["legacyBaseUrl"] = legacyBaseUrl.toStdString();
    json["modernBaseUrl"] = modernBaseUrl.toStdString();
    json["v3BaseUrl"] = v3BaseUrl.toStdString();
    return json;
}

namespace {

// The match is exact and case sensitive: "v3" gives v3, while "V3" or a number gives legacy. A bad
// group entry therefore never makes the load fail, unlike a bad address.
ApiBackend backendOf(const Json& value) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text == "v3") return ApiBackend::v3;
        if (text == "modern") return ApiBackend::modern;
    }
    return ApiBackend::legacy;
}

// The error names the key and the JSON type but not the value: a number under "v3BaseUrl" gives
// "apiConfig.v3BaseUrl is not text: number".
QString addressOf(const Json& object, const char* key) {
    const Json& value = json::member(object, key);
    if (value.is_null()) return {};
    if (!value.is_string())
        throw ApiConfigFormatError(std::string("apiConfig.") + key + " is not text: " + value.type_name());
    return QString::fromStdString(value.get_ref<const std::string&>());
}

}  // namespace

ApiConfig ApiConfig::fromJson(const Json& json) {
    // Starts with v3 groups and default addresses, but each field is overwritten below, so none of
    // these defaults survive. A new field needs its own line here or it would silently keep its
    // default.
    ApiConfig config;
    config.auth = backendOf(json::member(json, "auth"));
    config.orders = backendOf(json::member(json, "orders"));
    config.masterData = backendOf(json::member(json, "masterData"));
    config.util = backendOf(json::member(json, "util"));
    config.legacyBaseUrl = addressOf(json, "legacyBaseUrl");
    config.modernBaseUrl = addressOf(json, "modernBaseUrl");
    config.v3BaseUrl = addressOf(json, "v3BaseUrl");
    return config;
}

// Hashes the same groups and addresses that operator== compares, so equal configurations get equal
// hashes, as QHash requires.
std::size_t qHash(const ApiConfig& config, std::size_t seed) noexcept {
    return qHashMulti(seed, static_cast<int>(config.auth), static_cast<int>(config.orders),
                      static_cast<int>(config.masterData), static_cast<int>(config.util), config.legacyBaseUrl,
                      config.modernBaseUrl, config.v3BaseUrl);
}

std::optional<ApiConfig> migrateLegacyApiConfig(const ApiConfig& config, bool apiConfigMigrated) {
    if (apiConfigMigrated) return std::nullopt;
    // Returns the configuration rather than nullopt, so the caller still has something to save
    // together with the flag.
    if (!config.allLegacy()) return config;
    // The v3 address is not passed, so a stored one survives. With a custom legacy address and an
    // empty v3 address, the first is kept and the second becomes the default.
    ApiConfig migrated = config.copyWith(ApiBackend::v3, ApiBackend::v3, ApiBackend::v3, ApiBackend::v3);
    if (migrated.legacyBaseUrl.isEmpty()) migrated.legacyBaseUrl = ApiConfig::defaultLegacyBaseUrl();
    migrated.modernBaseUrl = QString();
    if (migrated.v3BaseUrl.isEmpty()) migrated.v3BaseUrl = ApiConfig::defaultV3BaseUrl();
    return migrated;
}

}  // namespace vyk
