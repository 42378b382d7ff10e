#pragma once

// What every test's provider container starts with instead of the
// deployment's server addresses, so no test can reach an outside host.
#include "application/container/provider_container.h"
#include "data/remote/api_config.h"

namespace vyk::test {

/// The default configuration with every base address on a closed port of
/// 127.0.0.1: a request there fails at once as offline.
ApiConfig loopbackApiConfig();

/// Publishes loopbackApiConfig() as the API configuration of a container.
Override loopbackApiConfigOverride();

}  // namespace vyk::test
