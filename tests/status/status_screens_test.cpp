// The status screens and dialogs as a cashier sees them, inside a real
// window: texts, keys and the PNGs under build/<preset>/screens/status.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

#include "application/providers/app_update_providers.h"
#include "application/providers/cart_providers.h"
#include "application/providers/counter_providers.h"
#include "application/shell/root_navigation.h"
#include "core/current_sale.h"
#include "application/providers/http_providers.h"
#include "application/providers/sale_providers.h"
#include "application/status/pending_uploads_state.h"
#include "data/remote/session_rejected_notifier.h"
#include "data/update/app_update_controller.h"
#include "data/update/installer_downloads.h"
#include "domain/update/update_manifest.h"
#include "status_fixture.h"
#include "support/memory_settings.h"
#include "support/tab_walk.h"
#include "ui/screens/login/login_screen.h"
#include "ui/screens/status/app_update_dialog.h"
#include "ui/screens/status/local_pending_screen.h"
#include "ui/screens/status/statistics_dialog.h"
#include "ui/screens/status/status_banners.h"
#include "ui/screens/status/status_dialogs.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/sync_status_strip.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk::test {
namespace {

/// Renders `widget`'s window to screens/status/<name>_<language>.png.
void saveStatusShot(QWidget* widget, const QString& name, const QString& language) {
    saveWindowIn(widget, QStringLiteral("status"), name, language);
}

/// Installer downloads on this computer: the installer "arrives" at once
/// and verifies.
class InstantInstallers : public InstallerDownloads {
public:
    // The only progress reported is complete, 1048576 of 1048576 bytes, and the path returned is
    // just a string: no file is written. The cancel token is ignored, so a cancelled download
    // can't be tried with this class.
    QCoro::Task<QString> download(AppRelease, QString folder, std::shared_ptr<UpdateCancelToken>,
                                  InstallerProgress progress) override {
        progress(1048576, 1048576);
        co_return folder + QStringLiteral("/setup-120.exe");
    }
    // Accepts whatever path it is given. It has to, as download() leaves nothing on disk whose
    // hash could be compared.
    QCoro::Task<bool> verify(QString, AppRelease) override { co_return true; }
    // Reports no earlier installer, so nothing here lets the download step be skipped.
    QCoro::Task<std::optional<QString>> existingVerified(AppRelease, QString) override { co_return std::nullopt; }
    QCoro::Task<> cleanup(QString, qint64) override { co_return; }
};

/// A release at build 120 served by an in-memory manifest; this build is 118.
std::shared_ptr<AppUpdateController> statusUpdateController(qint64 minBuild) {
    AppUpdateDeps deps;
    deps.manifestUrl = []() -> QCoro::Task<std::optional<QString>> {
        co_return std::optional<QString>(QStringLiteral("https://127.0.0.1/update/manifest.json"));
    };
    // minBuild is captured by value because the controller calls this long after
    // statusUpdateController has returned; a captured reference would dangle by then.
    deps.fetchManifest = [minBuild](QUrl) -> QCoro::Task<UpdateManifest> {
        AppRelease release;
        release.version = QStringLiteral("1.4.0");
        release.build = 120;
        // Decides how pressing the release is. The installed build is 118, so with minBuild 0 the
        // update is optional and check() ends in phase available; with 119 the installed build is
        // too old (118 < 119) and the phase becomes required.
        release.minBuild = minBuild;
        // The line break and the tag are there on purpose: wherever the notes are drawn, plain
        // text and interpreted markup look different.
        release.notes = QStringLiteral("Faster printing.\nFixed the <b>scale</b> barcode.");
        release.file = QUrl(QStringLiteral("https://127.0.0.1/dl/setup.exe"));
        // The same number InstantInstallers reports as received and total. The hash below only has
        // the right length, 64 hex digits, which is enough since verify() doesn't look at it.
        release.size = 1048576;
        release.sha256 = QString(64, u'a');
        UpdateManifest manifest;
        // The key has to match what deps.platform returns further down, or the controller would
        // find no release for this computer.
        manifest.releases[UpdatePlatform::windows] = release;
        co_return manifest;
    };
    deps.settings = std::make_shared<MemorySettings>();
    deps.installers = std::make_shared<InstantInstallers>();
    deps.updateFolder = [] { return QDir::tempPath(); };
    // This system launches no installer, as the runner's channel answers here.
    deps.launchInstaller = [](QString) -> QCoro::Task<bool> {
        // The co_return after the throw is never reached, but it is what makes the lambda a
        // coroutine. Without it the exception would leave the call itself, instead of being kept
        // in the task and thrown again where the controller awaits it.
        throw std::runtime_error("no installer can be started on this system");
        co_return false;
    };
    deps.quiesceSync = []() -> QCoro::Task<> { co_return; };
    // Does nothing, since a real quit would end the test program along with the app.
    deps.quit = [] {};
    deps.openAddress = [](QUrl) -> QCoro::Task<bool> { co_return true; };
    deps.currentBuild = [] { return std::optional<qint64>(118); };
    deps.platform = [] { return std::optional<UpdatePlatform>(UpdatePlatform::windows); };
    return std::make_shared<AppUpdateController>(std::move(deps));
}

// Shows one page at a time in a real window, with dialogs on the overlay stack above it. Each test
// gets its own update controller, offering an optional release unless the test swaps it. Since a
// container takes its overrides when it is built, a test that changes the controller must rebuild
// the container before it makes any screen.
class StatusScreensTest : public StatusFixture {
protected:
    void SetUp() override {
        // Must come before the base set-up, so that the update provider is already overridden with
        // this test's controller when the fixture's container is first used.
        extraOverrides.push_back(appUpdateProvider.overrideWithValue(updates));
        StatusFixture::SetUp();
        window.resize(1024, 640);
        window.setObjectName(QStringLiteral("StatusTestWindow"));
        // The selector names the window's object, so the dark background stays on the window and
        // isn't inherited as a rule by the pages and dialogs inside it.
        window.setStyleSheet(QStringLiteral("QWidget#StatusTestWindow { background: #121212; }"));
        // A layout made with a widget as its parent installs itself there and is owned by it, so
        // the pointer needn't be kept; showPage() reaches it through window.layout().
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.show();
        pump();
    }
    // Dialogs go first, then the page, then the fixture, because the widgets were built with a
    // reference to the container. The window is a member and is destroyed only after TearDown has
    // ended; leaving the page to it would let the page outlive what the base class takes down.
    void TearDown() override {
        while (QWidget* top = V1OverlayStack::of(&window)->top()) delete top;
        delete page;
        StatusFixture::TearDown();
    }
    // Takes ownership of the widget and destroys the page shown before, so a pointer to an earlier
    // page is invalid after this call. The new page is built by the caller first, which means both
    // exist for a moment; tests should trigger events meant for one page only after showPage() has
    // returned.
    void showPage(QWidget* widget) {
        delete page;
        page = widget;
        window.layout()->addWidget(page);
        page->show();
        pump();
    }
    // Looks inside the topmost overlay only, and gives null both when no overlay is open and when
    // the top one has no such child. A dialog covered by another therefore counts as absent. The
    // pointer belongs to the dialog, so look it up again after events have run. The const_cast is
    // needed because this method is const while the stack is asked for with a plain pointer.
    QWidget* dialog(const QString& name) const {
        QWidget* top = V1OverlayStack::of(const_cast<QWidget*>(&window))->top();
        return top ? top->findChild<QWidget*>(name) : nullptr;
    }
    // Same lookup as dialog(), but typed. Null may mean that the dialog itself is gone, so a test
    // that expects a missing child must first make sure the dialog is open.
    template <class T>
    T* inDialog(const QString& name) const {
        QWidget* top = V1OverlayStack::of(const_cast<QWidget*>(&window))->top();
        return top ? top->findChild<T*>(name) : nullptr;
    }
    // Leaves three invoices waiting, each with a different story: I1 was sent once and refused, I2
    // was queued while lan was signed in, and I3 belongs to the usual cashier and hasn't been
    // refused.
    void queueThree() {
        invoices->documents.script.assign({refuse(QStringLiteral("error_server_busy"), false)});
        queueInvoice(QStringLiteral("I1"), QStringLiteral("BL.251215.7.00001"), QStringLiteral("1250000"));
        awaitTask(container->read(syncEngineProvider)->pushPending());
        // The gate is shut before I2 and I3 are queued and opened again only after the engine has
        // stopped. Opened earlier, it could let the engine send them, and the tests would no
        // longer find three rows.
        invoices->documents.gate.close();
        container->read(sessionProvider).set(statusCashier(QStringLiteral("lan")));
        queueInvoice(QStringLiteral("I2"), QStringLiteral("BL.251215.7.00002"), QStringLiteral("89000"));
        container->read(sessionProvider).set(statusCashier());
        queueInvoice(QStringLiteral("I3"), QStringLiteral("BL.251215.7.00003"), QStringLiteral("45500"));
        container->read(syncEngineProvider)->stop();
        invoices->documents.gate.open();
    }

    std::shared_ptr<AppUpdateController> updates = statusUpdateController(0);
    QWidget window;
    // A QPointer turns null if the page is destroyed by something else, so the deletes in
    // showPage() and TearDown() can't free it twice.
    QPointer<QWidget> page;
};

TEST_F(StatusScreensTest, PendingScreenListsRowsAndGoesBackOnEscape) {
    queueThree();
    int backs = 0;
    // Vietnamese comes last for a reason: the screen of the final pass stays up after the loop,
    // and the header checked below is the Vietnamese one. Changing the order means changing that
    // text too.
    for (const char* language : {"en", "fr", "vi"}) {
        LanguageScope scope(QString::fromLatin1(language));
        auto* screen = new LocalPendingScreen(*container, [&] { ++backs; });
        showPage(screen);
        // The rows are loaded asynchronously. Without this wait the picture could show a list that
        // is still filling.
        ASSERT_TRUE(waitUntil([&] { return screen->list()->model()->rowCount() == 3; }));
        saveStatusShot(screen, QStringLiteral("pending_rows"), QString::fromLatin1(language));
    }
    auto* screen = static_cast<LocalPendingScreen*>(page.data());
    EXPECT_EQ(screen->findChild<KitElidedLabel*>(QStringLiteral("PendingHeader"))->text(),
              QStringLiteral("3 chứng từ chưa đồng bộ lên máy chủ"));
    screen->setFocus();
    press(screen, Qt::Key_Escape);
    // The counter is shared by all three screens, so 1 also shows that replacing the first two
    // didn't call their back action.
    EXPECT_EQ(backs, 1);
}

TEST_F(StatusScreensTest, PendingScreenEmptyAndSyncNowSnackBar) {
    for (const char* language : {"en", "fr", "vi"}) {
        LanguageScope scope(QString::fromLatin1(language));
        auto* screen = new LocalPendingScreen(*container, [] {});
        showPage(screen);
        ASSERT_TRUE(waitUntil([&] { return screen->state().view() == PendingUploadsState::View::empty; }));
        saveStatusShot(screen, QStringLiteral("pending_empty"), QString::fromLatin1(language));
    }
    LanguageScope scope(QStringLiteral("en"));
    // A fresh screen is built inside the English scope, because the last one from the loop was
    // made in Vietnamese and the snack bar is compared with English words.
    auto* screen = new LocalPendingScreen(*container, [] {});
    showPage(screen);
    clickAt(screen->syncButton());
    ASSERT_TRUE(waitUntil([&] { return !PosSnackBar::currentText(screen).isEmpty(); }));
    EXPECT_EQ(PosSnackBar::currentText(screen), QStringLiteral("Nothing is waiting to be synced"));
    // Pressing the button with an empty queue must also end the run, or the screen would stay busy
    // after its message.
    EXPECT_FALSE(screen->state().running());
}

// The pending-uploads page is no Tab stop of its own (it draws nothing for
// the keys): Tab goes round its buttons, each drawing its ring, and Escape
// from any of them still leaves the page.
TEST_F(StatusScreensTest, ThePendingPageIsNoTabStopOfItsOwn) {
    LanguageScope scope(QStringLiteral("en"));
    int backs = 0;
    auto* screen = new LocalPendingScreen(*container, [&] { ++backs; });
    showPage(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->state().view() == PendingUploadsState::View::empty; }));
    // Qt gives keyboard focus only within the active window, and a window shown by a test isn't
    // sure to be active. The Tab walk depends on it.
    QApplication::setActiveWindow(&window);
    auto* back = screen->findChild<QWidget*>(QStringLiteral("PendingBack"));
    ASSERT_NE(back, nullptr);
    back->setFocus(Qt::TabFocusReason);
    pump();
    QStringList ringless;
    // Stops without a ring are collected rather than checked one by one, so a failure names all of
    // them in a single message.
    const test::TabWalk walk = test::walkTab(true, 10, [&](QWidget* stop) {
        if (!test::showsFocusRing(stop)) ringless << test::stopName(stop);
    });
    EXPECT_TRUE(walk.cameRound) << test::stopNames(walk.visited).toStdString();
    EXPECT_FALSE(walk.visited.contains(screen)) << test::stopNames(walk.visited).toStdString();
    EXPECT_TRUE(ringless.isEmpty()) << ringless.join(u", ").toStdString();
    // Escape goes to whichever stop the walk ended on, not to the page directly, so this also
    // checks that the buttons let the key through to the page.
    pressFocused(Qt::Key_Escape);
    EXPECT_EQ(backs, 1);
}

TEST_F(StatusScreensTest, StatisticsDialogOffersFixForFailuresAndClosesOnEscape) {
    insertWaitingRows(3);
    insertWaitingRows(1, QStringLiteral("FAILED"), QStringLiteral("Order"));
    for (const char* language : {"en", "fr", "vi"}) {
        LanguageScope scope(QString::fromLatin1(language));
        // The dialog's task ends only when the dialog closes, so it is started here and left
        // running while the test clicks. Awaiting it at once would wait for a click that never
        // comes.
        auto open = start(asDone(showStatisticsDialog(&window, *container)));
        // Being present isn't enough for the fix button, as it stays in the dialog while hidden.
        // The server state is waited for as well, so the picture shows the dialog once both have
        // arrived.
        ASSERT_TRUE(waitUntil([&] {
            auto* fix = inDialog<QWidget>(QStringLiteral("StatisticsFix"));
            return fix && fix->isVisible() && inDialog<QWidget>(QStringLiteral("ServerOnline"));
        }));
        saveStatusShot(&window, QStringLiteral("statistics"), QString::fromLatin1(language));
        clickAt(inDialog<QWidget>(QStringLiteral("StatisticsFix")));
        ASSERT_TRUE(waitUntil([&] { return !inDialog<QWidget>(QStringLiteral("StatisticsFix"))->isVisible(); }));
        pressFocused(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return open.finished(); }));
        // The click above took the row out of its failed state and hid the button. Setting it back
        // to FAILED gives the next language the same starting point.
        database->rawUpdate(QStringLiteral("UPDATE sync_queue SET sync_status = 'FAILED' WHERE sync_type = 'Order'"), {},
                            {QStringLiteral("sync_queue")});
    }
}

TEST_F(StatusScreensTest, UpdateDialogAndBannerForAnAvailableRelease) {
    // The check runs before any banner exists, so each new StatusBanners finds the release already
    // there and the strip can be tested without waiting.
    ASSERT_TRUE(awaitTask(updates->check(false)).finished);
    ASSERT_EQ(updates->state().phase, UpdatePhase::available);
    for (const char* language : {"en", "fr", "vi"}) {
        LanguageScope scope(QString::fromLatin1(language));
        auto* banners = new StatusBanners(*container, &window);
        showPage(banners);
        // Counted after showPage() has removed the previous page and before the dialog opens, so
        // whatever the current banner holds is included. If the count is n here and the dialog
        // takes two references, it reads n + 2 while open and must fall back to n; a higher number
        // means a finished dialog still keeps the controller alive.
        const long holders = updates.use_count();
        EXPECT_TRUE(banners->updateStrip()->isVisible());
        saveStatusShot(banners, QStringLiteral("banner_update"), QString::fromLatin1(language));
        auto open = start(asDone(showAppUpdateDialog(&window, *container)));
        ASSERT_TRUE(waitUntil([&] { return dialog(QStringLiteral("AppUpdateDialog")) != nullptr; }));
        saveStatusShot(&window, QStringLiteral("update_available"), QString::fromLatin1(language));
        clickAt(inDialog<QWidget>(QStringLiteral("UpdateLater")));
        ASSERT_TRUE(waitUntil([&] { return open.finished(); }));
        // The closed dialog gives back exactly the references it took.
        ASSERT_TRUE(waitUntil([&] { return updates.use_count() == holders; })) << updates.use_count();
        EXPECT_TRUE(updates->state().snoozed);
        EXPECT_FALSE(banners->updateStrip()->isVisible());
        // The next pass expects a visible strip again, which the snooze from "Later" would
        // prevent.
        ASSERT_TRUE(awaitTask(updates->check(true)).finished);  // a manual check ignores the snooze
    }
}

TEST_F(StatusScreensTest, RequiredUpdateSignedOutCannotBeDismissed) {
    updates = statusUpdateController(119);
    // Assigned, not appended, so the override from SetUp with the optional release is replaced and
    // the provider has a single one.
    extraOverrides = {appUpdateProvider.overrideWithValue(updates)};
    // Reset first, as make_unique would otherwise build the new container while the old one is
    // still alive. This is possible only because no page or dialog refers to the old container
    // yet.
    container.reset();
    container = std::make_unique<ProviderContainer>(overrides());
    ASSERT_TRUE(awaitTask(updates->check(false)).finished);
    ASSERT_EQ(updates->state().phase, UpdatePhase::required);
    // Kept outside the lambda so that the language lasts after reopenIn() returns, for the clicks
    // and pictures that follow.
    std::unique_ptr<LanguageScope> scope;
    Pending<Done> open;
    // The dialog shown afresh in `language`, any earlier one gone.
    auto reopenIn = [&](const char* language) {
        while (QWidget* top = V1OverlayStack::of(&window)->top()) delete top;
        pump();
        // The old scope has to end before the new one begins. A plain assignment would build the
        // new one first, and the end of the old one could then undo the language just set.
        scope.reset();
        scope = std::make_unique<LanguageScope>(QString::fromLatin1(language));
        open = start(asDone(showAppUpdateDialog(&window, *container)));
        return waitUntil([&] { return dialog(QStringLiteral("AppUpdateDialog")) != nullptr; });
    };
    // English last: its dialog stays for the download.
    for (const char* language : {"vi", "fr", "en"}) {
        ASSERT_TRUE(reopenIn(language));
        EXPECT_FALSE(inDialog<QWidget>(QStringLiteral("UpdateLater"))->isVisible());
        saveStatusShot(&window, QStringLiteral("update_required"), QString::fromLatin1(language));
        // Nothing can be waited for when the right result is that nothing happens, so events are
        // run for a while and the task must still be open.
        pressFocused(Qt::Key_Escape);
        pump(10);
        EXPECT_FALSE(open.finished());
    }
    // "Update now" runs the download; this system launches no installer.
    clickAt(inDialog<QWidget>(QStringLiteral("UpdatePrimary")));
    // The whole path runs here: the download completes at once, verify() accepts it, and
    // launchInstaller throws, which the controller turns into phase failed.
    ASSERT_TRUE(waitUntil([&] { return updates->state().phase == UpdatePhase::failed; }));
    saveStatusShot(&window, QStringLiteral("update_failed"), QStringLiteral("en"));
    // The failure as the dialog opened again shows it, in the other two.
    for (const char* language : {"vi", "fr"}) {
        ASSERT_TRUE(reopenIn(language));
        saveStatusShot(&window, QStringLiteral("update_failed"), QString::fromLatin1(language));
    }
}

TEST_F(StatusScreensTest, VersionDialogChecksAndGivesWayToTheUpdate) {
    for (const char* language : {"en", "fr", "vi"}) {
        LanguageScope scope(QString::fromLatin1(language));
        container->read(appUpdateProvider);  // the provider keeps its own reference once read
        const long holders = updates.use_count();
        auto open = start(asDone(showAppVersionDialog(&window, *container)));
        ASSERT_TRUE(waitUntil([&] { return dialog(QStringLiteral("AppVersionDialog")) != nullptr; }));
        saveStatusShot(&window, QStringLiteral("version"), QString::fromLatin1(language));
        clickAt(inDialog<QWidget>(QStringLiteral("VersionCheck")));
        // The check finds build 120 against the installed 118, so the update dialog must end up on
        // top.
        ASSERT_TRUE(waitUntil([&] { return dialog(QStringLiteral("AppUpdateDialog")) != nullptr; }));
        pressFocused(Qt::Key_Escape);
        // One Escape has to be enough: the task belongs to the version dialog, and it may not stay
        // open underneath once the update dialog is dismissed.
        ASSERT_TRUE(waitUntil([&] { return open.finished(); }));
        // Both dialogs, done, give back exactly the references they took.
        ASSERT_TRUE(waitUntil([&] { return updates.use_count() == holders; })) << updates.use_count();
    }
}

TEST_F(StatusScreensTest, SupportDialogShowsTheHotlineAndChatOnlyWithAToken) {
    for (const char* language : {"en", "fr", "vi"}) {
        LanguageScope scope(QString::fromLatin1(language));
        container->read(authTokenProvider).set(QStringLiteral("bearer-token-123456"));
        auto open = start(asDone(showSupportDialog(&window, *container)));
        ASSERT_TRUE(waitUntil([&] { return dialog(QStringLiteral("SupportDialog")) != nullptr; }));
        EXPECT_NE(inDialog<QWidget>(QStringLiteral("SupportChat")), nullptr);
        saveStatusShot(&window, QStringLiteral("support"), QString::fromLatin1(language));
        pressFocused(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return open.finished(); }));
    }
    container->read(authTokenProvider).set(std::nullopt);
    auto open = start(asDone(showSupportDialog(&window, *container)));
    ASSERT_TRUE(waitUntil([&] { return dialog(QStringLiteral("SupportDialog")) != nullptr; }));
    // Without a token the chat button isn't created at all, rather than hidden. The wait above
    // matters, since this lookup would give null just as well with no dialog open.
    EXPECT_EQ(inDialog<QWidget>(QStringLiteral("SupportChat")), nullptr);
    pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return open.finished(); }));
}

TEST_F(StatusScreensTest, SessionBannerOpensTheDialogOnceAndReloginAsksWithLinesInTheCart) {
    auto* banners = new StatusBanners(*container, &window);
    showPage(banners);
    container->read(authTokenProvider).set(QStringLiteral("bearer-token-123456"));
    // The test only marks the session as refused; opening the dialog is left to the banners, which
    // watch for it.
    container->read(sessionRejectedProvider).mark();
    ASSERT_TRUE(waitUntil([&] { return dialog(QStringLiteral("SessionExpiredDialog")) != nullptr; }));
    EXPECT_TRUE(banners->sessionStrip()->isVisible());
    clickAt(inDialog<QWidget>(QStringLiteral("SessionExpiredLater")));
    ASSERT_TRUE(waitUntil([&] { return dialog(QStringLiteral("SessionExpiredDialog")) == nullptr; }));
    container->read(sessionRejectedProvider).mark();  // still on: no second dialog
    pump(10);
    EXPECT_EQ(dialog(QStringLiteral("SessionExpiredDialog")), nullptr);
    EXPECT_TRUE(banners->sessionStrip()->isVisible());

    // The total is far above one page of 500, which is what makes the sync strip appear.
    SyncProgress progress{.stage = SyncStage::products, .done = 1500, .total = 4200, .running = true,
                          .pageSize = 500};
    container->read(syncProgressProvider).setState(progress);
    pump();
    EXPECT_TRUE(banners->syncStrip()->isVisible());
    EXPECT_EQ(banners->syncStrip()->message(), QStringLiteral("Loading products 1500/4200"));
}

TEST_F(StatusScreensTest, SessionAndSyncBannersInEachLanguage) {
    for (const QString& language : pictureLanguages()) {
        LanguageScope scope(language);
        // Clears the failed load left by the previous pass, which would otherwise show up in this
        // language's session pictures.
        container->read(syncProgressProvider).setState(SyncProgress{});
        // A new token clears the last language's refusal.
        container->read(authTokenProvider).set(QStringLiteral("bearer-token-") + language);
        auto* banners = new StatusBanners(*container, &window);
        showPage(banners);
        // Marked only after showPage() has deleted the previous banners, so a single set of
        // banners is there to open the dialog.
        container->read(sessionRejectedProvider).mark();
        ASSERT_TRUE(waitUntil([&] { return dialog(QStringLiteral("SessionExpiredDialog")) != nullptr; }));
        saveStatusShot(&window, QStringLiteral("session_expired_dialog"), language);
        clickAt(inDialog<QWidget>(QStringLiteral("SessionExpiredLater")));
        ASSERT_TRUE(waitUntil([&] { return dialog(QStringLiteral("SessionExpiredDialog")) == nullptr; }));
        EXPECT_TRUE(banners->sessionStrip()->isVisible());
        saveStatusShot(banners, QStringLiteral("banner_session"), language);
        container->read(syncProgressProvider)
            .setState(SyncProgress{.stage = SyncStage::products, .done = 1500, .total = 4200, .running = true,
                                   .pageSize = 500});
        pump();
        EXPECT_TRUE(banners->syncStrip()->isVisible());
        saveStatusShot(banners, QStringLiteral("banner_sync"), language);
        // No longer running but with an error, which switches the strip from the counter to its
        // failure form.
        container->read(syncProgressProvider).setState(SyncProgress{.error = QStringLiteral("timeout")});
        pump();
        saveStatusShot(banners, QStringLiteral("banner_sync_failed"), language);
    }
}

}  // namespace
}  // namespace vyk::test

namespace vyk::test {
namespace {

TEST_F(StatusScreensTest, SignInAgainWithUnpaidLinesAsksFirst) {
    QStringList went;
    container->read(rootNavigationProvider)->mount([&](const QString& location) { went << location; });
    // A single line in the sale is enough to bring up the question. With an empty cart the same
    // action signs out without asking, as the next test shows.
    SaleLine line;
    line.id = QStringLiteral("L1");
    line.productName = QStringLiteral("Nước suối");
    line.quantity = Decimal(1);
    auto& sale = container->read(currentSaleProvider);
    sale.document().details = {line};
    sale.bump();
    auto* banners = new StatusBanners(*container, &window);
    showPage(banners);
    container->read(authTokenProvider).set(QStringLiteral("bearer-token-123456"));
    container->read(sessionRejectedProvider).mark();
    ASSERT_TRUE(waitUntil([&] { return dialog(QStringLiteral("SessionExpiredDialog")) != nullptr; }));
    // The expired-session dialog is closed first because the way under test starts from the button
    // on the banner beneath it.
    clickAt(inDialog<QWidget>(QStringLiteral("SessionExpiredLater")));
    ASSERT_TRUE(waitUntil([&] { return dialog(QStringLiteral("SessionExpiredDialog")) == nullptr; }));

    // Declined: the sale and the session stay.
    for (const QString& language : pictureLanguages()) {
        LanguageScope scope(language);
        clickAt(banners->findChild<QWidget*>(QStringLiteral("SessionExpiredBannerButton")));
        ASSERT_TRUE(waitUntil([&] { return inDialog<QWidget>(QStringLiteral("v1ConfirmNo")) != nullptr; }));
        saveStatusShot(&window, QStringLiteral("relogin_confirm"), language);
        clickAt(inDialog<QWidget>(QStringLiteral("v1ConfirmNo")));
        pump(10);
        EXPECT_TRUE(container->read(sessionProvider).state().has_value());
        EXPECT_TRUE(went.isEmpty());
    }

    // Confirmed: signed out to the sign-in page.
    clickAt(banners->findChild<QWidget*>(QStringLiteral("SessionExpiredBannerButton")));
    ASSERT_TRUE(waitUntil([&] { return inDialog<QWidget>(QStringLiteral("v1ConfirmYes")) != nullptr; }));
    clickAt(inDialog<QWidget>(QStringLiteral("v1ConfirmYes")));
    ASSERT_TRUE(waitUntil([&] { return !container->read(sessionProvider).state().has_value(); }));
    // Compares the whole list, so it also proves that navigation happened exactly once and that
    // none of the declined rounds added an entry.
    EXPECT_EQ(went, QStringList{QStringLiteral("/login")});
    // The strip goes away with the session, even though the refusal was never cleared by a new
    // token.
    EXPECT_FALSE(banners->sessionStrip()->isVisible());
}

TEST_F(StatusScreensTest, SignInAgainWithAnEmptyCartSignsOutAtOnce) {
    QStringList went;
    container->read(rootNavigationProvider)->mount([&](const QString& location) { went << location; });
    // Can be awaited directly because no question is expected. If one did open, nobody here would
    // answer it and the task wouldn't finish.
    auto done = awaitTask(confirmAndRelogin(&window, *container));
    ASSERT_TRUE(done.finished);
    EXPECT_FALSE(container->read(sessionProvider).state().has_value());
    EXPECT_EQ(went, QStringList{QStringLiteral("/login")});
}

}  // namespace
}  // namespace vyk::test


namespace vyk::test {
namespace {

TEST_F(StatusScreensTest, SignInOffersEachReleaseOnceAndBlocksLoginWhenRequired) {
    container->read(sessionProvider).set(std::nullopt);
    LanguageScope scope(QStringLiteral("en"));
    auto* login = new LoginScreen(*container, LoginScreen::Navigation{});
    showPage(login);
    // The first frame starts the check; the release is offered once.
    ASSERT_TRUE(waitUntil([&] { return dialog(QStringLiteral("AppUpdateDialog")) != nullptr; }));
    pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return dialog(QStringLiteral("AppUpdateDialog")) == nullptr; }));
    // The second check finds the same build 120 again, and a release already offered on this
    // screen must not bring the dialog back.
    ASSERT_TRUE(awaitTask(updates->check(false)).finished);
    pump(10);
    EXPECT_EQ(dialog(QStringLiteral("AppUpdateDialog")), nullptr);
    // Build 118 is old but still allowed with minBuild 0, so signing in stays possible after the
    // offer is dismissed.
    EXPECT_TRUE(login->loginButton()->isEnabled());
    EXPECT_FALSE(login->updateNowButton()->isVisible());
}

TEST_F(StatusScreensTest, SignInWithARequiredReleaseDisablesLogin) {
    updates = statusUpdateController(119);
    extraOverrides = {appUpdateProvider.overrideWithValue(updates)};
    container.reset();
    container = std::make_unique<ProviderContainer>(overrides());
    for (const QString& language : pictureLanguages()) {
        LanguageScope scope(language);
        while (QWidget* top = V1OverlayStack::of(&window)->top()) delete top;
        // The release is the same in each pass, yet the dialog must come up again: what has been
        // offered is remembered per sign-in screen, not across them.
        auto* login = new LoginScreen(*container, LoginScreen::Navigation{});
        showPage(login);
        ASSERT_TRUE(waitUntil([&] { return dialog(QStringLiteral("AppUpdateDialog")) != nullptr; }));
        EXPECT_FALSE(login->loginButton()->isEnabled());
        EXPECT_TRUE(login->updateNowButton()->isVisible());
        saveStatusShot(&window, QStringLiteral("sign_in_update_required"), language);
    }
}

}  // namespace
}  // namespace vyk::test
