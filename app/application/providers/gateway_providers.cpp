#include "application/providers/gateway_providers.h"

#include "application/providers/http_providers.h"
#include "data/remote/v3/auth_gateway_v3.h"
#include "data/remote/v3/pos_token_gateway_v3.h"

namespace vyk {

const Cell<std::shared_ptr<AppUpdateGateway>> appUpdateGatewayProvider(
    "appUpdateGatewayProvider",
    [](const Ref&) -> std::shared_ptr<AppUpdateGateway> { throw NoGatewayError("appUpdateGatewayProvider"); });
// Sign-in and enrolment run on the current API while the auth group uses it;
// the per-group back-end choice replaces these two factories when it lands.
const Cell<std::shared_ptr<AuthGateway>> authGatewayProvider(
    "authGatewayProvider", [](const Ref& ref) -> std::shared_ptr<AuthGateway> {
        if (ref.watch(apiConfigProvider).state().auth != ApiBackend::v3) throw NoGatewayError("authGatewayProvider");
        return std::make_shared<AuthGatewayV3>(ref.watch(v3HttpClientProvider));
    });
const Cell<std::shared_ptr<BackOfficeGateway>> backOfficeGatewayProvider(
    "backOfficeGatewayProvider",
    [](const Ref&) -> std::shared_ptr<BackOfficeGateway> { throw NoGatewayError("backOfficeGatewayProvider"); });
const Cell<std::shared_ptr<CatalogExtrasGateway>> catalogExtrasGatewayProvider(
    "catalogExtrasGatewayProvider",
    [](const Ref&) -> std::shared_ptr<CatalogExtrasGateway> { throw NoGatewayError("catalogExtrasGatewayProvider"); });
const Cell<std::shared_ptr<CustomerFieldValuesGateway>> customerFieldValuesGatewayProvider(
    "customerFieldValuesGatewayProvider", [](const Ref&) -> std::shared_ptr<CustomerFieldValuesGateway> {
        throw NoGatewayError("customerFieldValuesGatewayProvider");
    });
const Cell<std::shared_ptr<CustomerUploadGateway>> customerUploadGatewayProvider(
    "customerUploadGatewayProvider", [](const Ref&) -> std::shared_ptr<CustomerUploadGateway> {
        throw NoGatewayError("customerUploadGatewayProvider");
    });
const Cell<std::shared_ptr<InvoiceGateway>> invoiceGatewayProvider("invoiceGatewayProvider",
                                                                   [](const Ref&) -> std::shared_ptr<InvoiceGateway> {
                                                                       throw NoGatewayError("invoiceGatewayProvider");
                                                                   });
const Cell<std::shared_ptr<InvoiceRulesGateway>> invoiceRulesGatewayProvider(
    "invoiceRulesGatewayProvider",
    [](const Ref&) -> std::shared_ptr<InvoiceRulesGateway> { throw NoGatewayError("invoiceRulesGatewayProvider"); });
const Cell<std::shared_ptr<MaintenanceGateway>> maintenanceGatewayProvider(
    "maintenanceGatewayProvider",
    [](const Ref&) -> std::shared_ptr<MaintenanceGateway> { throw NoGatewayError("maintenanceGatewayProvider"); });
const Cell<std::shared_ptr<MasterDataGateway>> masterDataGatewayProvider(
    "masterDataGatewayProvider",
    [](const Ref&) -> std::shared_ptr<MasterDataGateway> { throw NoGatewayError("masterDataGatewayProvider"); });
const Cell<std::shared_ptr<OrderGateway>> orderGatewayProvider("orderGatewayProvider",
                                                               [](const Ref&) -> std::shared_ptr<OrderGateway> {
                                                                   throw NoGatewayError("orderGatewayProvider");
                                                               });
const Cell<std::shared_ptr<PaymentQrGateway>> paymentQrGatewayProvider(
    "paymentQrGatewayProvider",
    [](const Ref&) -> std::shared_ptr<PaymentQrGateway> { throw NoGatewayError("paymentQrGatewayProvider"); });
const Cell<std::shared_ptr<PosSessionGateway>> posSessionGatewayProvider(
    "posSessionGatewayProvider",
    [](const Ref&) -> std::shared_ptr<PosSessionGateway> { throw NoGatewayError("posSessionGatewayProvider"); });
const Cell<std::shared_ptr<PosTokenGateway>> posTokenGatewayProvider(
    "posTokenGatewayProvider", [](const Ref& ref) -> std::shared_ptr<PosTokenGateway> {
        if (ref.watch(apiConfigProvider).state().auth != ApiBackend::v3)
            throw NoGatewayError("posTokenGatewayProvider");
        return std::make_shared<PosTokenGatewayV3>(ref.watch(v3HttpClientProvider));
    });
const Cell<std::shared_ptr<ProductImageGateway>> productImageGatewayProvider(
    "productImageGatewayProvider",
    [](const Ref&) -> std::shared_ptr<ProductImageGateway> { throw NoGatewayError("productImageGatewayProvider"); });
const Cell<std::shared_ptr<ProductWriteGateway>> productWriteGatewayProvider(
    "productWriteGatewayProvider",
    [](const Ref&) -> std::shared_ptr<ProductWriteGateway> { throw NoGatewayError("productWriteGatewayProvider"); });
const Cell<std::shared_ptr<SupportChatGateway>> supportChatGatewayProvider(
    "supportChatGatewayProvider",
    [](const Ref&) -> std::shared_ptr<SupportChatGateway> { throw NoGatewayError("supportChatGatewayProvider"); });
const Cell<std::shared_ptr<UtilGateway>> utilGatewayProvider("utilGatewayProvider",
                                                             [](const Ref&) -> std::shared_ptr<UtilGateway> {
                                                                 throw NoGatewayError("utilGatewayProvider");
                                                             });

}  // namespace vyk
