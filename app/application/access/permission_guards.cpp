/*
 * Decides whether an action may go on, along one of two routes. While counterPermissionsProvider
 * holds a set, the verdict comes from that set, a string key and the store parameters; otherwise
 * it comes from the current role or from canProvider. The permission, price and reduction guards
 * test for the set first and hand over to ensureCounterAction(), so the role route is reached
 * without one, or for a permission that has no counter key. Nothing is kept between calls: a guard
 * reads the providers afresh.
 */
#include "application/access/permission_guards.h"

#include "application/container/provider_container.h"
#include "application/providers/session_providers.h"
#include "core/app_log.h"
#include "core/guard_host.h"
#include "l10n/app_localizations.h"

namespace vyk {
namespace {

// Returns false in both cases, so a guard can end with "return refuse(...)"; a host no longer
// shown just misses the text.
bool refuse(GuardHost& host, const QString& text) {
    if (host.isShown()) host.showSnackBar(text);
    return false;
}

}  // namespace

bool ensureCounterAction(GuardHost& host, ProviderContainer& container, const QString& key) {
    const auto set = container.read(counterPermissionsProvider);
    if (!set) return true;
    // Parameters that are not loaded yet are replaced by defaults here, while the role checks
    // below treat them as a switch that is off.
    const SystemParams& params = paramsOrDefaults(container.read(systemParamsProvider));
    switch (counterVerdict(*set, key, params)) {
        case CounterVerdict::allowed:
            return true;
        case CounterVerdict::deniedByStoreParam:
            // This verdict leaves a log line but no snack bar, unlike the denial by role.
            AppLog::info(QStringLiteral("counter"), QStringLiteral("blocked by store param key=") + key);
            return false;
        case CounterVerdict::deniedByRole:
            AppLog::info(QStringLiteral("counter"), QStringLiteral("denied by role key=") + key);
            // Leaves before the message is built, which needs the role names, the localizations
            // and the counter mode.
            if (!host.isShown()) return false;
            return refuse(host,
                          counterDeniedMessage(set->roleNames, key, appL10n(), container.read(counterModeProvider)));
    }
    return false;
}

bool ensurePermission(GuardHost& host, ProviderContainer& container, Permission permission, const QString& refusal) {
    // A permission without a counter key falls through to canProvider even while a counter set
    // exists.
    if (const auto key = counterKeyOf(permission)) {
        if (container.read(counterPermissionsProvider)) return ensureCounterAction(host, container, *key);
    }
    if (container.read(canProvider(permission))) return true;
    return refuse(host, refusal);
}

bool ensureCanEditPrice(GuardHost& host, ProviderContainer& container) {
    if (container.read(counterPermissionsProvider)) {
        return ensureCounterAction(host, container, QStringLiteral("counter.edit_price"));
    }
    // Until the parameters are loaded, canEditPrice() is given false for the store switch, and the
    // role has to suffice.
    const auto params = loadedSystemParams(container.read(systemParamsProvider));
    if (canEditPrice(container.read(currentRoleProvider), params && params->sellEditPrice)) return true;
    return refuse(host, pickText(QStringLiteral("Bạn không có quyền thực hiện chức năng sửa giá"),
                                 QStringLiteral("You are not authorized to modify the price"),
                                 QStringLiteral("Vous n'êtes pas autorisés à modifier le prix")));
}

// The refusal is passed as a function and is called just on the role route after a denial; on the
// counter route the caller's text is not used.
bool ensureCanApplyReduction(GuardHost& host, ProviderContainer& container,
                             const std::function<QString(const AppLocalizations&)>& refusal) {
    if (container.read(counterPermissionsProvider)) {
        return ensureCounterAction(host, container, QStringLiteral("counter.discount"));
    }
    const auto params = loadedSystemParams(container.read(systemParamsProvider));
    if (canApplyReduction(container.read(currentRoleProvider), params && params->inventorySellReduction)) return true;
    return refuse(host, refusal(appL10n()));
}

QString deniedInvoiceReduction(const AppLocalizations& l10n) {
    return l10n.pick(QStringLiteral("Bạn không có quyền thực hiện chức năng giảm giá trên hóa đơn"),
                     QStringLiteral("You are not authorized to perform the discount"),
                     QStringLiteral("Vous n'êtes pas autorisés à effectuer le discount sur facture"));
}

QString deniedLineReduction(const AppLocalizations& l10n) {
    return l10n.pick(QStringLiteral("Bạn không có quyền thực hiện chức năng giảm giá trên sản phẩm"),
                     QStringLiteral("You are not authorized to perform the discount"),
                     QStringLiteral("Vous n'êtes pas autorisés à effectuer le discount sur produit"));
}

}  // namespace vyk
