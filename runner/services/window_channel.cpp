/*
 * Answers minimize by calling whatever function is bound at that moment, so binding can follow
 * construction.
 */
#include "window_channel.h"

#include "method_channel.h"

namespace vyk::runner {

WindowChannel::WindowChannel(VykMessenger* messenger)
    : _channel(std::make_unique<channels::MethodChannel>(messenger, kName)) {
    _channel->setMethodCallHandler([this](const channels::MethodCall& call, channels::MethodResponder responder) {
        if (call.method != "minimize") {
            responder.notImplemented();
            return;
        }
        // Checked first because calling an empty std::function would throw.
        responder.success(_minimize ? _minimize() : false);
    });
}

WindowChannel::~WindowChannel() = default;

}  // namespace vyk::runner
