/*
 * Brings up a keyboard for touch input, trying the most fitting one first. show() goes straight to
 * osk.exe when there is no touch hardware; otherwise it calls the invocation object, and if that
 * fails it starts TabTip.exe and tries again until the object answers. osk.exe is the last resort.
 * On each path done is called once, before show() returns.
 */
#include "win32_touch_keyboard.h"

#include <windows.h>
// after windows.h; initguid.h last so DEFINE_GUID defines the identifiers
#include <objbase.h>
#include <shellapi.h>

#include <initguid.h>

namespace vyk::runner::win32 {

namespace {

// The touch keyboard's invocation object and interface.
DEFINE_GUID(kTipInvocationClass, 0x4ce576fa, 0x83dc, 0x4f88, 0x95, 0x1c, 0x9d, 0x07, 0x82, 0xb4, 0xe3, 0x76);
DEFINE_GUID(kTipInvocationInterface, 0x37c994e7, 0x432b, 0x4834, 0xa2, 0xf7, 0xdc, 0xe1, 0xf1, 0x3b, 0x83, 0x4b);

// Toggle must stay the first method after the three of IUnknown, since the call goes through its
// vtable slot.
struct ITipInvocation : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Toggle(HWND window) = 0;
};

constexpr wchar_t kTabTipPath[] = L"C:\\Program Files\\Common Files\\Microsoft Shared\\ink\\TabTip.exe";
constexpr int kTouchDigitizerBits = 0x1 | 0x2;  // integrated and external touch
constexpr int kStartRetries = 20;
constexpr DWORD kStartRetryMs = 100;

bool shellOpen(const wchar_t* file) {
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", file, nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success as a value above 32; the others are error codes.
    return result > 32;
}

}  // namespace

bool Win32TouchKeyboard::isTouchCapable() {
    return GetSystemMetrics(SM_MAXIMUMTOUCHES) > 0 || (GetSystemMetrics(SM_DIGITIZER) & kTouchDigitizerBits) != 0;
}

bool Win32TouchKeyboard::toggleTouchKeyboard() {
    ITipInvocation* invocation = nullptr;
    // COM must already be initialised on the calling thread, or the creation fails and the
    // fall-backs are used.
    const HRESULT created = CoCreateInstance(kTipInvocationClass, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_HANDLER,
                                             kTipInvocationInterface, reinterpret_cast<void**>(&invocation));
    if (FAILED(created) || !invocation) return false;
    const HRESULT toggled = invocation->Toggle(GetDesktopWindow());
    invocation->Release();
    return SUCCEEDED(toggled);
}

std::wstring Win32TouchKeyboard::onScreenKeyboardPath() {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // When the buffer is too small the return value is the size needed, so MAX_PATH or more means
    // no usable path.
    if (length == 0 || length >= MAX_PATH) return {};
    return std::wstring(folder, length) + L"\\osk.exe";
}

bool Win32TouchKeyboard::startOnScreenKeyboard() {
    const std::wstring path = onScreenKeyboardPath();
    return !path.empty() && shellOpen(path.c_str());
}

void Win32TouchKeyboard::show(std::function<void(const TouchKeyboardResult&)> done) {
    if (!isTouchCapable()) {
        done(TouchKeyboardResult::answer(startOnScreenKeyboard()));
        return;
    }
    if (toggleTouchKeyboard()) {
        done(TouchKeyboardResult::answer(true));
        return;
    }
    if (GetFileAttributesW(kTabTipPath) == INVALID_FILE_ATTRIBUTES) {
        done(TouchKeyboardResult::answer(startOnScreenKeyboard()));
        return;
    }
    // The result is not checked: if the start fails, the retries run out and osk.exe follows.
    shellOpen(kTabTipPath);
    for (int attempt = 0; attempt < kStartRetries; ++attempt) {
        Sleep(kStartRetryMs);
        if (toggleTouchKeyboard()) {
            done(TouchKeyboardResult::answer(true));
            return;
        }
    }
    done(TouchKeyboardResult::answer(startOnScreenKeyboard()));
}

}  // namespace vyk::runner::win32
