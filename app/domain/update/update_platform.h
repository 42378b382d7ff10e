#pragma once

#include <array>

#include <QString>

namespace vyk {

/// Platforms of the release manifest; the enumerator names are its keys.
enum class UpdatePlatform { windows, android, ios, macos };

inline constexpr std::array<UpdatePlatform, 4> kUpdatePlatforms = {UpdatePlatform::windows, UpdatePlatform::android,
                                                                   UpdatePlatform::ios, UpdatePlatform::macos};

/// "windows", "android", "ios" or "macos".
QString updatePlatformName(UpdatePlatform platform);

/// Outcome of comparing the running build with the manifest's release.
enum class UpdateVerdict { unknown, upToDate, available, required };

}  // namespace vyk
