#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "application/print_settings/printer_config_ops.h"
#include "core/pos_settings.h"
#include "core/pos_settings_notifier.h"
#include "core/print_template_choice.h"

namespace vyk {

class AppLocalizations;
enum class TemplateType;

/// What only the screen can do for its state.
class PrintSettingsHost {
public:
    virtual ~PrintSettingsHost() = default;
    virtual void showSnack(const QString& text) = 0;
    /// False once the screen has gone.
    virtual bool isShown() const = 0;
};

/// The receipt printer tab without its widgets: the pending choices and the
/// two address texts, copied once from the stored settings and written back
/// only by "Save", which changes its own fields on the document as stored at
/// that moment.
class PrintSettingsState : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        /// Applies an edit to the stored document (PosSettingsNotifier::update).
        std::function<QCoro::Task<void>(PosSettingsNotifier::Edit)> updateSettings{};
        std::function<QCoro::Task<PrinterList>(QString)> loadPrinters{};
        std::function<QCoro::Task<QString>(TestPrintRequest)> testPrint{};
        /// The texts of the current language.
        std::function<const AppLocalizations&()> texts{};
    };

    /// `serveTables`: the account has table service (orders preview as
    /// provisional bills).
    PrintSettingsState(Dependencies dependencies, PrintSettingsHost& host, bool serveTables, QObject* parent = nullptr);

    /// Takes the stored settings for the template choices and the previews;
    /// the first call also copies them into the pending choices and loads
    /// the printer list. Later calls never overwrite pending choices.
    void setStored(const PosSettings& stored);
    bool populated() const { return _populated; }

    PaperSize paperSize() const { return _paperSize; }
    ReceiptTemplate invoiceTemplate() const { return _invoiceTemplate; }
    ReceiptTemplate orderTemplate() const { return _orderTemplate; }
    bool useDesignedInvoice() const { return _useDesignedInvoice; }
    bool useDesignedOrder() const { return _useDesignedOrder; }
    bool previewShowsOrder() const { return _previewShowsOrder; }
    bool discountAsPercent() const { return _discountAsPercent; }
    PrinterTransport transport() const { return _transport; }
    const QString& windowsPrinterName() const { return _windowsPrinterName; }
    const QStringList& windowsPrinters() const { return _windowsPrinters; }
    const QString& printerHost() const { return _printerHost; }
    const QString& printerPort() const { return _printerPort; }
    bool serveTables() const { return _serveTables; }
    /// Provisional bill for table service, else order.
    TemplateType orderType() const;

    void setPaperSize(PaperSize paper);
    void setDiscountAsPercent(bool percent);
    void setPreviewShowsOrder(bool showsOrder);
    void setTransport(PrinterTransport transport);
    void setWindowsPrinterName(const QString& name);
    /// As typed; neither emits `changed` (nothing the previews show).
    void setPrinterHost(const QString& text) { _printerHost = text; }
    void setPrinterPort(const QString& text) { _printerPort = text; }

    /// The template choices for invoices or for the order template type.
    QList<PrintTemplateChoice> templateChoices(bool forOrders) const;
    PrintTemplateChoice selectedTemplateChoice(bool forOrders) const;
    /// A built-in choice stores its template and turns the design off; the
    /// design turns it on. The preview follows the drop-down used.
    void chooseTemplate(bool forOrders, const PrintTemplateChoice& choice);

    /// The stored settings with the pending paper, templates, switches and
    /// discount form: what the previews show. Nothing is stored.
    PosSettings pending() const;

    /// Splits the port off the address, checks the host, then stores the ten
    /// fields. False when nothing was stored (shown as a snack bar).
    QCoro::Task<bool> save();
    /// Loads the printer list for the current name.
    QCoro::Task<void> reloadPrinters();
    /// The test page through the pending printer choice; answers the message.
    QCoro::Task<void> printTest();

signals:
    void changed();
    /// The address or port text was rewritten (a port split off the address).
    void fieldsRewritten();

private:
    /// Applies the port split to the two texts, telling the widgets.
    HostPortTexts splitFields();

    Dependencies _deps;
    PrintSettingsHost& _host;
    bool _serveTables;
    std::optional<PosSettings> _stored;
    bool _populated = false;
    PaperSize _paperSize = PaperSize::k80;
    ReceiptTemplate _invoiceTemplate = ReceiptTemplate::standard;
    ReceiptTemplate _orderTemplate = ReceiptTemplate::standard;
    bool _useDesignedInvoice = true;
    bool _useDesignedOrder = true;
    bool _previewShowsOrder = false;
    bool _discountAsPercent = false;
    PrinterTransport _transport = PrinterTransport::tcp;
    QString _windowsPrinterName;
    QStringList _windowsPrinters;
    QString _printerHost;
    QString _printerPort = QStringLiteral("9100");
    /// Bumped by each printer list load; an older load's answer is dropped.
    int _printerLoad = 0;
};

/// "Error: " and the text, in the language (the tabs' prefix).
QString printSettingsErrorText(const AppLocalizations& l, const QString& text);

}  // namespace vyk
