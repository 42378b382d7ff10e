#include "data/remote/legacy/dto/order_xml_dto.h"

#include "data/remote/legacy/dto/sale_xml_fields.h"
#include "data/remote/legacy/qj_xml.h"

namespace vyk {

using sale_xml::noteOf;

QjXmlMap OrderXmlDto::_detailFields(const SaleLine& l) {
    return QjXmlMap()
        .add(QStringLiteral("OrderDetailId"), l.id)
        .add(QStringLiteral("Amount"), l.amount)
        .add(QStringLiteral("BaseQuantity"), l.baseQuantity)
        .add(QStringLiteral("CategoryName"), l.categoryName)
        .add(QStringLiteral("DispStatus"), l.dispStatus)
        .add(QStringLiteral("IssueAmount"), l.issueAmount)
        .add(QStringLiteral("IssueQuantity"), l.issueQuantity)
        .add(QStringLiteral("ManufactureId"), l.manufactureId)
        .add(QStringLiteral("ManufactureName"), l.manufactureName)
        .add(QStringLiteral("Price"), l.price)
        .add(QStringLiteral("ProductCategoryId"), l.productCategoryId)
        .add(QStringLiteral("Description"), l.description)
        .add(QStringLiteral("ProductCode"), l.productCode)
        .add(QStringLiteral("ProductId"), l.productId)
        .add(QStringLiteral("ProductName"), l.productName)
        .add(QStringLiteral("ProductPrice"), l.productPrice)
        .add(QStringLiteral("ProductType"), l.productType)
        .add(QStringLiteral("ProductUnitId"), l.productUnitId)
        .add(QStringLiteral("BaseUnitId"), l.baseUnitId)
        .add(QStringLiteral("BaseUnitName"), l.baseUnitName)
        .add(QStringLiteral("ProfitAmount"), l.profitAmount)
        .add(QStringLiteral("Quantity"), l.quantity)
        .add(QStringLiteral("ReceiveAmount"), l.receiveAmount)
        .add(QStringLiteral("ReceiveIssue"), l.receiveIssue)
        .add(QStringLiteral("ReductionPercent"), l.reductionPercent)
        .add(QStringLiteral("ReductionPrice"), l.reductionPrice)
        .add(QStringLiteral("UnitName"), l.unitName)
        .add(QStringLiteral("UpdDttm"), l.updDttm)
        .add(QStringLiteral("UpdUser"), l.updUser)
        .add(QStringLiteral("WholesaleAmount"), l.wholesaleAmount)
        .add(QStringLiteral("WholesalePrice"), l.wholesalePrice)
        .add(QStringLiteral("ProductAmount"), l.productAmount)
        .add(QStringLiteral("ReductionAmount"), l.reductionAmount)
        .add(QStringLiteral("TaxPercent"), l.taxPercent)
        .add(QStringLiteral("InvoiceReductionPercent"), l.invoiceReductionPercent)
        .add(QStringLiteral("IncludeTaxAmount"), l.includeTaxAmount)
        .add(QStringLiteral("TaxAmount"), l.taxAmount);
}

QString OrderXmlDto::toXml(const SaleDocument& o, const Clock& clock) {
    const QString kOne = QStringLiteral("1");
    const QString kTwo = QStringLiteral("2");
    const QString kThree = QStringLiteral("3");
    const DateTime stamp = o.updDttm ? *o.updDttm : (clock ? clock() : DateTime::now());
    QjXmlPairs lines;
    lines.reserve(o.details.size());
    for (const auto& line : o.details) lines.emplace_back(QStringLiteral("OrderDetail"), _detailFields(line));
    const auto fields = QjXmlMap()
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
                            .add(QStringLiteral("Amount"), o.amount)
                            .add(QStringLiteral("ProfitAmount"), o.profitAmount)
                            .add(QStringLiteral("ReceiveAmount"), o.receiveAmount)
                            .add(QStringLiteral("PayAmount"), o.payAmount)
                            .add(QStringLiteral("CashAmount"), o.cashAmount)
                            .add(QStringLiteral("PaymentByCash"), o.paymentByCash)
                            .add(QStringLiteral("PaymentByBank"), o.paymentByBank)
                            .add(QStringLiteral("PaymentByPrepaid"), o.paymentByPrepaid)
                            .add(QStringLiteral("PaymentByVoucher"), o.paymentByVoucher)
                            .add(QStringLiteral("PaymentByZaloPay"), o.paymentByZaloPay)
                            .add(QStringLiteral("PaymentByPoint"), o.paymentByPoint)
                            .add(QStringLiteral("ChangeAmount"), o.changeAmount)
                            .add(QStringLiteral("LoanAmount"), o.loanAmount)
                            .add(QStringLiteral("LoyaltyPoints"), o.loyaltyPoints)
                            .add(QStringLiteral("CustomerId"), o.customerId)
                            .add(QStringLiteral("CustomerCode"), o.customerCode)
                            .add(QStringLiteral("CustomerName"), o.customerName)
                            .add(QStringLiteral("CustomerCategoryId"), o.customerCategoryId)
                            .add(QStringLiteral("DispStatus"), o.dispStatus)
                            .add(QStringLiteral("PaymentType"), o.paymentType)
                            .add(QStringLiteral("PaymentStatus"), o.paymentStatus)
                            .add(QStringLiteral("AccountId"), o.accountId)
                            .add(QStringLiteral("AccountNo"), o.accountNo)
                            .add(QStringLiteral("UpdDttm"), o.updDttm)
                            .add(QStringLiteral("UpdUser"), o.updUser)
                            .add(QStringLiteral("StoreId"), o.storeId)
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
    line.issueQuantity = QjXml::decimalOf(e, QStringLiteral("IssueQuantity"));
    line.issueAmount = QjXml::decimalOf(e, QStringLiteral("IssueAmount"));
    line.invoiceReductionPercent = QjXml::decimalOf(e, QStringLiteral("InvoiceReductionPercent"));
    return line;
}

SaleDocument OrderXmlDto::fromXml(const QjXmlNode& e) {
    SaleDocument order;
    order.id = QjXml::idOf(e, QStringLiteral("OrderId"));
    order.code = QjXml::text(e, QStringLiteral("OrderCode"));
    sale_xml::readCommonHeader(e, order);
    order.updUser = QjXml::text(e, QStringLiteral("UpdUser"));
    order.updDttm = QjXml::dateOf(e, QStringLiteral("UpdDttm"));
    order.numOfGuest = QjXml::intOf(e, QStringLiteral("NumOfGuest"));
    if (const auto* details = QjXml::child(e, QStringLiteral("OrderDetails"))) {
        for (const auto& node : details->children()) {
            if (node.isElement()) order.details.push_back(_detailFromXml(node));
        }
    }
    return order;
}

}  // namespace vyk
