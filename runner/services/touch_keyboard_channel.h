/*
 * Connects the application's keyboard requests to a service: the constructor registers the handler
 * on a channel the object owns.
 */
#pragma once

#include <memory>

#include "vyk_app_abi.h"

namespace vyk::channels {
class MethodChannel;
struct MethodCall;
class MethodResponder;
}  // namespace vyk::channels

namespace vyk::runner {

class TouchKeyboardService;

/// Serves "vyk_pos/touch_keyboard": show.
class TouchKeyboardChannel {
public:
    static constexpr const char* kName = "vyk_pos/touch_keyboard";

    TouchKeyboardChannel(VykMessenger* messenger, TouchKeyboardService& service);
    ~TouchKeyboardChannel();

    // May return before the answer is sent, as the service can finish later.
    static void handle(TouchKeyboardService& service, const channels::MethodCall& call,
                       const channels::MethodResponder& responder);

private:
    std::unique_ptr<channels::MethodChannel> _channel;
};

}  // namespace vyk::runner
