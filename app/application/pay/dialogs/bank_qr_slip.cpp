/*
 * Prints the transfer QR on paper and answers with a text for the user, which is empty only when
 * the print dialog was closed. The slip's content is built once, with a payload that is either
 * handed in or made from the bank account in the system parameters. The paper size then picks the
 * way out: A4 and A5 are drawn as a PDF page for the sheet printer, other sizes become bytes for
 * the receipt printer. Errors while printing are logged and returned as text.
 */
#include "application/pay/dialogs/bank_qr_slip.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include "application/pay/dialogs/bank_qr_services.h"
#include "core/money_format.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "domain/qr/emvco_qr.h"
#include "hardware/printer/escpos_output.h"
#include "hardware/printer/print_errors.h"
#include "hardware/printer/printer_settings.h"
#include "hardware/printer/qr_matrix.h"
#include "hardware/printer/qr_slip.h"
#include "hardware/printer/sheet_printer.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

QString bankQrSlipPrintedText(const QString& reference) {
    // The three texts go in the order Vietnamese, English, French.
    return pickText(QStringLiteral("Đã in phiếu QR ") + reference, QStringLiteral("QR slip ") + reference +
                    QStringLiteral(" printed"), QStringLiteral("Bon QR ") + reference + QStringLiteral(" imprimé"));
}

QString bankQrSlipErrorText(const QString& error) {
    return pickText(QStringLiteral("Lỗi in: "), QStringLiteral("Print error: "), QStringLiteral("Erreur d’impression: ")) +
           error;
}

// The sheet slip: one centred column on an A4 or A5 page.
QByteArray bankQrSlipPdf(const QPageLayout& layout, const QrSlipContent& content) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(layout);
    writer.setResolution(72);  // one unit is one point
    QPainter painter(&writer);
    // The painter's origin is already the top left corner inside the margins, so only the width is
    // needed and x starts at 0. A4 leaves about 482 of its 595 points.
    const QRectF page = layout.paintRect(QPageLayout::Point);
    const qreal width = page.width();
    qreal y = 0;
    // Draws one centred line at y and moves y down by its height. All blocks share this cursor, so
    // their order in the code is their order on the page.
    auto line = [&](const QString& text, qreal size, bool bold, const QColor& color) {
        QFont font(QStringLiteral("Roboto"));
        font.setPointSizeF(size);
        font.setBold(bold);
        painter.setFont(font);
        painter.setPen(color);
        const qreal height = QFontMetricsF(font).height();
        painter.drawText(QRectF(0, y, width, height), Qt::AlignHCenter, text);
        y += height;
    };
    // The title is set only for a payload that was handed in; a payload built from the parameters
    // gets this fallback.
    line(content.title.value_or(QStringLiteral("Chuyen khoan VietQR")), 12, true, Qt::black);
    y += 8;
    // 180 points are 2.5 inches, about 63.5 mm.
    const QRectF box((width - 180) / 2, y, 180, 180);
    if (const auto matrix = QrMatrix::encode(content.payload.toUtf8())) {
        // Kept fractional so that the modules fill the box exactly: 45 modules give 4 points each,
        // 33 give about 5.45.
        const qreal module = box.width() / matrix->size;
        // line() left a black pen behind, whose outline would make dark modules spill into their
        // light neighbours.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (int row = 0; row < matrix->size; ++row)
            for (int column = 0; column < matrix->size; ++column)
                if (matrix->dark(column, row))
                    painter.drawRect(QRectF(box.left() + column * module, box.top() + row * module, module, module));
    }
    // The modules were placed from the box and did not move y, so the whole box is skipped here,
    // plus a gap.
    y += 180 + 8;
    line(content.amountText + QStringLiteral(" d"), 16, true, Qt::black);
    y += 4;
    // Empty fields take no line at all. The bank name is one of them when the account came with
    // the request, as only its number and holder are copied.
    if (!content.accountHolder.isEmpty()) line(content.accountHolder, 11, false, Qt::black);
    if (!content.accountNumber.isEmpty()) line(content.accountNumber, 11, false, Qt::black);
    if (!content.bankName.isEmpty()) line(content.bankName, 10, false, Qt::gray);
    y += 4;
    line(QStringLiteral("ND: ") + content.reference, 10, false, Qt::gray);
    // Ending the painter writes the closing part of the PDF into the buffer. It must come before
    // the return, since the painter's destructor would run only after bytes has been handed back.
    painter.end();
    return bytes;
}

}  // namespace

QString receiptPrinterNotConfiguredText(PrinterTransport transport) {
    // Only the Windows transport has its own text; any other one gets the request for an IP
    // address.
    if (transport == PrinterTransport::windows)
        return pickText(QStringLiteral("Chưa chọn máy in Windows. Chọn máy in trong danh sách rồi thử lại."),
                        QStringLiteral("No Windows printer selected. Pick one from the list and try again."),
                        QStringLiteral("Aucune imprimante Windows sélectionnée. Choisissez-en une dans la liste et "
                                       "réessayez."));
    return pickText(QStringLiteral("Chưa nhập địa chỉ IP máy in. Nhập IP (vd: 192.168.1.100) rồi thử lại."),
                    QStringLiteral("No printer IP address entered. Enter an IP (e.g. 192.168.1.100) and try again."),
                    QStringLiteral("Aucune adresse IP d’imprimante saisie. Saisissez une IP (ex. 192.168.1.100) et "
                                   "réessayez."));
}

QCoro::Task<QString> printBankQrSlip(BankQrSlipRequest request) {
    // The reference stays valid across the waits below because request is a by-value parameter
    // held in the coroutine frame.
    const SystemParams& params = request.params;
    // The account is required only when the payload has to be built from it.
    if (!request.qrDataOverride && (params.bankBin.isEmpty() || params.bankAccountNumber.isEmpty()))
        co_return pickText(QStringLiteral("Chưa cấu hình tài khoản ngân hàng. Liên hệ quản trị để thiết lập."),
                           QStringLiteral("No bank account configured. Ask an administrator to set one up."),
                           QStringLiteral("Aucun compte bancaire configuré. Demandez à un administrateur de le "
                                          "configurer."));
    QrSlipContent content;
    const QString memo = bankQrMemo(request.reference);
    // The printed account must match the one inside the QR. An account given without a payload is
    // therefore ignored, as the payload is then built from the parameters.
    if (request.qrDataOverride && request.bankOverride) {
        content.accountNumber = request.bankOverride->accountNumber;
        content.accountHolder = request.bankOverride->accountName;
    } else {
        content.accountNumber = params.bankAccountNumber;
        content.bankName = params.bankName;
        content.accountHolder = params.bankAccountName;
    }
    if (request.qrDataOverride) {
        content.payload = *request.qrDataOverride;
        content.title = pickText(QStringLiteral("Quet QR de thanh toan"), QStringLiteral("Scan QR to pay"),
                                 QStringLiteral("Scannez le QR"));
    } else {
        try {
            EmvcoQr emvco;
            emvco.bankBin = params.bankBin;
            emvco.accountNumber = params.bankAccountNumber;
            // The payload takes the plain number; the grouped form for reading goes into
            // amountText further down.
            emvco.amount = plainAmount(request.amount);
            emvco.purpose = memo;
            content.payload = emvco.data();
        } catch (const std::exception& error) {
            co_return bankQrSlipErrorText(QString::fromUtf8(error.what()));
        }
    }
    content.amountText = fmtMoney(request.amount);
    // The paper shows the same filtered memo that a payload built here carries, while the messages
    // and the job name keep the raw reference.
    content.reference = memo;
    const std::optional<PosSettings>& settings = request.settings;
    if (settings && (settings->paperSize == PaperSize::a4 || settings->paperSize == PaperSize::a5)) {
        // Stays empty when printing worked, which is how the message at the end is chosen.
        QString failure;
        try {
            const QPageSize size(settings->paperSize == PaperSize::a4 ? QPageSize::A4 : QPageSize::A5);
            // Margins are in points: 56.6929 is 20 mm.
            const QPageLayout format(size, QPageLayout::Portrait, QMarginsF(56.6929, 56.6929, 56.6929, 56.6929),
                                     QPageLayout::Point);
            const PrinterTarget target = receiptPrinterTarget(*settings);
            // The callback owns a copy of the content and draws for the layout it is handed, not
            // for format.
            auto work = SheetPrinter::printPdf(
                target, [content](const QPageLayout& layout) { return bankQrSlipPdf(layout, content); }, format,
                QStringLiteral("QR_") + request.reference);
            co_await work;
        } catch (const PrintCancelledError&) {
            // This handler has to stand before the general one, which would report the cancel as a
            // print error.
            co_return QString();  // the print dialog was closed: nothing printed, nothing to say
        } catch (...) {
            failure = exceptionText(std::current_exception());
            log::error(log::tag::print, QStringLiteral("QR slip print failed (sheet)"), failure);
        }
        co_return failure.isEmpty() ? bankQrSlipPrintedText(request.reference) : bankQrSlipErrorText(failure);
    }
    // Sheet sizes have returned by now. Without settings the transport is unknown, so the text for
    // TCP is used.
    if (!settings || !EscPosOutput::isConfigured(receiptPrinterTarget(*settings)))
        co_return receiptPrinterNotConfiguredText(settings ? settings->printerTransport : PrinterTransport::tcp);
    QString failure;
    try {
        // A4 and A5 cannot arrive here, so 48 covers the remaining sizes other than k58.
        const int width = settings->paperSize == PaperSize::k58 ? 32 : 48;
        const QByteArray bytes = qrSlipBytes(content, width, appL10n());
        auto work = EscPosOutput::send(*settings, bytes);
        co_await work;
    } catch (...) {
        failure = exceptionText(std::current_exception());
        log::error(log::tag::print, QStringLiteral("QR slip print failed"), failure);
    }
    co_return failure.isEmpty() ? bankQrSlipPrintedText(request.reference) : bankQrSlipErrorText(failure);
}

}  // namespace vyk
