/*
 * Ends the user's turn at the counter in one synchronous pass.
 */
#include "application/shift/shift_sign_out.h"

#include "application/container/provider_container.h"
#include "application/providers/cart_providers.h"
#include "application/providers/session_providers.h"
#include "core/app_log.h"
#include "core/current_sale.h"
#include "core/session.h"

namespace vyk {

void signOutAfterShift(ProviderContainer& container, const std::function<void(const QString&)>& navigate) {
    container.read(currentSaleProvider).clear();
    AppLog::info(QStringLiteral("auth"), QStringLiteral("logout"));
    container.read(sessionProvider).set(std::nullopt);
    // Comes last, so the login page opens with the session already cleared; an empty function is
    // skipped, as calling it would throw.
    if (navigate) navigate(QStringLiteral("/login"));
}

}  // namespace vyk
