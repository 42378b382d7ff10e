#pragma once

#include <map>
#include <mutex>
#include <string>

#include "vyk_app_abi.h"

namespace vyk::channels {

/// The messenger the runner hands to the application: both live in one
/// process, so a message goes straight to the handler of its channel, which
/// answers through the reply function. A channel without a handler answers
/// with an empty reply (not implemented) at once.
class InProcessMessenger {
public:
    InProcessMessenger();
    InProcessMessenger(const InProcessMessenger&) = delete;
    InProcessMessenger& operator=(const InProcessMessenger&) = delete;

    /// The C view passed across to the application.
    VykMessenger* abi() { return &_abi; }

    bool hasHandler(const std::string& channel) const;

private:
    struct Handler {
        VykBinaryHandler function = nullptr;
        void* data = nullptr;
    };

    static void sendThunk(VykMessenger* self, const char* channel, const std::uint8_t* message, std::size_t size,
                          VykBinaryReply reply, void* replyData);
    static void setHandlerThunk(VykMessenger* self, const char* channel, VykBinaryHandler handler, void* handlerData);

    VykMessenger _abi;
    mutable std::mutex _mutex;
    std::map<std::string, Handler, std::less<>> _handlers;
};

}  // namespace vyk::channels
