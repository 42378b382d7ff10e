/*
 * Pins down how a session turns into a scope key, feature groups, a route, a role and a stored
 * JSON form, and how its notifier reacts to sign-in and sign-out. Sessions built in code come from
 * storeSession(), so expected texts such as the scope key depend on that helper's values. Two
 * readings of a location are kept apart throughout: the raw type code, compared exactly, and the
 * feature groups, which a list set on the session replaces.
 */
#include "core/session.h"

#include <gtest/gtest.h>

#include "core/app_log.h"
#include "domain/json.h"

namespace vyk {
namespace {

// The location type and its feature groups stay unset, so a test that depends on them has to fill
// them in first.
Session storeSession() {
    Session s;
    s.accountId = QStringLiteral("A1");
    s.accountNo = QStringLiteral("1001");
    s.userId = QStringLiteral("u7");
    s.username = QStringLiteral("lan");
    s.locationId = QStringLiteral("L2");
    s.deviceName = Session::kSignInDeviceName;
    return s;
}

TEST(Session, ScopeKeyAndRedirect) {
    Session s = storeSession();
    EXPECT_EQ(sessionScopeOf(s), QStringLiteral("A1|u7|L2"));
    // With the user id empty the username takes the middle slot, so the key becomes A1|lan|L2.
    // Having no session at all gives an empty key.
    s.userId.clear();
    EXPECT_EQ(sessionScopeOf(s), QStringLiteral("A1|lan|L2"));
    EXPECT_EQ(sessionScopeOf(std::nullopt), QString());

    EXPECT_EQ(restaurantRouteRedirect(std::nullopt), std::nullopt);
    s.locationType = QStringLiteral("2");
    EXPECT_EQ(restaurantRouteRedirect(s), std::nullopt);
    // A list set on the session replaces the groups that type "2" would give. Without "fnb" in it
    // the guard redirects.
    s.locationFeatureGroups = QStringList{QStringLiteral("wholesale")};
    EXPECT_EQ(restaurantRouteRedirect(s), QStringLiteral("/pos"));
    EXPECT_TRUE(s.isRestaurant());  // the route choice reads the type code
}

TEST(Session, FeatureGroupsByType) {
    struct Case {
        const char* type;
        QStringList groups;
        bool restaurant;
    } cases[] = {
        {"1", {}, false},
        {"2", {"fnb"}, true},
        {" 2 ", {"fnb"}, false},  // trimmed lookup, exact comparison
        {"3", {"appointment"}, false},
        {"5", {"timed"}, false},
        {" 9 ", {"appointment", "clinic"}, false},
        {"10", {"canteen"}, false},
        {"42", {}, false},
    };
    for (const auto& c : cases) {
        Session s = storeSession();
        s.locationType = QString::fromLatin1(c.type);
        EXPECT_EQ(s.featureGroups(), c.groups) << c.type;
        EXPECT_EQ(s.isRestaurant(), c.restaurant) << c.type;
    }
    // A list that is set but empty is not the same as one never set: it means no groups, even for
    // type "2", which otherwise yields "fnb".
    Session s = storeSession();
    s.locationType = QStringLiteral("2");
    s.locationFeatureGroups = QStringList();
    EXPECT_TRUE(s.featureGroups().isEmpty());
    EXPECT_FALSE(s.hasFnb());
}

TEST(Session, StoredFormRoundTripsAndReadsLeniently) {
    Session s = storeSession();
    s.locationName = QStringLiteral("Shop");
    s.locationFeatureGroups = QStringList{QStringLiteral("fnb")};
    s.role = UserRole::manager;
    s.authSource = AuthSource::sso;
    s.userType = QStringLiteral("2");
    s.rolesByLocation = {{QStringLiteral("0"), {QStringLiteral("NVBH")}}};
    s.locationLogoBytes = QByteArray("png");
    const Json json = s.toJson();
    EXPECT_FALSE(json.contains("location_logo_bytes"));
    EXPECT_EQ(json.begin().key(), "account_id");
    auto back = Session::fromJson(json);
    ASSERT_TRUE(back);
    // The logo bytes are left out of the JSON, so the original must lose them before the two
    // sessions can be equal.
    s.locationLogoBytes.reset();
    EXPECT_EQ(*back, s);

    // Odd values are replaced instead of failing the whole read: the number 5 becomes "5", an
    // unknown role becomes cashier, an empty type becomes "1" and a role entry that is not a list
    // becomes an empty list. Only the blank location id at the end makes the read give nothing.
    const auto odd = Session::fromJson(*json::parse(QStringLiteral(
        R"({"account_id":5,"location_id":"L","role":"owner","location_type":"","roles_by_location":{"L":"x","0":["Q",1]}})")));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->accountId, QStringLiteral("5"));
    EXPECT_EQ(odd->role, UserRole::cashier);
    EXPECT_EQ(odd->authSource, AuthSource::password);
    EXPECT_EQ(odd->locationType, QStringLiteral("1"));
    EXPECT_EQ(odd->rolesByLocation.value(QStringLiteral("L")), QStringList());
    EXPECT_EQ(odd->rolesByLocation.value(QStringLiteral("0")), (QStringList{"Q", "1"}));
    EXPECT_FALSE(Session::fromJson(*json::parse(QStringLiteral(R"({"account_id":"A","location_id":""})"))));
}

TEST(Session, DefaultRoute) {
    struct Case {
        const char* type;
        SaleMode mode;
        bool pro;
        const char* route;
    } cases[] = {
        {"2", SaleMode::order, false, "/restaurant"}, {"2", SaleMode::normal, true, "/restaurant"},
        {"1", SaleMode::order, false, "/pos"},        {"1", SaleMode::normal, false, "/pos"},
        {"1", SaleMode::order, true, "/pos/order"},   {"1", SaleMode::normal, true, "/pos/normal"},
        {"1", SaleMode::button, true, "/pos"},        {" 2 ", SaleMode::normal, true, "/pos/normal"},
    };
    // Type "2" wins over mode and edition. Other types go to /pos unless pro is set, and then
    // order and normal get their own pages while button stays on /pos. The padded " 2 " is not
    // equal to "2", so it follows the second rule.
    for (const auto& c : cases) {
        Session s = storeSession();
        s.locationType = QString::fromLatin1(c.type);
        EXPECT_EQ(s.defaultRoute(c.mode, c.pro), QString::fromLatin1(c.route)) << c.type << " " << c.pro;
    }
    // The route reads the type code; the guard reads the groups.
    Session s = storeSession();
    s.locationType = QStringLiteral("2");
    s.locationFeatureGroups = QStringList();
    EXPECT_EQ(s.defaultRoute(SaleMode::button, true), QStringLiteral("/restaurant"));
    EXPECT_EQ(restaurantRouteRedirect(s), QStringLiteral("/pos"));
}

TEST(Session, EffectiveRoleFollowsTheViewer) {
    Session s = storeSession();
    s.role = UserRole::admin;
    EXPECT_EQ(s.effectiveRole(), UserRole::admin);  // no user type: the session's role
    s.userType = QStringLiteral("2");
    // Once a user type is set, the roles held at the session's own location decide: QLCH at L2
    // gives manager. The same role at another location counts for nothing, and the result drops to
    // cashier despite the admin role.
    s.rolesByLocation = {{QStringLiteral("L2"), {QStringLiteral("QLCH")}}};
    EXPECT_EQ(s.effectiveRole(), UserRole::manager);
    s.rolesByLocation = {{QStringLiteral("other"), {QStringLiteral("QLCH")}}};
    EXPECT_EQ(s.effectiveRole(), UserRole::cashier);
}

TEST(SessionNotifier, SignOutDropsCredentialsAndTheLogContext) {
    int dropped = 0;
    SessionNotifier notifier([&] { ++dropped; });
    std::vector<bool> heard;
    // The handler reads the state while the signal is being delivered, so the recorded values also
    // prove that the new state is in place before changed is emitted.
    QObject::connect(&notifier, &SessionNotifier::changed, [&] { heard.push_back(notifier.state().has_value()); });
    notifier.set(std::nullopt);  // even with nothing signed in
    EXPECT_EQ(dropped, 1);
    // Signing in must not run the drop callback: the count goes from 1 to 2 only with the sign-out
    // that follows.
    notifier.set(storeSession());
    EXPECT_EQ(AppLog::context().userName, std::optional<QString>(QStringLiteral("lan")));
    notifier.set(std::nullopt);
    EXPECT_EQ(dropped, 2);
    EXPECT_EQ(heard, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(AppLog::context().userName);
}

}  // namespace
}  // namespace vyk
