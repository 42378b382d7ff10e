/*
 * Builds the text of a bank-transfer QR as nested tag-length-value fields and closes it with a
 * checksum. data() takes the payload that _consumerAccountInformation() assembles, which already
 * ends in the checksum's own tag and length, and appends the four digits _crc16Ccitt() computes
 * over all of it. The four input texts are checked for ASCII before their lengths are written, so
 * one character is one byte for both length and checksum.
 */
#include "domain/qr/emvco_qr.h"

namespace vyk {

namespace {

void requireAscii(const QString& text, const char* what) {
    for (const QChar c : text)
        if (c.unicode() > 0x7F) throw EmvcoQrError(std::string("bank QR: ") + what + " holds a non-ASCII character");
}

// One EMV field: tag, two-digit length, value. A value longer than 99
// characters has no valid length and is refused.
QString field(const char* tag, const QString& value, const char* what) {
    if (value.size() > 99)
        throw EmvcoQrError(std::string("bank QR: ") + what + " is longer than 99 characters (" +
                           std::to_string(value.size()) + ")");
    // Pads the length to two digits: a 6-character value under tag "00" starts "0006", and an
    // empty value gives "0000" rather than being left out.
    return QLatin1String(tag) + QStringLiteral("%1").arg(value.size(), 2, 10, QLatin1Char('0')) + value;
}

}  // namespace

QString EmvcoQr::_consumerAccountInformation() const {
    requireAscii(bankBin, "the bank BIN");
    requireAscii(accountNumber, "the account number");
    requireAscii(amount, "the amount");
    requireAscii(purpose, "the transfer note");

    // Inner fields come first because an outer length counts the tags and lengths inside it: a
    // 6-digit BIN and a 10-digit account give 10 + 14 = 24 characters.
    const QString beneficiary = field("00", bankBin, "the bank BIN") + field("01", accountNumber, "the account number");
    const QString merchant = field("00", QStringLiteral("A000000727"), "the scheme id") +
                             field("01", beneficiary, "the beneficiary") +
                             field("02", QStringLiteral("QRIBFTTA"), "the service code");
    return QStringLiteral("000201") + QStringLiteral("010212") + field("38", merchant, "the merchant account") +
           QStringLiteral("5303704") + field("54", amount, "the amount") + QStringLiteral("5802VN") +
           field("62", field("08", purpose, "the transfer note"), "the additional data") + QStringLiteral("6304");
}

QString EmvcoQr::data() const {
    const QString info = _consumerAccountInformation();
    return info + _crc16Ccitt(info);
}

QString EmvcoQr::_crc16Ccitt(const QString& text) {
    requireAscii(text, "the CRC input");
    quint16 crc = 0xFFFF;
    for (const QChar c : text) {
        // The ASCII check keeps the shifted unit within 16 bits, so the cast loses nothing.
        crc ^= static_cast<quint16>(c.unicode() << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021) : static_cast<quint16>(crc << 1);
    }
    return QStringLiteral("%1").arg(crc, 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace vyk
