#pragma once

// The states the sweep presses in: a page of each route as a user finds it
// in the middle of a day's work.
#include <QString>

namespace vyk::test::sweep {

class SweptApp;

/// Shows the sale page at `path` (inside its gates) with a cart of two lines
/// and a named customer.
bool saleWithACart(SweptApp& app, const QString& path);

}  // namespace vyk::test::sweep
