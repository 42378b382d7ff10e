#pragma once

// The current API client as the application builds it, pointed at a fake
// service on 127.0.0.1, for the gateway tests.
#include <gtest/gtest.h>

#include "core/app_log.h"
#include "data/remote/api_config.h"
#include "data/remote/auth_interceptor.h"
#include "data/remote/auth_token_notifier.h"
#include "data/remote/http_client_providers.h"
#include "data/remote/permission_denied_tick.h"
#include "data/remote/session_rejected_notifier.h"
#include "domain/gateway/pos_identity.h"
#include "domain/json.h"
#include "log_capture.h"
#include "support/fake_event_loop.h"
#include "support/fake_web_service.h"

namespace vyk::test {

/// A task without a result as one that gives true, so awaitTask can run it.
inline QCoro::Task<bool> completed(QCoro::Task<void> task) {
    co_await task;
    co_return true;
}

class V3GatewayTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLog::reset();
        ApiConfig config;
        config.v3BaseUrl = service.url();
        auto auth =
            std::make_shared<AuthInterceptor>(std::make_shared<TokenAuthStrategy>([this] { return token.state(); }));
        client = makeV3HttpClient(config, auth, token, rejected, tick);
    }
    void TearDown() override { AppLog::reset(); }

    static Json j(const char* text) {
        auto value = json::parse(std::string_view(text));
        EXPECT_TRUE(value) << text;
        return value.value_or(Json());
    }
    static PosIdentity identity(const QString& locationId = QStringLiteral("7")) {
        return PosIdentity{.accountId = QStringLiteral("A1"),
                           .accountNo = QStringLiteral("100"),
                           .locationId = locationId,
                           .deviceName = QStringLiteral("POS-1")};
    }
    /// The bodies of the requests sent to METHOD PATH, in order.
    QList<Json> bodies(const QByteArray& method, const QString& path) const {
        QList<Json> result;
        for (const auto& request : service.requestsTo(method, path)) result.append(request.json());
        return result;
    }

    LogCapture log;
    FakeWebService service;
    AuthTokenNotifier token;
    SessionRejectedNotifier rejected{token};
    PermissionDeniedTick tick;
    std::shared_ptr<HttpClient> client;
};

}  // namespace vyk::test
