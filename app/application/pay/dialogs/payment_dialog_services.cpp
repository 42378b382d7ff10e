/*
 * Takes one reading of the container's providers and returns it as a plain struct, so the booleans
 * and the walk-in id keep the values they had at the call, while the points lookup is kept as a
 * function that runs when called.
 */
#include "application/pay/dialogs/payment_dialog_services.h"

#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "application/providers/cart_providers.h"
#include "application/providers/session_providers.h"

namespace vyk {

PaymentDialogServices PaymentDialogServices::fromContainer(ProviderContainer& container) {
    PaymentDialogServices services;
    services.params = paramsOrDefaults(container.read(systemParamsProvider));
    const auto& session = container.read(sessionProvider).state();
    services.hasFnb = session && session->hasFnb();
    services.hasAccount = session && !session->accountId.isEmpty();
    if (const auto& walkIn = container.read(defaultCustomerProvider).state()) services.walkInCustomerId = walkIn->id;
    // Without a book the function stays empty, so test it before calling.
    if (auto book = container.read(memberPointsBookProvider)) {
        services.memberPoints = [book](QString customerId, QString documentId) {
            return book->before(customerId, documentId);
        };
    }
    return services;
}

}  // namespace vyk
