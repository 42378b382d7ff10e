/*
 * Checks the text of a bank-transfer QR code, built as nested fields of a two-digit id, a
 * two-digit length and a value. _consumerAccountInformation builds everything up to the checksum's
 * own id and length, and data appends four checksum characters computed over that text. Input that
 * cannot be written this way throws EmvcoQrError.
 */
#include "domain/qr/emvco_qr.h"

#include <gtest/gtest.h>

using vyk::EmvcoQr;
using vyk::EmvcoQrError;

namespace {

TEST(EmvcoQr, CrcCheckValue) {
    // "29B1" is the standard check value for this CRC with a starting value of FFFF, which is why
    // empty input returns the start unchanged.
    EXPECT_EQ(EmvcoQr::_crc16Ccitt("123456789"), "29B1");
    EXPECT_EQ(EmvcoQr::_crc16Ccitt(""), "FFFF");
    EXPECT_THROW(EmvcoQr::_crc16Ccitt(QStringLiteral("Đ")), EmvcoQrError);
}

TEST(EmvcoQr, PayloadLayout) {
    const EmvcoQr qr{.bankBin = "970436", .accountNumber = "12345678", .amount = "150000", .purpose = "BL1"};
    const QString info = qr._consumerAccountInformation();
    // Lengths count the nested headers too: the beneficiary is 10 + 12 = 22, and the merchant
    // field is 14 + 26 + 12 = 52. The closing "6304" belongs to the checksum input.
    const QString expected =
        "000201"
        "010212"
        "3852"  // merchant account information, 52 characters
        "0010A000000727"
        "0122"  // beneficiary: BIN and account, 22 characters
        "0006970436"
        "010812345678"
        "0208QRIBFTTA"
        "5303704"
        "5406150000"
        "5802VN"
        "6207"
        "0803BL1"
        "6304";
    EXPECT_EQ(info, expected);
    const QString data = qr.data();
    EXPECT_EQ(data.left(info.size()), info);
    EXPECT_EQ(data.size(), info.size() + 4);
    EXPECT_EQ(data.mid(info.size()), EmvcoQr::_crc16Ccitt(info));
}

TEST(EmvcoQr, EmptyPurposeAndShortAmount) {
    // The length follows the amount, so 50000 is written with 05. An empty purpose keeps its field
    // as "0800", which makes the outer length 04.
    const EmvcoQr qr{.bankBin = "970436", .accountNumber = "12345678", .amount = "50000", .purpose = ""};
    const QString info = qr._consumerAccountInformation();
    EXPECT_TRUE(info.contains("540550000"));
    EXPECT_TRUE(
        info.endsWith("5802VN62040800"
                      "6304"));
}

TEST(EmvcoQr, LengthsAreAlwaysTwoDigits) {
    // A ten-character BIN would break a one-digit length; written as 10 it stays well formed.
    const EmvcoQr qr{.bankBin = "9704360000", .accountNumber = "1", .amount = "1", .purpose = "x"};
    const QString info = qr._consumerAccountInformation();
    EXPECT_TRUE(
        info.contains("00109704360000"
                      "01011"));
    // The longer BIN carries through both levels: 14 + 5 = 19 inside, then 14 + 23 + 12 = 49
    // outside.
    EXPECT_TRUE(
        info.contains("3849"
                      "0010A000000727"
                      "0119"));
}

TEST(EmvcoQr, RefusesWhatCannotBeEncoded) {
    const EmvcoQr tooLong{.bankBin = "970436", .accountNumber = "1", .amount = "1", .purpose = QString(100, 'a')};
    EXPECT_THROW(tooLong.data(), EmvcoQrError);
    // The purpose fits its own field but the additional-data field holding it does not.
    const EmvcoQr almost{.bankBin = "970436", .accountNumber = "1", .amount = "1", .purpose = QString(96, 'a')};
    EXPECT_THROW(almost.data(), EmvcoQrError);
    const EmvcoQr fits{.bankBin = "970436", .accountNumber = "1", .amount = "1", .purpose = QString(95, 'a')};
    EXPECT_TRUE(
        fits.data().contains("6299"
                             "0895"));
    const EmvcoQr longAccount{.bankBin = "970436", .accountNumber = QString(80, '1'), .amount = "1", .purpose = ""};
    EXPECT_THROW(longAccount.data(), EmvcoQrError);  // the merchant field would exceed 99
    // Every length fits here, so the accented letters alone cause the refusal.
    const EmvcoQr accented{
        .bankBin = "970436", .accountNumber = "1", .amount = "1", .purpose = QStringLiteral("Cà phê")};
    EXPECT_THROW(accented.data(), EmvcoQrError);
}

}  // namespace
