/*
 * Routes each message on the sender's own thread to the function registered under its channel
 * name. The C entry points get back to the object through the impl pointer, and one mutex guards
 * the handler map during lookup and registration.
 */
#include "in_process_messenger.h"

namespace vyk::channels {

namespace {

void ignoreReply(const std::uint8_t*, std::size_t, void*) {}

}  // namespace

// The C view stores this, so the object has to stay at its address while anyone holds the view.
InProcessMessenger::InProcessMessenger() : _abi{VYK_MESSENGER_ABI_VERSION, this, &sendThunk, &setHandlerThunk} {}

bool InProcessMessenger::hasHandler(const std::string& channel) const {
    std::lock_guard lock(_mutex);
    return _handlers.contains(channel);
}

void InProcessMessenger::sendThunk(VykMessenger* self, const char* channel, const std::uint8_t* message,
                                   std::size_t size, VykBinaryReply reply, void* replyData) {
    if (!reply) reply = &ignoreReply;
    if (!self || !self->impl || !channel) {
        reply(nullptr, 0, replyData);
        return;
    }
    auto* messenger = static_cast<InProcessMessenger*>(self->impl);
    // Copied out under the lock, so the function and its data stay a matching pair even if the map
    // entry is then replaced or erased.
    Handler handler;
    {
        std::lock_guard lock(messenger->_mutex);
        auto it = messenger->_handlers.find(std::string_view(channel));
        if (it != messenger->_handlers.end()) handler = it->second;
    }
    // The handler runs without the lock: it may send or set handlers itself.
    if (handler.function) {
        handler.function(message, size, reply, replyData, handler.data);
    } else {
        reply(nullptr, 0, replyData);
    }
}

void InProcessMessenger::setHandlerThunk(VykMessenger* self, const char* channel, VykBinaryHandler handler,
                                         void* handlerData) {
    if (!self || !self->impl || !channel) return;
    auto* messenger = static_cast<InProcessMessenger*>(self->impl);
    std::lock_guard lock(messenger->_mutex);
    if (handler) {
        messenger->_handlers[channel] = Handler{handler, handlerData};
    } else {
        messenger->_handlers.erase(std::string(channel));
    }
}

}  // namespace vyk::channels
