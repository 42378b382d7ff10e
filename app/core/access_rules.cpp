/*
 * Decides what a user or a terminal may do, from the viewer, the store's delete rules and the
 * system parameters. The functions return a verdict and leave asking for a password to the caller,
 * who can then check the typed text with one of the two matching functions. The order of the tests
 * matters: user type and admin rights come first, then unknown rules, then the single switches.
 */
#include "core/access_rules.h"

#include "core/app_log.h"
#include "core/password_digest.h"
#include "core/store_delete_rules.h"
#include "domain/params/system_params.h"

namespace vyk {

LookupAccess invoiceLookupAccess(const LookupViewer& viewer, bool saleViewInvoice) {
    if (viewer.seesEverything()) return LookupAccess::all;
    return saleViewInvoice ? LookupAccess::ownOnly : LookupAccess::denied;
}

// The right to see others' orders counts only together with saleViewOrder; without that one the
// answer is denied.
LookupAccess orderLookupAccess(const LookupViewer& viewer, bool saleViewOrder, bool saleViewOtherOrder) {
    if (viewer.seesEverything()) return LookupAccess::all;
    if (!saleViewOrder) return LookupAccess::denied;
    return saleViewOtherOrder ? LookupAccess::all : LookupAccess::ownOnly;
}

bool canSaleEditProduct(const LookupViewer& viewer, bool saleEditProduct) {
    if (viewer.userType.isEmpty()) return false;
    if (viewer.isAdminManager()) return true;
    return saleEditProduct &&
           (viewer.roleCodes.contains(QStringLiteral("NVBH")) || viewer.roleCodes.contains(QStringLiteral("NVKH")));
}

// A printed provisional bill is tested before the kitchen state, so the paying-invoice rules alone
// decide then. With sellDeletePayingInvoice and its password flag set, the answer is needsPassword
// even if sellDeleteOrder is off.
TableOrderEditAccess cancelTableOrderAccess(const LookupViewer& viewer, bool anyLineSentToKitchen,
                                            const StoreDeleteRules& rules, bool provisionalPrinted, bool canVoidOrder) {
    using A = TableOrderEditAccess;
    // An empty user type is decided by canVoidOrder alone; the two reduce functions below allow it
    // outright.
    if (viewer.userType.isEmpty()) return canVoidOrder ? A::allowed : A::denied;
    if (viewer.isAdminManager()) return A::allowed;
    if (!rules.known) return A::denied;
    if (provisionalPrinted) {
        if (!rules.sellDeletePayingInvoice) return A::denied;
        return rules.sellDeletePayingInvoiceRequirePassword ? A::needsPassword : A::allowed;
    }
    if (!rules.sellDeleteOrder) return A::denied;
    // The kitchen rule applies only if a line was sent and the store has that rule. Otherwise
    // sellDeleteOrder is enough and no password is asked.
    if (!anyLineSentToKitchen || !rules.hasSellDeleteOrderAfterOrderKitchen) return A::allowed;
    if (!rules.sellDeleteOrderAfterOrderKitchen) return A::denied;
    return rules.sellDeleteOrderRequirePassword ? A::needsOrderPassword : A::allowed;
}

TableOrderEditAccess reduceKitchenPrintedAccess(const LookupViewer& viewer, const StoreDeleteRules& rules) {
    using A = TableOrderEditAccess;
    if (viewer.userType.isEmpty() || viewer.isAdminManager()) return A::allowed;
    if (!rules.known) return A::denied;
    // A store without the kitchen rule puts no limit here, unlike one that has the rule switched
    // off, which is denied on the next line.
    if (!rules.hasSellDeleteOrderAfterOrderKitchen) return A::allowed;
    if (!rules.sellDeleteOrderAfterOrderKitchen) return A::denied;
    return rules.sellDeleteOrderRequirePassword ? A::needsOrderPassword : A::allowed;
}

TableOrderEditAccess reducePrintedOrderAccess(const LookupViewer& viewer, const StoreDeleteRules& rules) {
    using A = TableOrderEditAccess;
    if (viewer.userType.isEmpty() || viewer.isAdminManager()) return A::allowed;
    if (!rules.known) return A::denied;
    if (!rules.sellDeletePayingInvoice) return A::denied;
    return rules.sellDeletePayingInvoiceRequirePassword ? A::needsPassword : A::allowed;
}

bool matchesPayingInvoicePassword(const QString& typed, const SystemParams& params) {
    // The password is registered with the log before the comparison, so the redaction list has it
    // whether or not the typed text matches.
    AppLog::addSecret(params.sellDeletePayingInvoicePassword);
    return passwordMatches(typed, params.sellDeletePayingInvoicePassword);
}

bool matchesSellDeleteOrderPassword(const QString& typed, const SystemParams& params) {
    AppLog::addSecret(params.sellDeleteOrderPassword);
    return passwordMatches(typed, params.sellDeleteOrderPassword);
}

bool canPayOnThisDevice(const SystemParams& params, bool isLanClient) {
    // payOnOrderDevice matters only when orders are synchronized and this terminal is a LAN
    // client; in the other three combinations payment is allowed.
    if (params.synchronizeOrderToDravel && isLanClient) return params.payOnOrderDevice;
    return true;
}

bool canPrintProvisionalOnThisDevice(const SystemParams& params, bool isLanClient) {
    if (params.synchronizeOrderToDravel && isLanClient) return params.printOrderOnOrderDevice;
    return true;
}

// Judges the user only. The terminal is judged separately by canPrintProvisionalOnThisDevice, and
// neither function calls the other.
bool canPrintProvisional(const LookupViewer& viewer, const SystemParams& params) {
    if (viewer.userType.isEmpty() || viewer.isAdminManager()) return true;
    return params.printPayingInvoice;
}

}  // namespace vyk
