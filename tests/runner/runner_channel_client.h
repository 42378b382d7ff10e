#pragma once

// Calls a runner channel the way the application does, over the in-process
// messenger, and keeps the answer.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <optional>
#include <string>

#include "method_channel.h"
#include "support/event_waits.h"

namespace vyk::test {

inline std::optional<channels::MethodReply> callRunner(VykMessenger* messenger, const std::string& channel,
                                                       const std::string& method,
                                                       const channels::EncodableValue& arguments = {},
                                                       int timeoutMs = 10000) {
    std::optional<channels::MethodReply> answer;
    channels::MethodChannel client(messenger, channel);
    client.invokeMethod(method, arguments, [&answer](channels::MethodReply reply) { answer = std::move(reply); });
    // Some answers come later, from the event loop.
    QDeadlineTimer deadline(timeoutMs);
    while (!answer && !deadline.hasExpired()) vyk::test::processEventsWaiting(20);
    return answer;
}

}  // namespace vyk::test
