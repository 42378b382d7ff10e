/*
 * Converts a sale document to the invoice XML and back. `toXml` settles one time stamp, turns each
 * line into a field map through `_detailFields`, then builds the header map and moves the lines
 * into it before serializing. `fromXml` goes the other way, reading the header first and handing
 * each line element to `_detailFromXml`. Fields that orders have as well go through the `sale_xml`
 * helpers, so a change there affects both documents.
 */
#include "data/remote/legacy/dto/invoice_xml_dto.h"

#include "data/remote/legacy/dto/sale_xml_fields.h"
#include "data/remote/legacy/qj_xml.h"

namespace vyk {

using sale_xml::noteOf;

namespace {

// One constant serves several unrelated elements: `kThree` fills `InvoiceType` and `AccessType`,
// `kOne` fills `ChannelType` and `DeviceType`. To change one element, give it its own value
// instead of editing the constant.
const QString kOne = QStringLiteral("1");
const QString kTwo = QStringLiteral("2");
const QString kThree = QStringLiteral("3");

/// The seller's name printed on the invoice, else the seller, else "".
QString fullNameOf(const SaleDocument& invoice) {
    // Absence alone triggers the fallback. A name that is present but empty is returned empty and
    // is not replaced by `updUser`.
    if (invoice.invoiceFullName) return *invoice.invoiceFullName;
    return invoice.updUser.value_or(QString());
}

}  // namespace

// The 23 fields added here, 27 from `addLineCore`, `CfrDttm` and 7 from `addLineAmounts` make 58,
// which fits the reserve of 60. The helpers leave out `Amount` and `ReceiveQuantity`, so those two
// must be added here.
QjXmlMap InvoiceXmlDto::_detailFields(const SaleDocument& o, const SaleLine& l, const DateTime& stamp) {
    // Stands in the current, change and average elements, which are sent with this constant and
    // not with a figure from the line.
    const Decimal zero;
    QjXmlMap m;
    m.reserve(60)
        .add(QStringLiteral("AccountId"), o.accountId)
        .add(QStringLiteral("AccountNo"), o.accountNo)
        .add(QStringLiteral("LocationId"), o.locationId)
        .add(QStringLiteral("StoreId"), o.storeId)
        .add(QStringLiteral("SessionId"), o.sessionId)
        .add(QStringLiteral("ChannelType"), kOne)
        .add(QStringLiteral("AccessType"), kThree)
        .add(QStringLiteral("DeviceType"), kOne)
        .add(QStringLiteral("InvoiceId"), o.id)
        .add(QStringLiteral("InvoiceCode"), o.code)
        .add(QStringLiteral("InvoiceType"), kThree)
        .add(QStringLiteral("InvoiceDate"), o.invoiceDate.value_or(stamp))
        .add(QStringLiteral("InvoiceUser"), o.updUser)
        .add(QStringLiteral("InvoiceFullName"), fullNameOf(o))
        .add(QStringLiteral("RegDttm"), stamp)
        .add(QStringLiteral("RegUser"), o.updUser)
        .add(QStringLiteral("InvoiceDetailId"), l.id)
        .add(QStringLiteral("Amount"), l.amount)
        .add(QStringLiteral("CurrentQuantity"), zero)
        .add(QStringLiteral("ChangeQuantity"), zero)
        .add(QStringLiteral("ReceiveQuantity"), l.receiveQuantity)
        .add(QStringLiteral("CurrentAveragePrice"), zero)
        .add(QStringLiteral("AveragePrice"), zero);
    sale_xml::addLineCore(m, l);
    // The fallback is the line's own update time, not the invoice's stamp. If both are absent, an
    // empty value is passed on.
    m.add(QStringLiteral("CfrDttm"), l.cfrDttm ? l.cfrDttm : l.updDttm);
    sale_xml::addLineAmounts(m, l, false);
    return m;
}

// The stamp fills `RegDttm`, `EffectiveDate` and `CfrDttm`, and `InvoiceDate` when the invoice has
// no date of its own. With `invoiceDate` on 1 March and `updDttm` on 2 March, `InvoiceDate` says
// the 1st and the other three the 2nd. `UpdDttm` comes straight from the document, so a time read
// from the clock does not show up there.
QString InvoiceXmlDto::toXml(const SaleDocument& o, const Clock& clock) {
    // One stamp for the header and every line, so they never disagree.
    const DateTime stamp = o.updDttm ? *o.updDttm : (clock ? clock() : DateTime::now());
    const QString fullName = fullNameOf(o);
    // A list of pairs, because the same key `InvoiceDetail` repeats for each line.
    QjXmlPairs lines;
    lines.reserve(o.details.size());
    for (const auto& line : o.details)
        lines.emplace_back(QStringLiteral("InvoiceDetail"), _detailFields(o, line, stamp));
    // 33 fields here, 24 from `addPaymentsAndParty` and 4 at the end make 61, within the reserve
    // of 64.
    QjXmlMap fields;
    fields.reserve(64)
        .add(QStringLiteral("InvoiceId"), o.id)
        .add(QStringLiteral("InvoiceCode"), o.code)
        .add(QStringLiteral("InvoiceDate"), o.invoiceDate.value_or(stamp))
        .add(QStringLiteral("InvoiceType"), kThree)
        .add(QStringLiteral("InvoiceName"), QStringLiteral("Bán hàng"))
        .add(QStringLiteral("RefTransactionCode"), o.refTransactionCode.value_or(QString()))
        .add(QStringLiteral("AreaId"), o.areaId)
        .add(QStringLiteral("AreaName"), o.areaName)
        .add(QStringLiteral("TableId"), o.tableId)
        .add(QStringLiteral("TableName"), o.tableName)
        .add(QStringLiteral("OriginInvoiceCode"), o.originOrderCode.value_or(QString()))
        .add(QStringLiteral("ChannelType"), kOne)
        .add(QStringLiteral("AccessType"), kThree)
        .add(QStringLiteral("DeviceType"), kOne)
        .add(QStringLiteral("ReceiveIssue"), kTwo)
        .add(QStringLiteral("RegDttm"), stamp)
        .add(QStringLiteral("RegUser"), o.updUser)
        .add(QStringLiteral("EffectiveDate"), stamp)
        .add(QStringLiteral("CfrDttm"), stamp)
        .add(QStringLiteral("InvoiceUser"), o.updUser)
        .add(QStringLiteral("InvoiceFullName"), fullName)
        .add(QStringLiteral("SessionId"), o.sessionId)
        .add(QStringLiteral("StoreId"), o.storeId)
        .add(QStringLiteral("LocationId"), o.locationId)
        .add(QStringLiteral("Quantity"), o.quantity)
        .add(QStringLiteral("WholesaleAmount"), o.wholesaleAmount)
        .add(QStringLiteral("ProductAmount"), o.productAmount)
        .add(QStringLiteral("TotalAmount"), o.totalAmount)
        .add(QStringLiteral("ReductionAmount"), o.reductionAmount)
        .add(QStringLiteral("ReductionPercent"), o.reductionPercent)
        .add(QStringLiteral("SurchargeAmount"), o.surchargeAmount)
        .add(QStringLiteral("SurchargePercent"), o.surchargePercent)
        .add(QStringLiteral("Amount"), o.amount);
    sale_xml::addPaymentsAndParty(fields, o);
    // The lines are moved into the map, so `lines` must not be used after this statement.
    fields.add(QStringLiteral("Description"), noteOf(o))
        .add(QStringLiteral("PreTaxAmount"), o.preTaxAmount)
        .add(QStringLiteral("TaxAmount"), o.taxAmount)
        .add(QStringLiteral("InvoiceDetails"), std::move(lines));
    return QjXml::serialize(QStringLiteral("Invoice"), fields);
}

// `cfrDttm` is not read and keeps the default of `SaleLine`, as do the issue quantity and issue
// amount.
SaleLine InvoiceXmlDto::_detailFromXml(const QjXmlNode& e) {
    SaleLine line;
    line.id = QjXml::idOf(e, QStringLiteral("InvoiceDetailId"));
    sale_xml::readCommonLine(e, line);
    line.receiveQuantity = QjXml::decimalOf(e, QStringLiteral("ReceiveQuantity"));
    // A line without the element takes "2", the same code that `toXml` writes in the header.
    line.receiveIssue = QjXml::text(e, QStringLiteral("ReceiveIssue")).value_or(QStringLiteral("2"));
    return line;
}

SaleDocument InvoiceXmlDto::fromXml(const QjXmlNode& e) {
    SaleDocument invoice;
    invoice.id = QjXml::idOf(e, QStringLiteral("InvoiceId"));
    invoice.code = QjXml::text(e, QStringLiteral("InvoiceCode"));
    sale_xml::readCommonHeader(e, invoice);
    // From here on come the fields that `readCommonHeader` does not set, so neither step
    // overwrites the other.
    invoice.profitAmount = QjXml::decimalOf(e, QStringLiteral("ProfitAmount"));
    invoice.surchargeAmount = QjXml::decimalOf(e, QStringLiteral("SurchargeAmount"));
    invoice.surchargePercent = QjXml::decimalOf(e, QStringLiteral("SurchargePercent"));
    invoice.receiveAmount = QjXml::decimalOf(e, QStringLiteral("ReceiveAmount"));
    invoice.loyaltyPoints = QjXml::intOf(e, QStringLiteral("LoyaltyPoints"));
    invoice.refTransactionCode = QjXml::text(e, QStringLiteral("RefTransactionCode"));
    invoice.originOrderCode = QjXml::text(e, QStringLiteral("OriginInvoiceCode"));
    invoice.invoiceFullName = QjXml::text(e, QStringLiteral("InvoiceFullName"));
    // Presence decides, not content: an `UpdUser` element that exists is used even if it holds
    // nothing, and `InvoiceUser` is consulted just when the element is missing. The update time
    // below follows the same rule with `InvoiceDate`.
    invoice.updUser = QjXml::child(e, QStringLiteral("UpdUser")) ? QjXml::text(e, QStringLiteral("UpdUser"))
                                                                 : QjXml::text(e, QStringLiteral("InvoiceUser"));
    invoice.updDttm = QjXml::child(e, QStringLiteral("UpdDttm")) ? QjXml::dateOf(e, QStringLiteral("UpdDttm"))
                                                                 : QjXml::dateOf(e, QStringLiteral("InvoiceDate"));
    // An `InvoiceDetails` element that is present but empty means no lines. The direct children
    // are then not searched.
    if (const auto* details = QjXml::child(e, QStringLiteral("InvoiceDetails"))) {
        for (const auto& node : details->children()) {
            // The element check comes first so that other nodes, such as text between the tags,
            // are passed over. Keys are compared in lower case.
            if (node.isElement() && node.key().contains(u"detail")) invoice.details.push_back(_detailFromXml(node));
        }
    } else {
        for (const auto& node : e.children()) {
            // Here the lines sit among the header elements, so the whole name must match. A looser
            // test for "detail" could take a header field for a line.
            if (node.isElement() && node.key() == u"invoicedetail") invoice.details.push_back(_detailFromXml(node));
        }
    }
    return invoice;
}

}  // namespace vyk
