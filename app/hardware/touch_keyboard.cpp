/*
 * Passes each request for the on-screen keyboard to one shared, replaceable driver; the default
 * one calls the runner and logs error replies and unhandled calls as warnings.
 */
#include "hardware/touch_keyboard.h"

#include <mutex>

#include "core/app_log.h"
#include "hardware/runner_channel.h"

namespace vyk {

namespace {

std::mutex keyboardDriverMutex;
// Callers hold keyboardDriverMutex, because the reference returned is the shared slot itself.
std::shared_ptr<TouchKeyboardDriver>& currentKeyboardDriver() {
    static std::shared_ptr<TouchKeyboardDriver> driver = std::make_shared<ChannelTouchKeyboardDriver>();
    return driver;
}

}  // namespace

QCoro::Task<> ChannelTouchKeyboardDriver::show() {
    // The runner's messenger is looked up on each call, so one set after this driver was built is
    // still used.
    RunnerChannel channel(kChannel, _messenger ? _messenger : runnerMessenger());
    try {
        // The runner says whether a keyboard came up; nothing depends on it.
        co_await channel.invokeMethod(QStringLiteral("show"));
    } catch (const PlatformChannelError& error) {
        AppLog::warn(QStringLiteral("core"), QStringLiteral("touch keyboard show failed"), describeError(error));
    } catch (const MissingChannelError& error) {
        AppLog::warn(QStringLiteral("core"), QStringLiteral("touch keyboard channel missing"), describeError(error));
    }
}

QCoro::Task<> TouchKeyboard::show() {
    // This copy keeps the driver alive while the call is suspended, even if setDriver replaces it
    // meanwhile.
    std::shared_ptr<TouchKeyboardDriver> current = driver();
    co_await current->show();
}

void TouchKeyboard::setDriver(std::shared_ptr<TouchKeyboardDriver> driver) {
    std::lock_guard lock(keyboardDriverMutex);
    currentKeyboardDriver() = driver ? std::move(driver) : std::make_shared<ChannelTouchKeyboardDriver>();
}

std::shared_ptr<TouchKeyboardDriver> TouchKeyboard::driver() {
    std::lock_guard lock(keyboardDriverMutex);
    return currentKeyboardDriver();
}

}  // namespace vyk
