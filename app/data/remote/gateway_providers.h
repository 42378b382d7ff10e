#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

#include "data/remote/api_config.h"

namespace vyk {

class ApiConfigNotifier;
class AppUpdateGateway;
class AuthGateway;
class BackOfficeGateway;
class CatalogExtrasGateway;
class CounterGateway;
class CustomerFieldValuesGateway;
class CustomerUploadGateway;
class HttpClientProviders;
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

/// One gateway per server operation, chosen by the endpoint group's back end
/// in the published API configuration and built again whenever the HTTP
/// clients are (`HttpClientProviders::rebuilt`): the current API's, the
/// intermediate service's or the legacy service's gateways. The catalogue
/// extras and maintenance of the legacy service are always guarded by the
/// password sign-in check and the https check of the legacy address (they
/// fail as unavailable when no legacy client could be built). A gateway a
/// caller holds stays usable after a rebuild.
/// A slot whose client could not be built rethrows that error when read.
class GatewayProviders : public QObject {
    Q_OBJECT
public:
    /// The signed-in session's location id ("" when signed out), read at each call.
    using LocationReader = std::function<QString()>;

    /// `supportChatBaseUrl`: the support-chat service's address; the build's
    /// when empty.
    GatewayProviders(ApiConfigNotifier& config, HttpClientProviders& clients, LocationReader currentLocation = {},
                     QString supportChatBaseUrl = {}, QObject* parent = nullptr);
    ~GatewayProviders() override;

    std::shared_ptr<AuthGateway> authGateway() const;
    std::shared_ptr<PosTokenGateway> posTokenGateway() const;
    std::shared_ptr<OrderGateway> orderGateway() const;
    std::shared_ptr<InvoiceGateway> invoiceGateway() const;
    std::shared_ptr<PosSessionGateway> posSessionGateway() const;
    std::shared_ptr<MasterDataGateway> masterDataGateway() const;
    std::shared_ptr<CatalogExtrasGateway> catalogExtrasGateway() const;
    std::shared_ptr<MaintenanceGateway> maintenanceGateway() const;
    std::shared_ptr<UtilGateway> utilGateway() const;
    std::shared_ptr<AppUpdateGateway> appUpdateGateway() const;
    std::shared_ptr<BackOfficeGateway> backOfficeGateway() const;
    /// The counter lock: null ("none") unless sign-in is on the current API.
    std::shared_ptr<CounterGateway> counterGateway() const;
    /// The current API's on every back end.
    std::shared_ptr<SupportChatGateway> supportChatGateway() const;
    /// The current API's on every back end; its intent scopes start empty on each rebuild.
    std::shared_ptr<PaymentQrGateway> paymentQrGateway() const;
    /// Current-API-only features: null ("none") unless master data is on the current API.
    std::shared_ptr<ProductImageGateway> productImageGateway() const;
    std::shared_ptr<InvoiceRulesGateway> invoiceRulesGateway() const;
    std::shared_ptr<CustomerFieldValuesGateway> customerFieldValuesGateway() const;
    std::shared_ptr<CustomerUploadGateway> customerUploadGateway() const;
    /// Messages in the language current at the last rebuild.
    std::shared_ptr<ProductWriteGateway> productWriteGateway() const;

signals:
    /// Every gateway was built again for a new configuration.
    void rebuilt();

private:
    struct Slots;

    void rebuild(const ApiConfig& config);

    ApiConfigNotifier& _config;
    HttpClientProviders& _clients;
    LocationReader _currentLocation;
    QString _supportChatBaseUrl;
    std::unique_ptr<Slots> _slots;
};

}  // namespace vyk
