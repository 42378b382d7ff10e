#include "data/remote/gateway_providers.h"

#include <QPointer>

#include "data/remote/api_config_notifier.h"
#include "data/remote/backend_placeholders.h"
#include "data/remote/http_client_providers.h"
#include "data/remote/legacy/auth_gateway_legacy.h"
#include "data/remote/legacy/back_office_gateway_legacy.h"
#include "data/remote/legacy/catalog_extras_gateway_legacy.h"
#include "data/remote/legacy/invoice_gateway_legacy.h"
#include "data/remote/legacy/legacy_auth_guarded_catalog_extras_gateway.h"
#include "data/remote/legacy/legacy_auth_guarded_maintenance_gateway.h"
#include "data/remote/legacy/maintenance_gateway_legacy.h"
#include "data/remote/legacy/master_data_gateway_legacy.h"
#include "data/remote/legacy/order_gateway_legacy.h"
#include "data/remote/legacy/pos_token_gateway_legacy.h"
#include "data/remote/legacy/util_gateway_legacy.h"
#include "data/remote/modern/auth_gateway_json.h"
#include "data/remote/modern/back_office_gateway_json.h"
#include "data/remote/modern/invoice_gateway_json.h"
#include "data/remote/modern/master_data_gateway_json.h"
#include "data/remote/modern/order_gateway_json.h"
#include "data/remote/modern/pos_token_gateway_json.h"
#include "data/remote/modern/util_gateway_json.h"
#include "data/remote/password_origin.h"
#include "data/remote/v3/app_update_gateway_v3.h"
#include "data/remote/v3/auth_gateway_v3.h"
#include "data/remote/v3/back_office_gateway_v3.h"
#include "data/remote/v3/catalog_extras_gateway_v3.h"
#include "data/remote/v3/counter_gateway_v3.h"
#include "data/remote/v3/customer_upload_gateway_v3.h"
#include "data/remote/v3/invoice_gateway_v3.h"
#include "data/remote/v3/invoice_rules_gateway_v3.h"
#include "data/remote/v3/maintenance_gateway_v3.h"
#include "data/remote/v3/master_data_gateway_v3.h"
#include "data/remote/v3/no_pos_session_gateway.h"
#include "data/remote/v3/order_gateway_v3.h"
#include "data/remote/v3/payment_qr_gateway_v3.h"
#include "data/remote/v3/pos_session_gateway_v3.h"
#include "data/remote/v3/pos_token_gateway_v3.h"
#include "data/remote/v3/product_image_gateway_v3.h"
#include "data/remote/v3/product_write_gateway_v3.h"
#include "data/remote/v3/support_chat_gateway_v3.h"
#include "data/remote/v3/util_gateway_v3.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

/// A built gateway, or the error that kept it from being built.
template <typename T>
struct Slot {
    std::shared_ptr<T> gateway;
    std::exception_ptr error;

    template <typename Make>
    void build(Make&& make) {
        gateway.reset();
        error = nullptr;
        try {
            gateway = make();
        } catch (...) {
            error = std::current_exception();
        }
    }
    std::shared_ptr<T> get() const {
        if (error) std::rethrow_exception(error);
        return gateway;
    }
};

}  // namespace

struct GatewayProviders::Slots {
    Slot<AuthGateway> auth;
    Slot<PosTokenGateway> posToken;
    Slot<OrderGateway> order;
    Slot<InvoiceGateway> invoice;
    Slot<PosSessionGateway> posSession;
    Slot<MasterDataGateway> masterData;
    Slot<CatalogExtrasGateway> catalogExtras;
    Slot<MaintenanceGateway> maintenance;
    Slot<UtilGateway> util;
    Slot<AppUpdateGateway> appUpdate;
    Slot<BackOfficeGateway> backOffice;
    Slot<CounterGateway> counter;
    Slot<SupportChatGateway> supportChat;
    Slot<PaymentQrGateway> paymentQr;
    Slot<ProductImageGateway> productImage;
    Slot<InvoiceRulesGatewayV3> invoiceRules;
    Slot<CustomerUploadGateway> customerUpload;
    Slot<ProductWriteGateway> productWrite;
};

GatewayProviders::GatewayProviders(ApiConfigNotifier& config, HttpClientProviders& clients,
                                   LocationReader currentLocation, QString supportChatBaseUrl, QObject* parent)
    : QObject(parent),
      _config(config),
      _clients(clients),
      _currentLocation(std::move(currentLocation)),
      _supportChatBaseUrl(supportChatBaseUrl.isEmpty() ? SupportChatGatewayV3::defaultBaseUrl()
                                                       : std::move(supportChatBaseUrl)),
      _slots(std::make_unique<Slots>()) {
    rebuild(config.state());
    connect(&clients, &HttpClientProviders::rebuilt, this, [this] {
        rebuild(_config.state());
        emit rebuilt();
    });
}

GatewayProviders::~GatewayProviders() = default;

void GatewayProviders::rebuild(const ApiConfig& config) {
    HttpClientProviders& clients = _clients;
    Slots& s = *_slots;
    const auto v3 = [&clients] { return clients.v3Http(); };
    const auto modern = [&clients] { return clients.modernHttp(); };
    const auto legacy = [&clients] { return clients.legacyHttp(); };
    // Held by the guarded gateways, which may outlive these providers.
    const LegacyCredentialsCheck hasPassword = [held = QPointer<HttpClientProviders>(&clients)] {
        return held && held->hasLegacyCredentials();
    };

    s.auth.build([&]() -> std::shared_ptr<AuthGateway> {
        if (config.auth == ApiBackend::v3) return std::make_shared<AuthGatewayV3>(v3());
        if (config.auth == ApiBackend::modern) return std::make_shared<AuthGatewayJson>(modern());
        return std::make_shared<AuthGatewayLegacy>(legacy());
    });
    s.posToken.build([&]() -> std::shared_ptr<PosTokenGateway> {
        if (config.auth == ApiBackend::v3) return std::make_shared<PosTokenGatewayV3>(v3());
        if (config.auth == ApiBackend::modern) return std::make_shared<PosTokenGatewayJson>(modern());
        return std::make_shared<PosTokenGatewayLegacy>(legacy());
    });
    s.backOffice.build([&]() -> std::shared_ptr<BackOfficeGateway> {
        if (config.auth == ApiBackend::v3) return std::make_shared<BackOfficeGatewayV3>(v3());
        if (config.auth == ApiBackend::modern) return std::make_shared<BackOfficeGatewayJson>(modern());
        return std::make_shared<BackOfficeGatewayLegacy>();
    });
    s.counter.build([&]() -> std::shared_ptr<CounterGateway> {
        if (config.auth == ApiBackend::v3) return std::make_shared<CounterGatewayV3>(v3());
        return nullptr;
    });
    s.supportChat.build([&]() -> std::shared_ptr<SupportChatGateway> {
        return std::make_shared<SupportChatGatewayV3>(v3(), clients.vormelPublicHttp(), _supportChatBaseUrl);
    });
    s.paymentQr.build([&]() -> std::shared_ptr<PaymentQrGateway> {
        return std::make_shared<PaymentQrGatewayV3>(v3(), _currentLocation);
    });
    s.order.build([&]() -> std::shared_ptr<OrderGateway> {
        if (config.orders == ApiBackend::v3) return std::make_shared<OrderGatewayV3>(v3());
        if (config.orders == ApiBackend::legacy) return std::make_shared<OrderGatewayLegacy>(clients.legacyHttp());
        if (config.orders == ApiBackend::modern) return std::make_shared<OrderGatewayJson>(clients.modernHttp());
        return std::make_shared<OrderGatewayPlaceholder>(config.orders);
    });
    s.invoice.build([&]() -> std::shared_ptr<InvoiceGateway> {
        if (config.orders == ApiBackend::v3) return std::make_shared<InvoiceGatewayV3>(v3());
        if (config.orders == ApiBackend::legacy) return std::make_shared<InvoiceGatewayLegacy>(clients.legacyHttp());
        if (config.orders == ApiBackend::modern) return std::make_shared<InvoiceGatewayJson>(clients.modernHttp());
        return std::make_shared<InvoiceGatewayPlaceholder>(config.orders);
    });
    s.posSession.build([&]() -> std::shared_ptr<PosSessionGateway> {
        if (config.orders == ApiBackend::v3) return std::make_shared<PosSessionGatewayV3>(v3());
        return std::make_shared<NoPosSessionGateway>();
    });
    s.masterData.build([&]() -> std::shared_ptr<MasterDataGateway> {
        if (config.masterData == ApiBackend::v3) return std::make_shared<MasterDataGatewayV3>(v3());
        if (config.masterData == ApiBackend::modern) return std::make_shared<MasterDataGatewayJson>(modern());
        return std::make_shared<MasterDataGatewayLegacy>(legacy());
    });
    s.util.build([&]() -> std::shared_ptr<UtilGateway> {
        if (config.util == ApiBackend::v3) return std::make_shared<UtilGatewayV3>(v3());
        if (config.util == ApiBackend::modern) return std::make_shared<UtilGatewayJson>(modern());
        return std::make_shared<UtilGatewayLegacy>(legacy());
    });
    s.appUpdate.build([&]() -> std::shared_ptr<AppUpdateGateway> {
        if (config.util == ApiBackend::v3) return std::make_shared<AppUpdateGatewayV3>(v3());
        return std::make_shared<AppUpdateGatewayNone>();
    });

    const bool masterDataOnV3 = config.masterData == ApiBackend::v3;
    s.productImage.build([&]() -> std::shared_ptr<ProductImageGateway> {
        return masterDataOnV3 ? std::make_shared<ProductImageGatewayV3>(v3()) : nullptr;
    });
    s.invoiceRules.build([&]() -> std::shared_ptr<InvoiceRulesGatewayV3> {
        return masterDataOnV3 ? std::make_shared<InvoiceRulesGatewayV3>(v3()) : nullptr;
    });
    s.customerUpload.build([&]() -> std::shared_ptr<CustomerUploadGateway> {
        return masterDataOnV3 ? std::make_shared<CustomerUploadGatewayV3>(v3()) : nullptr;
    });
    s.productWrite.build([&]() -> std::shared_ptr<ProductWriteGateway> {
        return masterDataOnV3 ? std::make_shared<ProductWriteGatewayV3>(v3(), appL10n()) : nullptr;
    });

    // The legacy service's catalogue extras and maintenance exist on every
    // back end, behind the password check and the address check. Without a
    // legacy client (an address that cannot be used) they fail as unavailable.
    const LegacyOriginCheck safeOrigin = [base = config.legacyBaseUrl] { return isCredentialSafeBase(base); };
    std::shared_ptr<CatalogExtrasGateway> legacyCatalog;
    std::shared_ptr<MaintenanceGateway> legacyMaintenance;
    try {
        legacyCatalog = std::make_shared<CatalogExtrasGatewayLegacy>(legacy());
        legacyMaintenance = std::make_shared<MaintenanceGatewayLegacy>(legacy(), s.util.gateway, appL10n());
    } catch (...) {
        legacyCatalog = std::make_shared<CatalogExtrasGatewayPlaceholder>(ApiBackend::legacy);
        legacyMaintenance = std::make_shared<MaintenanceGatewayPlaceholder>(ApiBackend::legacy);
    }
    auto guardedCatalog =
        std::make_shared<LegacyAuthGuardedCatalogExtrasGateway>(legacyCatalog, hasPassword, safeOrigin);
    auto guardedMaintenance =
        std::make_shared<LegacyAuthGuardedMaintenanceGateway>(legacyMaintenance, hasPassword, safeOrigin);
    s.catalogExtras.build([&]() -> std::shared_ptr<CatalogExtrasGateway> {
        if (config.masterData == ApiBackend::v3) return std::make_shared<CatalogExtrasGatewayV3>(v3(), guardedCatalog);
        return guardedCatalog;
    });
    std::shared_ptr<UtilGateway> util = s.util.gateway;
    s.maintenance.build([&]() -> std::shared_ptr<MaintenanceGateway> {
        if (config.masterData == ApiBackend::v3)
            return std::make_shared<MaintenanceGatewayV3>(v3(), util, guardedMaintenance, appL10n());
        return guardedMaintenance;
    });
}

std::shared_ptr<AuthGateway> GatewayProviders::authGateway() const {
    return _slots->auth.get();
}
std::shared_ptr<PosTokenGateway> GatewayProviders::posTokenGateway() const {
    return _slots->posToken.get();
}
std::shared_ptr<OrderGateway> GatewayProviders::orderGateway() const {
    return _slots->order.get();
}
std::shared_ptr<InvoiceGateway> GatewayProviders::invoiceGateway() const {
    return _slots->invoice.get();
}
std::shared_ptr<PosSessionGateway> GatewayProviders::posSessionGateway() const {
    return _slots->posSession.get();
}
std::shared_ptr<MasterDataGateway> GatewayProviders::masterDataGateway() const {
    return _slots->masterData.get();
}
std::shared_ptr<CatalogExtrasGateway> GatewayProviders::catalogExtrasGateway() const {
    return _slots->catalogExtras.get();
}
std::shared_ptr<MaintenanceGateway> GatewayProviders::maintenanceGateway() const {
    return _slots->maintenance.get();
}
std::shared_ptr<UtilGateway> GatewayProviders::utilGateway() const {
    return _slots->util.get();
}
std::shared_ptr<AppUpdateGateway> GatewayProviders::appUpdateGateway() const {
    return _slots->appUpdate.get();
}

std::shared_ptr<BackOfficeGateway> GatewayProviders::backOfficeGateway() const {
    return _slots->backOffice.get();
}
std::shared_ptr<CounterGateway> GatewayProviders::counterGateway() const {
    return _slots->counter.get();
}

std::shared_ptr<SupportChatGateway> GatewayProviders::supportChatGateway() const {
    return _slots->supportChat.get();
}

std::shared_ptr<PaymentQrGateway> GatewayProviders::paymentQrGateway() const {
    return _slots->paymentQr.get();
}
std::shared_ptr<ProductImageGateway> GatewayProviders::productImageGateway() const {
    return _slots->productImage.get();
}
std::shared_ptr<InvoiceRulesGateway> GatewayProviders::invoiceRulesGateway() const {
    return _slots->invoiceRules.get();
}
std::shared_ptr<CustomerFieldValuesGateway> GatewayProviders::customerFieldValuesGateway() const {
    return _slots->invoiceRules.get();
}
std::shared_ptr<CustomerUploadGateway> GatewayProviders::customerUploadGateway() const {
    return _slots->customerUpload.get();
}
std::shared_ptr<ProductWriteGateway> GatewayProviders::productWriteGateway() const {
    return _slots->productWrite.get();
}

}  // namespace vyk
