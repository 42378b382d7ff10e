/*
 * Completes at once with an empty optional, whatever location id arrives.
 */
#include "data/remote/legacy/back_office_gateway_legacy.h"

namespace vyk {

QCoro::Task<std::optional<QString>> BackOfficeGatewayLegacy::backOfficeUrl(QString) {
    co_return std::nullopt;
}

}  // namespace vyk
