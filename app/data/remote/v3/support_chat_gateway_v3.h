#pragma once

#include <memory>

#include "domain/gateway/support_chat_gateway.h"

namespace vyk {

class HttpClient;

/// Support-chat tickets from the current API and agent availability from the
/// public support-chat service. HTTP problems become SupportChatUnavailable;
/// a ticket's token is registered as a log secret the moment it arrives.
class SupportChatGatewayV3 : public SupportChatGateway {
public:
    /// The deployment's support-chat address (an https address set at build time).
    static QString defaultBaseUrl();

    SupportChatGatewayV3(std::shared_ptr<HttpClient> client, std::shared_ptr<HttpClient> publicClient,
                         QString baseUrl = defaultBaseUrl());

    QCoro::Task<bool> isAvailable(QString widgetKey) override;
    QCoro::Task<SupportChatTicket> issueToken(QString deviceName, QString locationId) override;
    QString chatBaseUrl() const override { return _baseUrl; }

private:
    std::shared_ptr<HttpClient> _client;
    std::shared_ptr<HttpClient> _publicClient;
    QString _baseUrl;
};

}  // namespace vyk
