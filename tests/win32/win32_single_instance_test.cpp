// The session mutex: a second start while the first holds it, after the
// first died holding it, and with the first's window on screen.
#include "win32_single_instance.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "win32_window.h"

namespace {

using namespace vyk::runner::win32;

/// Options for a test: its own mutex, short waits, the message counted.
SingleInstanceOptions testOptions(const std::wstring& name, DWORD totalMs, int* messages) {
    SingleInstanceOptions options;
    options.mutexName = name.c_str();
    options.totalMs = totalMs;
    options.pauseMs = 200;
    options.showStillStarting = [messages] { ++*messages; };
    return options;
}

std::wstring uniqueMutexName() {
    return L"Local\\Vyk.Test." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(GetTickCount64());
}

/// Holds the mutex on a thread of its own, like a first instance.
class FirstInstance {
public:
    explicit FirstInstance(const std::wstring& name) {
        _thread = std::thread([this, name] {
            _mutex = CreateMutexW(nullptr, TRUE, name.c_str());
            SetEvent(_ready);
            WaitForSingleObject(_finish, INFINITE);
            // Ends without releasing the mutex when asked to die.
            if (_release) ReleaseMutex(_mutex);
        });
        WaitForSingleObject(_ready, 10000);
    }
    ~FirstInstance() { end(true); }
    void end(bool release) {
        if (!_thread.joinable()) return;
        _release = release;
        SetEvent(_finish);
        _thread.join();
        if (_mutex) CloseHandle(_mutex);
        _mutex = nullptr;
    }

private:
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
    if (mutex) CloseHandle(mutex);
}

TEST(Win32SingleInstance, ASecondStartRestoresTheFirstWindow) {
    const std::wstring name = uniqueMutexName();
    FirstInstance first(name);
    Win32Window window;
    ASSERT_TRUE(window.Create(L"Kelvarunda Jiv", POINT{10, 10}, SIZE{640, 360}));
    window.Show();
    ShowWindow(window.GetHandle(), SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(window.GetHandle()));
    HANDLE mutex = nullptr;
    int messages = 0;
    const SingleInstanceOptions options = testOptions(name, 5000, &messages);
    EXPECT_FALSE(ensureSingleInstance(&mutex, options));
    EXPECT_FALSE(IsIconic(window.GetHandle())) << "restored";
    EXPECT_EQ(messages, 0);
}

}  // namespace
