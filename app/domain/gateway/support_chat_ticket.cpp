/*
 * Builds the ticket's text with a fixed placeholder, so the token's value stays out of it.
 */
#include "domain/gateway/support_chat_ticket.h"

namespace vyk {

QString SupportChatTicket::toString() const {
    return QStringLiteral("SupportChatTicket(widgetKey: ") + widgetKey + QStringLiteral(", expiresIn: ") +
           QString::number(expiresIn) + QStringLiteral(", token: <redacted>)");
}

}  // namespace vyk
