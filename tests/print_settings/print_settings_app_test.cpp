// The whole application: the owner signs in, picks the restaurant, opens the
// print settings, tests and saves a network printer, and works the kitchen tab.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>

#include "application/providers/database_providers.h"
#include "application/providers/product_image_providers.h"
#include "application/providers/restaurant_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "core/app_log.h"
#include "core/log_test_support.h"
#include "data/local/pos_database.h"
#include "domain/json.h"
#include "domain/repository/settings_repository.h"
#include "hardware/wait_for_task.h"
#include "print_settings/print_screens.h"
#include "support/demo/demo_store.h"
#include "support/escpos_decoder.h"
#include "support/fake_web_service.h"
#include "support/tcp_capture_server.h"
#include "ui/app_root.h"
#include "ui/app_router.h"
#include "ui/screens/location/location_card.h"
#include "ui/screens/location/location_select_screen.h"
#include "ui/screens/login/login_screen.h"
#include "ui/screens/print/kitchen_printing_tabs.h"
#include "ui/screens/print/print_server_dialog.h"
#include "ui/screens/print/print_settings_screen.h"
#include "ui/screens/print/printer_config_panel.h"
#include "ui/shell_test_support.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "ui/widgets/v1_radio_row.h"
#include "ui/widgets/v1_text_input.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

// Drives a real AppRoot against an in-process demo web service and a TCP server that stands in for
// the printer, so a pass covers the path from key press to captured print bytes and stored
// settings. The fixture starts the application; openRestaurant has to come before
// openPrintSettings, because the settings page is pushed on the router of a signed-in session. The
// parameterised subclass stores a language between those two steps, and its one test body walks
// the screens in order, with later steps relying on what earlier ones saved. Since the work is
// asynchronous, steps wait on a visible result before the next one acts.
class PrintSettingsAppTest : public ::testing::Test {
protected:
    // The log sink goes in first and installLog is switched off below, so lines written while the
    // root starts already reach the capturing sink. The wait at the end lets test bodies use the
    // router and container straight away.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppLog::install(sink);
        store = std::make_unique<test::DemoStore>(service, test::DemoStore::builtInSeed());
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        AppRoot::Options options;
        options.installLog = false;
        // The application gets the fixture's own database object, whose file lies in the temporary
        // directory. The image root resolves to nullopt, so no folder for product images is
        // supplied.
        options.overrides = {databaseProvider.overrideWithValue(database),
                             productImageRootProvider.overrideWithValue(
                                 []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; })};
        root = std::make_unique<AppRoot>(QStringList{QStringLiteral("--api-base=") + store->baseUrl()}, options);
        root->resize(1280, 800);
        root->show();
        ASSERT_TRUE(test::waitUntil([&] { return root->started(); }));
    }
    // The root goes before the log is reset, so whatever it logs while closing still has the
    // fixture's sink. The database and the demo store are members and outlast it.
    void TearDown() override {
        root.reset();
        AppLog::reset();
    }

    // Returns an empty string while there is no router, which lets wait conditions compare paths
    // without a null check.
    QString path() const { return root->router() ? root->router()->currentPath() : QString(); }
    // Flushes the log and pumps events before reading, so lines still on their way are included in
    // a failure message.
    QStringList logLines() {
        AppLog::flush();
        test::pump();
        return sink->lines();
    }

    /// Owner signs in by keys and picks Quán Phở Sài Gòn, opening the shift.
    void openRestaurant() {
        // The ASSERT macros return from this helper alone, not from the test that called it.
        // Callers therefore check HasFatalFailure before going on.
        auto* login = qobject_cast<LoginScreen*>(root->router()->currentPage());
        ASSERT_NE(login, nullptr);
        const auto signIn = store->signIn();
        test::typeText(login->contactInput()->lineEdit(), signIn.userName);
        test::typeText(login->passwordInput()->lineEdit(), signIn.password);
        test::typeText(login->accessCodeInput()->lineEdit(), signIn.domain);
        test::press(login->accessCodeInput()->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return path() == QLatin1String("/location"); }, 15000));
        auto* location = qobject_cast<LocationSelectScreen*>(root->router()->currentPage());
        ASSERT_TRUE(test::waitUntil([&] { return location->listState() == LocationSelectScreen::ListState::loaded; }));
        // Cards are matched by their exact name, and the pointer stays null if the restaurant is
        // not listed, which the assertion catches before the card gets focus.
        LocationCard* restaurant = nullptr;
        for (auto* card : location->cards()) {
            if (card->location().locationName == QStringLiteral("Quán Phở Sài Gòn")) restaurant = card;
        }
        ASSERT_NE(restaurant, nullptr);
        restaurant->setFocus();
        test::press(restaurant, Qt::Key_Return);
        // Either route counts as having entered the restaurant. On a timeout the captured log is
        // printed, since the path alone would not tell why.
        ASSERT_TRUE(test::waitUntil(
            [&] { return path() == QLatin1String("/restaurant") || path().startsWith(QLatin1String("/pos")); }, 15000))
            << logLines().join('\n').toStdString();
        // The shift screen is optional here: if it does not show within three seconds the helper
        // simply ends. If it does show, the shift has to open.
        if (test::waitUntil([&] { return root->findChild<StartShiftScreen*>() != nullptr; }, 3000)) {
            ASSERT_NE(test::openShiftByKeys(root.get()), nullptr);
        }
    }

    // The wait looks up the current page again on each try, because the push may not have put the
    // screen on top yet and its state fills later. EXPECT is used since ASSERT cannot return from
    // a function with a result; the pointer can thus be null, and callers check it.
    PrintSettingsScreen* openPrintSettings() {
        root->router()->push(QStringLiteral("/settings/print"));
        PrintSettingsScreen* screen = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            screen = qobject_cast<PrintSettingsScreen*>(root->router()->currentPage());
            return screen && screen->state().populated();
        }));
        return screen;
    }

    PosSettingsNotifier& settings() { return root->container()->read(posSettingsProvider); }

    // Members are destroyed in reverse order, so the directory, declared first, outlives the
    // database whose file it holds.
    QTemporaryDir dir;
    std::shared_ptr<testing::CapturingLogSink> sink = std::make_shared<testing::CapturingLogSink>();
    test::FakeWebService service;
    // Built on a reference to the service, so it must stay declared after it.
    std::unique_ptr<test::DemoStore> store;
    std::shared_ptr<db::PosDatabase> database;
    std::unique_ptr<AppRoot> root;
};

/// The owner's walk through the print settings in the device's language,
/// once in each of the three.
class PrintSettingsAppInLanguage : public PrintSettingsAppTest, public ::testing::WithParamInterface<const char*> {
protected:
    /// Stores the language as the device's own, so a save of the settings
    /// keeps it, and waits until the texts follow it.
    void storeLanguage(const QString& language) {
        // Read before the update, because afterwards the locale name equals the language in either
        // case.
        const bool changes = appL10n().localeName() != language;
        // A QPointer turns null when the page is deleted, so a new page that happens to get the
        // same memory address is not taken for the old one.
        const QPointer<QWidget> before = root->router()->currentPage();
        // Changes the locale code on a copy of the current settings and leaves the other choices
        // as they were.
        auto saved = test::start(test::asDone(settings().update([language](const PosSettings& current) {
            PosSettings next = current;
            next.localeCode = language;
            return next;
        })));
        ASSERT_TRUE(test::waitUntil([&] { return saved.finished(); }));
        ASSERT_TRUE(test::waitUntil([&] { return appL10n().localeName() == language; }));
        // The page on top is built again in the new language, after the
        // event that changed it: the language scope may have named it first,
        // so the rebuild is waited for through the application's own locale.
        ASSERT_TRUE(test::waitUntil([&] {
            return root->container()->read(localeProvider).name().startsWith(language);
        }));
        test::pump(10);
        // If the texts were already in this language, no new page can be counted on, and waiting
        // for one would run into the timeout.
        if (changes) {
            ASSERT_TRUE(test::waitUntil([&] { return root->router()->currentPage() != before.data(); }));
        }
    }
};

TEST_P(PrintSettingsAppInLanguage, OwnerSetsUpTheNetworkPrinterAndTheKitchenSplit) {
    const QString lang = QString::fromLatin1(GetParam());
    // A printer of its own for each language: the three may run at once in
    // test processes of their own.
    const QString printerHost = lang == u"vi" ? QStringLiteral("127.0.0.9")
                                : lang == u"en" ? QStringLiteral("127.0.0.10")
                                                : QStringLiteral("127.0.0.11");
    test::TcpCaptureServer printer(QHostAddress(printerHost), 9100);
    ASSERT_TRUE(printer.isListening()) << printerHost.toStdString() << ":9100 is taken";
    test::LanguageScope language(lang);
    openRestaurant();
    // A fatal failure inside the helper does not end this body, so it is left by hand.
    if (HasFatalFailure()) return;
    storeLanguage(lang);
    if (HasFatalFailure()) return;

    PrintSettingsScreen* screen = openPrintSettings();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->tabChoice(), nullptr) << "table service shows the kitchen tab";
    QLineEdit* host = screen->panel()->hostField();
    host->setFocus();
    // Typing adds to what the field holds, so a stored address has to be cleared first.
    host->clear();
    test::typeText(host, printerHost);
    screen->panel()->testButton()->click();
    ASSERT_TRUE(printer.waitForJobs(1, 10000));
    const test::DecodedEscPos decoded = test::decodeEscPos(printer.jobs().first());
    EXPECT_EQ(decoded.textLines().value(0), "VYK POS");
    EXPECT_TRUE(
        test::waitUntil([&] { return PosSnackBar::currentText(screen) == pickText(QStringLiteral("Đã gửi trang in thử"), QStringLiteral("Test page sent"), QStringLiteral("Page de test envoyée")); }));

    screen->saveButton()->click();
    // The click returns before the save is done, so the stored value is polled, with a check that
    // there is one at all.
    ASSERT_TRUE(test::waitUntil([&] { return settings().value() && settings().value()->printerHost == printerHost; }));
    EXPECT_TRUE(test::savePrintScreen(root.get(), QStringLiteral("app_receipt_printer"), lang));

    // Leave with Escape and come back: the choices are there.
    test::press(screen, Qt::Key_Escape);
    // The old page must be gone before reopening, or the wait in openPrintSettings could accept it
    // as the new one.
    ASSERT_TRUE(test::waitUntil([&] { return path() != QLatin1String("/settings/print"); }));
    screen = openPrintSettings();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->panel()->hostField()->text(), printerHost);
    // The port was not typed in this test; the test page reached the listener on 9100 with the
    // field left as it was.
    EXPECT_EQ(screen->panel()->portField()->text(), "9100");

    // The store splits bar and kitchen: the tab lists the back office's printers.
    test::press(screen->panel()->hostField(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(screen->pages()->currentIndex(), 1) << "Ctrl+Tab switches tabs";
    auto* split = screen->findChild<KitchenSplitTab*>();
    ASSERT_NE(split, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return split->list()->model()->rowCount() == 2; }, 15000))
        << logLines().join('\n').toStdString();
    QStringList names;
    // The row order is not relied on: names are collected first, and the bar's row is looked up by
    // name below.
    for (int row = 0; row < 2; ++row) names << split->list()->model()->index(row, 0).data().toString();
    EXPECT_TRUE(names.contains(QStringLiteral("Bếp nóng")));
    EXPECT_TRUE(names.contains(QStringLiteral("Quầy pha chế")));
    EXPECT_TRUE(test::savePrintScreen(root.get(), QStringLiteral("app_kitchen_split"), lang));
    const int bar = names.indexOf(QStringLiteral("Quầy pha chế"));
    const QString barId = split->list()->model()->index(bar, 0).data(Qt::UserRole + 2).toString();
    // Waits for the task to end, so the repository read that follows sees the finished write.
    testing::waitForTask(split->setPrinterEnabled(bar, false));
    const auto stored =
        root->container()->read(settingsRepositoryProvider)->get(QStringLiteral("kitchen.printers.disabled"));
    ASSERT_TRUE(stored.has_value());
    // A plain text search for the id, so the check does not depend on how the stored list is laid
    // out.
    EXPECT_TRUE(stored->contains(barId)) << stored->toStdString();

    // The sharing dialog shows the saved address as shared.
    auto sharing = test::start(test::asDone(showPrintServerDialog(root.get(), *root->container(), [] {})));
    // The dialog's task is started, not waited for, because it ends when the dialog closes, and
    // the click that closes it comes further down.
    test::pump(10);
    QWidget* top = V1OverlayStack::of(root.get())->top();
    ASSERT_NE(top, nullptr);
    auto* address = top->findChild<QLabel*>(QStringLiteral("printServerAddress"));
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->text(), printerHost + QStringLiteral(":9100"));
    EXPECT_TRUE(test::savePrintScreen(root.get(), QStringLiteral("app_sharing_dialog"), lang));
    top->findChild<V1Button*>(QStringLiteral("v1CloseButton"))->click();
    EXPECT_TRUE(test::waitUntil([&] { return sharing.finished(); }));
}

}  // namespace
INSTANTIATE_TEST_SUITE_P(Languages, PrintSettingsAppInLanguage, ::testing::Values("vi", "en", "fr"));

}  // namespace vyk
