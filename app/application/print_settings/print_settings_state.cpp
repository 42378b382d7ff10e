/*
 * Holds the print settings being edited, between the stored settings and a save. The first
 * setStored() fills the fields; later calls replace only the stored copy, so unsaved edits
 * survive. pending() lays the edits over that copy for the previews, and save() passes on an edit
 * that writes just the fields of this screen. The coroutines check after each wait that the object
 * still exists, and messages go to the host, after a wait only while it is shown.
 */
#include "application/print_settings/print_settings_state.h"

#include <QPointer>

#include <exception>

#include "core/error_handling.h"
#include "core/template_bill.h"
#include "domain/exception_text.h"
#include "l10n/app_localizations.h"

namespace vyk {

QString printSettingsErrorText(const AppLocalizations& l, const QString& text) {
    return l.pick(QStringLiteral("Lỗi: "), QStringLiteral("Error: "), QStringLiteral("Erreur: ")) + text;
}

PrintSettingsState::PrintSettingsState(Dependencies dependencies, PrintSettingsHost& host, bool serveTables,
                                       QObject* parent)
    : QObject(parent), _deps(std::move(dependencies)), _host(host), _serveTables(serveTables) {}

TemplateType PrintSettingsState::orderType() const {
    return _serveTables ? TemplateType::temporary : TemplateType::order;
}

void PrintSettingsState::setStored(const PosSettings& stored) {
    _stored = stored;
    // The flag is set before any signal goes out, so a listener that leads back to setStored()
    // does not fill the fields again. The printer name is in place before reloadPrinters() starts,
    // which passes it on.
    if (!_populated) {
        _populated = true;
        _paperSize = stored.paperSize;
        _invoiceTemplate = stored.receiptTemplate;
        _orderTemplate = stored.orderReceiptTemplate;
        _useDesignedInvoice = stored.useDesignedInvoice;
        _useDesignedOrder = stored.useDesignedOrder;
        _discountAsPercent = stored.discountAsPercent;
        _transport = stored.printerTransport;
        _windowsPrinterName = stored.windowsPrinterName;
        _printerHost = stored.printerHost;
        _printerPort = QString::number(stored.printerPort);
        emit fieldsRewritten();
        startGuarded(reloadPrinters());
    }
    emit changed();
}

void PrintSettingsState::setPaperSize(PaperSize paper) {
    // An unchanged value sends no signal, so a widget that writes back what it was just told does
    // not start a loop. The setters below do the same.
    if (_paperSize == paper) return;
    _paperSize = paper;
    emit changed();
}

void PrintSettingsState::setDiscountAsPercent(bool percent) {
    if (_discountAsPercent == percent) return;
    _discountAsPercent = percent;
    emit changed();
}

void PrintSettingsState::setPreviewShowsOrder(bool showsOrder) {
    if (_previewShowsOrder == showsOrder) return;
    _previewShowsOrder = showsOrder;
    emit changed();
}

void PrintSettingsState::setTransport(PrinterTransport transport) {
    if (_transport == transport) return;
    _transport = transport;
    emit changed();
}

void PrintSettingsState::setWindowsPrinterName(const QString& name) {
    if (_windowsPrinterName == name) return;
    _windowsPrinterName = name;
    emit changed();
}

QList<PrintTemplateChoice> PrintSettingsState::templateChoices(bool forOrders) const {
    const TemplateType type = forOrders ? orderType() : TemplateType::invoice;
    // Asks about the paper selected now, not the stored one, so changing the paper can add or
    // remove the design choice. Before the first setStored() no design is offered.
    const bool design = _stored && hasDesignFor(*_stored, type, _paperSize);
    return printTemplateChoices(_paperSize, design);
}

PrintTemplateChoice PrintSettingsState::selectedTemplateChoice(bool forOrders) const {
    // Worked out anew on each call, because the choices depend on the current paper.
    return selectedPrintTemplateChoice(templateChoices(forOrders), forOrders ? _orderTemplate : _invoiceTemplate,
                                       forOrders ? _useDesignedOrder : _useDesignedInvoice);
}

void PrintSettingsState::chooseTemplate(bool forOrders, const PrintTemplateChoice& choice) {
    // A reference, so the assignments below change the member itself.
    bool& useDesigned = forOrders ? _useDesignedOrder : _useDesignedInvoice;
    if (choice.isDesign()) {
        // The built-in template chosen earlier is left as it is and is still saved beside the
        // flag.
        useDesigned = true;
    } else {
        // A choice that is not a design must hold a template, as it is dereferenced next.
        useDesigned = false;
        (forOrders ? _orderTemplate : _invoiceTemplate) = *choice.templ;
    }
    // The preview follows the kind of document whose template was just chosen.
    _previewShowsOrder = forOrders;
    emit changed();
}

// Transport, printer name, host and port are not laid over, so they keep their stored values here.
// Before the first setStored() the base is a default PosSettings.
PosSettings PrintSettingsState::pending() const {
    PosSettings settings = _stored.value_or(PosSettings{});
    settings.paperSize = _paperSize;
    settings.receiptTemplate = _invoiceTemplate;
    settings.orderReceiptTemplate = _orderTemplate;
    settings.useDesignedInvoice = _useDesignedInvoice;
    settings.useDesignedOrder = _useDesignedOrder;
    settings.discountAsPercent = _discountAsPercent;
    return settings;
}

HostPortTexts PrintSettingsState::splitFields() {
    const HostPortTexts split = splitPortFromHost(HostPortTexts{_printerHost, _printerPort});
    // Writes and signals only when the split changed something, so fields already split are not
    // rewritten under the user's cursor.
    if (split.host != _printerHost || split.port != _printerPort) {
        _printerHost = split.host;
        _printerPort = split.port;
        emit fieldsRewritten();
    }
    return split;
}

QCoro::Task<bool> PrintSettingsState::save() {
    const AppLocalizations& l = _deps.texts();
    const HostPortTexts fields = splitFields();
    if (_transport == PrinterTransport::tcp) {
        // Ends before an edit is made, so a bad address leaves the stored settings untouched. The
        // address is not checked for other transports.
        if (auto problem = hostError(l, fields.host, printerIpAddressLabel(l))) {
            _host.showSnack(*problem);
            co_return false;
        }
    }
    // Only these fields: whatever else changed in the stored document since
    // this screen read it (a kitchen printer, a designed template) stays.
    const PrinterTransport transport = _transport;
    const QString windowsPrinter = _windowsPrinterName;
    const QString host = fields.host.trimmed();
    const int port = printerPortOf(fields.port);
    const PaperSize paper = _paperSize;
    const ReceiptTemplate invoiceTemplate = _invoiceTemplate;
    const ReceiptTemplate orderTemplate = _orderTemplate;
    const bool designedInvoice = _useDesignedInvoice;
    const bool designedOrder = _useDesignedOrder;
    const bool percent = _discountAsPercent;
    // Copies the local values, not the members: naming a member here would capture `this`. The
    // edit can therefore run after this object is gone, and changes made on the screen during the
    // wait do not slip into it.
    PosSettingsNotifier::Edit edit = [=](const PosSettings& stored) {
        PosSettings next = stored;
        next.printerTransport = transport;
        next.windowsPrinterName = windowsPrinter;
        next.printerHost = host;
        next.printerPort = port;
        next.paperSize = paper;
        next.receiptTemplate = invoiceTemplate;
        next.orderReceiptTemplate = orderTemplate;
        next.useDesignedInvoice = designedInvoice;
        next.useDesignedOrder = designedOrder;
        next.discountAsPercent = percent;
        return next;
    };
    QPointer<PrintSettingsState> self(this);
    QString failure;
    try {
        co_await _deps.updateSettings(std::move(edit));
    } catch (...) {
        // co_await is not allowed inside a catch block, so only the text is kept here and the
        // failure is handled below.
        failure = exceptionText(std::current_exception());
    }
    // Without the object there is nowhere to show a message; the caller still learns the outcome.
    if (!self) co_return failure.isEmpty();
    // Asked for again, since the language may have changed during the wait.
    const AppLocalizations& after = _deps.texts();
    if (!failure.isEmpty()) {
        if (_host.isShown()) _host.showSnack(printSettingsErrorText(after, failure));
        co_return false;
    }
    if (_host.isShown()) {
        _host.showSnack(after.pick(QStringLiteral("Đã lưu cài đặt in"), QStringLiteral("Print settings saved"),
                                   QStringLiteral("Configuration d’impression sauvegardée")));
    }
    co_return true;
}

QCoro::Task<void> PrintSettingsState::reloadPrinters() {
    // Only the latest call may write its result; an earlier one that finishes late finds a higher
    // number and stops.
    const int load = ++_printerLoad;
    QPointer<PrintSettingsState> self(this);
    const PrinterList list = co_await _deps.loadPrinters(_windowsPrinterName);
    if (!self || load != _printerLoad) co_return;
    _windowsPrinters = list.printers;
    // Replaces the current name with the selection that loadPrinters() made from the name it was
    // given.
    _windowsPrinterName = list.selected;
    emit changed();
}

QCoro::Task<void> PrintSettingsState::printTest() {
    // Tests the values on the screen, saved or not, and stores nothing. As in save(), a port typed
    // into the host field moves to its own field first.
    const HostPortTexts fields = splitFields();
    TestPrintRequest request;
    request.transport = _transport;
    request.windowsPrinterName = _windowsPrinterName;
    request.fields = fields;
    request.paper = _paperSize;
    QPointer<PrintSettingsState> self(this);
    const QString message = co_await _deps.testPrint(request);
    // A cancelled print dialog says nothing.
    if (!self || !_host.isShown() || message.isEmpty()) co_return;
    _host.showSnack(message);
}

}  // namespace vyk
