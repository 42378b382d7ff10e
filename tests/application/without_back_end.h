#pragma once

#include <memory>
#include <vector>

#include "application/container/provider_container.h"
#include "application/providers/gateway_providers.h"

namespace vyk::test {

// Overrides for a terminal whose back end offers no documents, no master data
// and no catalogue extras: no upload engine and no pull get built and no store
// parameters are fetched, so a test sees the session and sale graph alone.
inline std::vector<Override> withoutDocumentBackEnd() {
    return {
        orderGatewayProvider.overrideWith(
            [](const Ref&) -> std::shared_ptr<OrderGateway> { throw NoGatewayError("orderGatewayProvider"); }),
        masterDataGatewayProvider.overrideWith([](const Ref&) -> std::shared_ptr<MasterDataGateway> {
            throw NoGatewayError("masterDataGatewayProvider");
        }),
        catalogExtrasGatewayProvider.overrideWith([](const Ref&) -> std::shared_ptr<CatalogExtrasGateway> {
            throw NoGatewayError("catalogExtrasGatewayProvider");
        }),
    };
}

// The given overrides followed by those of withoutDocumentBackEnd().
inline std::vector<Override> withoutDocumentBackEnd(std::vector<Override> overrides) {
    for (auto& extra : withoutDocumentBackEnd()) overrides.push_back(std::move(extra));
    return overrides;
}

}  // namespace vyk::test
