// The counter's permission model through the provider container: the three
// regimes, the verdicts, the refused-action texts in three languages, and the
// store switch's three answers.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "application/container/provider_container.h"
#include "application/providers/cart_providers.h"
#include "application/providers/counter_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/shell_providers.h"
#include "core/counter/counter_lookup_rules.h"
#include "core/counter/counter_permission_set.h"
#include "core/counter/counter_table_seller.h"
#include "counter/counter_container_fixture.h"
#include "data/local/pos_database.h"
#include "domain/sale/sale_document.h"
#include "l10n/app_localizations.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

const QString kSell = QStringLiteral("counter.sell");
const QString kReturn = QStringLiteral("counter.return");

TEST(CounterVerdict, RoleFirstThenTheStoresReturnSwitch) {
    SystemParams noReturns = SystemParams::defaults();
    noReturns.sellReturn = false;
    const CounterPermissionSet seller{false, {}, {kSell, kReturn}};
    const CounterPermissionSet owner{true, {}, {}};
    EXPECT_EQ(counterVerdict(seller, kSell, noReturns), CounterVerdict::allowed);
    EXPECT_EQ(counterVerdict(seller, kReturn, noReturns), CounterVerdict::deniedByStoreParam);
    EXPECT_EQ(counterVerdict(seller, kReturn, SystemParams::defaults()), CounterVerdict::allowed);
    EXPECT_EQ(counterVerdict(CounterPermissionSet{}, kSell, SystemParams::defaults()), CounterVerdict::deniedByRole);
    for (const QString& key : allCounterKeys())
        EXPECT_EQ(counterVerdict(owner, key, SystemParams::defaults()), CounterVerdict::allowed) << key.toStdString();
    EXPECT_EQ(allCounterKeys().size(), 8);
}

TEST(CounterDeniedMessage, NamesRolesAndActionInEachLanguage) {
    struct Case {
        AppLanguage language;
        QStringList roles;
        QString key;
        bool counterMode;
        QString text;
    };
    const std::vector<Case> cases{
        {AppLanguage::En,
         {"Thu ngân", "Phục vụ"},
         "counter.discount",
         false,
         "Role Thu ngân, Phục vụ does not have the permission Discount on invoice."},
        {AppLanguage::En,
         {},
         "counter.sell",
         true,
         "Role  does not have the permission Sell and take payment. Someone with the permission taps Switch person, "
         "then take payment."},
        {AppLanguage::Vi,
         {"Thu ngân"},
         "counter.close_session",
         true,
         "Vai trò Thu ngân chưa có quyền Kết ca. Người có quyền bấm Đổi người rồi kết ca."},
        {AppLanguage::Fr,
         {"Caissier"},
         "counter.edit_price",
         true,
         "Le rôle Caissier n'a pas l'autorisation Modifier le prix de la ligne. Une personne autorisée appuie sur "
         "Changer de personne, puis modifier le prix."},
        {AppLanguage::Fr, {"X"}, "counter.unknown", false, "Le rôle X n'a pas l'autorisation counter.unknown."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(counterDeniedMessage(c.roles, c.key, lookupAppLocalizations(c.language), c.counterMode), c.text);
    }
}

TEST(CounterLookupRules, InvoiceAccessAndTheTableSeller) {
    EXPECT_EQ(counterInvoiceLookupAccess(CounterPermissionSet{false, {}, {"counter.view_others"}}, false),
              LookupAccess::all);
    EXPECT_EQ(counterInvoiceLookupAccess(CounterPermissionSet{}, true), LookupAccess::ownOnly);
    EXPECT_EQ(counterInvoiceLookupAccess(CounterPermissionSet{}, false), LookupAccess::denied);

    SaleDocument order;
    order.updUser = QStringLiteral("picked");
    order.invoiceFullName = QStringLiteral("Picked Name");
    const CounterOperator noId{QString(), QStringLiteral("tn"), QString(), {}, {}};
    using Seller = std::pair<std::optional<QString>, std::optional<QString>>;
    EXPECT_EQ(counterTableSeller(order, noId, false), (Seller{QStringLiteral("tn"), QStringLiteral("tn")}));
    EXPECT_EQ(counterTableSeller(order, noId, true), (Seller{order.updUser, order.invoiceFullName}));
    EXPECT_EQ(counterTableSeller(order, std::nullopt, false), (Seller{order.updUser, order.invoiceFullName}));
}

class CounterRegimeTest : public test::CounterContainerTest {
protected:
    void SetUp() override {
        std::vector<Override> overrides{
            systemParamsProvider.overrideWith([this](Ref) -> QCoro::Task<LoadedSystemParams> {
                auto copy = loaded;  // co_return would move from the member
                co_return copy;
            }),
            myCounterPermissionsProvider.overrideWith([this](Ref) -> QCoro::Task<std::optional<CounterPermissionSet>> {
                auto copy = own;  // co_return would move from the member
                co_return copy;
            }),
        };
        ASSERT_NO_FATAL_FAILURE(openContainer(std::move(overrides)));
        Session session;
        session.accountId = QStringLiteral("ACC");
        session.userId = QStringLiteral("9");
        session.locationId = QStringLiteral("L1");
        container->read(sessionProvider).set(session);
    }
    /// Parameters for the signed-in store; none gives the defaults.
    void setParams(std::optional<bool> pinUnlock, SystemParamsSource source = SystemParamsSource::server) {
        loaded = LoadedSystemParams{};
        if (pinUnlock) {
            loaded.params.posPinUnlock = *pinUnlock;
            loaded.source = source;
            loaded.locationId = QStringLiteral("L1");
        }
        container->invalidate(systemParamsProvider);
        test::awaitTask(container->future(systemParamsProvider));
    }

    LoadedSystemParams loaded;
    std::optional<CounterPermissionSet> own = CounterPermissionSet{false, {"Thu ngân"}, {kSell}};
};

TEST_F(CounterRegimeTest, TheTwoSwitchesGiveThreeRegimes) {
    // Feature off: no counter set at all.
    EXPECT_FALSE(container->read(counterModeProvider));
    EXPECT_FALSE(container->read(counterPermissionsProvider));

    // Feature on, store switch off: the user's own set.
    container->read(rolePermFeatureProvider).set(true);
    setParams(false);
    test::awaitTask(container->future(myCounterPermissionsProvider));
    EXPECT_FALSE(container->read(counterModeProvider));
    EXPECT_EQ(container->read(counterPermissionsProvider), own);

    // Counter mode: the operator's set, empty with nobody at the counter.
    setParams(true);
    EXPECT_TRUE(container->read(counterModeProvider));
    EXPECT_EQ(container->read(counterPermissionsProvider), std::optional(CounterPermissionSet{}));
    const CounterOperator cashier{"5", "tn", "Thu Ngân", {"Thu ngân"}, {kReturn}};
    container->read(counterOperatorNotifierProvider).set(cashier);
    EXPECT_EQ(container->read(counterPermissionsProvider), std::optional(cashier.permissions()));
    EXPECT_EQ(container->read(counterOperatorProvider), std::optional(cashier));

    // Another store: nobody at the counter any more.
    Session other = *container->read(sessionProvider).state();
    other.locationId = QStringLiteral("L2");
    container->read(sessionProvider).set(other);
    EXPECT_FALSE(container->read(counterOperatorProvider));
}

TEST_F(CounterRegimeTest, ADeviceSessionKeepsCounterModeUntilTheServerSaysOff) {
    container->read(rolePermFeatureProvider).set(true);
    container->read(counterDeviceSessionActiveProvider).set(true);
    // Defaults (nothing loaded) and a cached copy keep counter mode on: an
    // operator unlocking meanwhile never gets the manager's own rights.
    setParams(std::nullopt);
    EXPECT_TRUE(container->read(counterModeProvider));
    setParams(false, SystemParamsSource::cache);
    EXPECT_TRUE(container->read(counterModeProvider));
    EXPECT_EQ(container->read(counterPermissionsProvider), std::optional(CounterPermissionSet{}));
    // The server's word for this store ends it.
    setParams(false, SystemParamsSource::server);
    EXPECT_FALSE(container->read(counterModeProvider));
    // Without a device session a cached copy decides as loaded parameters do.
    container->read(counterDeviceSessionActiveProvider).set(false);
    setParams(true, SystemParamsSource::cache);
    EXPECT_TRUE(container->read(counterModeProvider));
    EXPECT_FALSE(container->read(counterParamsViewProvider).fromServer);
}

TEST_F(CounterRegimeTest, APasswordUserBecomesTheOperatorWithTheirOwnRights) {
    auto counterGateway = std::make_shared<test::MemoryCounterGateway>();
    container = nullptr;
    std::vector<Override> overrides{counterGatewayProvider.overrideWithValue(counterGateway)};
    ASSERT_NO_FATAL_FAILURE(openContainer(std::move(overrides)));
    auto hooks = ShellNeighbours::inert();
    installCounterHooks(*hooks, *container);
    Session session;
    session.accountId = QStringLiteral("ACC");
    session.userId = QStringLiteral("9");
    session.username = QStringLiteral("quanly");
    session.locationId = QStringLiteral("L1");
    session.userType = QStringLiteral("2");

    struct Case {
        const char* name;
        QString userType;
        std::optional<CounterPermissionSet> reply;
        QStringList roles;
        int keys;
    };
    const std::vector<Case> cases{
        {"owner by the reply, empty list", "2", CounterPermissionSet{true, {"Chủ"}, {}}, {"Chủ"}, 8},
        {"manager", "2", CounterPermissionSet{false, {"Quản lý"}, {kSell, kReturn}}, {"Quản lý"}, 2},
        {"reply failed", "2", std::nullopt, {}, 0},
        {"owner by user type, reply failed", "1", std::nullopt, {}, 8},
    };
    for (const Case& c : cases) {
        counterGateway->permissions = c.reply;
        session.userType = c.userType;
        container->read(sessionProvider).set(session);
        container->read(counterOperatorNotifierProvider).clear();
        hooks->setPasswordUserAsOperator(session);
        ASSERT_TRUE(test::waitUntil([&] { return container->read(counterOperatorProvider).has_value(); })) << c.name;
        const CounterOperator person = *container->read(counterOperatorProvider);
        EXPECT_EQ(person.userId, QStringLiteral("9")) << c.name;
        EXPECT_EQ(person.roleNames, c.roles) << c.name;
        EXPECT_EQ(person.keys.size(), c.keys) << c.name;
    }
}

TEST_F(CounterRegimeTest, TheStoreSwitchAnswersOnOffOrUnknown) {
    auto hooks = ShellNeighbours::inert();
    installCounterHooks(*hooks, *container);
    struct Case {
        std::optional<bool> server;
        QString locationId;
        std::optional<QString> cache;
        std::optional<bool> answer;
    };
    const QString cachedOn = QStringLiteral(R"({"posPinUnlock":true})");
    const std::vector<Case> cases{
        {true, "L1", std::nullopt, true},
        {false, "L2", cachedOn, false},
        {std::nullopt, "L3", cachedOn, true},
        {std::nullopt, "L4", QStringLiteral("not json"), std::nullopt},
        {std::nullopt, "L5", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        gateway->answer = c.server;
        if (c.cache) database->setSetting(QStringLiteral("systemParams.cache.") + c.locationId, *c.cache);
        const PosIdentity identity{QStringLiteral("ACC"), QStringLiteral("N1"), c.locationId, QStringLiteral("D")};
        auto result = test::awaitTask(hooks->readCounterSwitch(identity));
        ASSERT_TRUE(result.value) << c.locationId.toStdString();
        EXPECT_EQ(*result.value, c.answer) << c.locationId.toStdString();
    }
}

}  // namespace
}  // namespace vyk
