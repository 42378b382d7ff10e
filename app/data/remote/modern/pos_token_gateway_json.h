#pragma once

#include <memory>

#include "domain/gateway/pos_token_gateway.h"
#include "domain/json_fwd.h"

namespace vyk {

class HttpClient;

/// Terminal registration on the intermediate JSON service. The service has no
/// code preview: previewInvoiceCode answers none and the caller previews the
/// code locally.
class PosTokenGatewayJson : public PosTokenGateway {
public:
    explicit PosTokenGatewayJson(std::shared_ptr<HttpClient> client);

    /// The token the service gave; PosRegisterFormatError when the reply holds
    /// none that reads as a whole number above 0 (a made-up token would give
    /// two terminals the same document codes).
    QCoro::Task<std::int64_t> registerPos(PosIdentity identity, PosDevice device,
                                          std::optional<std::int64_t> legacyTokenCode, QString userName) override;
    QCoro::Task<std::optional<QString>> previewInvoiceCode(PosIdentity identity) override;

    /// The token of a registration reply: "tokenCode", else "token_code", else
    /// "data", read as a whole number; none when it does not read.
    static std::optional<std::int64_t> tokenOf(const Json& reply);

private:
    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
