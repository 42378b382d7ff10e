#pragma once

#include <cstdint>

#include <QString>

namespace vyk {

/// Access to the support chat: a short-lived token for the chat widget.
struct SupportChatTicket {
    QString token{};             ///< secret: never logged or shown
    std::int64_t expiresIn = 0;  ///< seconds; 0 when the server gives none
    QString widgetKey{};         ///< the chat service's key

    /// "SupportChatTicket(widgetKey: k, expiresIn: 60, token: <redacted>)".
    QString toString() const;
};

}  // namespace vyk
