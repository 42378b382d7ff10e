#pragma once

// The runner's top-level window on Windows, without the UI engine it hosts
// (the application is a Qt program; Qt for Windows is not part of this build).
#include <windows.h>

namespace vyk::runner::win32 {

/// Minimises the window unless it already is; false when the handle is
/// absent or no longer a window.
bool minimizeWindow(HWND window);

/// Origin and size in logical pixels scaled to `dpi` and truncated.
RECT scaledWindowRect(POINT origin, SIZE size, UINT dpi);

/// A top-level window of the runner's class: DPI-scaled creation, the child
/// content kept filling the client area, and a dark title bar when the user
/// prefers dark apps.
class Win32Window {
public:
    static constexpr const wchar_t* kClassName = L"VYK_POS_RUNNER_WINDOW";

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    bool Create(const wchar_t* title, POINT origin, SIZE size);
    void Destroy();
    bool Show();
    void SetChildContent(HWND content);
    void SetQuitOnClose(bool quitOnClose) { _quitOnClose = quitOnClose; }
    HWND GetHandle() const { return _window; }
    RECT GetClientArea() const;

protected:
    virtual LRESULT MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnCreate() { return true; }
    virtual void OnDestroy() {}

private:
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static void registerClass();
    static void unregisterClassWhenUnused();

    HWND _window = nullptr;
    HWND _child = nullptr;
    bool _quitOnClose = false;
};

/// Follows the user's light or dark app setting on the title bar.
void updateTitleBarTheme(HWND window);

}  // namespace vyk::runner::win32
