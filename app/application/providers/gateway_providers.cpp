/*
 * Chooses the server gateways and hands them out, one cell per interface. A single selection
 * object is built from the configuration, the HTTP clients, the session's location and the chat
 * address. The gateway cells watch that object, so its rebuilt signal makes them fetch their
 * gateway again. A missing gateway becomes an exception, so the cells do not yield a null pointer.
 */
#include "application/providers/gateway_providers.h"

#include "application/providers/http_providers.h"
#include "application/providers/session_providers.h"

namespace vyk {

const Cell<QString> supportChatBaseUrlProvider("supportChatBaseUrlProvider", [](const Ref&) { return QString(); });

// Its inputs are read rather than watched, so the selection object stays in place when they
// change. Consumers are told through its rebuilt signal instead, which is named in the cell's
// type.
const NotifierCell<GatewayProviders, &GatewayProviders::rebuilt> gatewaySelectionProvider(
    "gatewaySelectionProvider", [](const Ref& ref) {
        // A bare pointer is kept for the lambda below, so the session notifier has to outlive the
        // selection object that stores that lambda.
        SessionNotifier* session = &ref.read(sessionProvider);
        // The location is looked up at each call, not captured as a value. After a move from
        // location L1 to L2 the next call returns L2 without new gateways being built; with no
        // session it returns an empty string.
        auto location = [session] {
            const auto& state = session->state();
            return state ? state->locationId : QString();
        };
        // The chat address is taken as a value at this point, so an override must be in place
        // before the selection is first read.
        return std::make_unique<GatewayProviders>(ref.read(apiConfigProvider), ref.read(httpClientsProvider),
                                                  std::move(location), ref.read(supportChatBaseUrlProvider));
    });

namespace {

// The chosen back end's gateway, or NoGatewayError when it offers none.
template <typename G>
std::shared_ptr<G> offered(std::shared_ptr<G> gateway, const char* name) {
    // The name passed in is that of the cell, so the message tells which read failed, for instance
    // "no gateway: authGatewayProvider".
    if (!gateway) throw NoGatewayError(name);
    return gateway;
}

}  // namespace

// Pattern for the cells below: watch the selection, ask it for one gateway, and refuse null. The
// watch matters because a rebuild can replace the gateway object, while a shared pointer taken
// earlier goes on holding the old one. Code that lives longer should therefore watch the cell
// rather than store its value.
const Cell<std::shared_ptr<AppUpdateGateway>> appUpdateGatewayProvider("appUpdateGatewayProvider", [](const Ref& ref) {
    return offered(ref.watch(gatewaySelectionProvider).appUpdateGateway(), "appUpdateGatewayProvider");
});
const Cell<std::shared_ptr<AuthGateway>> authGatewayProvider("authGatewayProvider", [](const Ref& ref) {
    return offered(ref.watch(gatewaySelectionProvider).authGateway(), "authGatewayProvider");
});
const Cell<std::shared_ptr<BackOfficeGateway>> backOfficeGatewayProvider(
    "backOfficeGatewayProvider", [](const Ref& ref) {
        return offered(ref.watch(gatewaySelectionProvider).backOfficeGateway(), "backOfficeGatewayProvider");
    });
const Cell<std::shared_ptr<CatalogExtrasGateway>> catalogExtrasGatewayProvider(
    "catalogExtrasGatewayProvider", [](const Ref& ref) {
        return offered(ref.watch(gatewaySelectionProvider).catalogExtrasGateway(), "catalogExtrasGatewayProvider");
    });
// The field values sync and the field values repository both get their gateway through this cell,
// so an override here reaches the two of them.
const Cell<std::shared_ptr<CustomerFieldValuesGateway>> customerFieldValuesGatewayProvider(
    "customerFieldValuesGatewayProvider", [](const Ref& ref) {
        return offered(ref.watch(gatewaySelectionProvider).customerFieldValuesGateway(),
                       "customerFieldValuesGatewayProvider");
    });
const Cell<std::shared_ptr<CustomerUploadGateway>> customerUploadGatewayProvider(
    "customerUploadGatewayProvider", [](const Ref& ref) {
        return offered(ref.watch(gatewaySelectionProvider).customerUploadGateway(), "customerUploadGatewayProvider");
    });
const Cell<std::shared_ptr<InvoiceGateway>> invoiceGatewayProvider("invoiceGatewayProvider", [](const Ref& ref) {
    return offered(ref.watch(gatewaySelectionProvider).invoiceGateway(), "invoiceGatewayProvider");
});
// The invoice rules sync takes this one through optionalGateway rather than by a direct watch.
const Cell<std::shared_ptr<InvoiceRulesGateway>> invoiceRulesGatewayProvider(
    "invoiceRulesGatewayProvider", [](const Ref& ref) {
        return offered(ref.watch(gatewaySelectionProvider).invoiceRulesGateway(), "invoiceRulesGatewayProvider");
    });
const Cell<std::shared_ptr<MaintenanceGateway>> maintenanceGatewayProvider(
    "maintenanceGatewayProvider", [](const Ref& ref) {
        return offered(ref.watch(gatewaySelectionProvider).maintenanceGateway(), "maintenanceGatewayProvider");
    });
const Cell<std::shared_ptr<MasterDataGateway>> masterDataGatewayProvider(
    "masterDataGatewayProvider", [](const Ref& ref) {
        return offered(ref.watch(gatewaySelectionProvider).masterDataGateway(), "masterDataGatewayProvider");
    });
const Cell<std::shared_ptr<OrderGateway>> orderGatewayProvider("orderGatewayProvider", [](const Ref& ref) {
    return offered(ref.watch(gatewaySelectionProvider).orderGateway(), "orderGatewayProvider");
});
const Cell<std::shared_ptr<PaymentQrGateway>> paymentQrGatewayProvider("paymentQrGatewayProvider", [](const Ref& ref) {
    return offered(ref.watch(gatewaySelectionProvider).paymentQrGateway(), "paymentQrGatewayProvider");
});
const Cell<std::shared_ptr<PosSessionGateway>> posSessionGatewayProvider(
    "posSessionGatewayProvider", [](const Ref& ref) {
        return offered(ref.watch(gatewaySelectionProvider).posSessionGateway(), "posSessionGatewayProvider");
    });
const Cell<std::shared_ptr<PosTokenGateway>> posTokenGatewayProvider("posTokenGatewayProvider", [](const Ref& ref) {
    return offered(ref.watch(gatewaySelectionProvider).posTokenGateway(), "posTokenGatewayProvider");
});
const Cell<std::shared_ptr<ProductImageGateway>> productImageGatewayProvider(
    "productImageGatewayProvider", [](const Ref& ref) {
        return offered(ref.watch(gatewaySelectionProvider).productImageGateway(), "productImageGatewayProvider");
    });
const Cell<std::shared_ptr<ProductWriteGateway>> productWriteGatewayProvider(
    "productWriteGatewayProvider", [](const Ref& ref) {
        return offered(ref.watch(gatewaySelectionProvider).productWriteGateway(), "productWriteGatewayProvider");
    });
const Cell<std::shared_ptr<SupportChatGateway>> supportChatGatewayProvider(
    "supportChatGatewayProvider", [](const Ref& ref) {
        return offered(ref.watch(gatewaySelectionProvider).supportChatGateway(), "supportChatGatewayProvider");
    });
// The name is written by hand twice in each of these cells, so a copied cell needs both strings
// changed or its error will name the wrong gateway.
const Cell<std::shared_ptr<UtilGateway>> utilGatewayProvider("utilGatewayProvider", [](const Ref& ref) {
    return offered(ref.watch(gatewaySelectionProvider).utilGateway(), "utilGatewayProvider");
});

}  // namespace vyk
