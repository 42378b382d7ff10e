// The whole application at a counter-mode store of the demo store: a manager
// signs in, the terminal restarts into the counter lock, people take the
// counter by keyboard with PINs and staff cards, a temporary PIN is replaced,
// five wrong PINs lock PIN entry, and without the server the staff bundle
// opens the counter and keeps each attempt for the next report.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include "application/counter/counter_lock_texts.h"
#include "application/providers/counter_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/session_providers.h"
#include "core/app_log.h"
#include "core/log_test_support.h"
#include "data/local/pos_database.h"
#include "domain/json.h"
#include "domain/secure/memory_secure_storage.h"
#include "support/demo/demo_store.h"
#include "support/fake_web_service.h"
#include "ui/app_root.h"
#include "ui/app_router.h"
#include "ui/screens/counter/counter_gate.h"
#include "ui/screens/counter/counter_lock_overlay.h"
#include "ui/screens/counter/counter_lock_screen.h"
#include "ui/screens/location/location_card.h"
#include "ui/screens/location/location_select_screen.h"
#include "ui/screens/login/login_screen.h"
#include "ui/screens/shift/start_shift_screen.h"
#include "ui/shell_test_support.h"
#include "ui/widgets/counter_operator_bar.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/pin_pad.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_text_input.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

using test::press;
using test::waitUntil;

/// The pad key a digit sits on: column and row.
QPoint counterAppKeyPlace(QChar digit) {
    if (digit == u'0') return QPoint(1, 3);
    const int n = digit.digitValue() - 1;
    return QPoint(n % 3, n / 3);
}

/// The counter's day in each of the three languages, for its pictures.
class CounterAppTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppLog::install(sink);
        service = std::make_unique<test::FakeWebService>();
        store = std::make_unique<test::DemoStore>(*service, test::DemoStore::builtInSeed());
        port = service->port();
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
    }
    void TearDown() override {
        root.reset();
        AppLog::reset();
    }

    void startApp() {
        root.reset();
        AppRoot::Options options;
        options.installLog = false;
        auto offset = clockOffset;
        options.overrides = {
            databaseProvider.overrideWithValue(database), counterSecureStorageProvider.overrideWithValue(keyring),
            counterClockProvider.overrideWithValue(
                std::function<DateTime()>([offset] { return DateTime::now().addSeconds(*offset); }))};
        root = std::make_unique<AppRoot>(QStringList{QStringLiteral("--api-base=http://127.0.0.1:") +
                                                     QString::number(port) + QStringLiteral("/api/")},
                                         options);
        root->resize(1280, 800);
        root->show();
        ASSERT_TRUE(waitUntil([&] { return root->started(); }, 15000));
    }
    QString path() const { return root->router() ? root->router()->currentPath() : QString(); }
    ProviderContainer& container() { return *root->container(); }
    std::optional<CounterOperator> atCounter() { return container().read(counterOperatorNotifierProvider).state(); }

    /// Presses one digit on the pad by arrows and Enter.
    void digitByArrows(QChar digit) {
        QWidget* focused = QApplication::focusWidget();
        if (!focused || !focused->objectName().startsWith(QStringLiteral("counter-pin-key-")) ||
            focused->objectName().endsWith(QStringLiteral("clear"))) {
            test::pressFocused(Qt::Key_Down);
            focused = QApplication::focusWidget();
        }
        ASSERT_TRUE(focused && focused->objectName().startsWith(QStringLiteral("counter-pin-key-")));
        QPoint at = counterAppKeyPlace(focused->objectName().back());
        const QPoint to = counterAppKeyPlace(digit);
        for (; at.x() < to.x(); at.rx()++) test::pressFocused(Qt::Key_Right);
        for (; at.x() > to.x(); at.rx()--) test::pressFocused(Qt::Key_Left);
        for (; at.y() < to.y(); at.ry()++) test::pressFocused(Qt::Key_Down);
        for (; at.y() > to.y(); at.ry()--) test::pressFocused(Qt::Key_Up);
        ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("counter-pin-key-") + digit);
        test::pressFocused(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    }
    /// The lock may go once it unlocked: it is watched through a QPointer.
    void pinByArrows(CounterLockScreen* screen, const QString& pin) {
        QPointer<CounterLockScreen> watched(screen);
        for (QChar d : pin) digitByArrows(d);
        waitUntil([&] { return !watched || !watched->state().busy() || !watched->isVisible(); }, 15000);
        test::pump(5);
    }
    /// A card reader types into the lock: its keys arrive wherever the focus is.
    void swipe(CounterLockScreen* screen, const QString& card) {
        QWidget* target = QApplication::focusWidget();
        if (!target || !screen->isAncestorOf(target)) target = screen;
        test::typeText(target, QStringLiteral("%") + card + QStringLiteral("?"));
        press(target, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    }
    CounterOperatorBar* bar() { return root->findChild<CounterOperatorBar*>(); }
    /// Presses "Switch person" by keyboard; the open lock.
    CounterLockScreen* switchPerson() {
        V1Button* button = bar()->switchButton();
        button->setFocus(Qt::TabFocusReason);
        press(button, Qt::Key_Return);
        CounterLockOverlay* overlay = nullptr;
        waitUntil([&] { return (overlay = CounterLockOverlay::openOver(root.get())) != nullptr; });
        if (!overlay) return nullptr;
        // Past its fade-in.
        waitUntil([&] { return overlay->graphicsEffect() == nullptr; }, 2000);
        // The offscreen platform drops the window's activation when a focused
        // page goes; a desktop keeps it.
        QApplication::setActiveWindow(root.get());
        overlay->screen()->setFocus();
        return overlay->screen();
    }
    void waitForNoOverlay() {
        ASSERT_TRUE(waitUntil([&] { return CounterLockOverlay::openOver(root.get()) == nullptr; }, 15000));
    }
    QStringList logLines() {
        AppLog::flush();
        test::pump();
        return sink->lines();
    }
    void stopStore() {
        store.reset();
        service.reset();
    }

    test::LanguageScope english{QStringLiteral("en")};
    QTemporaryDir dir;
    std::shared_ptr<testing::CapturingLogSink> sink = std::make_shared<testing::CapturingLogSink>();
    std::unique_ptr<test::FakeWebService> service;
    std::unique_ptr<test::DemoStore> store;
    quint16 port = 0;
    std::shared_ptr<db::PosDatabase> database;
    std::shared_ptr<MemorySecureStorage> keyring = std::make_shared<MemorySecureStorage>();
    std::shared_ptr<std::int64_t> clockOffset = std::make_shared<std::int64_t>(0);
    std::unique_ptr<AppRoot> root;
};

TEST_P(CounterAppTest, PeopleTakeTheCounterByPinAndCardOnlineAndOffline) {
    startApp();
    ASSERT_TRUE(test::storeDeviceLanguage(container(), QString::fromLatin1(GetParam())));
    auto* login = qobject_cast<LoginScreen*>(root->router()->currentPage());
    ASSERT_NE(login, nullptr);
    test::typeText(login->contactInput()->lineEdit(), QStringLiteral("quanly"));
    test::typeText(login->passwordInput()->lineEdit(), store->signIn().password);
    test::typeText(login->accessCodeInput()->lineEdit(), store->signIn().domain);
    press(login->accessCodeInput()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return path() == QLatin1String("/location"); }, 15000));
    auto* location = qobject_cast<LocationSelectScreen*>(root->router()->currentPage());
    ASSERT_TRUE(waitUntil([&] { return location->listState() == LocationSelectScreen::ListState::loaded; }));
    LocationCard* shop = nullptr;
    for (auto* card : location->cards())
        if (card->location().locationName == QStringLiteral("Tạp hóa Minh Anh")) shop = card;
    ASSERT_NE(shop, nullptr);
    shop->setFocus();
    press(shop, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return path() == QLatin1String("/pos"); }, 15000));
    ASSERT_TRUE(waitUntil([&] { return container().read(counterDeviceSessionActiveProvider).state(); }, 15000));

    // A restart comes back from the device session, into the counter lock.
    startApp();
    ASSERT_TRUE(waitUntil([&] { return path() == QLatin1String("/pos"); }, 15000));
    auto embeddedLock = [&]() -> CounterLockScreen* {
        CounterGate* gate = root->findChild<CounterGate*>();
        return gate ? gate->lockScreen() : nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return embeddedLock() && embeddedLock()->isVisible(); }, 15000));
    test::pump(20);
    CounterLockScreen* lock = embeddedLock();
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->state().title(), counter_text::openCounter());
    test::saveShellScreen(root.get(), QStringLiteral("counter_open_counter"));
    lock->setFocus();
    pinByArrows(lock, QStringLiteral("2222"));
    ASSERT_TRUE(waitUntil([&] { return atCounter().has_value(); }, 15000));
    EXPECT_EQ(atCounter()->userName, QStringLiteral("quanly"));
    StartShiftScreen* shift = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (shift = root->findChild<StartShiftScreen*>()) && shift->isVisible(); }, 15000));
    // The keyboard goes on in the opening cash, with no click in between.
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == shift->amountField(); }, 5000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus") << " "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string());
    test::saveShellScreen(root.get(), QStringLiteral("counter_unlocked_start_shift"));
    ASSERT_TRUE(test::openShiftByKeys(root.get()));
    ASSERT_TRUE(waitUntil([&] { return bar() && bar()->isVisible(); }));
    EXPECT_EQ(bar()->nameLabel()->text(), QStringLiteral("Trần Thị Quản Lý"));
    EXPECT_EQ(bar()->roleLabel()->text(), QStringLiteral("Quản lý"));

    // The owner's card.
    CounterLockScreen* sw = switchPerson();
    ASSERT_TRUE(sw);
    swipe(sw, QStringLiteral("CARD0001"));
    waitForNoOverlay();
    EXPECT_EQ(atCounter()->userName, QStringLiteral("owner"));
    EXPECT_TRUE(waitUntil([&] {
        return PosSnackBar::currentText(root.get()) == counter_text::counterSwitched(QStringLiteral("Nguyễn Văn Chủ"));
    }));

    // The cashier's temporary PIN, then a new one twice.
    sw = switchPerson();
    ASSERT_TRUE(sw);
    sw->setFocus();
    pinByArrows(sw, QStringLiteral("3333"));
    ASSERT_EQ(sw->state().phase(), CounterPinPhase::newPin);
    pinByArrows(sw, QStringLiteral("5678"));
    pinByArrows(sw, QStringLiteral("5678"));
    waitForNoOverlay();
    EXPECT_EQ(atCounter()->userName, QStringLiteral("thungan"));

    // Five wrong PINs lock PIN entry.
    sw = switchPerson();
    ASSERT_TRUE(sw);
    sw->setFocus();
    for (int i = 0; i < 5; ++i) pinByArrows(sw, QStringLiteral("9090"));
    ASSERT_TRUE(sw->state().locked());
    EXPECT_FALSE(sw->pad()->padEnabled());
    test::saveShellScreen(root.get(), QStringLiteral("counter_locked"));

    // Without the server, past the lock: the manager's card opens from the bundle.
    stopStore();
    *clockOffset = 301;
    swipe(sw, QStringLiteral("CARD0002"));
    waitForNoOverlay();
    EXPECT_EQ(atCounter()->userName, QStringLiteral("quanly"));

    sw = switchPerson();
    ASSERT_TRUE(sw);
    ASSERT_TRUE(waitUntil([&] { return sw->bannerShown(); }, 15000));
    test::saveShellScreen(root.get(), QStringLiteral("counter_offline"));
    sw->setFocus();
    pinByArrows(sw, QStringLiteral("2222"));
    waitForNoOverlay();
    EXPECT_EQ(atCounter()->userName, QStringLiteral("quanly"));

    // The offline unlocks wait in the store's lockout for the next report.
    const OfflineLockoutState kept = container().read(counterOfflineDeskProvider)->loadLockout();
    int successes = 0;
    for (const CounterOfflineEvent& event : kept.pending) successes += event.kind == QLatin1String("success");
    if (kept.outbox)
        for (const CounterOfflineEvent& event : kept.outbox->events) successes += event.kind == QLatin1String("success");
    EXPECT_EQ(successes, 2);

    const QString log = logLines().join(QLatin1Char('\n'));
    // Cards by their text; PINs as the request fields that would carry them.
    for (const char* secret : {"CARD0001", "CARD0002", "\"pin\":", "newPin", "tempPin"})
        EXPECT_FALSE(log.contains(QString::fromLatin1(secret))) << secret;
}

INSTANTIATE_TEST_SUITE_P(Languages, CounterAppTest, ::testing::Values("vi", "en", "fr"));

}  // namespace
}  // namespace vyk
