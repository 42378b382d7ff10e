/*
 * Keeps the edited fields of one kitchen printer entry and turns them back into an entry to store.
 * The setters change a field and emit changed(), while the public text fields can be written
 * directly without a signal. loadPrinters() and printTest() wait on injected functions, so each
 * checks afterwards that the object still exists. printTest() and save() both split a port out of
 * the host text before using the address.
 */
#include "application/print_settings/kitchen_printer_dialog_state.h"

#include <QPointer>

#include "l10n/app_localizations.h"

namespace vyk {

QString kitchenPrinterIpLabel(const AppLocalizations& l) {
    return l.pick(QStringLiteral("Địa chỉ IP máy in bếp"), QStringLiteral("Kitchen printer IP address"),
                  QStringLiteral("Adresse IP de l’imprimante de cuisine"));
}

// The fields are copied from `entry` before it is moved into _entry, because members are
// initialised in the order the class declares them. Declaring _entry ahead of the fields would
// make them read a moved-from value.
KitchenPrinterDialogState::KitchenPrinterDialogState(Dependencies dependencies, KitchenPrinterConfig entry,
                                                     QObject* parent)
    : QObject(parent),
      _name(entry.name),
      _host(entry.host),
      _port(QString::number(entry.port)),
      _description(entry.description),
      _transport(entry.transport),
      _winPrinter(entry.windowsPrinterName),
      _paperSize(entry.paperSize),
      _copies(entry.copies),
      _deps(std::move(dependencies)),
      _entry(std::move(entry)) {}

void KitchenPrinterDialogState::setTransport(PrinterTransport transport) {
    _transport = transport;
    emit changed();
}

void KitchenPrinterDialogState::setWinPrinter(const QString& name) {
    _winPrinter = name;
    emit changed();
}

void KitchenPrinterDialogState::setPaperSize(PaperSize paper) {
    _paperSize = paper;
    emit changed();
}

void KitchenPrinterDialogState::setCopies(int copies) {
    _copies = clampKitchenCopies(copies);
    emit changed();
}

void KitchenPrinterDialogState::setMessage(const QString& message) {
    _message = message;
    emit changed();
}

QCoro::Task<void> KitchenPrinterDialogState::loadPrinters() {
    // Numbers the calls so that only the latest one counts: if calls 1 and 2 overlap, call 1 finds
    // _printerLoad at 2 and drops its list.
    const int load = ++_printerLoad;
    const QString current = _winPrinter;
    QPointer<KitchenPrinterDialogState> self(this);
    const PrinterList list = co_await _deps.loadPrinters(current);
    if (!self || load != _printerLoad) co_return;
    _printers = list.printers;
    // Tested after the wait, so a printer chosen in the meantime is kept.
    if (_winPrinter.isEmpty()) _winPrinter = list.selected;
    emit changed();
}

QCoro::Task<void> KitchenPrinterDialogState::printTest() {
    const HostPortTexts split = splitPortFromHost(HostPortTexts{_host, _port});
    if (split.host != _host || split.port != _port) {
        _host = split.host;
        _port = split.port;
        // Emitted once both texts are set, so a listener reads a matching pair.
        emit fieldsRewritten();
    }
    TestPrintRequest request;
    request.transport = _transport;
    request.windowsPrinterName = _winPrinter;
    request.fields = split;
    request.paper = _paperSize;
    QPointer<KitchenPrinterDialogState> self(this);
    const QString message = co_await _deps.testPrint(request);
    if (!self) co_return;
    setMessage(message);
}

std::optional<KitchenPrinterConfig> KitchenPrinterDialogState::save() {
    const HostPortTexts split = splitPortFromHost(HostPortTexts{_host, _port});
    if (split.host != _host || split.port != _port) {
        _host = split.host;
        _port = split.port;
        emit fieldsRewritten();
    }
    // The host matters only for a network printer; with another transport it is stored unchecked.
    if (_transport == PrinterTransport::tcp) {
        const AppLocalizations& l = _deps.texts();
        if (auto problem = hostError(l, _host, kitchenPrinterIpLabel(l))) {
            setMessage(*problem);
            return std::nullopt;
        }
    }
    // Starting from the original entry keeps what is not edited here, such as the id by which the
    // list edits find it.
    KitchenPrinterConfig saved = _entry;
    saved.name = _name.trimmed();
    saved.transport = _transport;
    saved.windowsPrinterName = _winPrinter;
    saved.host = _host.trimmed();
    saved.port = printerPortOf(_port);
    saved.paperSize = _paperSize;
    saved.copies = _copies;
    saved.description = _description.trimmed();
    return saved;
}

}  // namespace vyk
