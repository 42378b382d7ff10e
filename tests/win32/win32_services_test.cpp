// The Windows services that need no printer: offline bits, hotkeys from hook
// calls, the window channel's minimise, the on-screen keyboard's path and the
// shared channel checks built for Windows.
#include <gtest/gtest.h>

#include "app_update_channel.h"
#include "in_process_messenger.h"
#include "method_channel.h"
#include "raw_printer_channel.h"
#include "win32_hotkey_hook.h"
#include "win32_installer_launcher.h"
#include "win32_raw_printer.h"
#include "win32_touch_keyboard.h"
#include "win32_window.h"

namespace {

using namespace vyk::runner::win32;

TEST(Win32Printer, OfflineBits) {
    struct Case {
        std::uint32_t attributes;
        std::uint32_t status;
        bool offline;
    };
    const std::vector<Case> cases = {
        {0, 0, false},      {0x400, 0, true},   {0, 0x80, true},   {0, 0x1000, true},
        {0x40, 0x8, false}, {0x404, 0x2, true}, {0, 0x1080, true}, {0x3ff, 0xfff7f & ~0x1000u, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isPrinterOffline(c.attributes, c.status), c.offline) << c.attributes << " " << c.status;
    }
}

TEST(Win32Hotkeys, FirstKeyDownWithAltOrCtrl) {
    constexpr LPARAM repeat = LPARAM(1) << 30;
    constexpr LPARAM release = LPARAM(1) << 31;
    struct Case {
        const char* label;
        int code;
        WPARAM vk;
        LPARAM flags;
        bool alt, ctrl, shift;
        std::optional<vyk::runner::Hotkey> expected;
    };
    const std::vector<Case> cases = {
        {"Alt+P", HC_ACTION, 'P', 1, true, false, false, vyk::runner::Hotkey{80, true, false, false}},
        {"Alt+P repeated", HC_ACTION, 'P', 1 | repeat, true, false, false, std::nullopt},
        {"Alt+P released", HC_ACTION, 'P', 1 | repeat | release, true, false, false, std::nullopt},
        {"Ctrl+Shift+5", HC_ACTION, '5', 1, false, true, true, vyk::runner::Hotkey{53, false, true, true}},
        {"Ctrl+F5", HC_ACTION, VK_F5, 1, false, true, false, std::nullopt},
        {"Alt+Enter", HC_ACTION, VK_RETURN, 1, true, false, false, std::nullopt},
        {"a plain letter", HC_ACTION, 'A', 1, false, false, false, std::nullopt},
        {"a peek, not an action", HC_NOREMOVE, 'P', 1, true, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto hotkey = hotkeyFromHook(c.code, c.vk, c.flags, c.alt, c.ctrl, c.shift);
        ASSERT_EQ(hotkey.has_value(), c.expected.has_value()) << c.label;
        if (hotkey) {
            EXPECT_EQ(hotkey->vk, c.expected->vk) << c.label;
            EXPECT_EQ(hotkey->alt, c.expected->alt) << c.label;
            EXPECT_EQ(hotkey->ctrl, c.expected->ctrl) << c.label;
            EXPECT_EQ(hotkey->shift, c.expected->shift) << c.label;
        }
    }
}

TEST(Win32Window, MinimizeAnswersForLiveWindowsOnly) {
    EXPECT_FALSE(minimizeWindow(nullptr));
    Win32Window window;
    ASSERT_TRUE(window.Create(L"Kelvarunda Jiv", POINT{10, 10}, SIZE{1280, 720}));
    const HWND handle = window.GetHandle();
    window.Show();
    EXPECT_TRUE(minimizeWindow(handle));
    EXPECT_TRUE(IsIconic(handle));
    EXPECT_TRUE(minimizeWindow(handle)) << "already minimised";
    window.Destroy();
    EXPECT_FALSE(minimizeWindow(handle)) << "no longer a window";
}

TEST(Win32Window, ScalesOriginAndSizeByTheMonitorDpi) {
    const RECT at96 = scaledWindowRect(POINT{10, 10}, SIZE{1280, 720}, 96);
    EXPECT_EQ(at96.left, 10);
    EXPECT_EQ(at96.right - at96.left, 1280);
    const RECT at144 = scaledWindowRect(POINT{10, 10}, SIZE{1280, 720}, 144);
    EXPECT_EQ(at144.left, 15);
    EXPECT_EQ(at144.top, 15);
    EXPECT_EQ(at144.right - at144.left, 1920);
    EXPECT_EQ(at144.bottom - at144.top, 1080);
}

TEST(Win32TouchKeyboard, StartsTheOnScreenKeyboardByItsFullPath) {
    const std::wstring path = Win32TouchKeyboard::onScreenKeyboardPath();
    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    EXPECT_EQ(path, std::wstring(system) + L"\\osk.exe");
    EXPECT_EQ(path.find(L":\\"), 1u) << "absolute, with a drive";
}

/// Calls a channel served on `messenger`; these handlers answer at once.
std::optional<vyk::channels::MethodReply> call(vyk::channels::InProcessMessenger& messenger, const char* channel,
                                               const char* method, const vyk::channels::EncodableValue& arguments) {
    std::optional<vyk::channels::MethodReply> reply;
    vyk::channels::MethodChannel(messenger.abi(), channel)
        .invokeMethod(method, arguments, [&](vyk::channels::MethodReply answer) { reply = std::move(answer); });
    return reply;
}

TEST(Win32Channels, PrintRawWithoutDataIsRefused) {
    vyk::channels::InProcessMessenger messenger;
    Win32RawPrinter printer;
    vyk::runner::RawPrinterChannel channel(messenger.abi(), printer);
    const auto reply =
        call(messenger, "vyk_pos/raw_printer", "printRaw", vyk::channels::EncodableMap{{"printer", "counter"}});
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->errorCode, "bad_args");
    EXPECT_EQ(reply->errorMessage, "Thiếu tham số.");
}

TEST(Win32Installer, AMissingInstallerFailsWithTheWindowsErrorNumber) {
    vyk::channels::InProcessMessenger messenger;
    Win32InstallerLauncher launcher;
    vyk::runner::AppUpdateChannel channel(messenger.abi(), launcher);
    const auto reply =
        call(messenger, "vyk_pos/app_update", "launchInstaller",
             vyk::channels::EncodableMap{{"path", "C:\\windows\\no-such-setup.exe"}, {"args", "/SILENT"}});
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->errorCode, "launch_failed");
    EXPECT_EQ(reply->errorMessage, "ShellExecuteExW failed, Win32 error 2");
}

}  // namespace
