#pragma once

#include <memory>

#include "domain/gateway/pos_session_gateway.h"

namespace vyk {

class HttpClient;

/// Opening and closing of work shifts on the current API.
class PosSessionGatewayV3 : public PosSessionGateway {
public:
    explicit PosSessionGatewayV3(std::shared_ptr<HttpClient> client);

    QCoro::Task<SaveResult> startSession(PosIdentity identity, QString openingAmount) override;
    /// A session the server does not know ("error_no_pos_session") counts as closed.
    QCoro::Task<SaveResult> finishSession(PosIdentity identity, QString amount) override;

private:
    QCoro::Task<SaveResult> _call(QString path, PosIdentity identity, QString amount, QStringList doneCodes);

    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
