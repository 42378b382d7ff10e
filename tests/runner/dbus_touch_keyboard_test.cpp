// The touch keyboard over a private session bus: onboard running, onboard
// started on demand, the phone shell's keyboard, and none at all.
#include "dbus_touch_keyboard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using vyk::runner::DBusTouchKeyboard;
using vyk::runner::TouchKeyboardResult;

/// A dbus-daemon of our own on a socket in a temporary folder.
class PrivateBus {
public:
    // Waits up to 5 seconds for the daemon to start and 10 for its first output. A timeout leaves
    // _address empty, which isRunning() reports as not running.
    PrivateBus() {
        // --nofork keeps the daemon as this QProcess's direct child, so the destructor can end it.
        // --print-address=1 writes the address clients must use to standard output.
        _process.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                        QStringLiteral("--address=unix:path=") + _folder.filePath(QStringLiteral("bus"))});
        if (_process.waitForStarted(5000) && _process.waitForReadyRead(10000)) {
            _address = QString::fromUtf8(_process.readLine()).trimmed();
        }
    }
    ~PrivateBus() {
        // Qt keeps connection names for the whole process, and connectToBus() returns the existing
        // connection for a known name. Without this, the next test's "runner" would still point at
        // this test's dead bus.
        for (const QString& name : _connections) QDBusConnection::disconnectFromBus(name);
        _process.terminate();
        if (!_process.waitForFinished(5000)) {
            _process.kill();
            _process.waitForFinished(5000);
        }
    }
    bool isRunning() const { return !_address.isEmpty(); }

    /// A connection of its own (a separate bus client) under `name`.
    QDBusConnection connect(const QString& name) {
        // The name is remembered so that the destructor can drop it.
        _connections << name;
        return QDBusConnection::connectToBus(_address, name);
    }

private:
    QTemporaryDir _folder;
    QProcess _process;
    QString _address;
    QStringList _connections;
};

// Q_CLASSINFO sets the interface name under which the slots are exported. Without it Qt derives
// one from the class name, and a call addressed to org.onboard.Onboard.Keyboard would not match.
class FakeOnboard : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.onboard.Onboard.Keyboard")
public:
    int shows = 0;
public slots:
    void Show() { ++shows; }
};

class FakePhoneKeyboard : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "sm.puri.OSK0")
public:
    // Keeps the arguments in call order, so a test can tell one SetVisible(true) from repeated or
    // opposite calls.
    QList<bool> visibility;
public slots:
    void SetVisible(bool visible) { visibility << visible; }
};

class TouchKeyboardOverDBus : public testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs against an empty
    // address.
    void SetUp() override { ASSERT_TRUE(_bus.isRunning()) << "dbus-daemon did not start"; }

    /// Offers `object` as `service` at `path` from a second bus client.
    void offer(const QString& service, const QString& path, QObject* object) {
        QDBusConnection provider = _bus.connect(QStringLiteral("provider-") + service);
        // The object is registered before the service name is claimed, so a client that sees the
        // name also finds the object. A failed assertion leaves this helper, not the calling test.
        ASSERT_TRUE(provider.registerObject(path, object, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(provider.registerService(service));
    }

    // Returns the answer, or nullopt after 10 seconds without one. The fakes live on this thread,
    // so their slots run while the loop processes events; a plain sleep would keep them from
    // answering.
    static std::optional<TouchKeyboardResult> show(DBusTouchKeyboard& keyboard) {
        std::optional<TouchKeyboardResult> result;
        keyboard.show([&result](const TouchKeyboardResult& answer) { result = answer; });
        QDeadlineTimer deadline(10000);
        while (!result && !deadline.hasExpired()) vyk::test::processEventsWaiting(20);
        return result;
    }

    PrivateBus _bus;
    int _starts = 0;
};

TEST_F(TouchKeyboardOverDBus, ShowsARunningOnboard) {
    FakeOnboard onboard;
    offer(QStringLiteral("org.onboard.Onboard"), QStringLiteral("/org/onboard/Onboard/Keyboard"), &onboard);
    // The comma expression counts the start and then returns false, so an unwanted start shows up
    // in _starts.
    DBusTouchKeyboard keyboard(_bus.connect(QStringLiteral("runner")), [this] { return ++_starts, false; });
    const auto result = show(keyboard);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->shown);
    EXPECT_FALSE(result->errorCode.has_value());
    EXPECT_EQ(onboard.shows, 1);
    EXPECT_EQ(_starts, 0) << "a running onboard is not started again";
}

TEST_F(TouchKeyboardOverDBus, StartsOnboardAndAsksAgainUntilItAnswers) {
    FakeOnboard onboard;
    // The started program takes a few tenths of a second to appear on the bus.
    DBusTouchKeyboard keyboard(_bus.connect(QStringLiteral("runner")), [&] {
        ++_starts;
        // The timer fires inside the wait in show(), while onboard and the fixture are still alive
        // for the captured references. Until then the service name has no owner, so earlier
        // requests cannot reach the fake.
        QTimer::singleShot(350, [&] {
            offer(QStringLiteral("org.onboard.Onboard"), QStringLiteral("/org/onboard/Onboard/Keyboard"), &onboard);
        });
        return true;
    });
    const auto result = show(keyboard);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->shown);
    EXPECT_EQ(_starts, 1);
    // Several requests may have been made, but one Show() arrives, and the program was started
    // once.
    EXPECT_EQ(onboard.shows, 1);
}

TEST_F(TouchKeyboardOverDBus, FallsBackToThePhoneKeyboard) {
    FakePhoneKeyboard phone;
    offer(QStringLiteral("sm.puri.OSK0"), QStringLiteral("/sm/puri/OSK0"), &phone);
    // Returning false says that onboard could not be started, which leads on to the phone
    // keyboard.
    DBusTouchKeyboard keyboard(_bus.connect(QStringLiteral("runner")), [] { return false; });
    const auto result = show(keyboard);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->shown);
    EXPECT_EQ(phone.visibility, QList<bool>{true});
}

TEST_F(TouchKeyboardOverDBus, SaysWhatItLookedForWhenThereIsNone) {
    DBusTouchKeyboard keyboard(_bus.connect(QStringLiteral("runner")), [] { return false; });
    const auto result = show(keyboard);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->shown);
    EXPECT_EQ(result->errorCode, "no_keyboard");
    // The message has to name both D-Bus services and the program, so a reader can tell what was
    // tried.
    for (const char* looked : {"org.onboard.Onboard", "onboard", "sm.puri.OSK0"}) {
        EXPECT_NE(result->errorMessage.find(looked), std::string::npos) << result->errorMessage;
    }
}

TEST_F(TouchKeyboardOverDBus, GivesUpOnAStartedOnboardThatNeverAnswers) {
    // The starter reports success but nothing joins the bus. The answer must still come within the
    // 10 seconds of show(), with no second start.
    DBusTouchKeyboard keyboard(_bus.connect(QStringLiteral("runner")), [this] { return ++_starts, true; });
    const auto result = show(keyboard);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->errorCode, "no_keyboard");
    EXPECT_EQ(_starts, 1);
}

}  // namespace

#include "dbus_touch_keyboard_test.moc"
#include "support/event_waits.h"
