#pragma once

#include <QString>
#include <functional>

namespace vyk {

/// Whether the legacy client signs in with a password (the Basic strategy).
using LegacyCredentialsCheck = std::function<bool()>;
/// Whether the legacy address may carry a password (https, or this computer).
using LegacyOriginCheck = std::function<bool()>;

/// "Sign in with your password to use this feature" in the current language.
QString legacyPasswordSignInText();

}  // namespace vyk
