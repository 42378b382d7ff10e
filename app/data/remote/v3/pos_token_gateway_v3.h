#pragma once

#include <memory>
#include <stdexcept>

#include "domain/gateway/pos_token_gateway.h"

namespace vyk {

class HttpClient;

/// A refused enrolment or one without a token number.
class PosRegisterFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Terminal enrolment ("pos") and the next invoice code on the current API.
class PosTokenGatewayV3 : public PosTokenGateway {
public:
    explicit PosTokenGatewayV3(std::shared_ptr<HttpClient> client);

    /// Throws PosRegisterFormatError "pos register failed: <message>" for a
    /// refusal and "pos register: missing token_code" without a number above 0.
    QCoro::Task<std::int64_t> registerPos(PosIdentity identity, PosDevice device,
                                          std::optional<std::int64_t> legacyTokenCode, QString userName) override;
    QCoro::Task<std::optional<QString>> previewInvoiceCode(PosIdentity identity) override;

private:
    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
