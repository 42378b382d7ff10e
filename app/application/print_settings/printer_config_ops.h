#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/pos_settings_enums.h"

namespace vyk {

class AppLocalizations;

/// The installed printers and the one to preselect.
struct PrinterList {
    QStringList printers;
    QString selected;
    bool operator==(const PrinterList&) const = default;
};

/// The address and port fields of a printer panel, as typed.
struct HostPortTexts {
    QString host;
    QString port;
    bool operator==(const HostPortTexts&) const = default;
};

/// Everything a test print needs: the panel's current choice and paper.
struct TestPrintRequest {
    PrinterTransport transport = PrinterTransport::tcp;
    QString windowsPrinterName{};
    HostPortTexts fields{};
    PaperSize paper = PaperSize::k80;
};

/// "Printer IP address" in the language.
QString printerIpAddressLabel(const AppLocalizations& l);

/// None when the trimmed host is empty or only letters, digits, "." and "-";
/// else the label, the host in quotation marks and what is wrong.
std::optional<QString> hostError(const AppLocalizations& l, const QString& host, const QString& fieldLabel);

/// A port typed after the address ("host:8080") moves into the port field;
/// a ":" in first place, or a remainder without digits, leaves the port alone.
/// The host comes back trimmed.
HostPortTexts splitPortFromHost(const HostPortTexts& fields);

/// A port field as a TCP port: a whole number in 1..65535, else 9100. A port
/// outside the range would be stored and then fail every print.
int printerPortOf(const QString& text);

/// What to say when the transport has no printer set.
QString notConfiguredMessage(PrinterTransport transport, const AppLocalizations* l = nullptr);

/// The installed printers, with `current` (or the system's default when it
/// is "") first when it is missing from the list, and as `selected`.
QCoro::Task<PrinterList> loadPrinters(QString current);

/// The receipt-paper test page: init, centred, double height "VYK POS",
/// normal size, the folded test line, the date and time, the cut.
QByteArray testPageBytes(const AppLocalizations& l, const QDateTime& now);

/// The A4/A5 test page as PDF bytes.
QByteArray sheetTestPage(const QPageLayout& format, const AppLocalizations& l, const QDateTime& now);

/// The A4 or A5 format with 2 cm margins on every side.
QPageLayout sheetTestPageFormat(PaperSize paper);

/// Prints the test page through exactly the requested printer and answers
/// the message to show ("Test page sent" or the reason it was not).
QCoro::Task<QString> testPrint(TestPrintRequest request, const AppLocalizations& l);

}  // namespace vyk
