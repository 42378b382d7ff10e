/*
 * Derives who is signed in, and what that person may do, from one session notifier. The scope key
 * and the effective role follow its state, and a permission check asks the counter set first and
 * the role table after it.
 */
#include "application/providers/session_providers.h"

#include "application/providers/http_providers.h"
#include "data/remote/auth_interceptor.h"
#include "data/remote/auth_token_notifier.h"

namespace vyk {

const NotifierCell<SessionNotifier> sessionProvider("sessionProvider", [](const Ref& ref) {
    // Signing out drops the bearer token and the legacy credentials.
    auto legacyAuth = ref.read(legacyAuthInterceptorProvider);
    // The sign-out closure keeps this raw pointer, so the token notifier must outlive each call of
    // it.
    AuthTokenNotifier* token = &ref.read(authTokenProvider);
    return std::make_unique<SessionNotifier>([legacyAuth, token] {
        legacyAuth->setStrategy(nullptr);
        token->set(std::nullopt);
    });
});

const Cell<QString> sessionScopeProvider("sessionScopeProvider", [](const Ref& ref) {
    return ref.watch(sessionProvider.select([](const SessionNotifier& n) { return sessionScopeOf(n.state()); }));
});

const Cell<UserRole> currentRoleProvider("currentRoleProvider", [](const Ref& ref) {
    const auto& session = ref.watch(sessionProvider).state();
    return session ? session->effectiveRole() : UserRole::cashier;
});

const Family<Permission, Cell<bool>> canProvider("canProvider", [](std::string name, const Permission& permission) {
    return std::make_unique<Cell<bool>>(std::move(name), [permission](const Ref& ref) {
        // A keyed permission that an existing counter set refuses stays refused even if the role
        // would grant it. Without a set, or without a key, the role decides.
        if (const auto key = counterKeyOf(permission)) {
            const auto& set = ref.watch(counterPermissionsProvider);
            if (set) return set->can(*key);
        }
        return roleCan(ref.watch(currentRoleProvider), permission);
    });
});

const Cell<std::optional<CounterPermissionSet>> counterPermissionsProvider(
    "counterPermissionsProvider", [](const Ref&) { return std::optional<CounterPermissionSet>(); });

const Cell<bool> counterModeProvider("counterModeProvider", [](const Ref&) { return false; });

// The result may refer into `params`, so the caller must keep that optional alive while using it.
const SystemParams& paramsOrDefaults(const std::optional<SystemParams>& params) {
    return params ? *params : SystemParams::defaults();
}

}  // namespace vyk
