/*
 * Supplies the made-up content the designer works with: a placeholder for each value line in the
 * interface language, a fixed preview time and one sample sale. The preview uses the fixed time
 * and a stock cashier name, while a print takes the caller's time and cashier. The sale's amounts
 * are written out, not computed, so a change to one line has to be carried through the totals by
 * hand.
 */
#include "application/receipt_designer/designer_sample.h"

#include "l10n/app_localizations.h"

namespace vyk {

QMap<QString, QString> designerPreviewValues(const AppLocalizations& l) {
    struct Entry {
        const char* name;
        const char* vi;
        const char* fr;
        const char* en;
    };
    // The keys are the 24 names designerCanvasRows passes to its `dock` helper. A new dock row
    // needs an entry here too, or its value has no placeholder in this map.
    static const Entry entries[] = {
        {"LocationAddress", "<địa chỉ>", "<adresse>", "<address>"},
        {"LocationPhone", "<điện thoại>", "<téléphone>", "<phone>"},
        {"LocationHotline", "<hotline>", "<hotline>", "<hotline>"},
        {"CustomerCode", "<mã khách hàng>", "<code client>", "<customer code>"},
        {"CustomerName", "<khách hàng>", "<client>", "<customer name>"},
        {"CustomerCategory", "<nhóm khách hàng>", "<catégorie client>", "<customer category>"},
        {"CustomerAddress", "<địa chỉ>", "<adresse>", "<address>"},
        {"CustomerPhone", "<điện thoại>", "<téléphone>", "<phone>"},
        {"InvoiceDate", "<ngày giờ>", "<date et heure>", "<datetime>"},
        {"InvoiceUser", "<nhân viên>", "<staff>", "<staff>"},
        {"InvoiceCode", "<số hóa đơn>", "<numéro de facture>", "<invoice number>"},
        {"TableName", "<bàn>", "<nom de la table>", "<table name>"},
        {"CheckInDate", "<giờ vào>", "<heure d'entrée>", "<checkin>"},
        {"InvoiceReduction", "<chiết khấu HĐ>", "<discount>", "<invoice reduction>"},
        {"SurchargeAmount", "<phụ thu>", "<surtaxe>", "<surcharge>"},
        {"ProductAmount", "<tổng hàng>", "<total>", "<product amount>"},
        {"ReductionAmount", "<giảm giá sp>", "<produit discount>", "<product reduction>"},
        {"TaxAmount", "<VAT>", "<TVA>", "<GST>"},
        {"TotalQuantity", "<tổng số lượng>", "<quantité totale>", "<total quantity>"},
        {"Amount", "<phải trả>", "<somme due>", "<due amount>"},
        {"ConvertedAmount", "<quy đổi>", "<montant converti>", "<converted amount>"},
        {"PayAmount", "<KH trả>", "<payé>", "<pay amount>"},
        {"ChangeAmount", "<trả lại>", "<a retourner>", "<change>"},
        {"Note", "<ghi chú>", "<note>", "<note>"},
    };
    QMap<QString, QString> values;
    for (const Entry& e : entries) {
        // `pick` is given Vietnamese, English, French, while the table's columns run Vietnamese,
        // French, English. Texts are decoded as UTF-8 because of their accents; the names are
        // plain ASCII.
        values.insert(QLatin1String(e.name),
                      l.pick(QString::fromUtf8(e.vi), QString::fromUtf8(e.en), QString::fromUtf8(e.fr)));
    }
    return values;
}

// A fixed moment keeps the preview the same whenever it is drawn.
DateTime designerPreviewTime() {
    return DateTime::local(2026, 6, 17, 10, 0).value_or(DateTime());
}

SaleDocument designerSampleDocument(bool forPrint, const DateTime& now, const QString& cashier) {
    const DateTime time = forPrint ? now : designerPreviewTime();
    // The preview ignores `cashier`. In a print, a cashier that is empty or only blanks also falls
    // back to the stock name.
    QString seller = forPrint ? cashier.trimmed() : QString();
    if (seller.isEmpty()) seller = QStringLiteral("Thu Ngân");
    // The amount is quantity times price, 2 × 29000 = 58000; the 10 percent stays in its own field
    // and is not taken off here.
    SaleLine coffee{.productName = QStringLiteral("Cà phê sữa"),
                    .unitName = QStringLiteral("ly"),
                    .quantity = Decimal(2),
                    .productPrice = Decimal(29000),
                    .price = Decimal(29000),
                    .reductionPercent = Decimal(10),
                    .amount = Decimal(58000)};
    SaleLine bread{.productName = QStringLiteral("Bánh mì"),
                   .unitName = QStringLiteral("cái"),
                   .quantity = Decimal(1),
                   .productPrice = Decimal(25000),
                   .price = Decimal(25000),
                   .amount = Decimal(25000)};
    SaleDocument d{.code = QStringLiteral("BL.000001"), .customerId = QStringLiteral("C1")};
    d.customerCode = QStringLiteral("MKH0001");
    d.customerName = QStringLiteral("Nguyễn Văn An");
    d.customerPhone = QStringLiteral("0912 345 678");
    d.customerAddress = QStringLiteral("Hà Nội");
    d.details = {coffee, bread};
    // The totals follow from the two lines: 2 + 1 = 3 items and 58000 + 25000 = 83000. Taking off
    // the 5000 reduction leaves 78000 to pay, and 100000 in cash gives 22000 change.
    d.quantity = Decimal(3);
    d.totalAmount = Decimal(83000);
    d.reductionAmount = Decimal(5000);
    d.amount = Decimal(78000);
    d.paymentByCash = Decimal(100000);
    d.cashAmount = Decimal(100000);
    d.changeAmount = Decimal(22000);
    d.loyaltyPoints = 780;
    d.memberCurrentPoints = 12000;
    d.updDttm = time;
    // Check-in is 3900 seconds, or 65 minutes, before the sale, which makes it 08:55 in the 10:00
    // preview.
    d.checkinDate = time.addSeconds(-3900);
    d.invoiceFullName = seller;
    return d;
}

}  // namespace vyk
