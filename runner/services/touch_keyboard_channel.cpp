/*
 * Passes show requests to the keyboard service and turns its result into a reply, through a
 * callback that holds its own copy of the responder because it may run after handle() has
 * returned.
 */
#include "touch_keyboard_channel.h"

#include "method_channel.h"
#include "touch_keyboard_service.h"

namespace vyk::runner {

TouchKeyboardChannel::TouchKeyboardChannel(VykMessenger* messenger, TouchKeyboardService& service)
    : _channel(std::make_unique<channels::MethodChannel>(messenger, kName)) {
    // The service is captured by reference and must outlive this handler.
    _channel->setMethodCallHandler([&service](const channels::MethodCall& call, channels::MethodResponder responder) {
        handle(service, call, responder);
    });
}

TouchKeyboardChannel::~TouchKeyboardChannel() = default;

void TouchKeyboardChannel::handle(TouchKeyboardService& service, const channels::MethodCall& call,
                                  const channels::MethodResponder& responder) {
    if (call.method != "show") {
        responder.notImplemented();
        return;
    }
    // The responder is a shared handle: the answer may come after a retry.
    service.show([responder](const TouchKeyboardResult& result) {
        // An error code decides the reply even if shown is set; without one, shown = false is
        // still a success.
        if (result.errorCode) {
            responder.error(*result.errorCode, result.errorMessage);
        } else {
            responder.success(result.shown);
        }
    });
}

}  // namespace vyk::runner
