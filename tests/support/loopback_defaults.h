#pragma once

// What every test's provider container starts with instead of the
// deployment's server addresses, so no test can reach an outside host.
#include "application/container/provider_container.h"
#include "data/remote/api_config.h"
#include "data/remote/outbound_check.h"

namespace vyk::test {

/// The default configuration with every base address on a closed port of
/// 127.0.0.1: a request there fails at once as offline.
ApiConfig loopbackApiConfig();

/// Publishes loopbackApiConfig() as the API configuration of a container.
Override loopbackApiConfigOverride();

/// The outbound check every test runs under: this computer is allowed, any
/// other address fails the running test.
OutboundCheck thisComputerOnly();

}  // namespace vyk::test
