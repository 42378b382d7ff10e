#pragma once

#include <memory>

#include "domain/gateway/pos_token_gateway.h"

namespace vyk {

class HttpClient;

/// Terminal registration on the legacy XML service.
class PosTokenGatewayLegacy : public PosTokenGateway {
public:
    explicit PosTokenGatewayLegacy(std::shared_ptr<HttpClient> client);

    /// Registers the terminal under its own serial (never the device name,
    /// which every terminal shares). A reply without a token above 0 throws
    /// PosRegisterFormatError: a shared fallback token would make the
    /// terminals' document codes collide.
    QCoro::Task<std::int64_t> registerPos(PosIdentity identity, PosDevice device,
                                          std::optional<std::int64_t> legacyTokenCode, QString userName) override;
    /// Current API only: nothing, without a request.
    QCoro::Task<std::optional<QString>> previewInvoiceCode(PosIdentity identity) override;

private:
    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
