/*
 * Prints the payment slip of a prepaid card on the receipt printer. The coroutine takes the target
 * and roll width from the settings, has prepaidCardSlipBytes compose the ESC/POS bytes, and awaits
 * their sending. The card number is masked while the bytes are composed. A standard exception is
 * logged and comes back as text, so the caller has a message to show instead of an error to catch.
 */
#include "hardware/printer/prepaid_card_slip.h"

#include "core/app_log.h"
#include "core/log_record.h"
#include "core/money_format.h"
#include "core/pos_settings.h"
#include "domain/date_time.h"
#include "domain/decimal.h"
#include "hardware/printer/escpos_builder.h"
#include "hardware/printer/escpos_output.h"
#include "hardware/printer/print_errors.h"
#include "hardware/printer/printer_settings.h"
#include "l10n/app_localizations.h"

namespace vyk {

QString maskedCardNumber(const QString& cardNumber) {
    const QString mask = QStringLiteral("****");
    // "123456789" gives "****6789". The mask has a fixed length, so it does not reveal how long
    // the number is; with four characters or fewer, the last four would be the whole number.
    return cardNumber.size() <= 4 ? mask : mask + cardNumber.right(4);
}

QByteArray prepaidCardSlipBytes(const Decimal& amount, const Decimal& balance, const QString& cardNumber,
                                const QString& cardHolder, const DateTime& when, int width, const AppLocalizations& l) {
    EscPosBuilder b;
    b.alignCenter().sizeTall();
    b.line(
        l.pick(QStringLiteral("THANH TOÁN THẺ"), QStringLiteral("CARD PAYMENT"), QStringLiteral("PAIEMENT PAR CARTE")));
    // Size and alignment stay in force on the printer until changed, so the heading's must be
    // undone before the rows.
    b.sizeNormal().alignLeft();
    b.row(l.pick(QStringLiteral("Chủ thẻ:"), QStringLiteral("Cardholder:"), QStringLiteral("Titulaire:")), cardHolder,
          width);
    b.row(l.pick(QStringLiteral("Số thẻ:"), QStringLiteral("Card no.:"), QStringLiteral("N° carte:")),
          maskedCardNumber(cardNumber), width);
    b.row(l.pick(QStringLiteral("Ngày giờ:"), QStringLiteral("Date/time:"), QStringLiteral("Date/heure:")),
          when.toQDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")), width);
    b.row(l.pick(QStringLiteral("Số tiền:"), QStringLiteral("Amount:"), QStringLiteral("Montant:")), fmtMoney(amount),
          width);
    b.row(l.pick(QStringLiteral("Tài khoản còn:"), QStringLiteral("Remaining balance:"),
                 QStringLiteral("Solde restant:")),
          fmtMoney(balance), width);
    // The feed moves the last row past the cutter before the paper is cut.
    return b.feed(3).cut().build();
}

// Settings, amounts and strings are taken by value so that they live in the coroutine frame while
// the sending is suspended.
QCoro::Task<std::optional<QString>> printThermalPrepaidCard(PosSettings settings, Decimal amount, Decimal balance,
                                                            QString cardNumber, QString cardHolder,
                                                            const AppLocalizations& l) {
    const PrinterTarget target = receiptPrinterTarget(settings);
    // Gives the same result as a successful print, so the caller cannot tell the two apart.
    if (!EscPosOutput::isConfigured(target)) co_return std::nullopt;
    const AppLocalizations* texts = &l;  // the tables live for the whole process
    try {
        const int width = settings.paperSize == PaperSize::k58 ? 32 : 48;
        // The printed time is read here, so it is the moment of printing and not a time passed in
        // by the caller.
        co_await EscPosOutput::sendTo(
            prepaidCardSlipBytes(amount, balance, cardNumber, cardHolder, DateTime::now(), width, *texts), target,
            texts);
        co_return std::nullopt;
    } catch (const std::exception& error) {
        AppLog::error(QStringLiteral("print"), QStringLiteral("card receipt print failed"), describeError(error));
        co_return texts->pick(QStringLiteral("Lỗi in: "), QStringLiteral("Print error: "),
                              QStringLiteral("Erreur d’impression: ")) +
            printFailureText(error);
    }
}

}  // namespace vyk
