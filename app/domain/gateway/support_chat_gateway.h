#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include "domain/gateway/support_chat_ticket.h"

namespace vyk {

/// The support chat; failures are SupportChatUnavailable.
class SupportChatGateway {
public:
    virtual ~SupportChatGateway() = default;

    /// Whether the chat service with this key (a ticket's widgetKey) answers.
    virtual QCoro::Task<bool> isAvailable(QString widgetKey) = 0;
    virtual QCoro::Task<SupportChatTicket> issueToken(QString deviceName, QString locationId) = 0;
    /// The chat service this gateway asks; the chat page is opened there.
    /// Empty: the build's default service.
    virtual QString chatBaseUrl() const { return QString(); }
};

}  // namespace vyk
