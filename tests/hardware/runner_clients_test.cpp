/*
 * Runs the touch keyboard, minimize and installer clients against an in-process messenger that
 * plays the runner. SetUp hands that messenger to the clients, serve() puts a channel with a
 * scripted answer on it, and waitForTask sees the client's coroutine through to its result. The
 * tests then look at the recorded calls, the warnings queued in AppLog, or the exception that came
 * out. The clients fail differently: keyboard and minimize turn runner errors and missing channels
 * into warnings, while the installer throws them to its caller. Messenger, drivers and log are
 * global, so TearDown resets them.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QWidget>
#include <QWindow>
#include <functional>

#include "core/app_log.h"
#include "core/log_test_support.h"
#include "hardware/app_installer.h"
#include "hardware/minimize_app_window.h"
#include "hardware/runner_channel.h"
#include "hardware/touch_keyboard.h"
#include "in_process_messenger.h"
#include "method_channel.h"
#include "wait_for_task.h"

namespace vyk {
namespace {

using channels::EncodableValue;
using channels::MethodCall;
using channels::MethodResponder;

/// A runner in the same process: its channels answer as the test says, and
/// the application's clients reach it as the runner's messenger.
class RunnerClientsTest : public ::testing::Test {
protected:
    using Answer = std::function<void(const MethodCall&, MethodResponder)>;

    void SetUp() override {
        // warnings() reads AppLog's queue, so the log has to be in place before a client runs.
        AppLog::install(std::make_shared<testing::CapturingLogSink>(), {}, std::chrono::hours(1));
        setRunnerMessenger(messenger.abi());
    }
    void TearDown() override {
        // The messenger is a fixture member and dies with it, so the global pointer to it must be
        // cleared here.
        setRunnerMessenger(nullptr);
        // With a null driver the facades talk to the runner channel; a fake left in place would
        // answer for later tests.
        TouchKeyboard::setDriver(nullptr);
        AppInstaller::setDriver(nullptr);
        AppLog::reset();
    }

    /// Serves `channel` in the runner; every call is recorded.
    void serve(const std::string& channel, Answer answer) {
        auto server = std::make_unique<channels::MethodChannel>(messenger.abi(), channel);
        server->setMethodCallHandler([this, answer](const MethodCall& call, MethodResponder responder) {
            // Recorded before answering, so a call counts even when the answer is an error or is
            // held back.
            calls.push_back(call);
            answer(call, responder);
        });
        // The channel is served for as long as it stays in this vector. After servers.clear() a
        // client finds the channel missing, which several tests rely on.
        servers.push_back(std::move(server));
    }

    static Answer replies(EncodableValue value) {
        // The lambda owns a copy of the value, so one Answer can serve repeated calls. A default
        // EncodableValue still counts as success, with a null result.
        return [value](const MethodCall&, MethodResponder responder) { responder.success(value); };
    }
    static Answer fails(std::string code, std::string message) {
        return [code, message](const MethodCall&, MethodResponder responder) { responder.error(code, message); };
    }

    /// The warnings logged, as "tag|message|error".
    static QStringList warnings() {
        QStringList result;
        for (const LogRecord& record : AppLog::queuedRecords()) {
            // Records of other levels are skipped, so an empty list says only that nothing was
            // logged as a warning.
            if (record.level == LogLevel::Warn) result << record.tag + u'|' + record.message + u'|' + record.error;
        }
        return result;
    }

    // Declared before servers, so it is destroyed after the channels built on its abi().
    channels::InProcessMessenger messenger;
    std::vector<std::unique_ptr<channels::MethodChannel>> servers;
    std::vector<MethodCall> calls;
};

TEST_F(RunnerClientsTest, TouchKeyboardShowCallsTheRunner) {
    serve("vyk_pos/touch_keyboard", replies(true));
    EXPECT_TRUE(TouchKeyboard::isSupported());
    testing::waitForTask(TouchKeyboard::show());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "show");
    EXPECT_TRUE(calls[0].arguments.isNull());
    EXPECT_TRUE(warnings().isEmpty());
}

TEST_F(RunnerClientsTest, TouchKeyboardFailuresAreLoggedNotThrown) {
    serve("vyk_pos/touch_keyboard", fails("com_failed", "no keyboard"));
    EXPECT_NO_THROW(testing::waitForTask(TouchKeyboard::show()));
    // From here the channel itself is gone, a different failure from a runner that answers with an
    // error.
    servers.clear();
    EXPECT_NO_THROW(testing::waitForTask(TouchKeyboard::show()));
    // The log is not reinstalled between the two calls, so both warnings are present, in call
    // order and with different messages.
    EXPECT_EQ(warnings(), (QStringList{
                              QStringLiteral("core|touch keyboard show failed|vyk::PlatformChannelError: com_failed: "
                                             "no keyboard"),
                              QStringLiteral("core|touch keyboard channel missing|vyk::MissingChannelError: no "
                                             "implementation found for method show on channel vyk_pos/touch_keyboard"),
                          }));
}

TEST_F(RunnerClientsTest, AnUnreadableReplyReachesTheCaller) {
    // The handler is set on the raw messenger because a MethodChannel would encode a well-formed
    // reply.
    messenger.abi()->setHandler(
        messenger.abi(), "vyk_pos/touch_keyboard",
        [](const std::uint8_t*, std::size_t, VykBinaryReply reply, void* replyData, void*) {
            const std::uint8_t truncated[] = {0, 3, 1};
            // The bytes live on this handler's stack, so they must be used or copied before reply
            // returns.
            reply(truncated, sizeof truncated, replyData);
        },
        nullptr);
    // Unlike a runner error or a missing channel, a reply that cannot be decoded is not turned
    // into a warning.
    EXPECT_THROW(testing::waitForTask(TouchKeyboard::show()), channels::CodecError);
}

TEST_F(RunnerClientsTest, MinimizeFallsBackUnlessTheRunnerAnswersTrue) {
    struct Case {
        const char* name;
        std::optional<Answer> answer;  // none: the runner does not offer the channel
        bool fallback;
        QStringList warnings;
    };
    // Only a true answer spares the fallback. False and null lead to it silently; a missing
    // channel or a runner error leads to it with one warning.
    const Case cases[] = {
        {"true", replies(true), false, {}},
        {"false", replies(false), true, {}},
        {"absent", replies(EncodableValue()), true, {}},
        {"missing",
         std::nullopt,
         true,
         {QStringLiteral("ui|window channel missing|vyk::MissingChannelError: no implementation found for method "
                         "minimize on channel vyk_pos/window")}},
        {"error",
         fails("no_window", "gone"),
         true,
         {QStringLiteral("ui|native minimize failed|vyk::PlatformChannelError: no_window: gone")}},
    };
    for (const Case& c : cases) {
        servers.clear();
        // A new log for each case; otherwise the warning from "missing" would also show up in the
        // comparison for "error".
        AppLog::install(std::make_shared<testing::CapturingLogSink>(), {}, std::chrono::hours(1));
        if (c.answer) serve("vyk_pos/window", *c.answer);
        int fallbacks = 0;
        testing::waitForTask(minimizeAppWindow([&fallbacks] { ++fallbacks; }));
        // Counting, rather than setting a flag, also catches a fallback that runs twice.
        EXPECT_EQ(fallbacks, c.fallback ? 1 : 0) << c.name;
        EXPECT_EQ(warnings(), c.warnings) << c.name;
    }
}

TEST_F(RunnerClientsTest, AFailedFallbackIsLogged) {
    serve("vyk_pos/window", replies(false));
    // The runner's false leads to the fallback, whose exception must end up in the log: if it left
    // the task, it would fail this test.
    testing::waitForTask(minimizeAppWindow([] { throw std::runtime_error("no window manager"); }));
    EXPECT_EQ(warnings(),
              QStringList{QStringLiteral("ui|window minimize failed|std::runtime_error: no window manager")});
}

TEST_F(RunnerClientsTest, TheWindowManagerMinimisesTheTopLevelWindow) {
    QWidget window;
    // The widget has no window handle until it is shown, and the check below dereferences that
    // handle.
    window.show();
    minimizeThroughWindowManager();
    EXPECT_TRUE(window.windowHandle()->windowStates().testFlag(Qt::WindowMinimized));
}

TEST_F(RunnerClientsTest, LaunchInstallerSendsThePathAndTheSilentArguments) {
    serve("vyk_pos/app_update", replies(true));
    EXPECT_TRUE(testing::waitForTask(AppInstaller::launch(QStringLiteral("C:\\Temp\\VYK POS setup.exe"))));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "launchInstaller");
    // The path travels without added quotes despite its spaces, and the switches go as one string,
    // not as a list.
    EXPECT_EQ(calls[0].arguments,
              EncodableValue(channels::EncodableMap{
                  {EncodableValue("path"), EncodableValue("C:\\Temp\\VYK POS setup.exe")},
                  {EncodableValue("args"), EncodableValue("/SILENT /SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS "
                                                          "/FROMAPP=1")},
              }));
}

TEST_F(RunnerClientsTest, LaunchInstallerResultsAndErrors) {
    serve("vyk_pos/app_update", replies(EncodableValue()));
    // A null result reads as false, not as an error.
    EXPECT_FALSE(testing::waitForTask(AppInstaller::launch(QStringLiteral("a.exe"))));

    servers.clear();
    serve("vyk_pos/app_update", fails("launch_failed", "ShellExecuteExW failed, Win32 error 2"));
    try {
        testing::waitForTask(AppInstaller::launch(QStringLiteral("missing.exe")));
        // Reached only if launch returns normally. The try block is used instead of EXPECT_THROW
        // so that the code and message can be examined.
        ADD_FAILURE() << "no error";
    } catch (const PlatformChannelError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("launch_failed"));
        EXPECT_EQ(error.message(), QStringLiteral("ShellExecuteExW failed, Win32 error 2"));
    }

    servers.clear();
    EXPECT_THROW(testing::waitForTask(AppInstaller::launch(QStringLiteral("a.exe"))), MissingChannelError);
    // Having no messenger at all gives the same error as a messenger without the channel.
    setRunnerMessenger(nullptr);
    EXPECT_THROW(testing::waitForTask(AppInstaller::launch(QStringLiteral("a.exe"))), MissingChannelError);
}

TEST_F(RunnerClientsTest, AReplyGivenLaterResumesTheCaller) {
    std::optional<MethodResponder> later;
    serve("vyk_pos/app_update", [&later](const MethodCall&, MethodResponder responder) { later = responder; });
    QCoro::Task<bool> launching = AppInstaller::launch(QStringLiteral("a.exe"));
    // No event loop has run yet, so this also shows that launch sends its call at once instead of
    // waiting to be awaited.
    ASSERT_TRUE(later);
    later->success(true);
    // QCoro tasks can be moved but not copied.
    EXPECT_TRUE(testing::waitForTask(std::move(launching)));
}

TEST_F(RunnerClientsTest, FacadesUseTheirDriver) {
    struct FakeInstaller : AppInstallerDriver {
        QCoro::Task<bool> launch(QString path) override {
            launched = path;
            co_return true;
        }
        QString launched;
    };
    auto fake = std::make_shared<FakeInstaller>();
    AppInstaller::setDriver(fake);
    // No channel is served here, so a launch that bypassed the driver would throw
    // MissingChannelError.
    EXPECT_TRUE(testing::waitForTask(AppInstaller::launch(QStringLiteral("b.exe"))));
    EXPECT_EQ(fake->launched, QStringLiteral("b.exe"));
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace vyk
