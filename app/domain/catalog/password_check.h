#pragma once

#include <optional>

#include <QString>

namespace vyk {

enum class PasswordCheckStatus { ok, wrong, network };

/// Result of re-checking a password.
struct PasswordCheck {
    PasswordCheckStatus status = PasswordCheckStatus::ok;
    std::optional<QString> token{};  ///< the fresh token of a successful check

    /// The server refused the password (or answered 400, 401, 403 or 422).
    static PasswordCheck wrong() { return {PasswordCheckStatus::wrong, std::nullopt}; }
    /// Any other failure.
    static PasswordCheck network() { return {PasswordCheckStatus::network, std::nullopt}; }
};

}  // namespace vyk
