/*
 * Composes the bank-transfer slip from top to bottom as one chain of ESC/POS commands, ending with
 * the cut.
 */
#include "hardware/printer/qr_slip.h"

#include "domain/search/vn_search_key.h"
#include "hardware/printer/escpos_builder.h"
#include "l10n/app_localizations.h"

namespace vyk {

QByteArray qrSlipBytes(const QrSlipContent& content, int width, const AppLocalizations& l) {
    EscPosBuilder builder;
    builder.alignCenter();
    // A title given by the caller loses its tone marks too, just like the default one.
    builder.line(vnAscii(content.title.value_or(l.pick(
        QStringLiteral("CHUYỂN KHOẢN VIETQR"), QStringLiteral("VIETQR TRANSFER"), QStringLiteral("VIREMENT VIETQR")))));
    builder.line(QString(width, u'-'));
    builder.qrCode(content.payload, width < 48 ? 4 : 6).feed(1);
    builder.sizeTall().line(content.amountText + QStringLiteral(" d")).sizeNormal();
    // Empty fields are skipped so they leave no blank line.
    for (const QString& value : {content.accountHolder, content.accountNumber, content.bankName}) {
        if (!value.isEmpty()) builder.line(value);
    }
    builder.line(QString(width, u'-'));
    // Label and reference are joined first, so both are converted to ASCII.
    builder.line(
        vnAscii(l.pick(QStringLiteral("ND: "), QStringLiteral("Memo: "), QStringLiteral("Réf: ")) + content.reference));
    return builder.cut().build();
}

}  // namespace vyk
