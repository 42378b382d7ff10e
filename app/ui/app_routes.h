#pragma once

#include <functional>
#include <vector>

#include "ui/app_router.h"

namespace vyk {

class ProviderContainer;

/// What routes do in place of their page when they can.
struct RouteActions {
    /// "/customer-display": opens the display window on a second screen;
    /// false when there is none, and the page is pushed instead.
    std::function<bool()> customerDisplayWindow;
};

/// The application's 21 routes, in table order. Screens that are not built
/// yet are placeholder pages; the sale screens sit inside the counter and
/// shift gates. `router` gives the router the pages navigate with.
std::vector<AppRouter::Route> appRoutes(ProviderContainer& container, std::function<AppRouter*()> router,
                                        RouteActions actions = {});

/// "/restaurant" leads to "/pos" for a session without table service.
AppRouter::Redirect appRedirect(ProviderContainer& container);

}  // namespace vyk
