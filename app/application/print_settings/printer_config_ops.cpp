/*
 * Checks and splits a typed printer address, lists the installed printers and prints a test page.
 * A test print splits a port off the address, checks the host for TCP and builds a target from the
 * result. It then goes one of two ways by paper: raw receipt bytes, or a PDF laid out on request
 * for sheets. A std::exception thrown while printing is logged and comes back as a localized
 * message, so the caller has a text to show; an empty text means the job was cancelled.
 */
#include "application/print_settings/printer_config_ops.h"

#include <QRegularExpression>

#include <exception>

#include "core/date_formats.h"
#include "domain/log.h"
#include "domain/search/vn_search_key.h"
#include "hardware/printer/escpos_builder.h"
#include "hardware/printer/escpos_output.h"
#include "hardware/printer/pdf_blocks.h"
#include "hardware/printer/pdf_document.h"
#include "hardware/printer/pdf_invoice.h"
#include "hardware/printer/print_errors.h"
#include "hardware/printer/printer_settings.h"
#include "hardware/printer/raw_printer.h"
#include "hardware/printer/sheet_printer.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

// 2 cm in points: 2 / 2.54 * 72 = 56.69.
constexpr double kSheetTestMarginPt = 56.69;

QString testPageSentText(const AppLocalizations& l) {
    return l.pick(QStringLiteral("Đã gửi trang in thử"), QStringLiteral("Test page sent"),
                  QStringLiteral("Page de test envoyée"));
}

QString printErrorText(const AppLocalizations& l, const QString& reason) {
    return l.pick(QStringLiteral("Lỗi in: "), QStringLiteral("Print error: "),
                  QStringLiteral("Erreur d’impression: ")) +
           reason;
}

PrinterTarget testPrintTarget(const TestPrintRequest& request, const HostPortTexts& fields) {
    // The second trim matters when a space stood before the colon: "printer1 :8080" splits into
    // "printer1 " and "8080".
    return printerTarget(request.transport, request.windowsPrinterName, fields.host.trimmed(),
                         printerPortOf(fields.port), request.paper);
}

}  // namespace

QString printerIpAddressLabel(const AppLocalizations& l) {
    return l.pick(QStringLiteral("Địa chỉ IP máy in"), QStringLiteral("Printer IP address"),
                  QStringLiteral("Adresse IP de l’imprimante"));
}

std::optional<QString> hostError(const AppLocalizations& l, const QString& host, const QString& fieldLabel) {
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9.\\-]+$"));
    const QString trimmed = host.trimmed();
    // An empty host passes, because a missing address has its own message in notConfiguredMessage.
    if (trimmed.isEmpty() || allowed.match(trimmed).hasMatch()) return std::nullopt;
    const QString reason =
        l.pick(QStringLiteral("chứa ký tự không hợp lệ (chỉ cho phép chữ, số, dấu chấm và gạch nối)"),
               QStringLiteral("contains invalid characters (only letters, digits, dots and hyphens are allowed)"),
               QStringLiteral("contient des caractères non valides (lettres, chiffres, points et traits d’union "
                              "uniquement)"));
    return fieldLabel + QStringLiteral(" \"") + trimmed + QStringLiteral("\" ") + reason;
}

// Cuts at the first colon and gathers the digits behind it, skipping other characters:
// "printer1:80 80" gives host "printer1" and port "8080", while "printer1:abc" loses its tail and
// keeps the old port.
HostPortTexts splitPortFromHost(const HostPortTexts& fields) {
    HostPortTexts out{fields.host.trimmed(), fields.port};
    const qsizetype colon = out.host.indexOf(QLatin1Char(':'));
    // Covers both no colon (-1) and a leading one (0), where cutting would leave an empty host.
    if (colon <= 0) return out;
    QString digits;
    for (QChar c : out.host.mid(colon + 1)) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    }
    out.host = out.host.left(colon);
    if (!digits.isEmpty()) out.port = digits;
    return out;
}

int printerPortOf(const QString& text) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    // "8080" gives 8080. "" and "80a" give 9100 because toInt fails; "0" and "70000" do so because
    // they are out of range.
    return ok && port >= 1 && port <= 65535 ? port : 9100;
}

QString notConfiguredMessage(PrinterTransport transport, const AppLocalizations* l) {
    // A caller without texts at hand may pass null and gets those of appL10n().
    const AppLocalizations& texts = l ? *l : appL10n();
    if (transport == PrinterTransport::windows) {
        return texts.pick(QStringLiteral("Chưa chọn máy in Windows. Chọn máy in trong danh sách rồi thử lại."),
                          QStringLiteral("No Windows printer selected. Pick one from the list and try again."),
                          QStringLiteral("Aucune imprimante Windows sélectionnée. Choisissez-en une dans la liste et "
                                         "réessayez."));
    }
    return texts.pick(QStringLiteral("Chưa nhập địa chỉ IP máy in. Nhập IP (vd: 192.168.1.100) rồi thử lại."),
                      QStringLiteral("No printer IP address entered. Enter an IP (e.g. 192.168.1.100) and try again."),
                      QStringLiteral("Aucune adresse IP d’imprimante saisie. Saisissez une IP (ex. 192.168.1.100) et "
                                     "réessayez."));
}

// Takes the name by value, so it stays valid across the awaits even when the caller's string is
// gone.
QCoro::Task<PrinterList> loadPrinters(QString current) {
    QStringList printers = co_await RawPrinter::listPrinters();
    QString selected = current;
    // The system default is asked for only when no name was given. If that is empty too, nothing
    // is added to the list and `selected` stays empty.
    if (selected.isEmpty()) selected = co_await RawPrinter::defaultPrinter();
    // Keeps a chosen printer selectable after it has disappeared from the system's list.
    if (!selected.isEmpty() && !printers.contains(selected)) printers.prepend(selected);
    PrinterList list;
    list.printers = printers;
    list.selected = selected;
    co_return list;
}

QByteArray testPageBytes(const AppLocalizations& l, const QDateTime& now) {
    const QString testLine =
        l.pick(QStringLiteral("Trang in thử — máy in OK"), QStringLiteral("Test page — printer OK"),
               QStringLiteral("Page de test — imprimante OK"));
    const QString date = skeletonFormat(l.localeName(), {QStringLiteral("yMd"), QStringLiteral("Hms")}).format(now);
    EscPosBuilder builder;
    builder._add({27, 97, 1});
    // The character size lasts until it is changed: 1 doubles the height for the heading, and the
    // 0 after it restores normal size for the remaining lines.
    builder._add({29, 33, 1});
    builder.line(QStringLiteral("VYK POS"));
    builder._add({29, 33, 0});
    // Folded because the Vietnamese and French texts carry accents, which a receipt printer's code
    // page may lack.
    builder.line(vnAscii(testLine));
    builder.line(date);
    builder.cut();
    return builder.build();
}

QPageLayout sheetTestPageFormat(PaperSize paper) {
    // A5 is the one size tested for, so other papers get the non-A5 format; testPrint comes here
    // only after isSheet().
    QPageLayout format = pdfPageFormat(paper == PaperSize::a5);
    format.setMargins(QMarginsF(kSheetTestMarginPt, kSheetTestMarginPt, kSheetTestMarginPt, kSheetTestMarginPt));
    return format;
}

QByteArray sheetTestPage(const QPageLayout& format, const AppLocalizations& l, const QDateTime& now) {
    PdfInvoice::_loadTheme();
    // Read from the layout received rather than from the request, so the size printed on the page
    // follows the page being laid out. A size other than A5 is labelled A4.
    const bool a5 = format.pageSize().id() == QPageSize::A5;
    // These margins must match the ones sheetTestPageFormat sets on the layout, hence the shared
    // constant.
    PdfDocument pdf(format, kSheetTestMarginPt, kSheetTestMarginPt);
    const PdfTextStyle base;
    const auto centred = [](const QString& text, PdfTextStyle style) {
        return std::make_shared<PdfText>(text, style, Qt::AlignHCenter);
    };
    pdf.add(std::make_shared<PdfColumn>(std::vector<PdfBlockPtr>{
        centred(QStringLiteral("VYK POS"), base.withSize(22).withBold()),
        std::make_shared<PdfSpace>(8),
        centred(l.pick(QStringLiteral("Trang in thử — máy in hoạt động tốt"),
                       QStringLiteral("Test page — the printer is working"),
                       QStringLiteral("Page de test — l’imprimante fonctionne")),
                base.withSize(13)),
        std::make_shared<PdfSpace>(4),
        centred(l.pick(QStringLiteral("Khổ giấy: "), QStringLiteral("Paper size: "),
                       QStringLiteral("Taille de papier : ")) +
                    (a5 ? QStringLiteral("A5") : QStringLiteral("A4")),
                base.withSize(12)),
        std::make_shared<PdfSpace>(4),
        centred(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), base.withSize(11)),
    }));
    return pdf.finish();
}

// `l` is a reference used after the awaits, so the texts must outlive the task; `request` is
// copied into it.
QCoro::Task<QString> testPrint(TestPrintRequest request, const AppLocalizations& l) {
    const HostPortTexts fields = splitPortFromHost(request.fields);
    // A Windows printer is addressed by name, so leftover text in the address field must not block
    // its test.
    if (request.transport == PrinterTransport::tcp) {
        if (auto problem = hostError(l, fields.host, printerIpAddressLabel(l))) co_return *problem;
    }
    const PrinterTarget target = testPrintTarget(request, fields);
    const AppLocalizations* texts = &l;
    if (!isSheet(request.paper)) {
        // An empty address passed the host check above; a target without a printer stops here,
        // before page bytes are built.
        if (!EscPosOutput::isConfigured(target)) co_return notConfiguredMessage(request.transport, texts);
        QString failure;
        try {
            QByteArray bytes = testPageBytes(l, QDateTime::currentDateTime());
            co_await EscPosOutput::sendTo(std::move(bytes), target, texts);
            co_return testPageSentText(l);
        } catch (const std::exception& error) {
            failure = printFailureText(error);
        }
        // Reached only after a failure, since success has already returned from inside the try
        // block.
        log::error(log::tag::print, QStringLiteral("test page print failed"), failure);
        co_return printErrorText(l, failure);
    }
    QString failure;
    try {
        const QPageLayout format = sheetTestPageFormat(request.paper);
        // Runs when the print path asks for the page, with the layout it passes in, so the printed
        // time is that of the layout and not of the call.
        PdfLayoutCallback layout = [texts](const QPageLayout& page) {
            return sheetTestPage(page, *texts, QDateTime::currentDateTime());
        };
        const QString jobName = QStringLiteral("VYK POS - In thu");
        co_await SheetPrinter::printPdf(target, std::move(layout), format, jobName, texts);
        co_return testPageSentText(l);
    } catch (const PrintCancelledError&) {
        // Caught ahead of std::exception, so a cancelled job is neither logged as a failure nor
        // answered with an error text.
        co_return QString();  // nothing printed, nothing to say
    } catch (const std::exception& error) {
        failure = printFailureText(error);
    }
    log::error(log::tag::print, QStringLiteral("test page print failed (sheet)"), failure);
    co_return printErrorText(l, failure);
}

}  // namespace vyk
