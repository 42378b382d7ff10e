/*
 * Carries method calls over a messenger that knows only bytes and C function pointers. Outgoing
 * calls are encoded and sent with a heap-held reply callback, which deliverReply decodes for and
 * then frees; incoming calls enter through serveCall, which decodes them and runs the channel's
 * handler with a responder. Exceptions are turned into replies or dropped at these two functions.
 */
#include "method_channel.h"

#include <exception>

namespace vyk::channels {

struct MethodResponder::State {
    VykBinaryReply reply = nullptr;
    void* replyData = nullptr;
    bool answered = false;

    // The flag is set before replying, so a second answer made from inside the reply function is
    // already ignored. Empty bytes go out as a null pointer with size 0, the form that means not
    // implemented.
    void answer(const std::vector<std::uint8_t>& bytes) {
        if (answered) return;
        answered = true;
        if (reply) reply(bytes.empty() ? nullptr : bytes.data(), bytes.size(), replyData);
    }

    ~State() {
        if (!answered) answer({});
    }
};

MethodResponder::MethodResponder(VykBinaryReply reply, void* replyData) : _state(std::make_shared<State>()) {
    _state->reply = reply;
    _state->replyData = replyData;
}

void MethodResponder::success(const EncodableValue& value) const {
    _state->answer(StandardMethodCodec::encodeSuccessEnvelope(value));
}

void MethodResponder::error(const std::string& code, const std::optional<std::string>& message,
                            const EncodableValue& details) const {
    _state->answer(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
}

void MethodResponder::notImplemented() const {
    _state->answer({});
}

bool MethodResponder::answered() const {
    return _state->answered;
}

bool isUsableMessenger(const VykMessenger* messenger) {
    return messenger && messenger->abiVersion == VYK_MESSENGER_ABI_VERSION && messenger->send && messenger->setHandler;
}

namespace {

// Takes ownership of the callback allocated in invokeMethod, so it must run once per send; the
// unique_ptr frees it on every path.
void deliverReply(const std::uint8_t* bytes, std::size_t size, void* replyData) {
    std::unique_ptr<MethodChannel::ReplyHandler> onReply(static_cast<MethodChannel::ReplyHandler*>(replyData));
    MethodReply reply;
    try {
        reply = StandardMethodCodec::decodeEnvelope(bytes, size);
    } catch (const std::exception& error) {
        reply = MethodReply{MethodReply::Kind::Malformed, {}, {}, std::string(error.what()), {}};
    }
    if (onReply && *onReply) {
        try {
            (*onReply)(std::move(reply));
        } catch (...) {
            // An exception must not cross the messenger.
        }
    }
}

void serveCall(const std::uint8_t* bytes, std::size_t size, VykBinaryReply reply, void* replyData, void* handlerData) {
    // This local copy keeps the answer state alive through the catch blocks. If the handler
    // answered before throwing, the error below has no effect.
    MethodResponder responder(reply, replyData);
    try {
        const MethodCall call = StandardMethodCodec::decodeMethodCall(bytes, size);
        (*static_cast<MethodChannel::CallHandler*>(handlerData))(call, responder);
    } catch (const CodecError& error) {
        responder.error("bad_message", std::string(error.what()));
    } catch (const std::exception& error) {
        responder.error("handler_failed", std::string(error.what()));
    } catch (...) {
        responder.error("handler_failed", std::nullopt);
    }
}

}  // namespace

MethodChannel::MethodChannel(VykMessenger* messenger, std::string name)
    : _messenger(isUsableMessenger(messenger) ? messenger : nullptr), _name(std::move(name)) {}

MethodChannel::~MethodChannel() {
    // The messenger holds a raw pointer to the handler, which is freed right after this body, so
    // it has to be unregistered first.
    if (_handler && _messenger) _messenger->setHandler(_messenger, _name.c_str(), nullptr, nullptr);
}

void MethodChannel::invokeMethod(const std::string& method, const EncodableValue& arguments,
                                 ReplyHandler onReply) const {
    if (!_messenger) {
        if (onReply) onReply(MethodReply::notImplemented());
        return;
    }
    const std::vector<std::uint8_t> message = StandardMethodCodec::encodeMethodCall(MethodCall{method, arguments});
    // On the heap because the answer may arrive after this function has returned.
    auto* replyData = new ReplyHandler(std::move(onReply));
    _messenger->send(_messenger, _name.c_str(), message.data(), message.size(), &deliverReply, replyData);
}

void MethodChannel::setMethodCallHandler(CallHandler handler) {
    if (!_messenger) return;
    if (!handler) {
        _messenger->setHandler(_messenger, _name.c_str(), nullptr, nullptr);
        _handler.reset();
        return;
    }
    auto next = std::make_unique<CallHandler>(std::move(handler));
    // The new handler is registered while the old one still exists; assigning _handler first would
    // leave the messenger pointing at a freed object.
    _messenger->setHandler(_messenger, _name.c_str(), &serveCall, next.get());
    _handler = std::move(next);
}

}  // namespace vyk::channels
