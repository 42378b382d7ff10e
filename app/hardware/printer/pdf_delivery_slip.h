#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <optional>

namespace vyk {

class AppLocalizations;
struct SaleDocument;

/// The recipient and store details of a delivery note.
struct PdfDeliveryDetails {
    int copies = 1;  ///< below 1 prints one
    QDateTime deliveryTime;
    std::optional<QString> hotline;
    QString note;
    QString recipient;
    QString address;
    QString phone;
    std::optional<QString> storeAddress;
    QString storeName;
    std::optional<QString> storePhone;
};

/// The delivery note of an order as an A4 or A5 PDF, in the current
/// interface language.
class PdfDeliverySlip {
public:
    static QByteArray build(const SaleDocument& document, const QPageLayout& format, const PdfDeliveryDetails& details);

    /// The goods table: the header row, then (number, name, unit, quantity) per line.
    static QList<QStringList> itemRows(const SaleDocument& document, const AppLocalizations& l);
};

}  // namespace vyk
