// The status parts in the whole application on the demo store: build 118
// against a published release 120 (offered once at sign-in, the banner, its
// "Later"), an invoice held back while the store refuses invoices and sent
// by "Sync now" once it accepts again, the statistics with nothing waiting,
// and a revoked sign-in announced by the strip and one dialog; at a busy
// hour, the statistics' Refresh counts the sale the store took meanwhile.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

#include "application/providers/app_update_providers.h"
#include "application/providers/cart_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/shell_providers.h"
#include "application/sale/sale_pay_flow.h"
#include "application/status/pending_uploads_state.h"
#include "application/status/statistics_state.h"
#include "core/app_log.h"
#include "core/app_version.h"
#include "core/current_sale.h"
#include "core/log_test_support.h"
#include "data/local/pos_database.h"
#include "data/remote/http_client.h"
#include "data/update/app_update_controller.h"
#include "l10n/app_localizations.h"
#include "support/demo/demo_store.h"
#include "support/fake_web_service.h"
#include "support/page_sale_host.h"
#include "support/tab_walk.h"
#include "ui/app_root.h"
#include "ui/app_router.h"
#include "ui/screens/location/location_card.h"
#include "ui/screens/location/location_select_screen.h"
#include "ui/screens/login/login_screen.h"
#include "ui/screens/pos/widget_sale_completion.h"
#include "ui/screens/status/local_pending_screen.h"
#include "ui/screens/status/statistics_dialog.h"
#include "ui/screens/status/status_banners.h"
#include "ui/shell_test_support.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/sync_status_strip.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_text_input.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

/// The update client as the application makes it, trusting the demo
/// release host's test certificate as well.
std::shared_ptr<HttpClient> statusAppUpdateClient() {
    HttpClientOptions options;
    options.connectTimeout = std::chrono::seconds(5);
    options.receiveTimeout = std::chrono::seconds(5);
    options.trustedCertificates = {test::FakeWebService::testCertificate()};
    return HttpClient::create(options);
}

class StatusAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppLog::install(sink);
        installWidgetSaleCompletion();
        store = std::make_unique<test::DemoStore>(service, test::DemoStore::builtInSeed());
        store->setRelease(120, 100, QStringLiteral("Faster printing."));
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
    }
    void TearDown() override {
        root.reset();
        AppVersion::clear();
        AppLog::reset();
    }

    QString path() const { return root->router() ? root->router()->currentPath() : QString(); }
    QWidget* shown(const QString& name) { return test::shownChild(root->window(), name); }
    bool waitShown(const QString& name, int limitMs = 10000) {
        return test::waitShownChild(root->window(), name, limitMs);
    }
    bool waitGone(const QString& name, int limitMs = 10000) {
        return test::waitGoneChild(root->window(), name, limitMs);
    }
    void pressButton(const QString& name) { test::pressShownButton(root->window(), name); }
    QStringList logLines() {
        AppLog::flush();
        test::pump();
        return sink->lines();
    }
    AppUpdateController& updates() { return *root->container()->read(appUpdateProvider); }
    /// Two cans of the demo store's first beer in the cart.
    static void addTwoBeers(CurrentSale& cart) {
        Product beer;
        beer.productId = QStringLiteral("2024120500050000001");
        beer.productCode = QStringLiteral("SP00001");
        beer.productName = QStringLiteral("Bia Sài Gòn Xanh lon 330ml");
        beer.price = beer.priceBigSale = beer.wholesalePrice = Decimal(15000);
        beer.unitName = QStringLiteral("lon");
        cart.addProduct(beer, false, Decimal(2));
    }
    /// The manager signed in to the minimart at the counter, the shift
    /// opened by keys: the sale page, or null.
    QWidget* openTheMinimartsShift() {
        const bool signedIn = test::signInAndPickStore(
            *root, QStringLiteral("quanly"), store->signIn().password, store->signIn().domain,
            [](const LocationInfo& shop) { return shop.locationId == test::DemoStore::kMinimartId; });
        EXPECT_TRUE(signedIn);
        if (!signedIn || !test::waitUntil([&] { return path() == QLatin1String("/pos"); }, 15000)) return nullptr;
        test::takeTheCounter(*root);
        return test::openShiftByKeys(root.get());
    }
    /// Build 118 on the sign-in page, release 120 offered in its dialog.
    void startBuild118() {
        AppRoot::Options options;
        options.installLog = false;
        options.packageInfo = [] { return PackageInfo{QStringLiteral("2.118"), QStringLiteral("118")}; };
        options.overrides = {databaseProvider.overrideWithValue(database),
                             shellNeighboursProvider.overrideWithValue(neighbours.hooks),
                             updateHttpClientProvider.overrideWithValue(statusAppUpdateClient())};
        root = std::make_unique<AppRoot>(QStringList{QStringLiteral("--api-base=") + store->baseUrl()}, options);
        root->resize(1280, 800);
        root->show();
        ASSERT_TRUE(test::waitUntil([&] { return root->started(); }));
        ASSERT_TRUE(waitShown(QStringLiteral("AppUpdateDialog"), 15000)) << logLines().join(u'\n').toStdString();
    }

    QTemporaryDir dir;
    std::shared_ptr<testing::CapturingLogSink> sink = std::make_shared<testing::CapturingLogSink>();
    test::FakeWebService service;
    std::unique_ptr<test::DemoStore> store;
    std::shared_ptr<db::PosDatabase> database;
    test::RecordingNeighbours neighbours;
    std::unique_ptr<AppRoot> root;
    test::LanguageScope english{QStringLiteral("en")};
};

TEST_F(StatusAppTest, UpdateOfferedOnceQueuedInvoiceSyncedNothingWaitingAndRevokedSignInAnnouncedOnce) {
    // The sign-in screen's first frame checks: release 120 is offered.
    ASSERT_NO_FATAL_FAILURE(startBuild118());
    EXPECT_EQ(updates().state().phase, UpdatePhase::available);
    test::pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(waitGone(QStringLiteral("AppUpdateDialog")));

    QWidget* page = openTheMinimartsShift();
    ASSERT_NE(page, nullptr);

    // Signed in: the banner announces it; the dialog was offered only once.
    ASSERT_NE(root->banners(), nullptr);
    EXPECT_TRUE(root->banners()->updateStrip()->isVisible());
    EXPECT_TRUE(root->banners()->updateStrip()->message().contains(QStringLiteral("2.120")))
        << root->banners()->updateStrip()->message().toStdString();
    EXPECT_EQ(shown(QStringLiteral("AppUpdateDialog")), nullptr);
    // The banner's button opens it; "Later" puts the release off and the banner goes.
    pressButton(QStringLiteral("AppUpdateBannerButton"));
    ASSERT_TRUE(waitShown(QStringLiteral("AppUpdateDialog")));
    pressButton(QStringLiteral("UpdateLater"));
    ASSERT_TRUE(waitGone(QStringLiteral("AppUpdateDialog")));
    EXPECT_TRUE(updates().state().snoozed);
    EXPECT_TRUE(test::waitUntil([&] { return !root->banners()->updateStrip()->isVisible(); }));

    // A sale while the store refuses invoices: paid here, waiting to be sent.
    store->setRefuseInvoices(true);
    test::PageSaleHost host(page, SaleScreenKind::normal);
    CurrentSale& cart = root->container()->read(currentSaleProvider);
    addTwoBeers(cart);
    SalePayFlow flow(salePayServicesOf(*root->container()));
    auto paying = test::start(test::asDone(flow.payFlow(host, PaymentMethod::cash)));
    ASSERT_TRUE(waitShown(QStringLiteral("payConfirmPrint"))) << logLines().join(u'\n').toStdString();
    pressButton(QStringLiteral("payConfirmPrint"));
    ASSERT_TRUE(test::waitUntil([&] { return paying.finished(); }, 15000)) << logLines().join(u'\n').toStdString();
    EXPECT_TRUE(store->invoices().empty());

    root->router()->push(QStringLiteral("/orders/pending"));
    LocalPendingScreen* pending = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        pending = qobject_cast<LocalPendingScreen*>(root->router()->currentPage());
        return pending && pending->state().view() == PendingUploadsState::View::rows;
    }, 15000)) << logLines().join(u'\n').toStdString();
    EXPECT_EQ(pending->state().list().waitingTotal, 1);

    // The store accepts again: "Sync now" sends it.
    store->setRefuseInvoices(false);
    pending->syncButton()->setFocus();
    test::press(pending->syncButton(), Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return !PosSnackBar::currentText(pending).isEmpty(); }, 15000))
        << logLines().join(u'\n').toStdString();
    // In the language of the terminal's settings (Vietnamese unless changed).
    const QString synced = PosSnackBar::currentText(pending);
    EXPECT_TRUE(synced == QStringLiteral("Synced 1 • failed 0") || synced == QStringLiteral("Đã đồng bộ 1 • lỗi 0"))
        << synced.toStdString();
    EXPECT_EQ(store->invoices().size(), 1u);
    EXPECT_TRUE(test::waitUntil([&] { return pending->state().view() == PendingUploadsState::View::empty; }));

    // The statistics: nothing waiting, nothing failed.
    auto statistics = test::start(test::asDone(showStatisticsDialog(pending, *root->container())));
    ASSERT_TRUE(waitShown(QStringLiteral("StatisticsDialog")));
    const StatisticsRecord record = readStatisticsRecord(*database, std::nullopt);
    EXPECT_EQ(record.invoicesPending + record.ordersPending, 0);
    EXPECT_FALSE(record.hasFailures());
    EXPECT_EQ(shown(QStringLiteral("StatisticsFix")), nullptr);
    test::pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return statistics.finished(); }));

    // The sign-in is revoked: the next request is refused, the strip shows
    // and the dialog comes once.
    store->revokeTokens();
    root->router()->push(QStringLiteral("/orders"));
    ASSERT_TRUE(waitShown(QStringLiteral("SessionExpiredDialog"), 15000)) << logLines().join(u'\n').toStdString();
    EXPECT_TRUE(root->banners()->sessionStrip()->isVisible());
    pressButton(QStringLiteral("SessionExpiredLater"));
    ASSERT_TRUE(waitGone(QStringLiteral("SessionExpiredDialog")));
    pressButton(QStringLiteral("ordersRefresh"));
    EXPECT_FALSE(waitShown(QStringLiteral("SessionExpiredDialog"), 1500));
    EXPECT_TRUE(root->banners()->sessionStrip()->isVisible());
}

TEST_F(StatusAppTest, StatisticsRefreshCountsTheSaleTheBusyStoreTookAfterTheDialogOpened) {
    ASSERT_NO_FATAL_FAILURE(startBuild118());
    test::pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(waitGone(QStringLiteral("AppUpdateDialog")));
    QWidget* page = openTheMinimartsShift();
    ASSERT_NE(page, nullptr);

    // A busy hour: the sale's invoice reaches the store and waits there.
    store->holdDocumentsUntilNextCheck();
    test::PageSaleHost host(page, SaleScreenKind::normal);
    addTwoBeers(root->container()->read(currentSaleProvider));
    SalePayFlow flow(salePayServicesOf(*root->container()));
    auto paying = test::start(test::asDone(flow.payFlow(host, PaymentMethod::cash)));
    ASSERT_TRUE(waitShown(QStringLiteral("payConfirmPrint"))) << logLines().join(u'\n').toStdString();
    pressButton(QStringLiteral("payConfirmPrint"));
    ASSERT_TRUE(test::waitUntil([&] { return paying.finished(); }, 15000)) << logLines().join(u'\n').toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return service.count("POST", QStringLiteral("/api/invoice")) == 1; }));
    EXPECT_TRUE(store->invoices().empty());

    // The dialog counts it waiting; its own check lets the store take it.
    const QString waitingCaption = statisticsRows(std::nullopt, appL10n().localeName()).front().first;
    const auto waitingShown = [&] {
        QWidget* dialog = shown(QStringLiteral("StatisticsDialog"));
        const QList<QLabel*> labels = dialog ? dialog->findChildren<QLabel*>() : QList<QLabel*>();
        for (qsizetype i = 0; i + 1 < labels.size(); ++i)
            if (labels[i]->isVisible() && labels[i]->text() == waitingCaption) return labels[i + 1]->text();
        return QString();
    };
    auto statistics = test::start(test::asDone(showStatisticsDialog(page, *root->container())));
    ASSERT_TRUE(test::waitUntil([&] { return waitingShown() == QStringLiteral("1"); })) << waitingShown().toStdString();
    ASSERT_TRUE(test::waitUntil([&] {
        return store->invoices().size() == 1 && readStatisticsRecord(*database, std::nullopt).invoicesPending == 0;
    }, 15000)) << logLines().join(u'\n').toStdString();
    EXPECT_EQ(waitingShown(), QStringLiteral("1")) << "the dialog shows what it read when it opened";

    // Refresh, clicked: the sale is counted sent.
    test::clickAt(shown(QStringLiteral("StatisticsRefresh")));
    EXPECT_TRUE(test::waitUntil([&] { return waitingShown() == QStringLiteral("0"); })) << waitingShown().toStdString();
    test::pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return statistics.finished(); }));
}

TEST_F(StatusAppTest, TheUpdateBannerIsInTheTabRoundOfThePagesThatKeepTheirOwn) {
    ASSERT_NO_FATAL_FAILURE(startBuild118());
    test::pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(waitGone(QStringLiteral("AppUpdateDialog")));
    ASSERT_NE(openTheMinimartsShift(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return root->banners()->updateStrip()->isVisible(); }));
    QWidget* update = shown(QStringLiteral("AppUpdateBannerButton"));
    ASSERT_NE(update, nullptr);

    // Settings and the manage pages walk a round of their own: "Update"
    // under them is in it, after the page's controls, both ways round.
    for (const auto& [route, back] : {std::pair{"/settings", "settingsBack"}, std::pair{"/manage", "manageHubBack"},
                                      std::pair{"/manage/products", "productManageBack"}}) {
        SCOPED_TRACE(route);
        root->router()->push(QString::fromLatin1(route));
        ASSERT_TRUE(waitShown(QString::fromLatin1(back)));
        QWidget* first = shown(QString::fromLatin1(back));
        first->setFocus(Qt::TabFocusReason);
        test::pump();
        const test::TabWalk forward = test::walkTab(true);
        EXPECT_TRUE(forward.cameRound) << test::stopNames(forward.visited).toStdString();
        ASSERT_FALSE(forward.visited.isEmpty());
        EXPECT_EQ(forward.visited.last(), update) << test::stopNames(forward.visited).toStdString();
        // Backtab from the page's first control goes to the strip first.
        ASSERT_EQ(test::keyHolder(), first);
        const test::TabWalk backward = test::walkTab(false);
        EXPECT_TRUE(backward.cameRound) << test::stopNames(backward.visited).toStdString();
        ASSERT_FALSE(backward.visited.isEmpty());
        EXPECT_EQ(backward.visited.first(), update) << test::stopNames(backward.visited).toStdString();
        // Enter on it, reached by Tab, opens the update dialog.
        update->setFocus(Qt::TabFocusReason);
        test::press(update, Qt::Key_Tab);
        EXPECT_EQ(test::keyHolder(), first) << "Tab on the strip goes round to the page's first control";
        test::press(first, Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(test::keyHolder(), update);
        test::press(update, Qt::Key_Return);
        ASSERT_TRUE(waitShown(QStringLiteral("AppUpdateDialog")));
        test::pressFocused(Qt::Key_Escape);
        ASSERT_TRUE(waitGone(QStringLiteral("AppUpdateDialog")));
        root->router()->pop();
        test::pump();
    }
}

}  // namespace
}  // namespace vyk
