/*
 * Decides whether a finding of the sweep is accepted behaviour, and gives the reason when it is. A
 * finding is tried against the rows of one constant table from the top, and the first row that
 * fits supplies the reason; when none fits, the caller gets no value. A row fits by kind of check,
 * start of route and part of the control's label. Some rows also carry a predicate that reads the
 * live widget or its parent, so they excuse a control only while it is in a certain state. Each
 * predicate answers false for a null widget, which leaves the finding standing.
 */
#include "sweep/sweep_tables.h"

#include <array>

#include "ui/screens/restaurant/browse_buttons.h"
#include "ui/widgets/pay_amount_widgets.h"
#include "ui/widgets/v1_text_input.h"
#include "ui/widgets/v1_nav_strip.h"
#include "ui/widgets/v1_radio_row.h"
#include "ui/widgets/v1_segmented.h"

namespace vyk::test::sweep {
namespace {

/// A row matches when the route starts with `route` ("" for every route)
/// and the control's label contains `control`.
struct Exempt {
    // Compared as a prefix, so a row for "/pos" also covers "/pos/normal".
    const char* route;
    // Compared as a case-sensitive substring, so a short text covers a family of controls:
    // "BrowseIconButton#tab-" fits every tab of that name, whatever follows the dash. The more
    // general the text, the more a row needs a predicate to narrow it.
    const char* control;
    const char* reason;
    /// The state the control must be in for the row to hold; none for any.
    bool (*holds)(const QWidget* widget) = nullptr;
    // A row that names no check excuses only a press that changed nothing; the same control's Tab
    // or typing findings need a row of their own. The rows are filled by position, so one that
    // sets this without a predicate must write nullptr for holds first.
    Check check = Check::nothing;
};

/// A tab button whose tab shows already.
bool activeTab(const QWidget* widget) {
    // The cast gives null both for a null widget and for another class, so either way the row does
    // not hold.
    const auto* tab = qobject_cast<const BrowseIconButton*>(widget);
    return tab && tab->active();
}

/// A strip's arrow pointing where the strip cannot scroll further.
bool arrowWithNothingToScroll(const QWidget* widget) {
    // Only the direct parent is tried, so an arrow nested deeper inside a strip would not be
    // excused.
    const auto* strip = widget ? qobject_cast<const V1NavStrip*>(widget->parentWidget()) : nullptr;
    if (!strip) return false;
    // The direction is read from the object name: whatever does not end in "-left" is taken as the
    // right arrow.
    const bool left = widget->objectName().endsWith(QLatin1String("-left"));
    // With a furthest offset of 300 and the strip at 0, the left arrow is excused and the right
    // one is not; at 300 it is the other way round. When everything fits and the furthest offset
    // is 0, both are excused.
    return left ? strip->scrollOffset() <= 0 : strip->scrollOffset() >= strip->maxScrollOffset();
}

/// A segment (or a radio choice) that is its row's current choice.
bool chosenSegment(const QWidget* widget) {
    if (!widget) return false;
    // The two kinds of row keep a button's value under different property names, so the parent's
    // class decides which property is compared with the current choice. A button under any other
    // parent is not excused.
    if (const auto* row = qobject_cast<const V1Segmented*>(widget->parentWidget()))
        return row->current() == widget->property("v1SegmentValue");
    if (const auto* row = qobject_cast<const V1RadioRow*>(widget->parentWidget()))
        return row->current() == widget->property("v1RadioValue");
    return false;
}

/// The cash dialog's "Use" with no points typed: it does nothing until
/// points are typed.
bool noPointsTyped(const QWidget* widget) {
    // The points field is not the button's own child, so the search starts from the button's
    // parent and covers everything below it. If no field of that name is found, the predicate is
    // false and the finding stands.
    const QWidget* row = widget ? widget->parentWidget() : nullptr;
    const auto* points = row ? row->findChild<const PayAmountField*>(QStringLiteral("payPointsField")) : nullptr;
    // An empty field and a lone "0" both count as no points.
    return points && (points->value().isEmpty() || points->value() == QLatin1String("0"));
}

/// The booking's guests at one, the fewest.
bool guestsAtTheFewest(const QWidget* widget) {
    const QWidget* row = widget ? widget->parentWidget() : nullptr;
    const auto* guests = row ? row->findChild<const V1TextInput*>(QStringLiteral("bookGuests")) : nullptr;
    // An exact text match: at "2" the minus button has a guest to take away, so a press that
    // changes nothing there is still reported.
    return guests && guests->text() == QLatin1String("1");
}

// Reviewed: each control here rightly shows nothing new when pressed in the
// sweep's state, or leaves the typed keys where the screen means them to
// go. Keep it short; a fault does not belong here.
constexpr std::array<Exempt, 30> kExempt{{
    {"", "'Tạo đơn vị' › vyk::V1Button#v1FormSave",
     "the name prompt's Save with no name typed: the prompt rightly stays as it opened"},
    {"/restaurant", "V1Button#table-picker-tab-0", "the picker's first tab (every table), chosen as it opens: choosing it again keeps it"},
    {"", "PayTile#payTile2 \"Thẻ trả trước\" Tab never reaches", "no card read yet: the swipe prompt covers the dialog and holds the keys",
     nullptr, Check::tab},
    {"", "PayTile#payTile2 \"Thẻ trả trước\" › vyk::V1Button#prepaidConfirm", "no card read yet: the swipe prompt covers the dialog and holds the keys",
     nullptr, Check::tab},
    {"/pos", "V1Button'Products'", "the products tab shows already: choosing it again keeps it"},
    {"/pos", "V1Button'☰'", "the product list shows already: choosing it again keeps it"},
    {"", "V1QuickButton#pos-quick-minimize",
     "asks the runner to minimise the window: the sweep's application runs without a runner window to shrink"},
    {"", "V1KeyboardButton#v1KeyboardButton",
     "asks the runner to show the system's touch keyboard, which draws nothing in the application's window"},
    {"", "> Thiết kế mẫu hóa đơn", "the designer opens with no line chosen: a line takes the keys once tapped",
     nullptr, Check::typing},
    {"", "> Design invoice template", "the designer opens with no line chosen: a line takes the keys once tapped",
     nullptr, Check::typing},
    {"/settings/template", "DesignerToggle#designer.align.Center",
     "the chosen line (the receipt's first) is centred already: centring it again keeps it"},
    {"/settings/template", "DesignerTemplateItem#designer.item.Invoice",
     "the template being edited: choosing it again keeps it"},
    {"/settings/tables", "V1Button#areaChipName \"Tầng trệt\"", "the area already chosen: pressing it keeps it"},
    {"/restaurant", "DelegateTileGrid#table-grid-0 tile 0", "the table already open: pressing it keeps it open"},
    {"", "KitAbstractButton'", "the segment already chosen in its row: choosing it again keeps it", &chosenSegment},
    {"/restaurant", "BrowsePillButton#area-pill-0", "the area pill already chosen (all areas): pressing it keeps it"},
    {"/restaurant", "BrowsePillButton#menu-tab-0", "the menu group already chosen: pressing it keeps it"},
    {"/orders", "V1Button#ordersFind \"", "finds again with the search as it stands: the same orders come back"},
    {"/favorites", "V1Button#favoritesChip_0", "the store's only list, shown already: choosing it keeps it"},
    {"", "› vyk::V1Button#StatisticsRefresh",
     "opened from the quick access over a cart nothing was sent for: Refresh reads the same local figures (the "
     "statistics with a sale waiting are swept from the gear menu)"},
    {"", "V1Button#payUsePoints", "no points typed: Use does nothing until points are typed", &noPointsTyped},
    {"", "\"Đặt bàn\" › vyk::V1Button'−'", "the booking's guests at one, the fewest: one fewer is not taken",
     &guestsAtTheFewest},
    {"", "V1Button#arrangeFind", "finds again with the search as it stands: the same bookings come back"},
    {"", "V1Button#lookupFind", "finds again with the dates and search as they stand: the same invoices come back"},
    {"/orders", "V1Button#ordersRefresh", "reloads the orders the list already shows current: the same come back"},
    {"", "V1Button#v1FormReset", "resets a form nobody has changed yet: it stays as it opened"},
    {"/restaurant", "V1Button#new-ticket-arrange", "the new ticket's arrange tab, chosen as it opens: pressing it keeps it"},
    {"/restaurant", "BrowseIconButton#tab-", "the tab already shown: pressing it keeps it", &activeTab},
    {"/restaurant", "NavArrow#v1-nav-strip-", "a strip's arrow at the end it points to: there is nothing to scroll",
     &arrowWithNothingToScroll},
    {"", "V1Button#prepaidConfirm",
     "no card read yet: the swipe prompt covers the dialog, and the refusal shows once a card is read"},

}};

// All four conditions must hold. The predicate comes last, so it runs only on a widget whose
// check, route and label already fit the row. The table's texts go through fromUtf8 because many
// labels contain Vietnamese letters.
bool matches(const Exempt& row, Check check, const QString& atRoute, const QString& label, const QWidget* widget) {
    return row.check == check && atRoute.startsWith(QString::fromUtf8(row.route)) && label.contains(QString::fromUtf8(row.control)) &&
           (!row.holds || row.holds(widget));
}

}  // namespace

QString checkName(Check check) {
    // There is no default branch, so a compiler with switch warnings on can point out an
    // enumerator added to Check without a name here.
    switch (check) {
    case Check::nothing: return QStringLiteral("changes nothing");
    case Check::escape: return QStringLiteral("Escape");
    case Check::firstKey: return QStringLiteral("first key");
    case Check::exit: return QStringLiteral("exit");
    case Check::typing: return QStringLiteral("typed keys");
    case Check::tab: return QStringLiteral("Tab walk");
    }
    // Reached only by a value outside the enumerators; it gives a null string.
    return {};
}

// The widget may be null. Rows without a predicate can still match by label then, while those with
// one are passed over. For example, an unchanged press on a "BrowseIconButton#tab-" control in
// "/restaurant" is excused by that row only if the tab is active; otherwise the walk goes on
// through the remaining rows.
std::optional<QString> exemption(Check check, const QString& route, const QString& control, const QWidget* widget) {
    for (const Exempt& row : kExempt) {
        // Order matters only when two rows fit the same finding: the earlier one's reason is
        // returned.
        if (matches(row, check, route, control, widget)) return QString::fromUtf8(row.reason);
    }
    return std::nullopt;
}

}  // namespace vyk::test::sweep
