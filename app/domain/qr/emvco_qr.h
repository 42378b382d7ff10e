#pragma once

#include <stdexcept>

#include <QString>

namespace vyk {

/// Raised when a bank-transfer QR payload cannot be built: a non-ASCII
/// character, or a field longer than its two-digit length allows.
class EmvcoQrError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// The static bank-transfer QR payload: EMVCo merchant-presented QR in the
/// Vietnamese interbank transfer profile, ending in a CRC-16/CCITT-FALSE.
/// All four texts must be ASCII.
struct EmvcoQr {
    QString bankBin{};        ///< receiving bank id (6 digits in practice)
    QString accountNumber{};  ///< receiving account
    QString amount{};         ///< whole currency units, as digits
    QString purpose{};        ///< the transfer note

    /// The complete payload. Throws EmvcoQrError.
    QString data() const;
    /// The payload up to and including the CRC tag and length ("6304").
    QString _consumerAccountInformation() const;
    /// CRC-16/CCITT-FALSE of the ASCII text as 4 upper-case hex digits.
    /// Throws EmvcoQrError for non-ASCII text.
    static QString _crc16Ccitt(const QString& text);
};

}  // namespace vyk
