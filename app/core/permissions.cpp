/*
 * Decides what a user may do at the till. The server's user type and role codes, gathered per
 * store by rolesForLocation(), are mapped by posRoleFor() to one of three roles, and
 * permissionsFor() gives that role's fixed set. canUsePos() and seesAllInvoices() bypass the roles
 * and read the codes directly.
 */
#include "core/permissions.h"

#include "l10n/app_localizations.h"

namespace vyk {

QString userRoleName(UserRole role) {
    switch (role) {
        case UserRole::admin:
            return QStringLiteral("admin");
        case UserRole::manager:
            return QStringLiteral("manager");
        case UserRole::cashier:
            return QStringLiteral("cashier");
    }
    return QStringLiteral("cashier");
}

std::optional<UserRole> userRoleFromName(const QString& name) {
    // Goes through userRoleName() so both directions agree; a new role must be added to this list
    // to be found. Case matters: "Admin" gives none.
    for (UserRole role : {UserRole::admin, UserRole::manager, UserRole::cashier}) {
        if (userRoleName(role) == name) return role;
    }
    return std::nullopt;
}

// The sets are built once and live until the program ends, so the returned reference stays valid.
// Manager differs from admin only in lacking switchApiBackend.
const std::set<Permission>& permissionsFor(UserRole role) {
    using P = Permission;
    static const std::set<Permission> admin{
        P::sell,      P::manageProducts, P::manageCustomers, P::managePromotions, P::applyDiscount, P::editPrice,
        P::voidOrder, P::manageSession,  P::changeSettings,  P::switchApiBackend, P::fullSync};
    static const std::set<Permission> manager{
        P::sell,      P::manageProducts, P::manageCustomers, P::managePromotions, P::applyDiscount,
        P::editPrice, P::voidOrder,      P::manageSession,   P::changeSettings,   P::fullSync};
    static const std::set<Permission> cashier{P::sell, P::manageSession, P::fullSync};
    static const std::set<Permission> sellOnly{P::sell};
    switch (role) {
        case UserRole::admin:
            return admin;
        case UserRole::manager:
            return manager;
        case UserRole::cashier:
            return cashier;
    }
    // Reached only by a value outside the enum, which gets the smallest set.
    return sellOnly;
}

bool roleCan(UserRole role, Permission permission) {
    return permissionsFor(role).count(permission) != 0;
}

bool canEditPrice(UserRole role, bool storeSwitch) {
    // The store switch can only widen: a manager may edit prices with it off, a cashier only with
    // it on.
    return roleCan(role, Permission::editPrice) || storeSwitch;
}

bool canApplyReduction(UserRole role, bool storeSwitch) {
    return roleCan(role, Permission::applyDiscount) || storeSwitch;
}

std::optional<QString> counterKeyOf(Permission permission) {
    switch (permission) {
        case Permission::sell:
            return QStringLiteral("counter.sell");
        case Permission::applyDiscount:
            return QStringLiteral("counter.discount");
        case Permission::editPrice:
            return QStringLiteral("counter.edit_price");
        case Permission::voidOrder:
            return QStringLiteral("counter.void_draft");
        case Permission::manageSession:
            return QStringLiteral("counter.close_session");
        default:
            return std::nullopt;
    }
}

bool LookupViewer::seesAllInvoices() const {
    return roleCodes.contains(QStringLiteral("QLCH")) || roleCodes.contains(QStringLiteral("KTCH")) ||
           roleCodes.contains(QStringLiteral("CDCH"));
}

// With "0" holding NVBH and "12" holding NVBH and QLCH, location "12" gives NVBH, QLCH. A location
// without an entry adds nothing.
QStringList rolesForLocation(const QMap<QString, QStringList>& rolesByLocation, const QString& locationId) {
    QStringList codes;
    auto add = [&](const QString& key) {
        for (const QString& code : rolesByLocation.value(key)) {
            if (!codes.contains(code)) codes.push_back(code);
        }
    };
    add(QStringLiteral("0"));
    add(locationId);
    return codes;
}

std::optional<UserRole> posRoleFor(const LookupViewer& viewer) {
    if (viewer.userType.isEmpty()) return std::nullopt;
    if (viewer.isAdmin()) return UserRole::admin;
    // isAdminManager() is also true for the owner, so the admin test has to come before it.
    if (viewer.isAdminManager()) return UserRole::manager;
    return UserRole::cashier;
}

// An unknown user type may sell here, although posRoleFor() gives it no role. KTCH or CDCH alone
// shows all invoices but does not allow selling.
bool canUsePos(const LookupViewer& viewer) {
    if (viewer.userType.isEmpty() || viewer.isAdmin()) return true;
    for (const char* code : {"NVBH", "NVTN", "QLCH"}) {
        if (viewer.roleCodes.contains(QLatin1String(code))) return true;
    }
    return false;
}

QString addCustomerRefusal() {
    return pickText(QStringLiteral("Bạn không có quyền thêm khách hàng."),
                    QStringLiteral("You are not authorized to add a customer."),
                    QStringLiteral("Vous n’êtes pas autorisé à ajouter un client."));
}

}  // namespace vyk
