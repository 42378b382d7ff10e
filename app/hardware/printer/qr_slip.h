#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace vyk {

class AppLocalizations;

/// What the bank-transfer QR slip shows.
struct QrSlipContent {
    QString amountText{};  ///< the amount as shown on screen
    QString accountNumber{};
    QString accountHolder{};
    QString bankName{};
    QString reference{};  ///< the transfer note
    QString payload{};    ///< the QR payload (ASCII)
    std::optional<QString> title{};
};

/// The bank-transfer QR slip as ESC/POS text: title, the QR code (module 4
/// on 32-character rolls, 6 on wider ones), the amount in tall letters, the
/// account lines and the memo. Fixed labels print without tone marks.
QByteArray qrSlipBytes(const QrSlipContent& content, int width, const AppLocalizations& l);

}  // namespace vyk
