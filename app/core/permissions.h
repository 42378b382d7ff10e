#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <set>

namespace vyk {

/// The POS roles, in this order.
enum class UserRole { admin, manager, cashier };

/// What a screen may ask for, in this order.
enum class Permission {
    sell,
    manageProducts,
    manageCustomers,
    managePromotions,
    applyDiscount,
    editPrice,
    voidOrder,
    manageSession,
    changeSettings,
    switchApiBackend,
    fullSync,
};

/// "admin", "manager", "cashier".
QString userRoleName(UserRole role);

/// The refusal shown wherever a customer may be created without the right to.
QString addCustomerRefusal();
/// The role named exactly `name`; none when no role has that name.
std::optional<UserRole> userRoleFromName(const QString& name);

/// The role table: the permissions of a role.
const std::set<Permission>& permissionsFor(UserRole role);
bool roleCan(UserRole role, Permission permission);
/// The role may edit prices, or else the store lets anyone (`sellEditPrice`).
bool canEditPrice(UserRole role, bool storeSwitch);
/// The role may discount, or else the store lets anyone (`inventorySellReduction`).
bool canApplyReduction(UserRole role, bool storeSwitch);
/// The counter lock's key for the five permissions that have one.
std::optional<QString> counterKeyOf(Permission permission);

/// The signed-in user at the current store: the server's user type ("1" the
/// owner, "" unknown) and role codes there.
struct LookupViewer {
    QString userType;
    QStringList roleCodes;

    bool isAdmin() const { return userType == QLatin1String("1"); }
    bool isManager() const { return roleCodes.contains(QStringLiteral("QLCH")); }
    bool isAdminManager() const { return isAdmin() || isManager(); }
    bool seesAllInvoices() const;
    bool seesEverything() const { return userType.isEmpty() || isAdmin() || seesAllInvoices(); }
    bool canDesignInvoiceTemplate() const { return userType.isEmpty() || isAdminManager(); }

    bool operator==(const LookupViewer&) const = default;
};

/// The codes under "0" (every store) followed by those under `locationId`,
/// each once, in first-seen order.
QStringList rolesForLocation(const QMap<QString, QStringList>& rolesByLocation, const QString& locationId);
/// None for an unknown user type; admin for the owner; manager for "QLCH";
/// cashier otherwise.
std::optional<UserRole> posRoleFor(const LookupViewer& viewer);
/// The user may sell at this store at all.
bool canUsePos(const LookupViewer& viewer);

}  // namespace vyk
