#include "sweep/sweep_tables.h"

#include <array>

namespace vyk::test::sweep {
namespace {

/// A row matches when the route starts with `route` ("" for every route)
/// and the control's label contains `control`.
struct Exempt {
    const char* route;
    const char* control;
    const char* reason;
};

// Reviewed: each control here rightly shows nothing new when pressed in the
// sweep's state. Keep it short; a fault does not belong here.
constexpr std::array<Exempt, 10> kExempt{{
    {"/settings/template", "DesignerToggle#designer.align.Center",
     "the chosen line (the receipt's first) is centred already: centring it again keeps it"},
    {"/settings/template", "DesignerTemplateItem#designer.item.Invoice",
     "the template being edited: choosing it again keeps it"},
    {"/settings/tables", "V1Button#areaChipName \"Tầng trệt\"", "the area already chosen: pressing it keeps it"},
    {"/restaurant", "DelegateTileGrid#table-grid-0 tile 0", "the table already open: pressing it keeps it open"},
    {"/settings/print", "KitAbstractButton'", "a choice of a segmented row: pressing the one already chosen keeps it"},
    {"/restaurant", "BrowsePillButton#area-pill-0", "the area pill already chosen (all areas): pressing it keeps it"},
    {"/restaurant", "BrowsePillButton#menu-tab-0", "the menu group already chosen: pressing it keeps it"},
    {"/restaurant", "NavArrow#v1-nav-strip-", "a strip's arrow scrolls only when the strip runs past that side"},
    {"/restaurant", "OrderPanelHeaderText#order-panel-header",
     "the order header opens the table's details, and no table is chosen on the map"},
    {"/restaurant-statistic", "V1Button#StatisticsRefresh",
     "reloads figures the dialog already shows current: the same figures come back"},
}};



bool matches(const char* route, const char* control, const QString& atRoute, const QString& label) {
    return atRoute.startsWith(QString::fromUtf8(route)) && label.contains(QString::fromUtf8(control));
}

}  // namespace

QString checkName(Check check) {
    switch (check) {
    case Check::nothing: return QStringLiteral("changes nothing");
    case Check::escape: return QStringLiteral("Escape");
    case Check::firstKey: return QStringLiteral("first key");
    case Check::exit: return QStringLiteral("exit");
    }
    return {};
}

std::optional<QString> exemption(const QString& route, const QString& control) {
    for (const Exempt& row : kExempt) {
        if (matches(row.route, row.control, route, control)) return QString::fromUtf8(row.reason);
    }
    return std::nullopt;
}

}  // namespace vyk::test::sweep
