#include "data/remote/legacy/dto/invoice_xml_dto.h"

#include "data/remote/legacy/dto/sale_xml_fields.h"
#include "data/remote/legacy/qj_xml.h"

namespace vyk {

using sale_xml::noteOf;

namespace {

const QString kOne = QStringLiteral("1");
const QString kTwo = QStringLiteral("2");
const QString kThree = QStringLiteral("3");

/// The seller's name printed on the invoice, else the seller, else "".
QString fullNameOf(const SaleDocument& invoice) {
    if (invoice.invoiceFullName) return *invoice.invoiceFullName;
    return invoice.updUser.value_or(QString());
}

}  // namespace

QjXmlMap InvoiceXmlDto::_detailFields(const SaleDocument& o, const SaleLine& l, const DateTime& stamp) {
    const Decimal zero;
    return QjXmlMap()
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
        .add(QStringLiteral("AveragePrice"), zero)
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
        .add(QStringLiteral("CfrDttm"), l.cfrDttm ? l.cfrDttm : l.updDttm)
        .add(QStringLiteral("WholesaleAmount"), l.wholesaleAmount)
        .add(QStringLiteral("WholesalePrice"), l.wholesalePrice)
        .add(QStringLiteral("ProductAmount"), l.productAmount)
        .add(QStringLiteral("ReductionAmount"), l.reductionAmount)
        .add(QStringLiteral("TaxPercent"), l.taxPercent)
        .add(QStringLiteral("IncludeTaxAmount"), l.includeTaxAmount)
        .add(QStringLiteral("TaxAmount"), l.taxAmount);
}

QString InvoiceXmlDto::toXml(const SaleDocument& o, const Clock& clock) {
    // One stamp for the header and every line, so they never disagree.
    const DateTime stamp = o.updDttm ? *o.updDttm : (clock ? clock() : DateTime::now());
    const QString fullName = fullNameOf(o);
    QjXmlPairs lines;
    lines.reserve(o.details.size());
    for (const auto& line : o.details)
        lines.emplace_back(QStringLiteral("InvoiceDetail"), _detailFields(o, line, stamp));
    const auto fields = QjXmlMap()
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
                            .add(QStringLiteral("Description"), noteOf(o))
                            .add(QStringLiteral("PreTaxAmount"), o.preTaxAmount)
                            .add(QStringLiteral("TaxAmount"), o.taxAmount)
                            .add(QStringLiteral("InvoiceDetails"), std::move(lines));
    return QjXml::serialize(QStringLiteral("Invoice"), fields);
}

SaleLine InvoiceXmlDto::_detailFromXml(const QjXmlNode& e) {
    SaleLine line;
    line.id = QjXml::idOf(e, QStringLiteral("InvoiceDetailId"));
    sale_xml::readCommonLine(e, line);
    line.receiveQuantity = QjXml::decimalOf(e, QStringLiteral("ReceiveQuantity"));
    line.receiveIssue = QjXml::text(e, QStringLiteral("ReceiveIssue")).value_or(QStringLiteral("2"));
    return line;
}

SaleDocument InvoiceXmlDto::fromXml(const QjXmlNode& e) {
    SaleDocument invoice;
    invoice.id = QjXml::idOf(e, QStringLiteral("InvoiceId"));
    invoice.code = QjXml::text(e, QStringLiteral("InvoiceCode"));
    sale_xml::readCommonHeader(e, invoice);
    invoice.profitAmount = QjXml::decimalOf(e, QStringLiteral("ProfitAmount"));
    invoice.surchargeAmount = QjXml::decimalOf(e, QStringLiteral("SurchargeAmount"));
    invoice.surchargePercent = QjXml::decimalOf(e, QStringLiteral("SurchargePercent"));
    invoice.receiveAmount = QjXml::decimalOf(e, QStringLiteral("ReceiveAmount"));
    invoice.loyaltyPoints = QjXml::intOf(e, QStringLiteral("LoyaltyPoints"));
    invoice.refTransactionCode = QjXml::text(e, QStringLiteral("RefTransactionCode"));
    invoice.originOrderCode = QjXml::text(e, QStringLiteral("OriginInvoiceCode"));
    invoice.invoiceFullName = QjXml::text(e, QStringLiteral("InvoiceFullName"));
    invoice.updUser = QjXml::child(e, QStringLiteral("UpdUser")) ? QjXml::text(e, QStringLiteral("UpdUser"))
                                                                 : QjXml::text(e, QStringLiteral("InvoiceUser"));
    invoice.updDttm = QjXml::child(e, QStringLiteral("UpdDttm")) ? QjXml::dateOf(e, QStringLiteral("UpdDttm"))
                                                                 : QjXml::dateOf(e, QStringLiteral("InvoiceDate"));
    if (const auto* details = QjXml::child(e, QStringLiteral("InvoiceDetails"))) {
        for (const auto& node : details->children()) {
            if (node.isElement() && node.key().contains(u"detail")) invoice.details.push_back(_detailFromXml(node));
        }
    } else {
        for (const auto& node : e.children()) {
            if (node.isElement() && node.key() == u"invoicedetail") invoice.details.push_back(_detailFromXml(node));
        }
    }
    return invoice;
}

}  // namespace vyk
