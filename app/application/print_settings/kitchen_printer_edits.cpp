/*
 * Makes changed copies of the kitchen printer list and builds the texts for its rows. The list
 * functions take the list by value, change that copy and return it, so the caller's list stays as
 * it was. kitchenListEdit() wraps such a change into a settings edit that reads the list from the
 * settings it is given when it runs. Nothing here stores the result.
 */
#include "application/print_settings/kitchen_printer_edits.h"

#include "application/providers/restaurant_providers.h"
#include "hardware/printer/printer_settings.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

const QString kKitchenRowSeparator = QStringLiteral("   ·   ");

}  // namespace

// Looks neither at kMaxKitchenPrinters nor at the id, so the limit and distinct ids are up to the
// caller.
QList<KitchenPrinterConfig> withKitchenPrinterAdded(QList<KitchenPrinterConfig> list,
                                                    const KitchenPrinterConfig& printer) {
    list.append(printer);
    return list;
}

QList<KitchenPrinterConfig> withKitchenPrinterReplaced(QList<KitchenPrinterConfig> list,
                                                       const KitchenPrinterConfig& printer) {
    // The loop goes on after a match, so entries sharing an id are all replaced. Each keeps its
    // position, which matters because the title of an unnamed printer is made from its index.
    for (KitchenPrinterConfig& entry : list) {
        if (entry.id == printer.id) entry = printer;
    }
    return list;
}

QList<KitchenPrinterConfig> withKitchenPrinterRemoved(QList<KitchenPrinterConfig> list, const QString& id) {
    list.removeIf([&id](const KitchenPrinterConfig& entry) { return entry.id == id; });
    return list;
}

QList<KitchenPrinterConfig> withKitchenPrinterEnabled(QList<KitchenPrinterConfig> list, const QString& id,
                                                      bool enabled) {
    for (KitchenPrinterConfig& entry : list) {
        if (entry.id == id) entry.enabled = enabled;
    }
    return list;
}

PosSettingsNotifier::Edit kitchenListEdit(
    std::function<QList<KitchenPrinterConfig>(QList<KitchenPrinterConfig>)> change) {
    // The lambda owns `change`, so it can run after this function has returned. Whatever `change`
    // itself captures by reference must live until then.
    return [change = std::move(change)](const PosSettings& stored) {
        return stored.withKitchenPrinters(change(stored.kitchenPrinterList()));
    };
}

KitchenPrinterConfig newKitchenPrinter(const QList<KitchenPrinterConfig>& list, std::int64_t nowMicros) {
    KitchenPrinterConfig printer;
    // Two printers made with the same nowMicros would share an id, and later edits by id would hit
    // both.
    printer.id = QString::number(nowMicros);
    // last() needs a non-empty list, hence the test first.
    printer.paperSize = list.isEmpty() ? PaperSize::k80 : list.last().paperSize;
    return printer;
}

QString kitchenPrinterTitle(const AppLocalizations& l, const KitchenPrinterConfig& printer, int index) {
    if (!printer.name.isEmpty()) return printer.name;
    // The index counts from 0, so index 0 without a name gives "Kitchen printer 1".
    return l.pick(QStringLiteral("Máy in bếp "), QStringLiteral("Kitchen printer "),
                  QStringLiteral("Imprimante de cuisine ")) +
           QString::number(index + 1);
}

QString kitchenPrinterSubtitle(const AppLocalizations& l, const KitchenPrinterConfig& printer) {
    QStringList parts;
    parts << (printer.isConfigured() ? printer.address()
                                     : l.pick(QStringLiteral("Chưa cấu hình"), QStringLiteral("Not configured"),
                                              QStringLiteral("Non configurée")));
    // Any transport other than windows is shown as LAN.
    parts << (printer.transport == PrinterTransport::windows ? QStringLiteral("USB") : QStringLiteral("LAN"));
    parts << paperLabel(printer.paperSize);
    parts << l.pick(QStringLiteral("Số liên"), QStringLiteral("Copies"), QStringLiteral("Num. copies")) +
                 QStringLiteral(": ") + QString::number(printer.copies);
    // An empty description is left out, so the row does not end in a separator.
    if (!printer.description.isEmpty()) parts << printer.description;
    return parts.join(kKitchenRowSeparator);
}

QString kitchenPrinterDeleteQuestion(const AppLocalizations& l, const QString& title) {
    // The title goes inside each language's own sentence, since the quotation marks and the text
    // after it differ.
    return l.pick(QStringLiteral("Xóa máy in bếp \"") + title + QStringLiteral("\"?"),
                  QStringLiteral("Delete kitchen printer \"") + title + QStringLiteral("\"?"),
                  QStringLiteral("Supprimer l'imprimante de cuisine « ") + title + QStringLiteral(" » ?"));
}

QString splitKitchenPrinterSubtitle(const AppLocalizations& l, const KitchenPrinterInfo& printer) {
    const QString address = printer.address.value_or(QString());
    // A missing address and an empty one are shown alike.
    const QString shown = address.isEmpty() ? l.pick(QStringLiteral("(chưa đặt)"), QStringLiteral("(not set)"),
                                                     QStringLiteral("(non défini)"))
                                            : address;
    return l.pick(QStringLiteral("IP: "), QStringLiteral("IP: "), QStringLiteral("IP : ")) + shown +
           kKitchenRowSeparator + QString::number(printer.productCount) +
           l.pick(QStringLiteral(" sản phẩm"), QStringLiteral(" products"), QStringLiteral(" produits"));
}

}  // namespace vyk
