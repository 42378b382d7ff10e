#pragma once

// The intermediate service's client as the application builds it, pointed at
// a fake service on 127.0.0.1 under "/modern/", for the gateway tests.
#include <gtest/gtest.h>

#include "v3_gateway_fixture.h"

namespace vyk::test {

class ModernGatewayTest : public ::testing::Test {
public:
    /// The intermediate client as the application builds it, for `base`.
    static std::shared_ptr<HttpClient> clientFor(const QString& base) {
        ApiConfig config;
        config.modernBaseUrl = base;
        return makeModernHttpClient(config, std::make_shared<AuthInterceptor>());
    }

protected:
    void SetUp() override {
        AppLog::reset();
        client = clientFor(service.url(QStringLiteral("/modern/")));
    }
    void TearDown() override { AppLog::reset(); }

    static Json j(const char* text) {
        auto value = json::parse(std::string_view(text));
        EXPECT_TRUE(value) << text;
        return value.value_or(Json());
    }
    static PosIdentity identity() {
        return PosIdentity{.accountId = QStringLiteral("A1"),
                           .accountNo = QStringLiteral("100"),
                           .locationId = QStringLiteral("7"),
                           .deviceName = QStringLiteral("POS-1")};
    }

    LogCapture log;
    FakeWebService service;
    std::shared_ptr<HttpClient> client;
};

}  // namespace vyk::test
