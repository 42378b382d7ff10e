#include "data/remote/legacy/dto/sale_xml_fields.h"

#include "data/remote/legacy/qj_xml.h"
#include "domain/sale/sale_document.h"

namespace vyk::sale_xml {

namespace {

QString textOr(const QjXmlNode& element, const QString& name, const QString& fallback) {
    return QjXml::text(element, name).value_or(fallback);
}

}  // namespace

void readCommonHeader(const QjXmlNode& e, SaleDocument& d) {
    d.accountId = QjXml::idOf(e, QStringLiteral("AccountId"));
    d.accountNo = textOr(e, QStringLiteral("AccountNo"), QString());
    d.locationId = QjXml::idOf(e, QStringLiteral("LocationId"));
    d.storeId = QjXml::idOf(e, QStringLiteral("StoreId"));
    d.customerId = QjXml::idOf(e, QStringLiteral("CustomerId"));
    d.customerCategoryId = QjXml::idOf(e, QStringLiteral("CustomerCategoryId"));
    d.customerName = QjXml::text(e, QStringLiteral("CustomerName"));
    d.customerCode = QjXml::text(e, QStringLiteral("CustomerCode"));
    d.quantity = QjXml::decimalOf(e, QStringLiteral("Quantity"));
    d.productAmount = QjXml::decimalOf(e, QStringLiteral("ProductAmount"));
    d.wholesaleAmount = QjXml::decimalOf(e, QStringLiteral("WholesaleAmount"));
    d.productReductionAmount = QjXml::decimalOf(e, QStringLiteral("ProductReductionAmount"));
    d.totalAmount = QjXml::decimalOf(e, QStringLiteral("TotalAmount"));
    d.preTaxAmount = QjXml::decimalOf(e, QStringLiteral("PreTaxAmount"));
    d.taxAmount = QjXml::decimalOf(e, QStringLiteral("TaxAmount"));
    d.amount = QjXml::decimalOf(e, QStringLiteral("Amount"));
    d.reductionAmount = QjXml::decimalOf(e, QStringLiteral("ReductionAmount"));
    d.reductionPercent = QjXml::decimalOf(e, QStringLiteral("ReductionPercent"));
    d.payAmount = QjXml::decimalOf(e, QStringLiteral("PayAmount"));
    d.loanAmount = QjXml::decimalOf(e, QStringLiteral("LoanAmount"));
    d.changeAmount = QjXml::decimalOf(e, QStringLiteral("ChangeAmount"));
    d.cashAmount = QjXml::decimalOf(e, QStringLiteral("CashAmount"));
    d.paymentByCash = QjXml::decimalOf(e, QStringLiteral("PaymentByCash"));
    d.paymentByBank = QjXml::decimalOf(e, QStringLiteral("PaymentByBank"));
    d.paymentByPrepaid = QjXml::decimalOf(e, QStringLiteral("PaymentByPrepaid"));
    d.paymentByPoint = QjXml::decimalOf(e, QStringLiteral("PaymentByPoint"));
    d.paymentByVoucher = QjXml::decimalOf(e, QStringLiteral("PaymentByVoucher"));
    d.paymentByZaloPay = QjXml::decimalOf(e, QStringLiteral("PaymentByZaloPay"));
    // A reply without these codes reads "0", unlike a new document.
    d.paymentStatus = textOr(e, QStringLiteral("PaymentStatus"), QStringLiteral("0"));
    d.paymentType = textOr(e, QStringLiteral("PaymentType"), QStringLiteral("0"));
    d.dispStatus = textOr(e, QStringLiteral("DispStatus"), QStringLiteral("0"));
    d.areaId = QjXml::idOf(e, QStringLiteral("AreaId"));
    d.areaName = QjXml::text(e, QStringLiteral("AreaName"));
    d.tableId = QjXml::idOf(e, QStringLiteral("TableId"));
    d.tableName = QjXml::text(e, QStringLiteral("TableName"));
    d.invoiceNote = textOr(e, QStringLiteral("Description"), QString());
}

void readCommonLine(const QjXmlNode& e, SaleLine& l) {
    l.productId = QjXml::idOf(e, QStringLiteral("ProductId"));
    l.productCode = textOr(e, QStringLiteral("ProductCode"), QString());
    l.productType = textOr(e, QStringLiteral("ProductType"), QStringLiteral("1"));
    l.productName = textOr(e, QStringLiteral("ProductName"), QString());
    l.productCategoryId = QjXml::idOf(e, QStringLiteral("ProductCategoryId"));
    l.categoryName = QjXml::text(e, QStringLiteral("CategoryName"));
    l.manufactureId = QjXml::idOf(e, QStringLiteral("ManufactureId"));
    l.manufactureName = QjXml::text(e, QStringLiteral("ManufactureName"));
    l.baseUnitId = QjXml::idOf(e, QStringLiteral("BaseUnitId"));
    l.productUnitId = QjXml::idOf(e, QStringLiteral("ProductUnitId"));
    l.baseUnitName = QjXml::text(e, QStringLiteral("BaseUnitName"));
    l.unitName = QjXml::text(e, QStringLiteral("UnitName"));
    l.quantity = QjXml::decimalOf(e, QStringLiteral("Quantity"));
    l.baseQuantity = QjXml::decimalOf(e, QStringLiteral("BaseQuantity"));
    l.productPrice = QjXml::decimalOf(e, QStringLiteral("ProductPrice"));
    l.price = QjXml::decimalOf(e, QStringLiteral("Price"));
    l.wholesalePrice = QjXml::decimalOf(e, QStringLiteral("WholesalePrice"));
    l.reductionPrice = QjXml::decimalOf(e, QStringLiteral("ReductionPrice"));
    l.reductionPercent = QjXml::decimalOf(e, QStringLiteral("ReductionPercent"));
    l.reductionAmount = QjXml::decimalOf(e, QStringLiteral("ReductionAmount"));
    l.amount = QjXml::decimalOf(e, QStringLiteral("Amount"));
    l.productAmount = QjXml::decimalOf(e, QStringLiteral("ProductAmount"));
    l.wholesaleAmount = QjXml::decimalOf(e, QStringLiteral("WholesaleAmount"));
    l.receiveAmount = QjXml::decimalOf(e, QStringLiteral("ReceiveAmount"));
    l.profitAmount = QjXml::decimalOf(e, QStringLiteral("ProfitAmount"));
    l.taxPercent = QjXml::decimalOf(e, QStringLiteral("TaxPercent"));
    l.taxAmount = QjXml::decimalOf(e, QStringLiteral("TaxAmount"));
    l.includeTaxAmount = QjXml::decimalOf(e, QStringLiteral("IncludeTaxAmount"));
    l.dispStatus = textOr(e, QStringLiteral("DispStatus"), QStringLiteral("1"));
    l.description = QjXml::text(e, QStringLiteral("Description"));
    l.updUser = QjXml::text(e, QStringLiteral("UpdUser"));
    l.updDttm = QjXml::dateOf(e, QStringLiteral("UpdDttm"));
}

std::optional<QString> noteOf(const SaleDocument& document) {
    if (document.invoiceNote.isEmpty()) return std::nullopt;
    return document.invoiceNote;
}

}  // namespace vyk::sale_xml
