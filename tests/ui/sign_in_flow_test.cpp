// The whole start: the application root on a temporary database against the
// demo store on 127.0.0.1, signed in by keyboard, a store picked, the sale
// route reached. Each screen is rendered to build/<preset>/screens/shell/.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTemporaryDir>

#include "application/providers/database_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/sale_state_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/shell_providers.h"
#include "core/app_log.h"
#include "core/log_test_support.h"
#include "core/work_session_controller.h"
#include "data/local/pos_database.h"
#include "data/remote/auth_token_notifier.h"
#include "data/remote/password_origin.h"
#include "domain/json.h"
#include "domain/repository/settings_repository.h"
#include "support/demo/demo_store.h"
#include "support/fake_web_service.h"
#include "ui/app_root.h"
#include "ui/app_router.h"
#include "ui/screens/location/location_card.h"
#include "ui/screens/location/location_select_screen.h"
#include "ui/screens/login/login_screen.h"
#include "ui/shell_test_support.h"
#include "application/providers/counter_providers.h"
#include "application/providers/settings_providers.h"
#include "core/counter/counter_operator_notifier.h"
#include "core/counter/counter_permission_set.h"
#include "domain/counter/counter_operator.h"
#include "core/pos_settings_notifier.h"
#include "support/tcp_capture_server.h"
#include "ui/screens/shift/close_session_dialog.h"
#include "ui/screens/shift/shift_screen_host.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_text_input.h"
#include "widgets/kit_test_support.h"
#include "application/invoice_rules/invoice_rule_gate.h"
#include "application/providers/cart_providers.h"
#include "application/providers/invoice_rule_providers.h"
#include "application/providers/master_data_providers.h"
#include "core/current_sale.h"
#include "data/sync/master_data_sync.h"
#include "domain/repository/product_repository.h"
#include "ui/widgets/customer_picker_dialog.h"
#include "ui/widgets/invoice_rules/custom_field_input.h"
#include "ui/widgets/invoice_rules/rule_gate_dialog.h"

namespace vyk {
namespace {

using test::FakeReply;
using test::FakeWebService;

// Runs the whole application inside the test process and steers it with simulated keys, then
// judges it by the current route, the provider state, the requests counted by the fake service and
// the captured log. SetUp prepares the log sink, the store and the database, but each test calls
// startApp itself, because the command line differs between tests. Pages open asynchronously, so a
// test waits for a route or a list before it touches the page's widgets. Derived fixtures add
// opening and ending a shift, or set deviceLanguage in their constructor, before startApp reads
// it.
class SignInFlowTest : public ::testing::Test {
protected:
    // The sink is installed before the store and the root exist, so their first lines are captured
    // too. A fatal failure here makes GoogleTest skip the test body, so no test runs without its
    // temporary folder.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppLog::install(sink);
        store = std::make_unique<test::DemoStore>(service, test::DemoStore::builtInSeed());
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
    }
    // The root goes first: what it logs while it is destroyed still reaches the sink. Resetting an
    // empty root is harmless, so this also holds when a test stopped before startApp.
    void TearDown() override {
        root.reset();
        AppLog::reset();
    }

    // An empty list means the current API on the demo store. A list with content is taken as it
    // stands and nothing is added, so a caller that needs the demo store must name its address
    // itself.
    void startApp(QStringList arguments = {}) {
        if (arguments.isEmpty()) arguments << QStringLiteral("--api-base=") + store->baseUrl();
        root = test::startShownRoot(arguments, database, neighbours);
        ASSERT_TRUE(root->started());
        // Stored only when the language differs from the one in use. As the sign-in page is then
        // built again, a LoginScreen pointer has to be fetched after startApp has returned.
        if (!deviceLanguage.isEmpty() && deviceLanguage != appL10n().localeName()) {
            // The device speaks the test's language; the sign-in page is built again in it.
            ASSERT_TRUE(test::storeDeviceLanguage(*root->container(), deviceLanguage));
        }
    }

    // Gives an empty string while there is no router yet, so a waiting lambda can poll it at any
    // moment after the root was created. The root itself must exist.
    QString path() const { return root->router() ? root->router()->currentPath() : QString(); }
    /// Starts with every endpoint group on `backend` of the demo store, signs
    /// in, picks the shop and checks the sale route is reached without a call
    /// to the current API's sign-in and without the password in the log.
    void signInOnAnOlderServiceAndOpenTheShop(ApiBackend backend) {
        // The current API's address is given along with the two older ones although the backend
        // flag chooses only one of them. A sign-in sent to the current API would then land on the
        // demo store, where the zero count near the end of this helper catches it.
        startApp({QStringLiteral("--api-base=") + store->baseUrl(),
                  QStringLiteral("--backend=") + apiBackendName(backend),
                  QStringLiteral("--modern-base=") + store->modernBaseUrl(),
                  QStringLiteral("--legacy-base=") + store->legacyBaseUrl()});
        // Two endpoint groups are checked before signing in, so a flag that was not understood
        // fails here and not later as a puzzling timeout.
        const ApiConfig config = root->container()->read(apiConfigProvider).state();
        ASSERT_EQ(config.auth, backend);
        ASSERT_EQ(config.masterData, backend);
        auto* login = qobject_cast<LoginScreen*>(root->router()->currentPage());
        ASSERT_NE(login, nullptr);
        typeSignInAndEnter(login);
        // The log is streamed into the assertion, and GoogleTest evaluates that part only on
        // failure, so a passing run does not pay for the flush.
        ASSERT_TRUE(test::waitUntil([&] { return path() == QLatin1String("/location"); }))
            << logLines().join(QLatin1Char('\n')).toStdString();
        auto* location = qobject_cast<LocationSelectScreen*>(root->router()->currentPage());
        // The route changes before the list has arrived, so the cards may be counted only once the
        // list reports itself loaded.
        ASSERT_TRUE(test::waitUntil([&] { return location->listState() == LocationSelectScreen::ListState::loaded; }));
        ASSERT_EQ(location->cards().size(), 2u);
        test::saveShellScreen(root.get(), apiBackendName(backend) + QStringLiteral("_location_list"));
        // The shop is found by its type, not by its position, so the order in which the cards are
        // laid out does not matter.
        LocationCard* shop = nullptr;
        for (auto* card : location->cards()) {
            if (card->location().locationType == QLatin1String("1")) shop = card;
        }
        ASSERT_NE(shop, nullptr);
        shop->setFocus();
        test::press(shop, Qt::Key_Return);
        // Opening a store gets a longer limit than a plain change of page; the wait ends as soon
        // as the route is there, so the 15 seconds are spent only on failure.
        ASSERT_TRUE(test::waitUntil([&] { return path() == QLatin1String("/pos"); }, 15000))
            << logLines().join(QLatin1Char('\n')).toStdString();
        const auto& session = root->container()->read(sessionProvider).state();
        ASSERT_TRUE(session.has_value());
        EXPECT_EQ(session->storeId, QStringLiteral("2024120500030000001"));
        // The callers check that the older service was asked at least once; this is the other
        // half, that the current one was not asked at all.
        EXPECT_EQ(service.count("POST", QStringLiteral("/api/auth/login")), 0);
        EXPECT_TRUE(logLines().filter(store->signIn().password).isEmpty());
    }
    /// Types the demo sign-in into the login screen and presses Enter in the last field.
    void typeSignInAndEnter(LoginScreen* login) {
        const auto signIn = store->signIn();
        test::typeText(login->contactInput()->lineEdit(), signIn.userName);
        test::typeText(login->passwordInput()->lineEdit(), signIn.password);
        test::typeText(login->accessCodeInput()->lineEdit(), signIn.domain);
        test::press(login->accessCodeInput()->lineEdit(), Qt::Key_Return);
    }
    // Flushes the log and runs the event loop before taking the lines, so that what was logged
    // just before the call is included. The checks that a filter finds nothing depend on this:
    // without it, an absent line might only be late.
    QStringList logLines() {
        AppLog::flush();
        test::pump();
        return sink->lines();
    }

    // Members are destroyed from the bottom up, and the order here relies on it: the root goes
    // before the database and the service it talks to, the store before the service it was built
    // on, and the folder last, when the database file in it is no longer held by this fixture.
    QTemporaryDir dir;
    std::shared_ptr<testing::CapturingLogSink> sink = std::make_shared<testing::CapturingLogSink>();
    FakeWebService service;
    std::unique_ptr<test::DemoStore> store;
    std::shared_ptr<db::PosDatabase> database;
    test::RecordingNeighbours neighbours;
    std::unique_ptr<AppRoot> root;
    /// The device's language the flow runs in, and draws its pictures in;
    /// empty: the stored one, and no pictures.
    QString deviceLanguage;
};

/// The sign-in flows in each of the three languages, for their pictures.
class SignInFlowInLanguage : public SignInFlowTest, public ::testing::WithParamInterface<const char*> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() is already
    // valid here, and the language is known before the test body calls startApp.
    SignInFlowInLanguage() { deviceLanguage = QString::fromLatin1(GetParam()); }
};

TEST_P(SignInFlowInLanguage, SignInByKeyboardPickStoreAndReachTheSaleRoute) {
    startApp();
    ASSERT_EQ(path(), QStringLiteral("/login"));
    // A loopback server is not production: the ribbon says so.
    EXPECT_TRUE(root->nonProductionRibbonShown());
    // The cast gives null when another page is showing, so the assertion after it also proves
    // which page is current.
    auto* login = qobject_cast<LoginScreen*>(root->router()->currentPage());
    ASSERT_NE(login, nullptr);
    test::saveShellScreen(root.get(), QStringLiteral("login_empty"));

    const auto signIn = store->signIn();
    login->contactInput()->lineEdit()->setFocus();
    test::typeText(login->contactInput()->lineEdit(), signIn.userName);
    test::press(login->contactInput()->lineEdit(), Qt::Key_Tab);
    test::typeText(login->passwordInput()->lineEdit(), signIn.password);
    test::typeText(login->accessCodeInput()->lineEdit(), signIn.domain);
    test::saveShellScreen(root.get(), QStringLiteral("login_filled"));
    // Enter is pressed in the password field, not in the last one, after all three are filled.
    // typeSignInAndEnter covers the access code field, so between them the tests prove that both
    // fields submit.
    test::press(login->passwordInput()->lineEdit(), Qt::Key_Return);

    ASSERT_TRUE(test::waitUntil([&] { return path() == QLatin1String("/location"); }));
    auto* location = qobject_cast<LocationSelectScreen*>(root->router()->currentPage());
    ASSERT_NE(location, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return location->listState() == LocationSelectScreen::ListState::loaded; }));
    ASSERT_EQ(location->cards().size(), 2u);
    // Checked while the location page is showing: the sync engine is started by the sign-in and
    // does not wait for a store to be picked.
    EXPECT_TRUE(neighbours.called(QStringLiteral("startSyncEngine")));
    test::saveShellScreen(root.get(), QStringLiteral("location_list"));

    // Typing a folded search narrows the grid to the restaurant.
    location->searchInput()->setText(QStringLiteral("pho sai gon"));
    test::pump();
    ASSERT_EQ(location->cards().size(), 1u);
    test::saveShellScreen(root.get(), QStringLiteral("location_search"));
    // The search has to be cleared, because the narrowed grid holds just the restaurant and the
    // loop below looks for the shop. The cards are read anew afterwards; none is kept from before
    // the filter.
    location->searchInput()->setText(QString());
    test::pump();

    LocationCard* shop = nullptr;
    for (auto* card : location->cards()) {
        if (card->location().locationType == QLatin1String("1")) shop = card;
    }
    ASSERT_NE(shop, nullptr);
    // Copied before the key press, since the sale route replaces the location page and the card
    // must not be read once that page is gone.
    const QString shopId = shop->location().locationId;
    shop->setFocus();
    test::press(shop, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return path() == QLatin1String("/pos"); }, 15000));
    // The shop requires shifts: the opening cash first, by keys.
    ASSERT_TRUE(test::waitUntil([&] { return root->findChild<StartShiftScreen*>() != nullptr; }, 15000));
    test::saveShellScreen(root.get(), QStringLiteral("start_shift"));
    // The counter is taken before the shift is opened; openTheShopAs keeps the same order.
    test::takeTheCounter(*root);
    QWidget* sale = test::openShiftByKeys(root.get());
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(sale->objectName(), QStringLiteral("pos-quick"));
    // current() is an optional that stays empty without an open shift. The test enters no amount
    // itself, so the 500000 below is what openShiftByKeys leaves as opening cash.
    const auto shift = root->container()->read(workSessionControllerProvider)->current();
    ASSERT_TRUE(shift.has_value());
    EXPECT_EQ(shift->openingCash, Decimal(500000));
    test::saveShellScreen(root.get(), QStringLiteral("sale_placeholder"));

    const auto& session = root->container()->read(sessionProvider).state();
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->locationId, shopId);
    EXPECT_EQ(session->storeId, QStringLiteral("2024120500030000001"))
        << logLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(session->deviceName, Session::kSignInDeviceName);
    // The sign-in and the choice of store leave their traces in the settings. The next test writes
    // these same keys by hand to get a remembered user and a last used store.
    auto settings = root->container()->read(settingsRepositoryProvider);
    EXPECT_EQ(settings->get(QStringLiteral("session.lastLocationId")), session->locationId);
    EXPECT_EQ(settings->get(QStringLiteral("login.savedEmail")), signIn.userName);
    EXPECT_TRUE(neighbours.called(QStringLiteral("loadPromotionsFromDb")));
    EXPECT_TRUE(neighbours.called(QStringLiteral("syncAllInBackground")));

    const QStringList lines = logLines();
    // Exactly one line is asked for, not at least one: a page replaced twice would give two lines
    // and fail, although the final route would look right.
    EXPECT_TRUE(lines.filter(QStringLiteral("replace /login → /location")).size() == 1)
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("replace /location → /pos")).size() == 1);
    EXPECT_TRUE(lines.filter(signIn.password).isEmpty());
}

TEST_P(SignInFlowInLanguage, ARememberedIdentityNeedsOnlyThePasswordAndTheLastStoreHasTheFocus) {
    const auto signIn = store->signIn();
    startApp();
    {
        // Written through the running root's container, so the settings can be prepared only after
        // startApp. They stand for what an earlier sign-in would have left behind.
        auto settings = root->container()->read(settingsRepositoryProvider);
        settings->set(QStringLiteral("login.savedDomain"), signIn.domain);
        settings->set(QStringLiteral("login.savedEmail"), signIn.userName);
        settings->set(QStringLiteral("login.savedFullName"), QStringLiteral("Nguyễn Văn Chủ"));
        settings->set(QStringLiteral("session.lastLocationId"), QStringLiteral("2024120500010000002"));
    }
    // The sign-in page was already built before the settings were written. Going to the route
    // again makes the page show them, and the pointer is therefore fetched after this step.
    root->router()->go(QStringLiteral("/login"));
    auto* login = qobject_cast<LoginScreen*>(root->router()->currentPage());
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->remembered());
    test::saveShellScreen(root.get(), QStringLiteral("login_remembered"));
    login->passwordInput()->setText(signIn.password);
    // Starts the sign-in directly instead of pressing a key, as this test is about the remembered
    // fields. Its handle is not kept; the change of route tells that it succeeded.
    test::start(test::asDone(login->login()));
    ASSERT_TRUE(test::waitUntil([&] { return path() == QLatin1String("/location"); }));
    auto* location = qobject_cast<LocationSelectScreen*>(root->router()->currentPage());
    ASSERT_TRUE(test::waitUntil([&] { return location->cards().size() == 2u; }));
    // The card takes the focus once the page has settled; a loaded machine needs a while.
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<LocationCard*>(QApplication::focusWidget()) != nullptr; }));
    auto* focused = qobject_cast<LocationCard*>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr);
    // The focused card must be the one marked as last used, which ties the focus to the location
    // id stored above and not merely to the first card in the grid.
    EXPECT_TRUE(focused->lastUsed());
    test::saveShellScreen(root.get(), QStringLiteral("location_last_used"));
}

/// The manager's shift from start to end: signs in, opens the shift by keys,
/// ends it with the report printed, and lands on the sign-in screen.
class ShiftFlowTest : public SignInFlowTest {
protected:
    // Returns the sale page, or null when the shift could not be opened, and the callers assert on
    // that. It uses EXPECT throughout because GoogleTest's ASSERT macros work only in functions
    // returning void. Only the user name varies; password and domain are those of the demo
    // sign-in.
    QWidget* openTheShopAs(const QString& user) {
        startApp();
        auto* login = qobject_cast<LoginScreen*>(root->router()->currentPage());
        EXPECT_NE(login, nullptr);
        if (!login) return nullptr;
        test::typeText(login->contactInput()->lineEdit(), user);
        test::typeText(login->passwordInput()->lineEdit(), store->signIn().password);
        test::typeText(login->accessCodeInput()->lineEdit(), store->signIn().domain);
        test::press(login->accessCodeInput()->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(test::waitUntil([&] { return path() == QLatin1String("/location"); }));
        auto* location = qobject_cast<LocationSelectScreen*>(root->router()->currentPage());
        EXPECT_TRUE(test::waitUntil([&] { return location && !location->cards().empty(); }));
        for (auto* card : location->cards()) {
            if (card->location().locationType == QLatin1String("1")) {
                card->setFocus();
                test::press(card, Qt::Key_Return);
                // Stops at the key press: opening the shop replaces this page, so its list of
                // cards must not be walked any further.
                break;
            }
        }
        EXPECT_TRUE(test::waitUntil([&] { return path() == QLatin1String("/pos"); }, 15000));
        test::takeTheCounter(*root);
        return test::openShiftByKeys(root.get());
    }
    /// Someone else at the counter: `keys` of the demo staff member.
    void atTheCounter(const QString& userId, const QString& userName, QSet<QString> keys) {
        // Replaces only the operator at the counter; the signed-in session stays as it was. The
        // keys decide how ending a shift goes: with counter.close_session the closing dialog
        // opens, with counter.sell alone the request is refused.
        root->container()->read(counterOperatorNotifierProvider)
            .set(CounterOperator{userId, userName, QString(), {QStringLiteral("Quản lý")}, std::move(keys)});
        test::pump();
    }
    // Needs a running root, since the printer is stored through its container. The port may belong
    // to a listening capture server or be a closed one, to make printing fail.
    void printTo(quint16 port, PaperSize paper = PaperSize::k80) {
        ASSERT_TRUE(test::receiptsToCapturePrinter(*root->container(), port, paper));
    }
    /// Presses the end-of-shift button's action over the sale page, types the
    /// counted cash and ends the shift with the report.
    void endShiftWithReport(QWidget* sale, const QString& counted) {
        // The callback is the flow's way to change the page, and it is how the run gets from the
        // sale page to the sign-in page. The host is passed by reference, so it has to live until
        // the flow has finished, which the last wait in this helper ensures.
        auto host = std::make_shared<ShiftScreenHost>(*root->container(), sale, [this](const QString& route) {
            root->router()->go(route);
        });
        auto pending = test::start(test::asDone(onFinishSessionPressed(*host, *root->container())));
        CloseSessionPanel* panel = nullptr;
        // The lambda assigns panel as well as testing it, so the pointer found by the successful
        // poll is the one used below. On failure the snack bar's text and the finished flag show
        // whether the flow was refused or is still running.
        ASSERT_TRUE(test::waitUntil([&] { return (panel = root->findChild<CloseSessionPanel*>()) != nullptr; }))
            << PosSnackBar::currentText(sale).toStdString() << " finished=" << pending.finished() << "\n"
            << logLines().join(QLatin1Char('\n')).toStdString();
        test::pump();
        // The dialog has to open with the focus in the counted cash, so that the amount can be
        // typed at once, without the mouse or Tab.
        ASSERT_EQ(QApplication::focusWidget(), panel->countedField());
        test::typeText(panel->countedField(), counted);
        // Fixtures without a language draw no picture here; otherwise their run would write the
        // same file name as well.
        if (!deviceLanguage.isEmpty()) test::saveShellScreen(root.get(), QStringLiteral("end_shift"));
        panel->endPrintButton()->setFocus();
        // The effect of the second press is checked by the callers: one SessionClose row in the
        // queue and, with a printer attached, one print job.
        test::press(panel->endPrintButton(), Qt::Key_Space);
        // A second press while the close runs changes nothing.
        test::press(panel->endPrintButton(), Qt::Key_Space);
        ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); }, 15000));
    }
    // Counts the rows of one type whatever their state, since the query looks at the type alone. A
    // row that was already uploaded still counts for as long as it stays in the table.
    int queued(const QString& type) {
        return int(database->rawSelect(
                                          QStringLiteral("SELECT id FROM sync_queue WHERE sync_type = ?"), {type})
                       .size());
    }
};

/// The shift flows in each of the three languages, for their pictures.
class ShiftFlowInLanguage : public ShiftFlowTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Only the tests with pictures are tied to this class and run once per language. Those on
    // plain ShiftFlowTest leave deviceLanguage empty and run once.
    ShiftFlowInLanguage() { deviceLanguage = QString::fromLatin1(GetParam()); }
};

TEST_P(ShiftFlowInLanguage, TheManagerOpensAndEndsTheShiftWithThePrintedReport) {
    QWidget* sale = openTheShopAs(QStringLiteral("quanly"));
    ASSERT_NE(sale, nullptr);
    const auto shift = root->container()->read(workSessionControllerProvider)->current();
    ASSERT_TRUE(shift.has_value());
    EXPECT_EQ(shift->userName, QStringLiteral("quanly"));
    EXPECT_EQ(queued(QStringLiteral("SessionOpen")), 1);
    // The opening reaches the demo store through the upload queue.
    EXPECT_TRUE(test::waitUntil([&] { return service.count("POST", QStringLiteral("/api/pos/start-session")) == 1; }));

    // The closing permission has to be given here, before endShiftWithReport, which would
    // otherwise wait in vain for the dialog.
    atTheCounter(QStringLiteral("2024120500020000002"), QStringLiteral("quanly"),
                 {QStringLiteral("counter.sell"), QStringLiteral("counter.close_session")});
    test::TcpCaptureServer printer;
    printTo(printer.port());
    // No sale was made, so a count of 1500000 lies 1000000 above the opening cash of 500000. The
    // shift has to close with such a difference too.
    endShiftWithReport(sale, QStringLiteral("1500000"));
    EXPECT_EQ(path(), QStringLiteral("/login"));
    EXPECT_FALSE(root->container()->read(sessionProvider).state().has_value());
    EXPECT_EQ(queued(QStringLiteral("SessionClose")), 1);
    ASSERT_TRUE(printer.waitForJobs(1));
    // waitForJobs returns once a job is there; the exact count then shows that the second key
    // press did not print the report again.
    EXPECT_EQ(printer.jobs().size(), 1);
    // A rough floor in bytes that tells a real report from an almost empty job. It does not check
    // the layout.
    EXPECT_GT(printer.jobs().at(0).size(), 1000);
}

TEST_P(ShiftFlowInLanguage, ACartWithDeliveryAndGiftPassesTheRuleGateByKeysAndTheShiftCloses) {
    QWidget* sale = openTheShopAs(QStringLiteral("quanly"));
    ASSERT_NE(sale, nullptr);
    ProviderContainer& c = *root->container();
    // The store's catalogue, customers and rules, as the first pull brings them.
    auto pull = test::start(c.read(masterDataSyncProvider)->syncAll(true));
    // The pull and the rule bundle are awaited separately: a finished pull is not taken as proof
    // that the provider already holds the new rules.
    ASSERT_TRUE(test::waitUntil([&] { return pull.finished(); }, 30000));
    ASSERT_TRUE(test::waitUntil([&] { return c.read(invoiceRuleBundleProvider).state().has_value(); }, 10000));
    // The gate dialog awaited below depends on this feature, so a wrong setting is reported here
    // and not as a timeout.
    ASSERT_TRUE(c.read(invoiceRulesFeatureProvider).state());
    CurrentSale& cart = c.read(currentSaleProvider);
    const QString locationId = c.read(sessionProvider).state()->locationId;
    for (const Product& product : c.read(productRepositoryProvider)->activeProducts(locationId)) {
        if (product.productName == QStringLiteral("Phí giao hàng") || product.productName == QStringLiteral("Gói quà"))
            cart.addProduct(product, false, Decimal(1));
    }
    // The products are matched by their exact names, so a renamed one in the demo seed would leave
    // a single line and stop the test here. Each line feeds a different rule: the delivery asks
    // for a waybill code, the gift for a confirmation.
    ASSERT_EQ(cart.state().details.size(), 2u);

    // Declared before the started flow, so it is destroyed after it: the flow gets this host by
    // reference and uses it for its dialogs.
    ScreenRuleGateHost gate(sale, customerPickerOf(c));
    auto passed = test::start(passCartInvoiceRules(gate, c, cart.state().id));
    RuleGatePanel* panel = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (panel = root->findChild<RuleGatePanel*>()) != nullptr; }));
    test::pump();
    // The dialog opens on the waybill code of the delivery line.
    auto* waybill = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(waybill, nullptr);
    // A focused line edit alone proves little, as the sale page may have some of its own; it has
    // to lie inside the gate's dialog.
    ASSERT_TRUE(panel->isAncestorOf(waybill));
    test::typeText(waybill, QStringLiteral("GHN123456"));
    test::saveShellScreen(root.get(), QStringLiteral("rule_gate_waybill"));

    auto* pick = root->findChild<V1Button*>(QStringLiteral("ruleGatePickCustomer:2024120500140000001:button"));
    ASSERT_NE(pick, nullptr);
    pick->setFocus();
    test::press(pick, Qt::Key_Return);
    // The picker opens only after the key press has been handled, so the test waits until its
    // search field really holds the focus before typing.
    QLineEdit* search = test::waitFocusedLineEdit(QStringLiteral("customerPickerSearch"));
    ASSERT_NE(search, nullptr);
    test::typeText(search, QStringLiteral("quoc ha"));
    test::pump();
    test::saveShellScreen(root.get(), QStringLiteral("rule_gate_customer_picker"));
    // Enter in the search field takes the match without moving to the result list. The text was
    // typed without accents, yet the customer set in the cart has to contain them.
    test::press(search, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return cart.state().customerName.value_or(QString()).contains(QStringLiteral("Quốc Hà")); }));

    // The birthday row turns into an input for the picked customer.
    const QString birthdayRow =
        QStringLiteral("ruleGateCustomer:2024120500130000002:") + cart.state().customerId.trimmed();
    // The row key joins the field's id and the customer's id, so it can be built only after the
    // pick. If the row does not appear, the keys that do exist are printed.
    ASSERT_TRUE(test::waitUntil([&] { return panel->row(birthdayRow) != nullptr; }))
        << panel->rowKeys().join(u' ').toStdString();
    auto* birthday = panel->row(birthdayRow)->findChild<CustomFieldInput*>();
    ASSERT_NE(birthday, nullptr);
    birthday->lineEdit()->setFocus();
    // Typed as day, month, year, but kept in ISO order: 30/04/1990 has to come out as 1990-04-30
    // in the customer fields checked below.
    test::typeText(birthday->lineEdit(), QStringLiteral("30/04/1990"));
    test::press(birthday->lineEdit(), Qt::Key_Return);
    auto* next = root->findChild<V1Button*>(QStringLiteral("ruleGateContinue"));
    ASSERT_NE(next, nullptr);
    // Continue has to become enabled before it is pressed, since Qt does not deliver key presses
    // to a disabled widget and the flow would then never go on.
    ASSERT_TRUE(test::waitUntil([&] { return next->isEnabled(); }));
    test::saveShellScreen(root.get(), QStringLiteral("rule_gate_complete"));
    next->setFocus();
    test::press(next, Qt::Key_Return);

    // The gift's question: Confirm has the focus; Enter answers it.
    ASSERT_TRUE(test::waitUntil([&] {
        // There may be no focused widget while one dialog gives way to the next, hence the null
        // check before the name is compared.
        QWidget* focused = QApplication::focusWidget();
        return focused && focused->objectName() == QStringLiteral("ruleConfirmYes");
    }));
    test::saveShellScreen(root.get(), QStringLiteral("rule_gate_question"));
    test::pressFocused(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return passed.finished(); }));
    // value() points to an optional document. An empty one would mean that the gate ended without
    // letting the sale through, so this is asserted before the double dereference below, which
    // goes through the pointer and then the optional.
    ASSERT_TRUE(passed.value()->has_value());
    const SaleDocument& paid = **passed.value();
    EXPECT_EQ(paid.customerFields.value(QStringLiteral("2024120500130000002")), QStringLiteral("1990-04-30"));
    // The waybill code belongs to one line, and the test does not assume which of the two comes
    // first, so it is enough that either carries it.
    bool coded = false;
    for (const SaleLine& line : paid.details)
        coded = coded || line.customFields.value(QStringLiteral("2024120500130000001")) == QStringLiteral("GHN123456");
    EXPECT_TRUE(coded);
    // One confirmation for one question: the waybill and the birthday are kept as field values and
    // must not show up here.
    ASSERT_EQ(paid.ruleConfirmations.size(), 1u);
    EXPECT_EQ(paid.ruleConfirmations[0].ruleId, QStringLiteral("2024120500140000004"));
    // The document also records which version of the rules it was checked against.
    EXPECT_EQ(paid.ruleBundleVersion, QStringLiteral("demo-2"));

    // The shift closes with its report on a capture printer; the demo store
    // hears of both ends of it.
    atTheCounter(QStringLiteral("2024120500020000002"), QStringLiteral("quanly"),
                 {QStringLiteral("counter.sell"), QStringLiteral("counter.close_session")});
    test::TcpCaptureServer printer;
    printTo(printer.port());
    endShiftWithReport(sale, QStringLiteral("1500000"));
    EXPECT_EQ(path(), QStringLiteral("/login"));
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(queued(QStringLiteral("SessionClose")), 1);
    // The closing waits in the queue for its owner: the manager's next
    // sign-in at the shop sends it.
    auto* login = qobject_cast<LoginScreen*>(root->router()->currentPage());
    ASSERT_NE(login, nullptr);
    // A remembered user leaves only the password to fill in. Without one, name and domain are set
    // here, so the test does not depend on which form the sign-in page shows after a closed shift.
    if (!login->remembered()) {
        login->contactInput()->setText(QStringLiteral("quanly"));
        login->accessCodeInput()->setText(store->signIn().domain);
    }
    login->passwordInput()->setText(store->signIn().password);
    test::start(test::asDone(login->login()));
    ASSERT_TRUE(test::waitUntil([&] { return path() == QLatin1String("/location"); }));
    auto* location = qobject_cast<LocationSelectScreen*>(root->router()->currentPage());
    ASSERT_TRUE(test::waitUntil([&] { return location && !location->cards().empty(); }));
    for (auto* card : location->cards()) {
        if (card->location().locationType == QLatin1String("1")) {
            card->setFocus();
            test::press(card, Qt::Key_Return);
            break;
        }
    }
    // Both counts must be exactly one: the closing has to arrive, and the opening sent earlier
    // must not be sent a second time by the new sign-in. The streamed counts tell which half
    // failed.
    EXPECT_TRUE(test::waitUntil([&] {
        return service.count("POST", QStringLiteral("/api/pos/start-session")) == 1 &&
               service.count("POST", QStringLiteral("/api/pos/finish-session")) == 1;
    }, 15000)) << "start " << service.count("POST", QStringLiteral("/api/pos/start-session")) << " finish "
               << service.count("POST", QStringLiteral("/api/pos/finish-session"));
}

TEST_F(ShiftFlowTest, AnUnpluggedPrinterStillEndsOnTheSignInScreen) {
    QWidget* sale = openTheShopAs(QStringLiteral("quanly"));
    ASSERT_NE(sale, nullptr);
    atTheCounter(QStringLiteral("2024120500020000002"), QStringLiteral("quanly"),
                 {QStringLiteral("counter.sell"), QStringLiteral("counter.close_session")});
    // Nothing listens on this port, so the connection fails after the shift was told to end. The
    // close must still be queued and the sign-in page reached, with the failed print noted in the
    // log.
    printTo(test::TcpCaptureServer::closedPort());
    endShiftWithReport(sale, QStringLiteral("500000"));
    EXPECT_EQ(path(), QStringLiteral("/login"));
    EXPECT_EQ(queued(QStringLiteral("SessionClose")), 1);
    EXPECT_FALSE(logLines().filter(QStringLiteral("shift report print failed")).isEmpty());
}

// endShiftWithReport cannot be used here, as it waits for the closing dialog. The flow is started
// directly and has to finish by itself with a message, the shift still open and the sale page
// still showing.
TEST_F(ShiftFlowTest, TheCashiersEndOfShiftIsRefused) {
    QWidget* sale = openTheShopAs(QStringLiteral("quanly"));
    ASSERT_NE(sale, nullptr);
    atTheCounter(QStringLiteral("2024120500020000003"), QStringLiteral("thungan"), {QStringLiteral("counter.sell")});
    ShiftScreenHost host(*root->container(), sale, [this](const QString& route) { root->router()->go(route); });
    auto pending = test::start(test::asDone(onFinishSessionPressed(host, *root->container())));
    ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); }));
    test::pump();
    EXPECT_EQ(root->findChild<CloseSessionPanel*>(), nullptr);
    EXPECT_FALSE(PosSnackBar::currentText(sale).isEmpty());
    EXPECT_TRUE(root->container()->read(workSessionControllerProvider)->current().has_value());
    EXPECT_EQ(path(), QStringLiteral("/pos"));
}

TEST_F(SignInFlowTest, EnterInTheLastFieldSignsIn) {
    startApp();
    auto* login = qobject_cast<LoginScreen*>(root->router()->currentPage());
    ASSERT_NE(login, nullptr);
    typeSignInAndEnter(login);
    ASSERT_TRUE(test::waitUntil([&] { return path() == QLatin1String("/location"); }));
}

TEST_F(SignInFlowTest, AnAddressThatIsNotLoopbackIsIgnored) {
    // The list is not empty, so startApp adds no demo address. The application still has to start
    // and show the sign-in page on its own configuration.
    startApp({QStringLiteral("--api-base=https://example.com/api/")});
    EXPECT_EQ(path(), QStringLiteral("/login"));
    EXPECT_NE(root->container()->read(apiConfigProvider).state().v3BaseUrl, QStringLiteral("https://example.com/api/"));
    EXPECT_FALSE(logLines().filter(QStringLiteral("--api-base ignored")).isEmpty());
}

TEST_P(SignInFlowInLanguage, OnTheIntermediateServiceSignInPickTheShopAndReachTheSaleRoute) {
    signInOnAnOlderServiceAndOpenTheShop(ApiBackend::modern);
    EXPECT_GE(service.count("POST", QStringLiteral("/modern/auth/login")), 1);
}

TEST_P(SignInFlowInLanguage, OnTheLegacyServiceSignInPickTheShopAndReachTheSaleRoute) {
    signInOnAnOlderServiceAndOpenTheShop(ApiBackend::legacy);
    // On this service the sign-in is a GET whose path carries the domain and the user name, so the
    // exact path also proves that both were passed on.
    EXPECT_GE(service.count("GET", QStringLiteral("/ZaReva/rest/dravel/loginWithDomain/demo/owner")), 1);
}

TEST_P(SignInFlowInLanguage, APasswordIsNotSentInClearToAnotherComputer) {
    // Each round starts a new application on the same database. The trace below names the backend,
    // without which a failure would not show the round it came from.
    for (const ApiBackend backend : {ApiBackend::modern, ApiBackend::legacy}) {
        const QString name = apiBackendName(backend);
        SCOPED_TRACE(name.toStdString());
        // The option name is built from the backend, giving --modern-base in the first round and
        // --legacy-base in the second.
        startApp({QStringLiteral("--api-base=") + store->baseUrl(), QStringLiteral("--backend=") + name,
                  QStringLiteral("--") + name + QStringLiteral("-base=http://192.0.2.1:8180/older/")});
        // The command line takes only this computer's addresses...
        EXPECT_FALSE(logLines().filter(QStringLiteral("argument ignored")).isEmpty());
        // ...but a stored address may be anything: the sign-in refuses it unsent.
        ApiConfig config = root->container()->read(apiConfigProvider).state();
        (backend == ApiBackend::modern ? config.modernBaseUrl : config.legacyBaseUrl) =
            QStringLiteral("http://192.0.2.1:8180/older/");
        // The state was copied, the one address belonging to this backend changed, and the whole
        // put back, so the backend chosen on the command line stays in force. This bypasses the
        // check made on arguments.
        root->container()->read(apiConfigProvider).setState(config);
        auto* login = qobject_cast<LoginScreen*>(root->router()->currentPage());
        ASSERT_NE(login, nullptr);
        typeSignInAndEnter(login);
        // A short limit is enough, because the refusal comes before any connection is made. The
        // address lies in a block reserved for documentation, so an attempt to reach it would not
        // get an answer.
        ASSERT_TRUE(test::waitUntil([&] { return login->error().has_value(); }, 3000));
        EXPECT_EQ(*login->error(), insecureSignInAddressText());
        EXPECT_EQ(path(), QStringLiteral("/login"));
        test::saveShellScreen(root.get(), name + QStringLiteral("_login_refused_not_https"));
        // Destroyed before the next round, because startApp builds the new root before it assigns
        // it, and two applications would otherwise share the database for a moment.
        root.reset();
    }
}

// Every TEST_P of a fixture runs once per language, so the five sign-in tests become fifteen runs
// and the two shift tests below six. The TEST_F cases are not repeated.
INSTANTIATE_TEST_SUITE_P(Languages, SignInFlowInLanguage, ::testing::Values("vi", "en", "fr"));
INSTANTIATE_TEST_SUITE_P(Languages, ShiftFlowInLanguage, ::testing::Values("vi", "en", "fr"));

}  // namespace
}  // namespace vyk
