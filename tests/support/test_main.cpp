// The main of every test executable: fixes the environment tests rely on
// (offscreen widgets, Vietnam's time zone) and creates the Qt application.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThreadPool>
#include <cstdlib>
#include <ctime>

#include <string_view>

#include "hardware/printer/async_bounds.h"
#include "support/loopback_defaults.h"
#include "support/screen_pictures.h"

int main(int argc, char** argv) {
    // Set here as well as by CTest so a test binary run by hand behaves alike;
    // offscreen options CTest gives (a config file of screens) are kept.
    const char* platform = getenv("QT_QPA_PLATFORM");
    if (!platform || std::string_view(platform).rfind("offscreen", 0) != 0) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TZ", "Asia/Ho_Chi_Minh", 1);
    tzset();
    // No test may reach the user's keyring: the session bus leads nowhere, so
    // the keychain fails unless a test brings a storage of its own.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vyk-test-bus", 1);
    ::testing::InitGoogleTest(&argc, argv);
    // Every picture a test draws is drawn in each of the three languages.
    vyk::test::installPictureLanguageCheck();
    // Tests talk to this computer only: every container starts on server
    // addresses of 127.0.0.1, and a request anywhere else fails the test unsent.
    vyk::ProviderContainer::setProcessOverrides({vyk::test::loopbackApiConfigOverride()});
    vyk::setOutboundCheck(vyk::test::thisComputerOnly());
    QApplication application(argc, argv);
    const int result = RUN_ALL_TESTS();
    // A test may end while work it started still runs on a thread of its own
    // or in the shared pool; it ends, and what it left to delete is deleted,
    // while the application object is still there.
    vyk::waitForWorkerThreads(std::chrono::seconds(10));
    QThreadPool::globalInstance()->waitForDone(10000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
