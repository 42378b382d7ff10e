#include "application/providers/gateway_providers.h"

namespace vyk {

const Cell<std::shared_ptr<AppUpdateGateway>> appUpdateGatewayProvider(
    "appUpdateGatewayProvider",
    [](const Ref&) -> std::shared_ptr<AppUpdateGateway> { throw NoGatewayError("appUpdateGatewayProvider"); });
const Cell<std::shared_ptr<AuthGateway>> authGatewayProvider("authGatewayProvider",
                                                             [](const Ref&) -> std::shared_ptr<AuthGateway> {
                                                                 throw NoGatewayError("authGatewayProvider");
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
    "posTokenGatewayProvider",
    [](const Ref&) -> std::shared_ptr<PosTokenGateway> { throw NoGatewayError("posTokenGatewayProvider"); });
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
