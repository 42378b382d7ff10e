/*
 * Converts a sale document to the order XML and back. Writing collects the lines first through
 * `_detailFields`, then the header, and serializes both as one tree; reading fills the header and
 * passes each line element to `_detailFromXml`. What orders have in common with invoices is
 * delegated to `sale_xml`, leaving here the element names and rules that belong to orders.
 */
#include "data/remote/legacy/dto/order_xml_dto.h"

#include "data/remote/legacy/dto/sale_xml_fields.h"
#include "data/remote/legacy/qj_xml.h"

namespace vyk {

using sale_xml::noteOf;

// 2 fields here, 27 from `addLineCore` and 8 from `addLineAmounts` make 37, within the reserve of
// 40. The flag `true` adds the eighth, `InvoiceReductionPercent`. Unlike an invoice line, an order
// line carries no identity or stamp from its document.
QjXmlMap OrderXmlDto::_detailFields(const SaleLine& l) {
    QjXmlMap m;
    m.reserve(40).add(QStringLiteral("OrderDetailId"), l.id).add(QStringLiteral("Amount"), l.amount);
    sale_xml::addLineCore(m, l);
    sale_xml::addLineAmounts(m, l, true);
    return m;
}

QString OrderXmlDto::toXml(const SaleDocument& o, const Clock& clock) {
    const QString kOne = QStringLiteral("1");
    const QString kTwo = QStringLiteral("2");
    const QString kThree = QStringLiteral("3");
    // Three sources in turn: the document's update time, the supplied clock, the system time. The
    // clock is tested first because calling an empty `std::function` throws.
    const DateTime stamp = o.updDttm ? *o.updDttm : (clock ? clock() : DateTime::now());
    QjXmlPairs lines;
    lines.reserve(o.details.size());
    for (const auto& line : o.details) lines.emplace_back(QStringLiteral("OrderDetail"), _detailFields(line));
    QjXmlMap fields;
    // 21 fields here, 24 from the shared block and 10 after it make 55, within the reserve of 60.
    // The document's `invoiceDate` is not consulted; `OrderDate` takes the stamp.
    fields.reserve(60)
        .add(QStringLiteral("OrderId"), o.id)
        .add(QStringLiteral("OrderCode"), o.code)
        .add(QStringLiteral("OrderType"), kOne)
        .add(QStringLiteral("OrderName"), QStringLiteral("Đơn đặt hàng"))
        .add(QStringLiteral("ReceiveIssue"), kTwo)
        .add(QStringLiteral("ChannelType"), kOne)
        .add(QStringLiteral("AccessType"), kThree)
        .add(QStringLiteral("DeviceType"), kOne)
        .add(QStringLiteral("OrderDate"), stamp)
        .add(QStringLiteral("RegDttm"), stamp)
        .add(QStringLiteral("RegUser"), o.updUser)
        .add(QStringLiteral("OrderUser"), o.updUser)
        .add(QStringLiteral("LocationId"), o.locationId)
        .add(QStringLiteral("Quantity"), o.quantity)
        .add(QStringLiteral("WholesaleAmount"), o.wholesaleAmount)
        .add(QStringLiteral("ProductAmount"), o.productAmount)
        .add(QStringLiteral("ProductReductionAmount"), o.productReductionAmount)
        .add(QStringLiteral("TotalAmount"), o.totalAmount)
        .add(QStringLiteral("ReductionAmount"), o.reductionAmount)
        .add(QStringLiteral("ReductionPercent"), o.reductionPercent)
        .add(QStringLiteral("Amount"), o.amount);
    sale_xml::addPaymentsAndParty(fields, o);
    // `lines` is moved from here and must not be read afterwards.
    fields.add(QStringLiteral("StoreId"), o.storeId)
        .add(QStringLiteral("AreaId"), o.areaId)
        .add(QStringLiteral("AreaName"), o.areaName)
        .add(QStringLiteral("TableId"), o.tableId)
        .add(QStringLiteral("TableName"), o.tableName)
        .add(QStringLiteral("NumOfGuest"), o.numOfGuest)
        .add(QStringLiteral("Description"), noteOf(o))
        .add(QStringLiteral("PreTaxAmount"), o.preTaxAmount)
        .add(QStringLiteral("TaxAmount"), o.taxAmount)
        .add(QStringLiteral("OrderDetails"), std::move(lines));
    return QjXml::serialize(QStringLiteral("Order"), fields);
}

SaleLine OrderXmlDto::_detailFromXml(const QjXmlNode& e) {
    SaleLine line;
    line.id = QjXml::idOf(e, QStringLiteral("OrderDetailId"));
    sale_xml::readCommonLine(e, line);
    // These three are left to this method because `readCommonLine` does not set them.
    line.issueQuantity = QjXml::decimalOf(e, QStringLiteral("IssueQuantity"));
    line.issueAmount = QjXml::decimalOf(e, QStringLiteral("IssueAmount"));
    line.invoiceReductionPercent = QjXml::decimalOf(e, QStringLiteral("InvoiceReductionPercent"));
    return line;
}

// Reads less than `toXml` writes: profit, received amount and loyalty points, for example, keep
// the defaults of `SaleDocument`.
SaleDocument OrderXmlDto::fromXml(const QjXmlNode& e) {
    SaleDocument order;
    order.id = QjXml::idOf(e, QStringLiteral("OrderId"));
    order.code = QjXml::text(e, QStringLiteral("OrderCode"));
    sale_xml::readCommonHeader(e, order);
    // No second element is tried for user or time, unlike in the invoice, so a missing one is not
    // replaced.
    order.updUser = QjXml::text(e, QStringLiteral("UpdUser"));
    order.updDttm = QjXml::dateOf(e, QStringLiteral("UpdDttm"));
    order.numOfGuest = QjXml::intOf(e, QStringLiteral("NumOfGuest"));
    // Without `OrderDetails` the order has no lines, since elements directly under the order are
    // not searched.
    if (const auto* details = QjXml::child(e, QStringLiteral("OrderDetails"))) {
        for (const auto& node : details->children()) {
            if (node.isElement()) order.details.push_back(_detailFromXml(node));
        }
    }
    return order;
}

}  // namespace vyk
