#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "application/print_settings/printer_config_ops.h"
#include "core/kitchen_printer_config.h"

namespace vyk {

class AppLocalizations;

/// The kitchen printer dialog without its widgets: an edited copy of one
/// entry. Nothing is stored here; save() answers the entry to store.
class KitchenPrinterDialogState : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::function<QCoro::Task<PrinterList>(QString)> loadPrinters{};
        std::function<QCoro::Task<QString>(TestPrintRequest)> testPrint{};
        std::function<const AppLocalizations&()> texts{};
    };

    KitchenPrinterDialogState(Dependencies dependencies, KitchenPrinterConfig entry, QObject* parent = nullptr);

    const KitchenPrinterConfig& entry() const { return _entry; }
    QString _name;
    QString _host;
    QString _port;
    QString _description;
    PrinterTransport _transport;
    QString _winPrinter;
    PaperSize _paperSize;
    int _copies;
    QStringList printers() const { return _printers; }
    const QString& message() const { return _message; }

    void setTransport(PrinterTransport transport);
    void setWinPrinter(const QString& name);
    void setPaperSize(PaperSize paper);
    void setCopies(int copies);
    void setMessage(const QString& message);

    /// Loads the installed printers; the entry's name (or the default
    /// printer when it has none) is preselected.
    QCoro::Task<void> loadPrinters();
    QCoro::Task<void> printTest();
    /// The entry to store, or none with the host problem as the message.
    std::optional<KitchenPrinterConfig> save();

signals:
    void changed();
    /// The address or port text was rewritten by the port split.
    void fieldsRewritten();

private:
    Dependencies _deps;
    KitchenPrinterConfig _entry;
    QStringList _printers;
    QString _message;
    int _printerLoad = 0;
};

/// "Kitchen printer IP address" in the language.
QString kitchenPrinterIpLabel(const AppLocalizations& l);

}  // namespace vyk
