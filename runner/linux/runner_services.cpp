/*
 * Builds the platform services, wires each to its messenger channel and ties two of the channels
 * to the top-level window. Channels exist from construction on, while minimizing and hotkeys work
 * only between attachWindow and detachWindow. The services are owned by _parts, which is declared
 * first and so is destroyed after the channels that were given references to them.
 */
#include "runner_services.h"

#include <QApplication>
#include <QWidget>

#include "app_update_channel.h"
#include "cups_calls.h"
#include "cups_raw_printer.h"
#include "dbus_touch_keyboard.h"
#include "hotkey_channel.h"
#include "hotkey_filter.h"
#include "raw_printer_channel.h"
#include "touch_keyboard_channel.h"
#include "unsupported_installer_launcher.h"
#include "window_channel.h"

namespace vyk::runner {

// These are defined here because the header only forward-declares the service types, and
// unique_ptr needs the complete types to destroy them.
RunnerServices::Parts::Parts() = default;
RunnerServices::Parts::Parts(Parts&&) noexcept = default;
RunnerServices::Parts& RunnerServices::Parts::operator=(Parts&&) noexcept = default;
RunnerServices::Parts::~Parts() = default;

RunnerServices::Parts RunnerServices::platformParts() {
    Parts parts;
    parts.printer = std::make_unique<CupsRawPrinter>(makeLibCupsCalls());
    parts.installer = std::make_unique<UnsupportedInstallerLauncher>();
    parts.keyboard = std::make_unique<DBusTouchKeyboard>();
    return parts;
}

RunnerServices::RunnerServices(VykMessenger* messenger, Parts parts) : _parts(std::move(parts)) {
    // The order the application's start-up expects: printer first, then
    // hotkeys, touch keyboard, installer and window.
    _rawPrinter = std::make_unique<RawPrinterChannel>(messenger, *_parts.printer);
    _hotkeys = std::make_unique<HotkeyChannel>(messenger);
    _touchKeyboard = std::make_unique<TouchKeyboardChannel>(messenger, *_parts.keyboard);
    _appUpdate = std::make_unique<AppUpdateChannel>(messenger, *_parts.installer);
    _window = std::make_unique<WindowChannel>(messenger);
}

RunnerServices::~RunnerServices() {
    detachWindow();
}

void RunnerServices::attachWindow(QWidget* window) {
    _boundWindow = window;
    _window->bind([this] {
        // The QPointer turns null when the window is destroyed, so a late request gets false
        // instead of a dangling pointer.
        QWidget* bound = _boundWindow.data();
        if (!bound) return false;
        if (!bound->isMinimized()) bound->showMinimized();
        return true;
    });
    // Attaching another window keeps the one filter; a second would send each hotkey twice.
    if (!_hotkeyFilter) {
        _hotkeyFilter = std::make_unique<HotkeyFilter>(*_hotkeys);
        qApp->installEventFilter(_hotkeyFilter.get());
    }
}

void RunnerServices::detachWindow() {
    if (_hotkeyFilter) {
        // qApp is null if the application object is already gone.
        if (qApp) qApp->removeEventFilter(_hotkeyFilter.get());
        _hotkeyFilter.reset();
    }
    if (_hotkeys) _hotkeys->release();
    if (_window) _window->unbind();
    _boundWindow.clear();
}

}  // namespace vyk::runner
