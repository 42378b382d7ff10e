/*
 * Owns one native window per object and routes its messages to that object. Create registers the
 * shared window class on first use and passes `this` to CreateWindowW; WndProc stores the pointer
 * at WM_NCCREATE and sends later messages to MessageHandler, until WM_DESTROY clears it. The
 * objects share the class registration through liveWindows and classRegistered, which have no
 * lock, so they belong on one thread.
 */
#include "win32_window.h"

#include <dwmapi.h>

namespace vyk::runner::win32 {

namespace {

// Counts Win32Window objects, not open windows, so the class survives a Destroy() followed by
// Create() on the same object.
int liveWindows = 0;
bool classRegistered = false;
constexpr DWORD kImmersiveDarkMode = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE

UINT dpiNear(POINT point) {
    // GetDpiForMonitor lives in shcore on Windows 8.1 and later; without it, 96.
    const HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    // Looked up at run time and only in the system folder, so a DLL of that name elsewhere is not
    // loaded.
    HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    UINT dpi = 96;
    if (shcore) {
        using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
        auto getDpi =
            reinterpret_cast<GetDpiForMonitorFn>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT x = 0;
        UINT y = 0;
        if (getDpi && SUCCEEDED(getDpi(monitor, 0, &x, &y)) && x > 0) dpi = x;
        FreeLibrary(shcore);
    }
    return dpi;
}

void enableNonClientDpiScaling(HWND window) {
    // user32 is already loaded, so this handle is borrowed and must not be freed, unlike shcore
    // above.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) return;
    using EnableFn = BOOL(WINAPI*)(HWND);
    auto enable =
        reinterpret_cast<EnableFn>(reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable) enable(window);
}

}  // namespace

bool minimizeWindow(HWND window) {
    if (!window || !IsWindow(window)) return false;
    if (!IsIconic(window)) ShowWindow(window, SW_MINIMIZE);
    return true;
}

// Origin and size are scaled separately. At 144 dpi the factor is 1.5: origin (11, 10) and size
// 1280 × 720 give left 16 (from 16.5), top 15, right 16 + 1920 = 1936 and bottom 15 + 1080 = 1095.
RECT scaledWindowRect(POINT origin, SIZE size, UINT dpi) {
    const double scale = dpi / 96.0;
    const LONG x = static_cast<LONG>(origin.x * scale);
    const LONG y = static_cast<LONG>(origin.y * scale);
    return RECT{x, y, x + static_cast<LONG>(size.cx * scale), y + static_cast<LONG>(size.cy * scale)};
}

void updateTitleBarTheme(HWND window) {
    DWORD light = 1;
    DWORD size = sizeof(light);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS) {
        return;
    }
    const BOOL dark = light == 0;
    DwmSetWindowAttribute(window, kImmersiveDarkMode, &dark, sizeof(dark));
}

Win32Window::Win32Window() {
    ++liveWindows;
}

Win32Window::~Win32Window() {
    // Counted down before Destroy(), so the last object sees zero there and unregisters the class.
    // OnDestroy resolves to this class's version here, as the derived part is already gone.
    --liveWindows;
    Destroy();
}

void Win32Window::registerClass() {
    if (classRegistered) return;
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101));
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    windowClass.lpfnWndProc = &Win32Window::WndProc;
    // A failed registration leaves the flag false, so the next Create tries again.
    classRegistered = RegisterClassW(&windowClass) != 0;
}

void Win32Window::unregisterClassWhenUnused() {
    if (liveWindows == 0 && classRegistered) {
        UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
        classRegistered = false;
    }
}

bool Win32Window::Create(const wchar_t* title, POINT origin, SIZE size) {
    Destroy();
    registerClass();
    const RECT rect = scaledWindowRect(origin, size, dpiNear(origin));
    const HWND window =
        CreateWindowW(kClassName, title, WS_OVERLAPPEDWINDOW, rect.left, rect.top, rect.right - rect.left,
                      rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window) return false;
    updateTitleBarTheme(window);
    return OnCreate();
}

// With an open window OnDestroy runs twice, once here and once from the WM_DESTROY that
// DestroyWindow sends, so overrides must tolerate repeated calls.
void Win32Window::Destroy() {
    OnDestroy();
    if (_window) {
        DestroyWindow(_window);
        _window = nullptr;
    }
    unregisterClassWhenUnused();
}

bool Win32Window::Show() {
    return ShowWindow(_window, SW_SHOWNORMAL);
}

void Win32Window::SetChildContent(HWND content) {
    _child = content;
    // The child is reparented before the move, because its coordinates are then relative to this
    // window's client area.
    SetParent(content, _window);
    const RECT area = GetClientArea();
    MoveWindow(content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    SetFocus(content);
}

RECT Win32Window::GetClientArea() const {
    RECT area{};
    GetClientRect(_window, &area);
    return area;
}

LRESULT CALLBACK Win32Window::WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        self->_window = window;
    } else if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return self->MessageHandler(window, message, wparam, lparam);
    }
    // WM_NCCREATE ends here too, and so do messages that arrive before it or after WM_DESTROY,
    // when no object is attached.
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_DESTROY:
            // Both links are cut first, so later messages such as WM_NCDESTROY take the default
            // path and no longer reach an object that may be gone.
            _window = nullptr;
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            OnDestroy();
            unregisterClassWhenUnused();
            if (_quitOnClose) PostQuitMessage(0);
            return 0;
        case WM_SIZE:
            if (_child) {
                const RECT area = GetClientArea();
                MoveWindow(_child, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
            }
            return 0;
        case WM_ACTIVATE:
            if (_child) SetFocus(_child);
            return 0;
        case WM_DPICHANGED: {
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            // The suggested rectangle is already scaled for the new DPI; a change of size then
            // sends WM_SIZE, which refits the child.
            SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_DWMCOLORIZATIONCOLORCHANGED:
            updateTitleBarTheme(window);
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace vyk::runner::win32
