#pragma once

// Small helpers of the providers that wire services to the container.

#include <exception>
#include <type_traits>
#include <utility>

#include "application/container/provider_container.h"
#include "application/providers/gateway_providers.h"

namespace vyk {

/// The gateway of a cell, or none while no back end provides it.
template <typename C>
auto optionalGateway(const Ref& ref, const C& cell) -> std::decay_t<decltype(ref.watch(cell))> {
    try {
        return ref.watch(cell);
    } catch (const NoGatewayError&) {
        return nullptr;
    }
}

/// A callback that runs `body` on the container while it lives and ignores
/// its errors (a service's notice must never fail the service).
template <typename F>
auto onContainer(const Ref& ref, F body) {
    return [alive = ref.container().aliveToken(), container = &ref.container(), body](auto&&... args) {
        if (!alive.lock()) return;
        try {
            body(*container, std::forward<decltype(args)>(args)...);
        } catch (...) {
        }
    };
}

}  // namespace vyk
