#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <stdexcept>

#include "domain/json_fwd.h"

namespace vyk {

/// The generations of the web service, oldest first. Back-end selection
/// compares positions, so the order matters.
enum class ApiBackend { legacy, modern, v3 };

/// "legacy", "modern" or "v3".
QString apiBackendName(ApiBackend backend);

/// Raised by ApiConfig::fromJson when a base address is present but is not text.
class ApiConfigFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Which generation serves each endpoint group, and the base address of each
/// generation. Part of the device settings document; holds no credentials.
struct ApiConfig {
    /// Deployment hosts of the two default base addresses.
    static constexpr const char* kDefaultLegacyHost = "legacy.vyk-pos.vn";
    static constexpr const char* kDefaultV3Host = "api.vyk-pos.vn";
    /// "http://<legacy host>:8180/ZaReva/rest/dravel/" unless the build sets
    /// another (the CMake cache entry VYK_DEFAULT_LEGACY_BASE_URL).
    static QString defaultLegacyBaseUrl();
    /// "https://<current API host>/api/".
    static QString defaultV3BaseUrl();
    /// Every group on the current API, the two default addresses, no intermediate address.
    static ApiConfig defaults();

    ApiBackend auth = ApiBackend::v3;
    ApiBackend orders = ApiBackend::v3;
    ApiBackend masterData = ApiBackend::v3;
    ApiBackend util = ApiBackend::v3;
    QString legacyBaseUrl = defaultLegacyBaseUrl();
    QString modernBaseUrl;
    QString v3BaseUrl = defaultV3BaseUrl();

    /// Replaces the four groups, and the current API address only when given;
    /// the legacy and intermediate addresses are kept.
    ApiConfig copyWith(ApiBackend auth, ApiBackend orders, ApiBackend masterData, ApiBackend util,
                       std::optional<QString> v3BaseUrl = std::nullopt) const;

    bool allV3() const;
    bool allLegacy() const;

    /// Keys "auth", "orders", "masterData", "util", "legacyBaseUrl",
    /// "modernBaseUrl", "v3BaseUrl", in that order.
    Json toJson() const;
    /// Lenient reading: a group is `v3` or `modern` only for exactly that text,
    /// anything else is `legacy`; a missing or null address is "". An address of
    /// another JSON type throws ApiConfigFormatError. A value that is not an
    /// object reads as all `legacy` with empty addresses.
    static ApiConfig fromJson(const Json& json);

    bool operator==(const ApiConfig& other) const = default;
};

std::size_t qHash(const ApiConfig& config, std::size_t seed = 0) noexcept;

/// The one-time move of a configuration that still points every group at the
/// legacy service. Given the stored configuration and the "apiConfigMigrated"
/// flag, gives nothing when the flag is already set (nothing to save);
/// otherwise the configuration to save together with the flag set: unchanged
/// when any group is not `legacy`, else every group on the current API with the
/// intermediate address cleared and empty addresses replaced by the defaults.
std::optional<ApiConfig> migrateLegacyApiConfig(const ApiConfig& config, bool apiConfigMigrated);

}  // namespace vyk
