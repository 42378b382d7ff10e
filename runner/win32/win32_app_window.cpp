/*
 * Runs the process from the instance check to the end of the message loop, with an AppWindow whose
 * channel services live from OnCreate to OnDestroy. The instance check comes first, so a second
 * start leaves without touching COM.
 */
#include "win32_app_window.h"

#include <objbase.h>

#include <cstdio>

#include "win32_runner_services.h"
#include "win32_single_instance.h"

namespace vyk::runner::win32 {

AppWindow::AppWindow(VykMessenger* messenger) : _messenger(messenger) {}

AppWindow::~AppWindow() {
    // Called here, while the object is still an AppWindow: from the base destructor, virtual calls
    // would miss this class's OnDestroy.
    Destroy();
}

bool AppWindow::OnCreate() {
    if (!Win32Window::OnCreate()) return false;
    _services = std::make_unique<Win32RunnerServices>(_messenger, GetHandle());
    return true;
}

void AppWindow::OnDestroy() {
    _services.reset();
}

void attachConsole() {
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) AllocConsole();
    FILE* stream = nullptr;
    freopen_s(&stream, "CONOUT$", "w", stdout);
    freopen_s(&stream, "CONOUT$", "w", stderr);
}

int runRunner(VykMessenger* messenger, const SingleInstanceOptions& options) {
    HANDLE mutex = nullptr;
    if (!ensureSingleInstance(&mutex, options)) return kExitAlreadyRunning;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int code = 1;
    {
        // The inner block destroys the window before CoUninitialize runs.
        AppWindow window(messenger);
        if (window.Create(options.windowTitle, POINT{10, 10}, SIZE{1280, 720})) {
            window.Show();
            window.SetQuitOnClose(true);
            MSG message;
            // Zero is WM_QUIT and -1 an error; both end the loop.
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            code = 0;
        }
    }
    if (code == 0) CoUninitialize();
    // The mutex handle stays open until the process ends.
    return code;
}

}  // namespace vyk::runner::win32
