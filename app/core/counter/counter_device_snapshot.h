#pragma once

#include <QString>
#include <optional>

#include "core/session.h"
#include "domain/json_fwd.h"

namespace vyk {

/// What a counter terminal needs to come back signed in after a restart.
/// Holds the bearer token: it lives only in secure storage, never in the log.
struct CounterDeviceSnapshot {
    QString token;
    Session session;
    /// The current API's base address when it was saved.
    QString apiBase;
    /// The account's invoice-rules switch when it was saved.
    bool invoiceRules = false;

    bool operator==(const CounterDeviceSnapshot&) const = default;

    /// "token", "api_base", "invoice_rules" and "session" (the session's stored form).
    Json toJson() const;
    /// None without a token, a session object, its account id or its store id.
    static std::optional<CounterDeviceSnapshot> fromJson(const Json& map);
};

}  // namespace vyk
