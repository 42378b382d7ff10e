#pragma once

#include <QPointer>
#include <memory>

#include "vyk_app_abi.h"

class QWidget;

namespace vyk::runner {

class AppUpdateChannel;
class HotkeyChannel;
class HotkeyFilter;
class InstallerLauncher;
class RawPrinterChannel;
class RawPrinterService;
class TouchKeyboardChannel;
class TouchKeyboardService;
class WindowChannel;

/// The runner's native services on this platform and their five channels.
/// Created before the application (it asks for the default printer while
/// starting); the window part follows the top-level window.
class RunnerServices {
public:
    struct Parts {
        Parts();
        Parts(Parts&&) noexcept;
        Parts& operator=(Parts&&) noexcept;
        ~Parts();
        std::unique_ptr<RawPrinterService> printer;
        std::unique_ptr<InstallerLauncher> installer;
        std::unique_ptr<TouchKeyboardService> keyboard;
    };

    /// The platform's own services: CUPS, no installer, the session bus.
    static Parts platformParts();

    RunnerServices(VykMessenger* messenger, Parts parts = platformParts());
    ~RunnerServices();

    /// Binds "minimize" to `window` and starts sending its hotkeys.
    void attachWindow(QWidget* window);
    /// Stops the hotkeys for good and unbinds the window.
    void detachWindow();

private:
    Parts _parts;
    std::unique_ptr<RawPrinterChannel> _rawPrinter;
    std::unique_ptr<HotkeyChannel> _hotkeys;
    std::unique_ptr<TouchKeyboardChannel> _touchKeyboard;
    std::unique_ptr<AppUpdateChannel> _appUpdate;
    std::unique_ptr<WindowChannel> _window;
    std::unique_ptr<HotkeyFilter> _hotkeyFilter;
    QPointer<QWidget> _boundWindow;
};

}  // namespace vyk::runner
