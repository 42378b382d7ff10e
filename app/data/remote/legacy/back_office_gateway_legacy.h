#pragma once

#include "domain/gateway/back_office_gateway.h"

namespace vyk {

/// The legacy service has no back office link: always nothing, without a request.
class BackOfficeGatewayLegacy : public BackOfficeGateway {
public:
    QCoro::Task<std::optional<QString>> backOfficeUrl(QString locationId) override;
};

}  // namespace vyk
