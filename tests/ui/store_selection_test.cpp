// Entering a store: refusals, the counter rule with an unreadable switch, one
// selection at a time, a screen that goes away mid-way, a slow local binding,
// the automatic selection, the merged record and the store logo.
#include <QBuffer>
#include <QImage>

#include "application/sign_in/location_logo.h"
#include "application/providers/shell_providers.h"
#include "application/sign_in/store_selection.h"
#include "domain/repository/settings_repository.h"
#include "ui/shell_fixture.h"
#include "support/escpos_decoder.h"

namespace vyk {
namespace {

using test::kRestaurantId;
using test::kShopId;
using test::Latch;
using test::start;
using test::waitUntil;

// Carries only id, name and type, so an address, store id or logo address that turns up in the
// session after selecting it has come from another source.
LocationInfo shop() {
    LocationInfo location;
    location.locationId = kShopId;
    location.locationName = QStringLiteral("Tạp hóa Minh Anh");
    location.locationType = QStringLiteral("1");
    return location;
}

// Records what a selection reports through its two hooks. The tests play the screen's part: they
// start `select`, hold it at a chosen point with a latch, and then look at the session, `routes`
// and `changes`.
class StoreSelectionTest : public test::ShellFixture {
protected:
    // Each call replaces `screen`, which destroys the object given to an earlier selection, so
    // finish with one selection before making the next. `routes` and `changes` are not reset and
    // add up over all selections of a test.
    std::shared_ptr<StoreSelection> makeSelection() {
        screen = std::make_unique<QObject>();
        return std::make_shared<StoreSelection>(
            *container, screen.get(),
            StoreSelection::Hooks{[this] { ++changes; }, [this](const QString& route) { routes << route; }});
    }
    /// A switch reader that waits for `latch` and then answers `value`.
    void holdSwitch(Latch& latch, std::optional<bool> value) {
        // The captures live in the lambda object, not in the coroutine's frame, so that object has
        // to outlive a read suspended on the latch: install another reader only after the earlier
        // selection has finished. The latch is held by reference and has to live as long.
        neighbours.hooks->readCounterSwitch = [&latch,
                                               value](PosIdentity identity) -> QCoro::Task<std::optional<bool>> {
            Q_UNUSED(identity);
            co_await latch.wait();
            co_return value;
        };
    }

    // Stands for the screen the selection works for; resetting it in the middle of a run plays a
    // screen that was closed.
    std::unique_ptr<QObject> screen;
    QStringList routes;
    // Counts calls of the first hook; tests compare it before and after a step and don't rely on a
    // fixed total.
    int changes = 0;
};

TEST_F(StoreSelectionTest, OpensTheStoreWithItsDetailsWarehouseAndRoute) {
    signInAs(QStringLiteral("owner"));
    auto selection = makeSelection();
    auto pending = start(selection->select(shop()));
    // Runs that go on to open a store get this longer limit; runs that end at a refusal make do
    // with the default one.
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 15000));
    EXPECT_TRUE(*pending.value());
    EXPECT_FALSE(selection->error().has_value());
    EXPECT_EQ(routes, QStringList{QStringLiteral("/pos")});
    ASSERT_TRUE(session().has_value());
    EXPECT_EQ(session()->locationId, kShopId);
    // Neither this address nor the store id below is in `shop()`, so both show that the details
    // and the warehouse were fetched and stored in the session.
    EXPECT_EQ(session()->locationAddress, QStringLiteral("12 Lê Lợi, Quận 1, TP.HCM"));
    EXPECT_EQ(session()->storeId, QStringLiteral("2024120500030000001"));
    // Without a logo path the store's image address on the configured origin.
    EXPECT_EQ(session()->locationLogoUrl,
              service.url(QStringLiteral("/api/location/")) + kShopId + QStringLiteral("/image"));
    // The chosen store is written to the settings too, apart from the session.
    EXPECT_EQ(container->read(settingsRepositoryProvider)->get(QStringLiteral("session.lastLocationId")), kShopId);
}

// Type "2" with the "fnb" feature group leads to the restaurant route, where the type "1" entry of
// the other tests leads to `/pos`.
TEST_F(StoreSelectionTest, ARestaurantOpensTheRestaurantRoute) {
    signInAs(QStringLiteral("owner"));
    auto selection = makeSelection();
    LocationInfo restaurant;
    restaurant.locationId = kRestaurantId;
    restaurant.locationType = QStringLiteral("2");
    restaurant.featureGroups = QStringList{QStringLiteral("fnb")};
    auto pending = start(selection->select(restaurant));
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 15000));
    EXPECT_EQ(routes, QStringList{QStringLiteral("/restaurant")});
}

TEST_F(StoreSelectionTest, AUserWithoutASellingRoleIsRefused) {
    signInAs(QStringLiteral("thungan"));  // a cashier at the shop only
    auto selection = makeSelection();
    // Only the id differs from the shop this cashier may sell at, so name and type play no part in
    // the refusal.
    LocationInfo restaurant = shop();
    restaurant.locationId = kRestaurantId;
    auto pending = start(selection->select(restaurant));
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
    // True does not mean that the store was entered: a refused run also ends with true, and the
    // reason is in `error()`. False is the answer to a tap that was ignored because another
    // selection was running.
    EXPECT_TRUE(*pending.value());
    ASSERT_TRUE(selection->error().has_value());
    EXPECT_TRUE(selection->error()->startsWith(QStringLiteral("This account cannot sell at the selected store.")));
    // A refusal leaves the user signed in, with a session that has no store.
    EXPECT_TRUE(session()->locationId.isEmpty());
    EXPECT_FALSE(selection->busy());
    EXPECT_FALSE(logLines().filter(QStringLiteral("pos denied at location=") + kRestaurantId).isEmpty());
}

// Goes through the three answers of the switch for a cashier: unreadable and on both refuse, each
// with its own message, and only a definite off opens the store.
TEST_F(StoreSelectionTest, AnUnreadableCounterSwitchStillKeepsStaffToTheirPin) {
    // The demo account has role permissions on; the reader cannot tell.
    signInAs(QStringLiteral("thungan"));
    // The premise of the test: role permissions have to be on before the selection starts, or the
    // refusal below would not be about the counter rule.
    ASSERT_TRUE(container->read(rolePermFeatureProvider).state());
    auto selection = makeSelection();
    auto pending = start(selection->select(shop()));
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
    ASSERT_TRUE(selection->error().has_value());
    EXPECT_TRUE(selection->error()->startsWith(QStringLiteral("The store's PIN counter setting could not be read.")));
    EXPECT_TRUE(session()->locationId.isEmpty());

    // A switch known to be on says so plainly; known to be off lets them in.
    Latch open;
    // Opened before use, so the readers installed below answer without holding the selection.
    open.open();
    holdSwitch(open, true);
    pending = start(selection->select(shop()));
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
    EXPECT_TRUE(selection->error()->startsWith(QStringLiteral("This store opens the counter with a PIN.")));
    holdSwitch(open, false);
    // The same object is used for the third time, which also shows that earlier refusals don't
    // block a later attempt.
    pending = start(selection->select(shop()));
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 15000));
    EXPECT_EQ(session()->locationId, kShopId);
}

TEST_F(StoreSelectionTest, ASecondTapWhileTheSwitchIsReadDoesNothing) {
    signInAs(QStringLiteral("owner"));
    Latch latch;
    holdSwitch(latch, false);
    auto selection = makeSelection();
    auto first = start(selection->select(shop()));
    // One waiter on the latch proves that the first selection is suspended inside the switch read;
    // a second tap made earlier would test nothing.
    ASSERT_TRUE(waitUntil([&] { return latch.waiting() == 1; }));
    EXPECT_FALSE(selection->busy());  // busy only once past the checks
    auto second = start(selection->select(shop()));
    // Asserted without waiting: the ignored tap returns at once, while the first is still held. It
    // can't rely on `busy()` for this, which is still false here.
    ASSERT_TRUE(second.finished());
    EXPECT_FALSE(*second.value());
    latch.open();
    ASSERT_TRUE(waitUntil([&] { return first.finished(); }, 15000));
    EXPECT_EQ(routes.size(), 1);
}

TEST_F(StoreSelectionTest, AScreenClosedWhileTheSwitchIsReadStopsTheSequence) {
    signInAs(QStringLiteral("owner"));
    Latch latch;
    holdSwitch(latch, false);
    auto selection = makeSelection();
    auto pending = start(selection->select(shop()));
    ASSERT_TRUE(waitUntil([&] { return latch.waiting() == 1; }));
    // The screen has to go before the latch opens, so that the selection resumes from the read and
    // finds it gone. At this stage nothing has been stored yet, and the run ends without entering
    // the store.
    screen.reset();
    latch.open();
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
    EXPECT_TRUE(*pending.value());
    EXPECT_TRUE(session()->locationId.isEmpty());
    EXPECT_TRUE(routes.isEmpty());
}

// The counterpart of closing during the switch read: once the binding has begun, the store is
// entered and the sync started even without a screen; only the navigation and the change reports
// are dropped.
TEST_F(StoreSelectionTest, AScreenClosedDuringTheBindingStillEntersTheStoreWithoutNavigating) {
    signInAs(QStringLiteral("owner"));
    Latch latch;
    // Holds the local binding open until the test releases it, which fixes the moment at which the
    // screen is closed.
    neighbours.hooks->bindLocalDataToSession = [&latch](QString accountId, QString locationId,
                                                        std::optional<QString> previous) -> QCoro::Task<void> {
        Q_UNUSED(accountId);
        Q_UNUSED(locationId);
        Q_UNUSED(previous);
        co_await latch.wait();
    };
    auto selection = makeSelection();
    auto pending = start(selection->select(shop()));
    ASSERT_TRUE(waitUntil([&] { return latch.waiting() == 1; }, 15000));
    EXPECT_TRUE(selection->busy());
    // Changes reported while the screen was still there are legitimate, so the count is taken just
    // before it goes.
    const int changesBefore = changes;
    screen.reset();
    latch.open();
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
    EXPECT_EQ(session()->locationId, kShopId);
    EXPECT_TRUE(routes.isEmpty());
    EXPECT_EQ(changes, changesBefore);  // the gone screen hears nothing
    EXPECT_TRUE(neighbours.called(QStringLiteral("syncAllInBackground")));
}

TEST_F(StoreSelectionTest, ASlowBindingLetsTheScreenGoOnAndThePullWaitsForIt) {
    signInAs(QStringLiteral("owner"));
    Latch latch;
    neighbours.hooks->bindLocalDataToSession = [&latch](QString accountId, QString locationId,
                                                        std::optional<QString> previous) -> QCoro::Task<void> {
        Q_UNUSED(accountId);
        Q_UNUSED(locationId);
        Q_UNUSED(previous);
        co_await latch.wait();
    };
    auto selection = makeSelection();
    // The latch stays closed far beyond these 20 ms, so the selection gives up waiting and
    // navigates while the binding is still running.
    selection->setBindLimit(std::chrono::milliseconds(20));
    auto pending = start(selection->select(shop()));
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 15000));
    EXPECT_EQ(routes, QStringList{QStringLiteral("/pos")});
    // The screen has moved on, but loading promotions and the sync have to wait until the local
    // data is bound to the new store.
    EXPECT_FALSE(neighbours.called(QStringLiteral("loadPromotionsFromDb")));
    EXPECT_FALSE(neighbours.called(QStringLiteral("syncAllInBackground")));
    latch.open();
    ASSERT_TRUE(waitUntil([&] { return neighbours.called(QStringLiteral("syncAllInBackground")); }));
    EXPECT_EQ(neighbours.calls->indexOf(QStringLiteral("loadPromotionsFromDb")) <
                  neighbours.calls->indexOf(QStringLiteral("syncAllInBackground")),
              true);
    // The binding in this test never throws, so this line comes from overrunning the limit, even
    // though the binding completes later.
    EXPECT_FALSE(logLines().filter(QStringLiteral("bind local data to session failed")).isEmpty());
}

TEST_F(StoreSelectionTest, AutoSelectionOpensTheOnlyStoreAndRejectsAForeignHandOffStore) {
    signInAs(QStringLiteral("owner"));
    auto selection = makeSelection();
    auto pending = start(test::asDone(selection->autoSelectOnly({shop()})));
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 15000));
    EXPECT_EQ(session()->locationId, kShopId);

    // The handed-over id "999" is not in the list, so it is refused; the single listed store is
    // not taken in its place. The session still holds the shop from the first part, which is why
    // only the error is checked.
    neighbours.hooks->takeSsoAutoSelectLocation = [] { return std::optional<QString>(QStringLiteral("999")); };
    auto other = makeSelection();
    auto second = start(test::asDone(other->autoSelectOnly({shop()})));
    ASSERT_TRUE(waitUntil([&] { return second.finished(); }));
    EXPECT_EQ(other->error(), QStringLiteral("Store 999 does not belong to this account"));
}

// A filled API or gateway field wins over the list entry, and blanks count as empty. The API
// address of three spaces is skipped for the gateway's; the API phone " 222 " beats the entry's
// "111" and is trimmed to "222". With both sources absent, the entry's own address is used,
// trimmed.
TEST(StoreRecordTest, ContactAndLogoFieldsComeFromTheFirstFilledSource) {
    LocationInfo entry = shop();
    entry.address = QStringLiteral(" entry address ");
    entry.phone = QStringLiteral("111");
    entry.logoImagePath = QStringLiteral("entry.png");
    LocationInfo api;
    api.locationName = QStringLiteral("another name");
    api.address = QStringLiteral("   ");
    api.phone = QStringLiteral(" 222 ");
    LocationInfo gateway;
    gateway.address = QStringLiteral("gateway address");
    const LocationInfo merged = mergeLocationInfo(entry, api, gateway);
    EXPECT_EQ(merged.locationName, entry.locationName);  // identity from the list entry
    EXPECT_EQ(merged.address, QStringLiteral("gateway address"));
    EXPECT_EQ(merged.phone, QStringLiteral("222"));
    EXPECT_EQ(merged.logoImagePath, QStringLiteral("entry.png"));
    EXPECT_EQ(merged.mobile, std::nullopt);
    EXPECT_EQ(mergeLocationInfo(entry, std::nullopt, std::nullopt).address, QStringLiteral("entry address"));
}

TEST(StoreLogoTest, CandidatesInOrderWithoutRepeats) {
    const QString host = QStringLiteral("http://127.0.0.1:9");
    // The id "a/b" has its slash escaped as %2F, so that it stays one segment of the path.
    const QString image = host + QStringLiteral("/api/location/a%2Fb/image");
    struct Case {
        std::optional<QString> path;
        QStringList expected;
    };
    // The store's image address closes every list as the last resort. A relative path is tried
    // first joined to the host, with exactly one slash between them, and then as written; a path
    // starting with two slashes gets https; a path with its own scheme is kept unchanged.
    const Case cases[] = {
        {std::nullopt, {image}},
        {QStringLiteral("data:image/png;base64,AAAA"), {QStringLiteral("data:image/png;base64,AAAA"), image}},
        {QStringLiteral("logos/1.png"), {host + QStringLiteral("/logos/1.png"), QStringLiteral("logos/1.png"), image}},
        {QStringLiteral("/logos/1.png"),
         {host + QStringLiteral("/logos/1.png"), QStringLiteral("/logos/1.png"), image}},
        {QStringLiteral("//cdn.example/1.png"), {QStringLiteral("https://cdn.example/1.png"), image}},
        {QStringLiteral("file:///etc/passwd"), {QStringLiteral("file:///etc/passwd"), image}},
        {QStringLiteral("https://cdn.example/1.png"), {QStringLiteral("https://cdn.example/1.png"), image}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(logoCandidates(host, QStringLiteral("a/b"), c.path), c.expected)
            << c.path.value_or(QStringLiteral("(none)")).toStdString();
    }
    // The origin keeps scheme, host and port and drops the `/api/` path with its trailing slash,
    // so that paths can be appended to it.
    ApiConfig config;
    config.v3BaseUrl = QStringLiteral("http://127.0.0.1:9/api/");
    EXPECT_EQ(apiOrigin(config), host);
}

// Returns the encoded file, not the pixels, because the test below compares the loaded bytes with
// it exactly.
QByteArray redSquarePng() {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return test::pngBytes(image);
}

TEST(StoreLogoTest, LoadsOnlyReadableImagesFromWebAndDataAddressesWithinTheCap) {
    test::FakeWebService service;
    const QByteArray png = redSquarePng();
    service.route("GET", QStringLiteral("/big.png"),
                  test::FakeReply::text(QByteArray(kMaxLogoBytes + 1, 'x'), 200, "image/png"));
    // Declared as image/png with status 200, yet expected not to load: the content decides, not
    // the header.
    service.route("GET", QStringLiteral("/text.png"), test::FakeReply::text("not an image", 200, "image/png"));
    service.route("GET", QStringLiteral("/ok.png"), test::FakeReply::text(png, 200, "image/png"));
    const QString dataUrl = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    struct Case {
        QStringList candidates;
        bool found;
    };
    // The third row shows that a failed candidate doesn't end the search: the loader goes on to
    // the next address. The last row shows that neither a file address nor a bare relative path
    // yields a logo.
    const Case cases[] = {
        {{dataUrl}, true},
        {{QStringLiteral("data:,"), QStringLiteral("data:nocomma")}, false},
        {{service.url(QStringLiteral("/big.png")), service.url(QStringLiteral("/ok.png"))}, true},
        {{service.url(QStringLiteral("/text.png"))}, false},
        {{QStringLiteral("file:///etc/hostname"), QStringLiteral("logos/1.png")}, false},
    };
    for (const Case& c : cases) {
        auto pending = start(loadLocationLogoBytes(c.candidates));
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 10000));
        // The label is cut to 80 characters because a data address holds the whole picture.
        EXPECT_EQ(pending.value()->has_value(), c.found) << c.candidates.join(' ').left(80).toStdString();
        if (c.found) {
            EXPECT_EQ(**pending.value(), png);
        }
    }
    // The client of the logos sends no credentials.
    for (const auto& request : service.requests()) EXPECT_FALSE(request.hasHeader("Authorization"));
}

}  // namespace
}  // namespace vyk
