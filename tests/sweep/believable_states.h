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

/// Shows the favourite lists over the sale holding one list, made as a
/// manager makes it, so its add tile (and the product picker behind it)
/// shows.
bool favoritesWithAList(SweptApp& app);

/// Shows the restaurant with Bàn 1 open, seated and holding a dish (seated
/// and ordered the first time, opened again after).
bool restaurantTableWithDishes(SweptApp& app);

/// The sign-in page as a returning cashier finds it: the contact and the
/// store's access code typed, the password not.
bool signInFormHalfFilled(SweptApp& app);

/// The store picker with the account's stores listed.
bool storePickerListed(SweptApp& app);

/// The tile sale route asking for the opening cash of a new shift, part of
/// it typed.
bool startShiftAsked(SweptApp& app);

/// The switch-person lock over the tile sale screen with its cart, one digit
/// of a PIN typed.
bool lockOverTheSale(SweptApp& app);

/// The receipt designer over the tile sale screen, a line of the template
/// chosen in its editor.
bool designerWithALineChosen(SweptApp& app);

/// `route` pushed over the restaurant (the table layout editor).
bool pageOverTheRestaurant(SweptApp& app, const QString& route);

/// The dialog the gear menu's entry `entry` opens over the tile sale screen
/// with its cart.
bool gearDialogOverTheSale(SweptApp& app, const QString& entry);

/// The dialog the gear menu's entry `entry` opens over the restaurant with
/// Bàn 1 open.
bool gearDialogOverTheRestaurant(SweptApp& app, const QString& entry);

}  // namespace vyk::test::sweep
