/*
 * Checks the gear menu and the quick access panel of the sale screens, first as lists of rows and
 * then as actions. The table tests build the rows from session, parameters, permissions and
 * neighbour hooks, flatten them into one string and compare that with the expected words, so
 * order, presence and the enabled state are tested together. The action tests run single menu
 * values against a scripted host and read the effects from its snack bars and from callbacks that
 * log their calls. The expected labels are English, so the shared fixture sets the locale before a
 * test body runs.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <set>

#include "application/sale/gear_menu_entries.h"
#include "application/sale/quick_access_groups.h"
#include "application/sale/sale_screen_neighbours.h"
#include "cart/cart_test_support.h"
#include "l10n/app_localizations.h"
#include "sale/normal_sale_test_support.h"
#include "support/fake_event_loop.h"
#include "support/scripted_sale_completion.h"

namespace vyk {
namespace {

// The locale outlives a single test, so TearDown sets Vietnamese again; without that a later test
// in the same process would inherit English.
class SaleMenusTest : public ::testing::Test {
protected:
    void SetUp() override { applyAppLocale(QLocale(QStringLiteral("en"))); }
    void TearDown() override { applyAppLocale(QLocale(QStringLiteral("vi"))); }
};

// Entries are written by their value and headers by their label, so the result depends on the
// language only through the header. A disabled support row becomes "support(off)".
QString gearWords(const std::vector<GearMenuEntry>& rows) {
    QStringList words;
    for (const auto& row : rows) {
        switch (row.kind) {
            case GearMenuEntry::Kind::header: words << "[" + row.label + "]"; break;
            case GearMenuEntry::Kind::divider: words << "-"; break;
            // The suffix choice needs its parentheses because + binds tighter than ?:.
            case GearMenuEntry::Kind::entry: words << row.value + (row.enabled ? "" : "(off)"); break;
        }
    }
    return words.join(' ');
}

// The mode is a string, not a flag. In the normal sale cases "1" shows the pos row and "0" removes
// it, while missing parameters show it as well.
SystemParams proMode(bool on) {
    SystemParams p;
    p.manageMode = on ? QStringLiteral("1") : QStringLiteral("0");
    return p;
}

// Empty optionals stand for a session or parameters that are not there: without a session the
// header falls back to [STORE]. The bound flag switches four hooks together, and rows that need an
// unset hook stay in the menu but are turned off.
struct GearCase {
    const char* name;
    GearMenuKind kind;
    std::optional<Session> session;
    std::optional<SystemParams> params;
    bool bound;
    const char* words;
};

class GearMenuRows : public SaleMenusTest, public ::testing::WithParamInterface<GearCase> {};

TEST_P(GearMenuRows, ByMenuSessionAndParameters) {
    const GearCase& c = GetParam();
    SaleScreenNeighbours hooks;
    if (c.bound) {
        // An empty coroutine is enough here, because the rows depend on whether a hook is set and
        // not on what it does.
        auto open = [](SaleScreenHost&) -> QCoro::Task<void> { co_return; };
        hooks.openBackOffice = hooks.support = hooks.version = hooks.statistics = open;
    }
    EXPECT_EQ(gearWords(gearMenuEntries(c.kind, c.session, c.params, hooks)), QString::fromUtf8(c.words));
}

// Builds on the common cart session and files the roles under location L1. The accented store name
// lets the cases check that the header is upper-cased beyond ASCII, as in TẠP HÓA.
Session storeSession(const char* userType, QStringList roles, bool fnb) {
    Session s = test::cartSession();
    s.locationName = QStringLiteral("Tạp hóa Minh Anh");
    s.userType = QString::fromUtf8(userType);
    s.rolesByLocation = {{QStringLiteral("L1"), roles}};
    s.locationFeatureGroups = fnb ? QStringList{QStringLiteral("fnb")} : QStringList{QStringLiteral("retail")};
    return s;
}

// Neighbouring cases differ in few inputs, so a failure points at the rule behind it. The cashier
// case loses only the template row compared with a full pos menu, and the restaurant case gains
// tables and statistic.
INSTANTIATE_TEST_SUITE_P(
    Menus, GearMenuRows,
    ::testing::Values(
        GearCase{"NormalWithoutSessionOrParams", GearMenuKind::normalSale, std::nullopt, std::nullopt, true,
                 "[STORE] - pos manage settings sync print template support version - logout"},
        GearCase{"NormalWithoutProMode", GearMenuKind::normalSale, storeSession("1", {}, false), proMode(false), true,
                 "[TẠP HÓA MINH ANH] - manage settings sync print template support version - logout"},
        GearCase{"NormalUnboundHooksOff", GearMenuKind::normalSale, std::nullopt, proMode(true), false,
                 "[STORE] - pos manage(off) settings sync print template support(off) version(off) - logout"},
        GearCase{"NormalCashierNoDesigner", GearMenuKind::normalSale, storeSession("2", {"NVTN"}, false),
                 proMode(true), true, "[TẠP HÓA MINH ANH] - pos manage settings sync print support version - logout"},
        GearCase{"PosWithoutSession", GearMenuKind::pos, std::nullopt, std::nullopt, true,
                 "[STORE] - manage settings sync print template favorites support version - logout"},
        GearCase{"PosRestaurant", GearMenuKind::pos, storeSession("1", {}, true), std::nullopt, true,
                 "[TẠP HÓA MINH ANH] - manage settings sync print template tables favorites support version "
                 "statistic - logout"}),
    [](const auto& info) { return std::string(info.param.name); });

// Signing out must come before the move to the login page, so both callbacks write to one event
// list that keeps their order.
TEST_F(SaleMenusTest, ExitSignsOutBeforeItNavigatesAndSyncsDifferByMenu) {
    test::ScriptedNormalSaleHost host;
    GearMenuServices services;
    QStringList events;
    services.go = [&](const QString& to) { events << "go " + to; };
    services.signOut = [&] { events << "signOut"; };
    QStringList syncs;
    // This lambda is a coroutine with captures, so its closure has to outlive the running task. It
    // is held in services, which lives until the end of the test.
    services.syncAll = [&](bool full) -> QCoro::Task<QString> {
        syncs << (full ? "full" : "incremental");
        co_return QStringLiteral("9 products");
    };
    ASSERT_TRUE(test::awaitTask(runGearMenuValue(GearMenuKind::normalSale, "logout", host, services)).finished);
    EXPECT_EQ(events, (QStringList{"signOut", "go /login"}));
    ASSERT_TRUE(test::awaitTask(runGearMenuValue(GearMenuKind::normalSale, "sync", host, services)).finished);
    // Read before the second sync, because both runs add to the same snack bar list.
    EXPECT_EQ(host.snackBars.last(), QStringLiteral("Data updated"));
    ASSERT_TRUE(test::awaitTask(runGearMenuValue(GearMenuKind::pos, "sync", host, services)).finished);
    EXPECT_EQ(syncs, (QStringList{"incremental", "full"}));
    // The first message belongs to the normal sale sync, so mid(1) leaves the two from the pos
    // menu: the progress text and then the result returned by syncAll.
    EXPECT_EQ(host.snackBars.mid(1), (QStringList{"Re-downloading ALL data...", "Sync done — 9 products"}));
}

TEST_F(SaleMenusTest, AFailingPullReplacesTheProgressWithTheError) {
    test::ScriptedNormalSaleHost host;
    GearMenuServices services;
    services.syncAll = [](bool) -> QCoro::Task<QString> {
        throw std::runtime_error("offline");
        // Never reached, but the co_return makes the lambda a coroutine. The exception is
        // therefore stored in the task and appears when it is awaited, instead of leaving the call
        // itself.
        co_return QString();
    };
    ASSERT_TRUE(test::awaitTask(runGearMenuValue(GearMenuKind::pos, "sync", host, services)).finished);
    EXPECT_EQ(host.snackBars.last(), QStringLiteral("Sync error: offline"));
}

// ---- quick access ----

QString groupWords(const std::vector<QuickAccessGroup>& groups) {
    // Works like gearWords but uses translated labels, since the group titles and item texts are
    // what the cases compare.
    QStringList words;
    for (const auto& g : groups) {
        QStringList items;
        for (const auto& i : g.items) items << i.label + (i.enabled ? "" : "(off)");
        words << g.title + ": " + items.join(", ");
    }
    return words.join(" | ");
}

// The granted set holds the complete list of permissions for the case; one that is not listed is
// refused. The split flag is passed on as hasSplitTable.
struct QaCase {
    const char* name;
    QuickAccessHost host;
    std::optional<SystemParams> params;
    std::set<Permission> granted;
    bool split;
    const char* words;
};

class QuickAccessRows : public SaleMenusTest, public ::testing::WithParamInterface<QaCase> {};

TEST_P(QuickAccessRows, ByHostPermissionsAndParameters) {
    const QaCase& c = GetParam();
    SaleScreenNeighbours hooks;
    auto open = [](SaleScreenHost&) -> QCoro::Task<void> { co_return; };
    hooks.printSharing = hooks.statistics = hooks.bookTable = open;  // arrangeTable, editors stay unbound
    QuickAccessInputs in;
    in.host = c.host;
    in.params = c.params;
    // A separate copy lets the can callback own its set instead of pointing into the test
    // parameter.
    const auto granted = c.granted;
    in.can = [granted](Permission p) { return granted.count(p) != 0; };
    in.hasSplitTable = c.split;
    EXPECT_EQ(groupWords(quickAccessGroups(in, hooks)), QString::fromUtf8(c.words));
}

// Changes two rows of the restaurant panel: Return disappears from Selling, and Synchronous
// configuration is added to Extra.
SystemParams noReturnsDravel() {
    SystemParams p;
    p.sellReturn = false;
    p.synchronizeOrderToDravel = true;
    return p;
}


// Missing rights act in two ways. Without manageProducts the Products group is left out, but
// without fullSync the Synchronize All Data row stays and is turned off. Order mode has no Data
// group even with fullSync granted, and the restaurant lists Statistics under Data instead of
// Extra.
INSTANTIATE_TEST_SUITE_P(
    Hosts, QuickAccessRows,
    ::testing::Values(
        QaCase{"OrderModeOnlyModesSettingsExtra", QuickAccessHost::orderMode, std::nullopt,
               {Permission::manageProducts, Permission::fullSync}, false,
               "Selling Mode: Normal mode, Button Mode, Order mode | Settings: Printer Setting, Printer sharing, "
               "Peripherals setting | Extra: Turn on 2nd screen, Statistics, Shortcut"},
        QaCase{"CashierNormalSale", QuickAccessHost::normalSale, proMode(false), {Permission::fullSync}, false,
               "Settings: Printer Setting, Printer sharing, Peripherals setting | Data: Find invoices, Find orders, "
               "Synchronize All Data | Extra: Turn on 2nd screen, Statistics, Shortcut"},
        QaCase{"ManagerWithoutEditorsBound", QuickAccessHost::buttonSale, proMode(false),
               {Permission::manageProducts, Permission::manageCustomers}, false,
               "Products: Add product(off), Add service(off), Add product category(off) | Customers: Add "
               "customer(off), Add customer category(off) | Settings: Printer Setting, Printer sharing, Peripherals "
               "setting | Data: Find invoices, Find orders, Synchronize All Data(off) | Extra: Turn on 2nd screen, "
               "Statistics, Shortcut"},
        QaCase{"RestaurantWithoutSplit", QuickAccessHost::restaurant, std::nullopt, {}, false,
               "Selling: Book table, Arrange table(off), Return, Split table(off) | Settings: Printer Setting, "
               "Printer sharing, Peripherals setting | Data: Synchronize All Data(off), Statistics | Extra: Turn on "
               "2nd screen, Shortcut"},
        QaCase{"RestaurantNoReturnsWithDravel", QuickAccessHost::restaurant, noReturnsDravel(), {Permission::fullSync},
               true,
               "Selling: Book table, Arrange table(off), Split table | Settings: Printer Setting, Printer sharing, "
               "Peripherals setting | Data: Synchronize All Data, Statistics | Extra: Turn on 2nd screen, Shortcut, "
               "Synchronous configuration(off)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The input has a duplicate, an empty name and the wrong order, so four names shrink to two.
TEST_F(SaleMenusTest, GroupNamesAreDistinctNonEmptyAndByCharacterCode) {
    EXPECT_EQ(distinctSortedNames({"B", "A", "", "A"}), (QStringList{"A", "B"}));
}

TEST_F(SaleMenusTest, AMissingLookupDoesNothingAndACancelledGroupNameOpensNoEditor) {
    test::ScriptedNormalSaleHost host;
    // The services return this same shared object, so replacing groupName later in the test takes
    // effect without rebuilding them.
    auto hooks = std::make_shared<SaleScreenNeighbours>();
    int editors = 0;
    hooks->groupName = [](SaleScreenHost&, QStringList, QString) -> QCoro::Task<std::optional<QString>> {
        co_return std::nullopt;
    };
    hooks->productEditor = [&editors](SaleScreenHost&, ProductEditorRequest) -> QCoro::Task<std::optional<Product>> {
        ++editors;
        co_return std::nullopt;
    };
    QuickAccessServices services;
    services.neighbours = [hooks] { return hooks; };
    services.ensurePermission = [](SaleScreenHost&, Permission, const QString&) { return true; };
    // No invoice lookup is set, and the action must still finish without a message.
    ASSERT_TRUE(test::awaitTask(runQuickAccessAction(QuickAccessAction::findInvoices, host, services)).finished);
    // The empty optional means the name dialog was cancelled, so the flow has to stop before the
    // editor.
    ASSERT_TRUE(test::awaitTask(runQuickAccessAction(QuickAccessAction::addProductGroup, host, services)).finished);
    EXPECT_EQ(editors, 0);
    EXPECT_TRUE(host.snackBars.isEmpty());

    QStringList offered;
    hooks->groupName = [&offered](SaleScreenHost&, QStringList names,
                                  QString) -> QCoro::Task<std::optional<QString>> {
        offered = names;
        co_return QStringLiteral("Đồ uống");
    };
    // Unsorted names with a duplicate show that the action cleans the list before it offers it to
    // the dialog.
    services.productCategoryNames = [] { return QStringList{"B", "A", "", "A"}; };
    ASSERT_TRUE(test::awaitTask(runQuickAccessAction(QuickAccessAction::addProductGroup, host, services)).finished);
    EXPECT_EQ(offered, (QStringList{"A", "B"}));
    // The editor opens once and returns no product, yet the message that the group still needs its
    // first item is shown.
    EXPECT_EQ(editors, 1);
    EXPECT_EQ(host.snackBars.last(),
              QStringLiteral("Group \"Đồ uống\" is saved together with its first item — add an item to finish."));
}

}  // namespace
}  // namespace vyk
