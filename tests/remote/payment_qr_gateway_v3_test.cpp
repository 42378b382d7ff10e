/*
 * Checks how the payment QR gateway turns replies into PaymentQrException codes and which store
 * each request names. The gateway asks a callback for the current store, so a test can move to
 * another store between calls. An intent created through the gateway keeps the store it was
 * created with, while other intents use the current one. Each test prepares a reply, awaits the
 * call and then reads the error or the last recorded request.
 */
#include "data/remote/v3/payment_qr_gateway_v3.h"

#include "domain/qr/payment_qr_exception.h"
#include "v3_gateway_fixture.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::FakeReply;

class PaymentQrGatewayV3Test : public test::V3GatewayTest {
protected:
    void SetUp() override {
        V3GatewayTest::SetUp();
        // The callback reads the member at call time, so assigning location later changes the
        // store without building a new gateway.
        qr = std::make_unique<PaymentQrGatewayV3>(client, [this] { return location; });
    }

    // Declared before the gateway whose callback reads it, so it is destroyed after the gateway.
    QString location = QStringLiteral("7");
    std::unique_ptr<PaymentQrGatewayV3> qr;
};

TEST_F(PaymentQrGatewayV3Test, ErrorsCarryTheCodeAndWhetherTheProviderFailed) {
    const struct {
        FakeReply reply;
        const char* code;
        bool providerError;
        std::optional<std::int64_t> status;
    } cases[] = {
        {FakeReply::json(j(R"({"success":false,"message":"payment_qr_intent_not_found"})"), 502),
         "payment_qr_intent_not_found", true, 502},
        {FakeReply::json(j(R"({"message":"payment_qr_provider_error"})"), 400), "payment_qr_provider_error", true, 400},
        {FakeReply::json(j(R"({"message":"payment_qr_intent_not_paid"})"), 400), "payment_qr_intent_not_paid", false,
         400},
        {FakeReply::text("<html>oops</html>", 500, "text/html"), "network", false, 500},
        {FakeReply::json(j(R"({"success":false})")), "unknown", false, 200},
    };
    // A message in the body becomes the code, a body that is not JSON gives "network", and JSON
    // without a message gives "unknown". The provider is blamed for the 502 reply and for
    // payment_qr_provider_error even at status 400, but not for the HTML page at 500.
    for (const auto& c : cases) {
        service.enqueue("GET", "/api/payment-qr/intents/I1", c.reply);
        const auto error = awaitTask(qr->getIntent(QStringLiteral("I1"))).errorAs<PaymentQrException>();
        ASSERT_TRUE(error) << c.code;
        EXPECT_EQ(error->code(), QString::fromLatin1(c.code));
        EXPECT_EQ(error->providerError(), c.providerError) << c.code;
        EXPECT_EQ(error->statusCode(), c.status) << c.code;
    }
    // Success with null data is still an error for an intent, since there is nothing to return.
    service.enqueue("GET", "/api/payment-qr/intents/I1", FakeReply::json(j(R"({"success":true,"data":null})")));
    EXPECT_EQ(awaitTask(qr->getIntent(QStringLiteral("I1"))).errorAs<PaymentQrException>()->code(),
              QStringLiteral("invalid_response"));
    service.enqueue("GET", "/api/payment-qr/settings/active", FakeReply::json(j(R"({"success":true,"data":null})")));
    // For settings, null data is a valid answer: the call succeeds and the optional inside its
    // value is empty.
    EXPECT_FALSE(*awaitTask(qr->activeSettings(QStringLiteral("7"))).value);
}

TEST_F(PaymentQrGatewayV3Test, AnIntentKeepsItsStoreAfterALocationChange) {
    service.enqueue("POST", "/api/payment-qr/intents",
                    FakeReply::json(j(R"({"success":true,"data":{"intentId":"I9","status":"PENDING"}})")));
    const auto intent = awaitTask(qr->createIntent(120000, QStringLiteral("7"), QStringLiteral("3"),
                                                   QStringLiteral("BL.1"), QStringLiteral("INVOICE")));
    ASSERT_TRUE(intent.value) << (intent.error ? "error" : "none");
    // The amount travels as a JSON number, the store and posToken as text.
    EXPECT_EQ(service.requests().last().json(),
              j(R"({"refType":"INVOICE","refCode":"BL.1","amount":120000,"locationId":"7","posToken":"3"})"));
    // The current store is now 8, but I9 was created under 7 and must still be asked for with 7.
    location = QStringLiteral("8");
    service.route("GET", "/api/payment-qr/intents/" + intent.value->intentId,
                  FakeReply::json(j(R"({"success":true,"data":{"intentId":"I9"}})")));
    awaitTask(qr->getIntent(intent.value->intentId));
    EXPECT_EQ(service.requests().last().queryItems().queryItemValue("locationId"), QStringLiteral("7"));
    // This gateway did not create OTHER, so no store is remembered for it and the callback's 8 is
    // used.
    service.route("GET", "/api/payment-qr/intents/OTHER", FakeReply::json(j(R"({"success":true,"data":{}})")));
    awaitTask(qr->getIntent(QStringLiteral("OTHER")));
    EXPECT_EQ(service.requests().last().queryItems().queryItemValue("locationId"), QStringLiteral("8"));

    // Without a store: cancel has no body, claim only the reference.
    location = QStringLiteral(" 0 ");
    // The location " 0 " counts as no store even with spaces around the zero, so neither request
    // below carries a locationId.
    service.route("POST", "/api/payment-qr/intents/OTHER/cancel", FakeReply::json(j(R"({"success":true,"data":{}})")));
    service.route("POST", "/api/payment-qr/intents/OTHER/claim", FakeReply::json(j(R"({"success":true,"data":{}})")));
    awaitTask(qr->cancel(QStringLiteral("OTHER")));
    EXPECT_TRUE(service.requests().last().body.isEmpty());
    awaitTask(qr->claim(QStringLiteral("OTHER"), QStringLiteral("R1")));
    EXPECT_EQ(service.requests().last().json(), j(R"({"refId":"R1"})"));
}

}  // namespace
}  // namespace vyk
