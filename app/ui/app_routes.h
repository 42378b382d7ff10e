#pragma once

#include <functional>
#include <vector>

#include "ui/app_router.h"

namespace vyk {

class ProviderContainer;

/// The application's 21 routes, in table order. Screens that are not built
/// yet are placeholder pages; the sale screens sit inside the counter and
/// shift gates. `router` gives the router the pages navigate with.
std::vector<AppRouter::Route> appRoutes(ProviderContainer& container, std::function<AppRouter*()> router);

/// "/restaurant" leads to "/pos" for a session without table service.
AppRouter::Redirect appRedirect(ProviderContainer& container);

}  // namespace vyk
