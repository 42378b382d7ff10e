/*
 * Checks who may do what at the till, from the fixed role table to store switches and passwords. A
 * viewer's user type and role codes are turned into a role or an access verdict, and the store's
 * parameters can add a password or a refusal. Delete rules also take a detour through the
 * settings: they are kept per location while online and loaded later, and a missing or unreadable
 * copy counts as unknown, which refuses staff.
 */
#include "core/permissions.h"

#include <gtest/gtest.h>

#include "core/access_rules.h"
#include "core/app_log.h"
#include "core/counter/counter_permission_set.h"
#include "core/password_digest.h"
#include "core/store_delete_rules.h"
#include "domain/params/system_params.h"
#include "domain/repository/settings_repository.h"
#include "support/memory_settings.h"

namespace vyk {
namespace {

using P = Permission;

TEST(Permissions, RoleTable) {
    // sell, products, customers, promotions, discount, price, void, session, settings, backend, full sync
    const std::vector<P> all{P::sell,           P::manageProducts,   P::manageCustomers, P::managePromotions,
                             P::applyDiscount,  P::editPrice,        P::voidOrder,       P::manageSession,
                             P::changeSettings, P::switchApiBackend, P::fullSync};
    // Each digit belongs to the permission at the same place in `all`, so the two must change
    // together. The cashier row has ones at 0, 7 and 10: sell, manageSession and fullSync.
    const std::map<UserRole, std::string> rows{
        {UserRole::admin, "11111111111"},
        {UserRole::manager, "11111111101"},
        {UserRole::cashier, "10000001001"},
    };
    for (const auto& [role, row] : rows) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(roleCan(role, all[i]), row[i] == '1') << userRoleName(role).toStdString() << " " << i;
        }
    }
    // The flag can lift what the table refuses: editPrice is 0 for a cashier, yet true here allows
    // it.
    EXPECT_TRUE(canEditPrice(UserRole::cashier, true));
    EXPECT_FALSE(canApplyReduction(UserRole::cashier, false));
    EXPECT_EQ(counterKeyOf(P::voidOrder), QStringLiteral("counter.void_draft"));
    // Not every permission has a counter key, so callers must handle an empty result.
    EXPECT_EQ(counterKeyOf(P::fullSync), std::nullopt);
}

TEST(Permissions, ViewersAndRoles) {
    const QMap<QString, QStringList> roles{{"0", {"NVBH"}}, {"A", {"QLCH", "NVBH"}}};
    // Roles under "0" hold at every location and are merged with the location's own. NVBH is in
    // both lists but comes out once; B has no entry and gets just the shared ones.
    EXPECT_EQ(rolesForLocation(roles, "A"), (QStringList{"NVBH", "QLCH"}));
    EXPECT_EQ(rolesForLocation(roles, "B"), (QStringList{"NVBH"}));

    struct Case {
        LookupViewer viewer;
        bool seesEverything, isAdminManager, canUse, designs;
        std::optional<UserRole> role;
    } cases[] = {
        {{"2", {"KTCH"}}, true, false, false, false, UserRole::cashier},
        {{"", {}}, true, false, true, true, std::nullopt},
        {{"1", {}}, true, true, true, true, UserRole::admin},
        {{"2", {"QLCH"}}, true, true, true, true, UserRole::manager},
        {{"2", {"NVTN"}}, false, false, true, false, UserRole::cashier},
    };
    // The answers are independent of each other. KTCH sees everything and maps to cashier but may
    // not use the till, while an empty user type may use it and has no role at all, so
    // posRoleFor() cannot stand in for canUsePos().
    for (const auto& c : cases) {
        const QString who = c.viewer.userType + "/" + c.viewer.roleCodes.join(',');
        EXPECT_EQ(c.viewer.seesEverything(), c.seesEverything) << who.toStdString();
        EXPECT_EQ(c.viewer.isAdminManager(), c.isAdminManager) << who.toStdString();
        EXPECT_EQ(canUsePos(c.viewer), c.canUse) << who.toStdString();
        EXPECT_EQ(c.viewer.canDesignInvoiceTemplate(), c.designs) << who.toStdString();
        EXPECT_EQ(posRoleFor(c.viewer), c.role) << who.toStdString();
    }
}

TEST(AccessRules, LookupAndProductEditing) {
    const LookupViewer staff{"2", {}};
    EXPECT_EQ(invoiceLookupAccess(staff, true), LookupAccess::ownOnly);
    EXPECT_EQ(invoiceLookupAccess(staff, false), LookupAccess::denied);
    EXPECT_EQ(invoiceLookupAccess({"2", {"CDCH"}}, false), LookupAccess::all);
    // The second flag grants nothing by itself: without the first the lookup is denied, and with
    // it the second decides between all orders and only the viewer's own.
    EXPECT_EQ(orderLookupAccess(staff, false, true), LookupAccess::denied);
    EXPECT_EQ(orderLookupAccess(staff, true, true), LookupAccess::all);
    EXPECT_EQ(orderLookupAccess(staff, true, false), LookupAccess::ownOnly);
    // The flag alone is not enough here, since an empty user type is refused even with it set, and
    // NVKH is refused without it.
    EXPECT_FALSE(canSaleEditProduct({"", {}}, true));
    EXPECT_TRUE(canSaleEditProduct({"2", {"NVKH"}}, true));
    EXPECT_FALSE(canSaleEditProduct({"2", {"NVKH"}}, false));
}

TEST(AccessRules, TableOrderEdits) {
    using A = TableOrderEditAccess;
    const LookupViewer staff{"2", {"NVBH"}};
    // One rules object is changed step by step and never reset, so each verdict rests on the
    // assignments above it and the order of the steps matters.
    StoreDeleteRules rules;  // the defaults, as read from the server
    rules.sellDeletePayingInvoiceRequirePassword = true;
    EXPECT_EQ(cancelTableOrderAccess(staff, false, rules, true, false), A::needsPassword);
    EXPECT_EQ(cancelTableOrderAccess(staff, true, rules, false, false), A::allowed);  // no after-kitchen rule
    rules.hasSellDeleteOrderAfterOrderKitchen = true;
    rules.sellDeleteOrderRequirePassword = true;
    // With an after-kitchen rule present, the same call that was allowed above now asks for the
    // order password, a different verdict from needsPassword.
    EXPECT_EQ(cancelTableOrderAccess(staff, true, rules, false, false), A::needsOrderPassword);
    rules.sellDeleteOrder = false;
    EXPECT_EQ(cancelTableOrderAccess(staff, false, rules, false, false), A::denied);
    rules.sellDeleteOrderRequirePassword = false;
    EXPECT_EQ(reduceKitchenPrintedAccess(staff, rules), A::allowed);  // delete-order switch not read here
    // Still asks because the paying-invoice password was switched on at the start and never off;
    // dropping the order password does not touch it.
    EXPECT_EQ(reducePrintedOrderAccess(staff, rules), A::needsPassword);
    EXPECT_EQ(cancelTableOrderAccess({"", {}}, false, rules, false, false), A::denied);
    // Only the last argument differs from the call above, and it turns the refusal into a permit
    // for an empty user type. With unknown rules it does not help staff, as shown below.
    EXPECT_EQ(cancelTableOrderAccess({"", {}}, false, rules, false, true), A::allowed);
    // A manager passes although deleting is switched off and a password is set for paying
    // invoices.
    EXPECT_EQ(cancelTableOrderAccess({"2", {"QLCH"}}, true, rules, true, false), A::allowed);

    // Rules never read on this terminal refuse staff instead of letting anyone cancel.
    const StoreDeleteRules unknown = StoreDeleteRules::unknown();
    EXPECT_EQ(cancelTableOrderAccess(staff, true, unknown, true, true), A::denied);
    EXPECT_EQ(reduceKitchenPrintedAccess(staff, unknown), A::denied);
    EXPECT_EQ(reducePrintedOrderAccess(staff, unknown), A::denied);
    EXPECT_EQ(reducePrintedOrderAccess({"1", {}}, unknown), A::allowed);
    EXPECT_FALSE(deleteRulesUnknownText().isEmpty());
}

TEST(AccessRules, DevicesAndProvisionalBills) {
    SystemParams params;
    params.synchronizeOrderToDravel = true;
    params.payOnOrderDevice = false;
    EXPECT_TRUE(canPayOnThisDevice(params, false));
    // The second argument marks the device that payOnOrderDevice=false shuts out of payment. The
    // same device may still print a provisional bill.
    EXPECT_FALSE(canPayOnThisDevice(params, true));
    EXPECT_TRUE(canPrintProvisionalOnThisDevice(params, true));
    params.printPayingInvoice = false;
    EXPECT_FALSE(canPrintProvisional({"2", {}}, params));
    EXPECT_TRUE(canPrintProvisional({"", {}}, params));
}

TEST(StorePasswords, ComparedInConstantTimeAndRegisteredAsSecrets) {
    SystemParams params;
    // The stored password is empty as well, so a bare comparison would accept this and let anyone
    // through.
    EXPECT_FALSE(matchesSellDeleteOrderPassword(QString(), params));  // empty never matches
    params.sellDeleteOrderPassword = QStringLiteral("kitchen-secret-42");
    EXPECT_FALSE(matchesSellDeleteOrderPassword(QStringLiteral("kitchen-secret-4"), params));
    EXPECT_TRUE(matchesSellDeleteOrderPassword(QStringLiteral("kitchen-secret-42"), params));
    // Once checked, the password is known to the log, which can then blank it out of its lines.
    EXPECT_TRUE(AppLog::secrets().contains(QStringLiteral("kitchen-secret-42")));
    EXPECT_TRUE(constantTimeEquals("abc", "abc"));
    EXPECT_FALSE(constantTimeEquals("abc", "abd"));
    // Texts of different length must give false without reading past the shorter one.
    EXPECT_FALSE(constantTimeEquals("abc", "abcd"));
}

// The 64 bytes asked for are twice the SHA-256 output size, so the vector also covers joining a
// second block.
TEST(StorePasswords, Pbkdf2KnownAnswer) {
    // RFC 7914's PBKDF2-HMAC-SHA256 vector: P="passwd", S="salt", c=1, 64 bytes.
    EXPECT_EQ(pbkdf2Sha256("passwd", "salt", 1, 64).toHex(),
              QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77"
                         "ef317c71b845b1e30bd509112041d3a19783"));
}

using test::MemorySettings;

TEST(StoreDeleteRulesTest, KeptOnlineAndCheckedOffline) {
    MemorySettings settings;
    EXPECT_FALSE(StoreDeleteRules::load(settings, "L1").known);

    SystemParams online;
    online.sellDeletePayingInvoiceRequirePassword = true;
    online.sellDeletePayingInvoicePassword = QStringLiteral("paying-pass-77");
    online.hasSellDeleteOrderAfterOrderKitchen = true;
    online.sellDeleteOrderAfterOrderKitchen = false;
    // From here on only the stored text links the two halves: `online` is not used again, and the
    // loaded rules must match the password from a digest.
    StoreDeleteRules::keep(settings, "L1", online);
    const QString stored = settings.values.at(StoreDeleteRules::settingKey("L1"));
    EXPECT_FALSE(stored.contains(QStringLiteral("paying-pass-77")));  // only a digest is kept

    const StoreDeleteRules kept = StoreDeleteRules::load(settings, "L1");
    EXPECT_TRUE(kept.known);
    EXPECT_TRUE(kept.matchesPayingInvoicePassword(QStringLiteral("paying-pass-77")));
    EXPECT_FALSE(kept.matchesPayingInvoicePassword(QStringLiteral("paying-pass-7")));
    // No order password was set online, and an empty entry must not match that absence.
    EXPECT_FALSE(kept.matchesSellDeleteOrderPassword(QString()));
    const LookupViewer staff{"2", {"NVBH"}};
    EXPECT_EQ(cancelTableOrderAccess(staff, false, kept, true, true), TableOrderEditAccess::needsPassword);
    // The after-kitchen switch was kept as false, so the order is refused outright instead of
    // asking for a password.
    EXPECT_EQ(cancelTableOrderAccess(staff, true, kept, false, true), TableOrderEditAccess::denied);
    EXPECT_FALSE(StoreDeleteRules::load(settings, "L2").known);

    settings.set(StoreDeleteRules::settingKey("L3"), QStringLiteral("not json"));
    // A damaged entry is treated like a missing one, so it gives unknown rules and not permissive
    // defaults.
    EXPECT_FALSE(StoreDeleteRules::load(settings, "L3").known);
}

TEST(CounterSet, VerdictsAndMessages) {
    CounterPermissionSet set{false, {QStringLiteral("Thu ngân")}, {QStringLiteral("counter.sell")}};
    SystemParams params;
    EXPECT_EQ(counterVerdict(set, "counter.sell", params), CounterVerdict::allowed);
    EXPECT_EQ(counterVerdict(set, "counter.discount", params), CounterVerdict::deniedByRole);
    // The role now grants the key, so the refusal can come only from the store's switch, and the
    // verdict tells the two reasons apart.
    set.keys.insert(QStringLiteral("counter.return"));
    params.sellReturn = false;
    EXPECT_EQ(counterVerdict(set, "counter.return", params), CounterVerdict::deniedByStoreParam);
    // The leading true grants every key, so the empty key list does not matter.
    const CounterPermissionSet owner{true, {}, {}};
    EXPECT_TRUE(owner.can(QStringLiteral("counter.edit_price")));
}

}  // namespace
}  // namespace vyk
