/*
 * Turns the receipt printer settings into the texts of the sharing dialog. A TCP printer with a
 * non-blank host counts as shared and shows its address; otherwise the texts tell which printer is
 * set, if any, and what sharing needs.
 */
#include "application/print_settings/printer_sharing.h"

#include "core/pos_settings.h"
#include "l10n/app_localizations.h"

namespace vyk {

PrinterSharingView printerSharingView(const AppLocalizations& l, const PosSettings* settings) {
    PrinterSharingView view;
    // Null settings make this false, so they end in the USB branch below with "not selected".
    const bool tcp = settings && settings->printerTransport == PrinterTransport::tcp;
    // Trimmed for the emptiness test: a host of spaces counts as unset.
    const QString host = settings ? settings->printerHost.trimmed() : QString();
    view.shared = tcp && !host.isEmpty();
    // Host "printer1" with port 9100 gives "printer1:9100". The fallbacks merely keep the
    // expression valid for null settings; the address is shown only when shared, which requires
    // settings.
    const QString address = (settings ? settings->printerHost : QString()) + QLatin1Char(':') +
                            QString::number(settings ? settings->printerPort : KitchenPrinterConfig::kDefaultPort);
    if (view.shared) {
        view.addressText = address;
        view.statusText =
            l.pick(QStringLiteral("Máy in mạng đang dùng chung — máy khác trỏ vào ") + address +
                       QStringLiteral(" là in được."),
                   QStringLiteral("The network printer is shared — other machines print by pointing at ") + address +
                       QStringLiteral("."),
                   QStringLiteral("L’imprimante réseau est partagée — les autres postes impriment en "
                                  "pointant sur ") +
                       address + QStringLiteral("."));
        return view;
    }
    if (tcp) {
        // TCP is chosen but the host is blank, so there is no address to give.
        view.addressText =
            l.pick(QStringLiteral("Chưa đặt địa chỉ máy in mạng"), QStringLiteral("No network printer address set"),
                   QStringLiteral("Aucune adresse d’imprimante réseau définie"));
    } else {
        const QString name = settings ? settings->windowsPrinterName : QString();
        view.addressText = l.pick(QStringLiteral("Máy in USB ("), QStringLiteral("USB printer ("),
                                  QStringLiteral("Imprimante USB (")) +
                           (name.isEmpty() ? l.pick(QStringLiteral("chưa chọn"), QStringLiteral("not selected"),
                                                    QStringLiteral("non sélectionnée"))
                                           : name) +
                           QLatin1Char(')');
    }
    // Both unshared cases, blank TCP host and non-TCP printer, end with the same advice.
    view.statusText =
        l.pick(QStringLiteral("Chưa dùng chung được: hãy đặt máy in mạng (TCP) ở \"Cài đặt in\"."),
               QStringLiteral("Sharing is not available yet: set a network (TCP) printer under \"Printer Setting\"."),
               QStringLiteral("Partage indisponible : définissez une imprimante réseau (TCP) dans « Configuration "
                              "l’imprimante »."));
    return view;
}

}  // namespace vyk
