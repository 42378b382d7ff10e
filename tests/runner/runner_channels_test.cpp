// The runner's channels as the application sees them: argument checks with
// their codes and texts, methods a channel does not offer, and what the
// services receive.
#include <gtest/gtest.h>

#include <QWidget>

#include "hotkey_channel.h"
#include "in_process_messenger.h"
#include "installer_launcher.h"
#include "raw_printer_service.h"
#include "runner_channel_client.h"
#include "runner_services.h"
#include "touch_keyboard_service.h"
#include "unsupported_installer_launcher.h"

namespace {

using vyk::channels::ByteList;
using vyk::channels::EncodableMap;
using vyk::channels::EncodableValue;
using vyk::channels::MethodReply;
using vyk::runner::PrinterState;

// Stands in for the printer system: it notes the jobs and answers from fixed data. The text in
// failure is returned by printRaw(), where an empty one counts as success.
struct RecordingPrinter : vyk::runner::RawPrinterService {
    std::vector<std::pair<std::string, ByteList>> jobs;
    std::string failure;

    std::vector<std::string> listPrinters() override { return {"Bếp", "Quầy"}; }
    std::string defaultPrinter() override { return "Quầy"; }
    PrinterState printerState(const std::string& name) override {
        // An unknown name gives a default state, which the application sees as a map holding just
        // found = false.
        if (name != "Quầy") return {};
        // The three numbers differ from one another, so a mix-up between fields would show in the
        // reply.
        return {.found = true, .offline = true, .attributes = 0x400, .status = 5, .jobs = 2};
    }
    std::string printRaw(const std::string& name, const ByteList& bytes) override {
        jobs.emplace_back(name, bytes);
        return failure;
    }
};

struct CountingKeyboard : vyk::runner::TouchKeyboardService {
    int shows = 0;
    void show(std::function<void(const vyk::runner::TouchKeyboardResult&)> done) override {
        ++shows;
        // Answers before show() returns, so the channel must cope with a callback that runs at
        // once.
        done(vyk::runner::TouchKeyboardResult::answer(true));
    }
};

class RunnerChannels : public testing::Test {
protected:
    RunnerChannels() {
        vyk::runner::RunnerServices::Parts parts;
        auto printer = std::make_unique<RecordingPrinter>();
        auto keyboard = std::make_unique<CountingKeyboard>();
        // The plain pointers are taken before the objects are moved into parts. Ownership goes to
        // RunnerServices, so they may be used only while it keeps its parts alive.
        _printer = printer.get();
        _keyboard = keyboard.get();
        parts.printer = std::move(printer);
        // This launcher refuses every valid request in the table below, so no installer is started
        // from the tests.
        parts.installer = std::make_unique<vyk::runner::UnsupportedInstallerLauncher>();
        parts.keyboard = std::move(keyboard);
        _services = std::make_unique<vyk::runner::RunnerServices>(_messenger.abi(), std::move(parts));
    }

    // Makes one call and waits for the reply. A missing reply is recorded as a failure and
    // replaced by a "no_answer" error, so the caller can go on comparing without reading an empty
    // optional.
    MethodReply call(const std::string& channel, const std::string& method, const EncodableValue& arguments = {}) {
        auto reply = vyk::test::callRunner(_messenger.abi(), channel, method, arguments);
        EXPECT_TRUE(reply.has_value()) << channel << " " << method << " never answered";
        return reply.value_or(MethodReply::error("no_answer", std::nullopt));
    }

    vyk::channels::InProcessMessenger _messenger;
    RecordingPrinter* _printer = nullptr;
    CountingKeyboard* _keyboard = nullptr;
    // Declared after _messenger and therefore destroyed before it, which keeps the messenger alive
    // while the services let go of it.
    std::unique_ptr<vyk::runner::RunnerServices> _services;
};

struct BadCall {
    const char* label;
    std::string channel;
    std::string method;
    // An empty pair of braces gives the default value, the same one callRunner() sends when no
    // arguments are passed.
    EncodableValue arguments;
    std::string code;
    std::string message;
};

TEST_F(RunnerChannels, RefuseBadArgumentsWithTheirCodeAndText) {
    const std::string printer = "vyk_pos/raw_printer";
    const std::string update = "vyk_pos/app_update";
    // A value of the wrong type is treated like a missing one: printer 3 gives "no_printer", just
    // as an empty name does, and path 1 gives "path is required". The last row passes the argument
    // checks and fails in the launcher, so its code is "launch_failed" instead of "bad_args".
    const std::vector<BadCall> cases = {
        {"state without a name", printer, "printerState", {}, "bad_args", "Thiếu tên máy in."},
        {"state with an empty name", printer, "printerState", "", "bad_args", "Thiếu tên máy in."},
        {"state with a number", printer, "printerState", 7, "bad_args", "Thiếu tên máy in."},
        {"print with a text", printer, "printRaw", "Quầy", "bad_args", "Thiếu tham số."},
        {"print without a printer", printer, "printRaw", EncodableMap{{"data", ByteList{1}}}, "no_printer",
         "Chưa chọn máy in."},
        {"print to an empty name", printer, "printRaw", EncodableMap{{"printer", ""}, {"data", ByteList{1}}},
         "no_printer", "Chưa chọn máy in."},
        {"print to a number", printer, "printRaw", EncodableMap{{"printer", 3}, {"data", ByteList{1}}}, "no_printer",
         "Chưa chọn máy in."},
        {"print without data", printer, "printRaw", EncodableMap{{"printer", "Quầy"}}, "bad_args", "Thiếu tham số."},
        {"print text as data", printer, "printRaw", EncodableMap{{"printer", "Quầy"}, {"data", "ESC @"}}, "bad_args",
         "Thiếu tham số."},
        {"install without arguments", update, "launchInstaller", {}, "bad_args", "path is required"},
        {"install with a text", update, "launchInstaller", "/tmp/setup.exe", "bad_args", "path is required"},
        {"install without a path", update, "launchInstaller", EncodableMap{{"args", "/SILENT"}}, "bad_args",
         "path is required"},
        {"install with an empty path", update, "launchInstaller", EncodableMap{{"path", ""}}, "bad_args",
         "path is required"},
        {"install with a number path", update, "launchInstaller", EncodableMap{{"path", 1}}, "bad_args",
         "path is required"},
        {"install here", update, "launchInstaller",
         EncodableMap{{"path", "/tmp/setup.exe"}, {"args", "/SILENT /FROMAPP=1"}}, "launch_failed",
         "not supported on this platform"},
    };
    for (const BadCall& bad : cases) {
        const MethodReply reply = call(bad.channel, bad.method, bad.arguments);
        EXPECT_EQ(reply.kind, MethodReply::Kind::Error) << bad.label;
        EXPECT_EQ(reply.errorCode, bad.code) << bad.label;
        EXPECT_EQ(reply.errorMessage.value_or("<none>"), bad.message) << bad.label;
        EXPECT_TRUE(reply.errorDetails.isNull()) << bad.label;
    }
    // All rows use the same printer, so one check at the end covers them together.
    EXPECT_TRUE(_printer->jobs.empty()) << "a refused call reached the printer";
}

TEST_F(RunnerChannels, AnswerOtherMethodsAsNotImplemented) {
    // Method names are case-sensitive, so "PrintRaw" is not "printRaw". The hotkeys channel has no
    // handler on the runner's side, and a call to it gets the same kind of reply.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"vyk_pos/raw_printer", "cancelJob"},  {"vyk_pos/raw_printer", "PrintRaw"},
        {"vyk_pos/app_update", "checkUpdate"}, {"vyk_pos/touch_keyboard", "hide"},
        {"vyk_pos/window", "maximize"},        {"vyk_pos/hotkeys", "onHotkey"},
    };
    for (const auto& [channel, method] : cases) {
        EXPECT_EQ(call(channel, method).kind, MethodReply::Kind::NotImplemented) << channel << " " << method;
    }
}

TEST_F(RunnerChannels, ServePrinterListsAndStateMaps) {
    EXPECT_EQ(call("vyk_pos/raw_printer", "listPrinters").value,
              EncodableValue(vyk::channels::EncodableList{"Bếp", "Quầy"}));
    EXPECT_EQ(call("vyk_pos/raw_printer", "defaultPrinter").value, EncodableValue("Quầy"));
    // The numbers must arrive as 64-bit integers, which is why the expected map builds them with
    // int64(): 0x400 is 1024.
    EXPECT_EQ(call("vyk_pos/raw_printer", "printerState", "Quầy").value,
              EncodableValue(EncodableMap{{"found", true},
                                          {"offline", true},
                                          {"attributes", EncodableValue::int64(0x400)},
                                          {"status", EncodableValue::int64(5)},
                                          {"jobs", EncodableValue::int64(2)}}));
    // For a printer that was not found, the other four keys are left out rather than sent as
    // zeros.
    EXPECT_EQ(call("vyk_pos/raw_printer", "printerState", "Bar").value, EncodableValue(EncodableMap{{"found", false}}));
}

TEST_F(RunnerChannels, PrintRawSendsTheBytesAndReportsTheFailureText) {
    // The zero in the middle and the 0xff check that the data is handled as bytes. Code that
    // treated it as a C string would stop after the first two.
    const ByteList bytes{0x1b, 0x40, 0x00, 0xff, 0x0a};
    MethodReply reply = call("vyk_pos/raw_printer", "printRaw", EncodableMap{{"printer", "Quầy"}, {"data", bytes}});
    EXPECT_EQ(reply.kind, MethodReply::Kind::Success);
    // Success carries no value, so the application has to go by the kind of the reply.
    EXPECT_TRUE(reply.value.isNull());
    ASSERT_EQ(_printer->jobs.size(), 1u);
    EXPECT_EQ(_printer->jobs[0].first, "Quầy");
    EXPECT_EQ(_printer->jobs[0].second, bytes);

    // From here the service reports a failure, and its text must reach the application unchanged
    // as the error message.
    _printer->failure = "WritePrinter thất bại. Broken pipe";
    reply = call("vyk_pos/raw_printer", "printRaw", EncodableMap{{"printer", "Quầy"}, {"data", bytes}});
    EXPECT_EQ(reply.kind, MethodReply::Kind::Error);
    EXPECT_EQ(reply.errorCode, "print_failed");
    EXPECT_EQ(reply.errorMessage, "WritePrinter thất bại. Broken pipe");
}

TEST_F(RunnerChannels, PrintRawWithNoBytesSucceedsWithoutAJob) {
    // An empty byte list is not the same as missing data: the missing key gives "bad_args" above,
    // while this call succeeds without bothering the printer.
    const MethodReply reply =
        call("vyk_pos/raw_printer", "printRaw", EncodableMap{{"printer", "Quầy"}, {"data", ByteList{}}});
    EXPECT_EQ(reply.kind, MethodReply::Kind::Success);
    EXPECT_TRUE(_printer->jobs.empty());
}

TEST_F(RunnerChannels, ShowAsksTheKeyboard) {
    // The value is the shown flag that CountingKeyboard answered with.
    EXPECT_EQ(call("vyk_pos/touch_keyboard", "show").value, EncodableValue(true));
    EXPECT_EQ(_keyboard->shows, 1);
}

TEST_F(RunnerChannels, MinimizeAnswersFalseUntilTheWindowExists) {
    // No window has been attached yet, so there is nothing to minimise, and the answer is false
    // rather than an error.
    EXPECT_EQ(call("vyk_pos/window", "minimize").value, EncodableValue(false));
    auto window = std::make_unique<QWidget>();
    window->show();
    // Passes a plain pointer while the test keeps ownership, so the services have to notice when
    // the window is destroyed.
    _services->attachWindow(window.get());
    EXPECT_EQ(call("vyk_pos/window", "minimize").value, EncodableValue(true));
    EXPECT_TRUE(window->isMinimized());
    // The answer tells whether there is a window to minimise, not whether its state changed.
    EXPECT_EQ(call("vyk_pos/window", "minimize").value, EncodableValue(true)) << "already minimised";
    EXPECT_TRUE(window->isMinimized());
    // Destroys the window without telling the services. The next call must answer false and not
    // touch the old pointer.
    window.reset();
    EXPECT_EQ(call("vyk_pos/window", "minimize").value, EncodableValue(false)) << "the window is gone";
}

TEST_F(RunnerChannels, AreAllServedBeforeAnyWindow) {
    // The fixture attaches no window, so these handlers must already be registered when
    // RunnerServices is constructed.
    for (const char* channel :
         {"vyk_pos/raw_printer", "vyk_pos/touch_keyboard", "vyk_pos/app_update", "vyk_pos/window"}) {
        EXPECT_TRUE(_messenger.hasHandler(channel)) << channel;
    }
    // On this channel the runner is the caller, and no application end exists in this fixture.
    EXPECT_FALSE(_messenger.hasHandler("vyk_pos/hotkeys")) << "the application serves the hotkeys";
}

}  // namespace
