#pragma once

#include <memory>
#include <stdexcept>

#include "application/container/cell.h"
#include "application/container/notifier_cell.h"
#include "data/remote/gateway_providers.h"

namespace vyk {

class AppUpdateGateway;
class AuthGateway;
class BackOfficeGateway;
class CatalogExtrasGateway;
class CustomerFieldValuesGateway;
class CustomerUploadGateway;
class InvoiceGateway;
class InvoiceRulesGateway;
class MaintenanceGateway;
class MasterDataGateway;
class OrderGateway;
class PaymentQrGateway;
class PosSessionGateway;
class PosTokenGateway;
class ProductImageGateway;
class ProductWriteGateway;
class SupportChatGateway;
class UtilGateway;

/// Asked for a gateway that no back end provides yet.
class NoGatewayError : public std::runtime_error {
public:
    explicit NoGatewayError(const std::string& gateway) : std::runtime_error("no gateway: " + gateway) {}
};

/// The support-chat service's address the gateways use: empty for the
/// build's own (the command line may point it at this computer).
extern const Cell<QString> supportChatBaseUrlProvider;

/// The back end chosen per endpoint group; watchers hear when the gateways
/// were built again for a new configuration.
extern const NotifierCell<GatewayProviders, &GatewayProviders::rebuilt> gatewaySelectionProvider;

// The server operations, one cell per gateway interface, served by the back
// end the configuration chooses. Reading one that no back end offers fails
// with NoGatewayError (tests override them with fakes).
extern const Cell<std::shared_ptr<AppUpdateGateway>> appUpdateGatewayProvider;
extern const Cell<std::shared_ptr<AuthGateway>> authGatewayProvider;
extern const Cell<std::shared_ptr<BackOfficeGateway>> backOfficeGatewayProvider;
extern const Cell<std::shared_ptr<CatalogExtrasGateway>> catalogExtrasGatewayProvider;
extern const Cell<std::shared_ptr<CustomerFieldValuesGateway>> customerFieldValuesGatewayProvider;
extern const Cell<std::shared_ptr<CustomerUploadGateway>> customerUploadGatewayProvider;
extern const Cell<std::shared_ptr<InvoiceGateway>> invoiceGatewayProvider;
extern const Cell<std::shared_ptr<InvoiceRulesGateway>> invoiceRulesGatewayProvider;
extern const Cell<std::shared_ptr<MaintenanceGateway>> maintenanceGatewayProvider;
extern const Cell<std::shared_ptr<MasterDataGateway>> masterDataGatewayProvider;
extern const Cell<std::shared_ptr<OrderGateway>> orderGatewayProvider;
extern const Cell<std::shared_ptr<PaymentQrGateway>> paymentQrGatewayProvider;
extern const Cell<std::shared_ptr<PosSessionGateway>> posSessionGatewayProvider;
extern const Cell<std::shared_ptr<PosTokenGateway>> posTokenGatewayProvider;
extern const Cell<std::shared_ptr<ProductImageGateway>> productImageGatewayProvider;
extern const Cell<std::shared_ptr<ProductWriteGateway>> productWriteGatewayProvider;
extern const Cell<std::shared_ptr<SupportChatGateway>> supportChatGatewayProvider;
extern const Cell<std::shared_ptr<UtilGateway>> utilGatewayProvider;

}  // namespace vyk
