// The session mutex: a second start while the first holds it, after the
// first died holding it, and with the first's window on screen.
#include "win32_single_instance.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "in_process_messenger.h"
#include "method_channel.h"
#include "win32_app_window.h"
#include "win32_window.h"

namespace {

using namespace vyk::runner::win32;

/// Options for a test: its own mutex, short waits, the message counted.
SingleInstanceOptions testOptions(const std::wstring& name, DWORD totalMs, int* messages) {
    // The options borrow both arguments: mutexName points into name's buffer and the lambda counts
    // through messages, so the caller's string and counter must outlive every use of the options.
    SingleInstanceOptions options;
    options.mutexName = name.c_str();
    options.totalMs = totalMs;
    options.pauseMs = 200;
    options.showStillStarting = [messages] { ++*messages; };
    return options;
}

std::wstring uniqueMutexName() {
    // The process id keeps test programs running side by side apart, and the tick count sets one
    // test's mutex apart from an earlier one's. The Local prefix limits the name to the session.
    return L"Local\\Vyk.Test." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(GetTickCount64());
}

/// Holds the mutex on a thread of its own, like a first instance.
class FirstInstance {
public:
    explicit FirstInstance(const std::wstring& name) {
        // A mutex belongs to a thread, and its owner may take it again at once. Held on the test's
        // own thread, it would not block the call under test.
        _thread = std::thread([this, name] {
            _mutex = CreateMutexW(nullptr, TRUE, name.c_str());
            // Signalled only after CreateMutexW, so the constructor's wait ends with the mutex
            // already held.
            SetEvent(_ready);
            WaitForSingleObject(_finish, INFINITE);
            // Ends without releasing the mutex when asked to die.
            if (_release) ReleaseMutex(_mutex);
        });
        WaitForSingleObject(_ready, 10000);
    }
    ~FirstInstance() { end(true); }
    void end(bool release) {
        // Makes a second call harmless: after end(false) the thread is joined, and the
        // destructor's end(true) stops here.
        if (!_thread.joinable()) return;
        // Written before the event is set and read by the thread only after its wait, so a plain
        // bool is enough.
        _release = release;
        SetEvent(_finish);
        _thread.join();
        if (_mutex) CloseHandle(_mutex);
        _mutex = nullptr;
    }

private:
    // Manual reset events stay signalled, so a signal given before the other side starts to wait
    // is not lost.
    HANDLE _ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE _finish = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE _mutex = nullptr;
    bool _release = true;
    std::thread _thread;
};

TEST(Win32SingleInstance, TheOnlyInstanceGoesOn) {
    const std::wstring name = uniqueMutexName();
    HANDLE mutex = nullptr;
    int messages = 0;
    EXPECT_TRUE(ensureSingleInstance(&mutex, testOptions(name, 5000, &messages)));
    EXPECT_NE(mutex, nullptr);
    CloseHandle(mutex);
}

TEST(Win32SingleInstance, ASilentFirstInstanceEndsInTheMessageAnd183) {
    const std::wstring name = uniqueMutexName();
    FirstInstance first(name);
    int messages = 0;
    HANDLE mutex = nullptr;
    // Nobody answers here and the mutex stays held, so the wait runs to its limit; 600 ms keeps
    // the test short.
    const SingleInstanceOptions options = testOptions(name, 600, &messages);
    EXPECT_FALSE(ensureSingleInstance(&mutex, options));
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(mutex, nullptr);
    EXPECT_EQ(kExitAlreadyRunning, 183);
}

TEST(Win32SingleInstance, AFirstInstanceThatDiedLeavesTheMutexToTheNext) {
    const std::wstring name = uniqueMutexName();
    FirstInstance first(name);
    first.end(false);  // abandoned
    HANDLE mutex = nullptr;
    int messages = 0;
    const SingleInstanceOptions options = testOptions(name, 5000, &messages);
    EXPECT_TRUE(ensureSingleInstance(&mutex, options));
    EXPECT_NE(mutex, nullptr);
    EXPECT_EQ(messages, 0);
    // EXPECT_NE does not stop the test, so the handle can still be null here.
    if (mutex) CloseHandle(mutex);
}

TEST(Win32SingleInstance, ASecondStartRestoresTheFirstWindow) {
    const std::wstring name = uniqueMutexName();
    FirstInstance first(name);
    Win32Window window;
    ASSERT_TRUE(window.Create(L"Kelvarunda Jiv", POINT{10, 10}, SIZE{640, 360}));
    window.Show();
    ShowWindow(window.GetHandle(), SW_MINIMIZE);
    // Without this check the later test for a restored window could pass on one that was never
    // minimized.
    ASSERT_TRUE(IsIconic(window.GetHandle()));
    HANDLE mutex = nullptr;
    int messages = 0;
    const SingleInstanceOptions options = testOptions(name, 5000, &messages);
    // False is also the result for a silent first instance; the restored window and the count of 0
    // tell the two apart.
    EXPECT_FALSE(ensureSingleInstance(&mutex, options));
    EXPECT_FALSE(IsIconic(window.GetHandle())) << "restored";
    EXPECT_EQ(messages, 0);
}

TEST(Win32Runner, ASecondRunnerEndsWith183WithoutAWindow) {
    const std::wstring name = uniqueMutexName();
    FirstInstance first(name);
    vyk::channels::InProcessMessenger messenger;
    int messages = 0;
    EXPECT_EQ(runRunner(messenger.abi(), testOptions(name, 400, &messages)), 183);
    EXPECT_EQ(messages, 1);
    EXPECT_FALSE(messenger.hasHandler("vyk_pos/window")) << "nothing was created";
}

/// What the running window is checked for, from a timer on its own thread.
struct RunningWindowCheck {
    vyk::channels::InProcessMessenger* messenger = nullptr;
    bool channelsOpen = false;
    // Stays empty until a reply arrives, so a missing answer differs from every real one.
    std::optional<vyk::channels::EncodableValue> minimizeAnswer;
    bool minimized = false;
};
// Global because a timer callback has no parameter for the test's own data.
RunningWindowCheck runningCheck;

void CALLBACK checkAndCloseRunningWindow(HWND, UINT, UINT_PTR timer, DWORD) {
    // Timers repeat, so it is stopped first to make the check run once.
    KillTimer(nullptr, timer);
    const HWND window = FindWindowW(Win32Window::kClassName, L"Kelvarunda Jiv");
    // Starts true and is combined with each channel in turn, so one missing handler leaves it
    // false.
    runningCheck.channelsOpen = true;
    for (const char* channel :
         {"vyk_pos/raw_printer", "vyk_pos/touch_keyboard", "vyk_pos/app_update", "vyk_pos/window"}) {
        runningCheck.channelsOpen = runningCheck.channelsOpen && runningCheck.messenger->hasHandler(channel);
    }
    vyk::channels::MethodChannel(runningCheck.messenger->abi(), "vyk_pos/window")
        .invokeMethod("minimize", {},
                      [](vyk::channels::MethodReply reply) { runningCheck.minimizeAnswer = reply.value; });
    runningCheck.minimized = window && IsIconic(window);
    // Posted rather than sent, so this callback returns to the message loop before the window
    // handles the close.
    PostMessageW(window, WM_CLOSE, 0, 0);
}

TEST(Win32Runner, OpensTheChannelsWithItsWindowAndEndsWith0WhenItCloses) {
    const std::wstring name = uniqueMutexName();
    vyk::channels::InProcessMessenger messenger;
    runningCheck = RunningWindowCheck{};
    runningCheck.messenger = &messenger;
    // Set before runRunner, which returns only after the window closes; its message loop on this
    // same thread then delivers the timer.
    SetTimer(nullptr, 0, 50, &checkAndCloseRunningWindow);
    int messages = 0;
    EXPECT_EQ(runRunner(messenger.abi(), testOptions(name, 5000, &messages)), 0);
    EXPECT_TRUE(runningCheck.channelsOpen);
    EXPECT_EQ(runningCheck.minimizeAnswer, vyk::channels::EncodableValue(true));
    EXPECT_TRUE(runningCheck.minimized);
    EXPECT_FALSE(messenger.hasHandler("vyk_pos/window")) << "closed with the window";
    EXPECT_FALSE(messenger.hasHandler("vyk_pos/raw_printer"));
}

}  // namespace
