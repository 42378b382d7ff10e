/*
 * Checks how payment QR records are read from JSON and how their exception prints. The JSON tests
 * turn a literal into a value through the local parse helper, hand it to a fromJson method or to
 * one of the payment_qr readers, and compare the resulting fields. Reading is lenient: a missing
 * or odd value ends in a fallback such as unknown, zero, an empty string or nullopt instead of an
 * error. The tests share no state, so they do not depend on their order.
 */
#include <gtest/gtest.h>

#include "domain/json.h"
#include "domain/qr/payment_qr_active_settings.h"
#include "domain/qr/payment_qr_exception.h"
#include "domain/qr/payment_qr_intent.h"
#include "domain/qr/payment_qr_json.h"

using vyk::Json;
using vyk::PaymentQrStatus;

namespace {

// The parse result is dereferenced without a check, so each literal passed here has to be
// well-formed JSON.
Json parse(const char* text) {
    return *vyk::json::parse(std::string_view(text));
}

TEST(PaymentQrStatus, ExactUpperCaseOnly) {
    EXPECT_EQ(vyk::parsePaymentQrStatus(QStringLiteral("PAID")), PaymentQrStatus::paid);
    EXPECT_EQ(vyk::parsePaymentQrStatus(QStringLiteral("PENDING")), PaymentQrStatus::pending);
    EXPECT_EQ(vyk::parsePaymentQrStatus(QStringLiteral("EXPIRED")), PaymentQrStatus::expired);
    EXPECT_EQ(vyk::parsePaymentQrStatus(QStringLiteral("CANCELLED")), PaymentQrStatus::cancelled);
    EXPECT_EQ(vyk::parsePaymentQrStatus(QStringLiteral("MISMATCH")), PaymentQrStatus::mismatch);
    EXPECT_EQ(vyk::parsePaymentQrStatus(QStringLiteral("FAILED")), PaymentQrStatus::failed);
    EXPECT_EQ(vyk::parsePaymentQrStatus(QStringLiteral("paid")), PaymentQrStatus::unknown);
    // An absent status and an unrecognised text share one result, so the enum alone does not tell
    // which of them occurred.
    EXPECT_EQ(vyk::parsePaymentQrStatus(std::nullopt), PaymentQrStatus::unknown);
}

TEST(PaymentQrIntent, ReadsAFullRecord) {
    // The JSON types differ from the field types: intentId and accountNumber arrive as numbers and
    // are read as text, while amount arrives as text and is read as an integer.
    const auto intent = vyk::PaymentQrIntent::fromJson(parse(R"({
        "intentId": 42, "status": "PAID", "amount": "150000", "qrData": "000201...", "billContent": "BL 1",
        "expiresAt": "2024-05-01T08:30:00Z", "paidAmount": 150000, "bankRef": "FT123",
        "receiveBank": {"bin": "970436", "accountNumber": 123, "accountName": "SHOP"},
        "refType": "INVOICE", "lastError": null})"));
    EXPECT_EQ(intent.intentId, "42");
    EXPECT_EQ(intent.status, PaymentQrStatus::paid);
    EXPECT_EQ(intent.amount, 150000);
    EXPECT_EQ(intent.qrData, QStringLiteral("000201..."));
    EXPECT_EQ(intent.billContent, QStringLiteral("BL 1"));
    ASSERT_TRUE(intent.expiresAt.has_value());
    // The trailing Z makes this a UTC time; IntegerReading covers a text without it.
    EXPECT_TRUE(intent.expiresAt->isUtc());
    EXPECT_EQ(intent.paidAmount, 150000);
    EXPECT_EQ(intent.bankRef, QStringLiteral("FT123"));
    ASSERT_TRUE(intent.receiveBank.has_value());
    EXPECT_EQ(intent.receiveBank->accountNumber, "123");
    EXPECT_EQ(intent.receiveBank->accountName, "SHOP");
}

TEST(PaymentQrIntent, FallsBackOnMissingAndOddValues) {
    const auto intent = vyk::PaymentQrIntent::fromJson(
        parse(R"({"status": "paid", "amount": 150000.7, "expiresAt": "", "receiveBank": "x"})"));
    EXPECT_EQ(intent.intentId, "");
    EXPECT_EQ(intent.status, PaymentQrStatus::unknown);
    // The fraction is cut off: 150000.7 gives 150000, not the rounded 150001.
    EXPECT_EQ(intent.amount, 150000);
    EXPECT_FALSE(intent.qrData.has_value());
    EXPECT_FALSE(intent.expiresAt.has_value());
    EXPECT_FALSE(intent.paidAmount.has_value());
    // A bank given as plain text is dropped as a whole, not kept as a record with empty fields.
    EXPECT_FALSE(intent.receiveBank.has_value());
    // Not even an object: everything falls back.
    EXPECT_EQ(vyk::PaymentQrIntent::fromJson(Json::array()).amount, 0);
}

TEST(PaymentQrJson, IntegerReading) {
    using vyk::payment_qr::_int;
    EXPECT_EQ(_int(parse("150000")), 150000);
    // Truncation goes towards zero; rounding down would give -13.
    EXPECT_EQ(_int(parse("-12.9")), -12);
    EXPECT_EQ(_int(parse(R"("150000")")), 150000);
    // Text must hold a whole number. "12.5" gives 0 rather than 12, although the bare number -12.9
    // above is truncated.
    EXPECT_EQ(_int(parse(R"("12.5")")), 0);
    EXPECT_EQ(_int(parse(R"("abc")")), 0);
    EXPECT_EQ(_int(Json()), 0);
    // _int folds null into 0; this reader is for callers that must tell an absent number from a
    // real zero.
    EXPECT_FALSE(vyk::payment_qr::_intOrNull(Json()).has_value());
    EXPECT_FALSE(vyk::payment_qr::parseServerDateTime(parse(R"("not a date")")).has_value());
    const auto local = vyk::payment_qr::parseServerDateTime(parse(R"("2024-05-01 08:30:00")"));
    ASSERT_TRUE(local.has_value());
    // Without a zone marker the time is accepted but not taken as UTC.
    EXPECT_FALSE(local->isUtc());
}

TEST(PaymentQrActiveSettings, Reads) {
    const auto settings = vyk::PaymentQrActiveSettings::fromJson(
        parse(R"({"provider": "x", "name": "Bank QR", "receiveBank": {"accountNumber": "9"}, "ttlMinutes": 15})"));
    EXPECT_EQ(settings.name, "Bank QR");
    ASSERT_TRUE(settings.receiveBank.has_value());
    EXPECT_EQ(settings.receiveBank->accountNumber, "9");
    // A bank object lacking the name is still kept, with an empty text in its place.
    EXPECT_EQ(settings.receiveBank->accountName, "");
    EXPECT_EQ(vyk::PaymentQrActiveSettings::fromJson(Json::object()).name, "");
}

TEST(PaymentQrException, TextForm) {
    const vyk::PaymentQrException error(QStringLiteral("network"));
    EXPECT_EQ(error.toString(), "PaymentQrException(network)");
    // With only a message, the error is not marked as a provider error and carries no status code.
    EXPECT_FALSE(error.providerError());
    EXPECT_FALSE(error.statusCode().has_value());
    const vyk::PaymentQrException provider(QStringLiteral("payment_qr_provider_error"), true, 502);
    EXPECT_TRUE(provider.providerError());
    EXPECT_EQ(provider.statusCode(), 502);
}

}  // namespace
