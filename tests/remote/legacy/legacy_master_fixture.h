#pragma once

// The legacy client as the application builds it, pointed at a fake service
// on 127.0.0.1 under the legacy prefix, for the legacy gateways' tests.
#include <gtest/gtest.h>

#include "../log_capture.h"
#include "core/app_log.h"
#include "data/remote/api_config.h"
#include "data/remote/auth_interceptor.h"
#include "data/remote/http_client_providers.h"
#include "domain/exception_text.h"
#include "domain/gateway/pos_identity.h"
#include "domain/gateway/util_gateway.h"
#include "domain/json.h"
#include "support/fake_event_loop.h"
#include "support/fake_web_service.h"

namespace vyk::test {

/// A ping that answers what the test says.
class FixedPing : public UtilGateway {
public:
    explicit FixedPing(bool online) : _online(online) {}
    QCoro::Task<bool> ping() override { co_return _online; }

private:
    bool _online;
};

class LegacyGatewayTest : public ::testing::Test {
protected:
    static inline const QString kPrefix = QStringLiteral("/ZaReva/rest/dravel/");
    /// The store prefix of identity() as the service sees it.
    static inline const QString kStore = kPrefix + QStringLiteral("main/accounts/A1/locations/7");

    void SetUp() override {
        AppLog::reset();
        ApiConfig config;
        config.legacyBaseUrl = service.url(kPrefix);
        client = makeLegacyHttpClient(config, auth);
    }
    void TearDown() override { AppLog::reset(); }

    static PosIdentity identity() {
        return PosIdentity{.accountId = QStringLiteral("A1"),
                           .accountNo = QStringLiteral("100"),
                           .locationId = QStringLiteral("7"),
                           .deviceName = QStringLiteral("POS-1")};
    }
    static FakeReply xml(const QByteArray& body, int status = 200) {
        return FakeReply::text(body, status, "application/xml");
    }

    LogCapture log;
    FakeWebService service;
    std::shared_ptr<AuthInterceptor> auth = std::make_shared<AuthInterceptor>();
    std::shared_ptr<HttpClient> client;
};

/// A failure of an awaited task in words, for assertion messages.
inline std::string why(const std::exception_ptr& error) {
    return error ? exceptionText(error).toStdString() : std::string("no error");
}

/// A task without a result as one that gives true, so awaitTask can run it.
inline QCoro::Task<bool> finished(QCoro::Task<void> task) {
    co_await task;
    co_return true;
}

}  // namespace vyk::test
