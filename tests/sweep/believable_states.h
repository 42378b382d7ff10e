#pragma once

// The states the sweep presses in: a page of each route as a user finds it
// in the middle of a day's work.
#include <QString>

namespace vyk::test::sweep {

class SweptApp;

/// Shows the sale page at `path` (inside its gates) with a cart of two lines
/// and a named customer.
bool saleWithACart(SweptApp& app, const QString& path);

/// Shows `route` pushed over the tile sale screen (its cart filled), as the
/// gear menu opens it; its lists hold the demo store's rows.
bool pageOverTheSale(SweptApp& app, const QString& route);

/// Shows the restaurant with Bàn 1 open, seated and holding a dish (seated
/// and ordered the first time, opened again after).
bool restaurantTableWithDishes(SweptApp& app);

}  // namespace vyk::test::sweep
