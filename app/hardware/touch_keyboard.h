#pragma once

#include <QCoro/QCoroTask>
#include <memory>

#include "vyk_app_abi.h"

namespace vyk {

/// Shows the on-screen keyboard.
class TouchKeyboardDriver {
public:
    virtual ~TouchKeyboardDriver() = default;
    virtual QCoro::Task<> show() = 0;
};

/// Asks the runner ("vyk_pos/touch_keyboard", method "show"). Channel
/// failures are logged as warnings and never reach the caller.
class ChannelTouchKeyboardDriver : public TouchKeyboardDriver {
public:
    static inline const QString kChannel = QStringLiteral("vyk_pos/touch_keyboard");

    /// On `messenger`, or on the runner's messenger of the moment when null.
    explicit ChannelTouchKeyboardDriver(VykMessenger* messenger = nullptr) : _messenger(messenger) {}
    QCoro::Task<> show() override;

private:
    VykMessenger* _messenger;
};

/// The touch keyboard of the sale screens.
class TouchKeyboard {
public:
    static bool isSupported() { return true; }
    static QCoro::Task<> show();

    /// Replaces the driver (tests); null restores the channel driver.
    static void setDriver(std::shared_ptr<TouchKeyboardDriver> driver);
    static std::shared_ptr<TouchKeyboardDriver> driver();
};

}  // namespace vyk
