#pragma once

#include <functional>
#include <memory>
#include <string>

#include "standard_method_codec.h"
#include "vyk_app_abi.h"

namespace vyk::channels {

/// Answers one method call exactly once. Copies share the answer; when the
/// last copy goes away unanswered, the call is answered as not implemented.
class MethodResponder {
public:
    MethodResponder(VykBinaryReply reply, void* replyData);

    void success(const EncodableValue& value = {}) const;
    void error(const std::string& code, const std::optional<std::string>& message = std::nullopt,
               const EncodableValue& details = {}) const;
    void notImplemented() const;
    bool answered() const;

private:
    struct State;
    std::shared_ptr<State> _state;
};

/// A named channel on a messenger using the standard method codec. Every call
/// is made on the messenger's thread.
class MethodChannel {
public:
    using ReplyHandler = std::function<void(MethodReply reply)>;
    using CallHandler = std::function<void(const MethodCall& call, MethodResponder responder)>;

    MethodChannel(VykMessenger* messenger, std::string name);
    /// Removes the call handler this channel set.
    ~MethodChannel();
    MethodChannel(const MethodChannel&) = delete;
    MethodChannel& operator=(const MethodChannel&) = delete;

    const std::string& name() const { return _name; }

    /// Sends a call; `onReply` receives the answer exactly once (NotImplemented
    /// without a messenger or handler, Malformed when the answer cannot be read).
    void invokeMethod(const std::string& method, const EncodableValue& arguments, ReplyHandler onReply) const;

    /// Serves calls arriving on this channel; an empty handler stops serving.
    /// A call that cannot be read is answered with the error "bad_message",
    /// a handler that throws with "handler_failed".
    void setMethodCallHandler(CallHandler handler);

private:
    VykMessenger* _messenger;
    std::string _name;
    std::unique_ptr<CallHandler> _handler;
};

/// True when `messenger` is usable by this build.
bool isUsableMessenger(const VykMessenger* messenger);

}  // namespace vyk::channels
