/*
 * Tells whether a cart still holds lines and, when the session has expired, clears it and then
 * moves to the login page.
 */
#include "application/status/relogin.h"

#include "application/container/provider_container.h"
#include "application/providers/cart_providers.h"
#include "application/providers/counter_providers.h"
#include "application/providers/session_providers.h"
#include "application/shell/root_navigation.h"
#include "core/app_log.h"
#include "core/current_sale.h"

namespace vyk {

bool cartHoldsUnpaidLines(ProviderContainer& container) {
    // No current sale yet counts as no unpaid lines.
    if (!container.exists(currentSaleProvider)) return false;
    return !container.read(currentSaleProvider).state().details.empty();
}

void reloginAfterExpiry(ProviderContainer& container) {
    auto navigation = container.read(rootNavigationProvider);
    // Checked before the sign-out, so without a mounted router the session stays as well.
    if (!navigation->mounted()) return;
    AppLog::info(QStringLiteral("auth"), QStringLiteral("logout (session expired)"));
    container.read(sessionProvider).set(std::nullopt);
    navigation->go(QStringLiteral("/login"));
}

}  // namespace vyk
