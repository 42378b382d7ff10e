/*
 * Keeps the element names and fallbacks that orders and invoices have in common in one place, as
 * free functions without state. The readers fill a document or line passed in by the caller, and
 * the writers append to a map the caller has started and will finish. What differs between the two
 * documents, such as ids, line amounts and who made the last update, stays with the callers.
 * Adding an element here therefore changes both documents, and a name a caller already adds must
 * not be added again.
 */
#include "data/remote/legacy/dto/sale_xml_fields.h"

#include "data/remote/legacy/qj_xml.h"
#include "domain/sale/sale_document.h"

namespace vyk::sale_xml {

namespace {

// For fields that must hold some text. Fields read with `QjXml::text` directly can stay absent
// instead.
QString textOr(const QjXmlNode& element, const QString& name, const QString& fallback) {
    return QjXml::text(element, name).value_or(fallback);
}

}  // namespace

// Assigns its fields whether or not the element exists, so a value set earlier does not survive.
// Start from a fresh document and use it for one element. The document id, code, update user and
// update time are left to the caller, because orders and invoices take them from different
// elements.
void readCommonHeader(const QjXmlNode& e, SaleDocument& d) {
    d.accountId = QjXml::idOf(e, QStringLiteral("AccountId"));
    d.accountNo = textOr(e, QStringLiteral("AccountNo"), QString());
    d.locationId = QjXml::idOf(e, QStringLiteral("LocationId"));
    d.storeId = QjXml::idOf(e, QStringLiteral("StoreId"));
    d.customerId = QjXml::idOf(e, QStringLiteral("CustomerId"));
    d.customerCategoryId = QjXml::idOf(e, QStringLiteral("CustomerCategoryId"));
    // Customer name and code may stay absent, whereas a missing account number above becomes an
    // empty string.
    d.customerName = QjXml::text(e, QStringLiteral("CustomerName"));
    d.customerCode = QjXml::text(e, QStringLiteral("CustomerCode"));
    // Amounts are taken as sent. No total is recomputed from the others or checked against the
    // lines.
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
    // Each way of paying has its own element, and `addPaymentsAndParty` writes the same six back.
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
    // `Description` becomes the note, and a missing one becomes "". `noteOf` turns that back into
    // an absent value, so an order or invoice without a note stays without one through reading and
    // writing.
    d.invoiceNote = textOr(e, QStringLiteral("Description"), QString());
}

// Overwrites its fields unconditionally, like the header reader. The callers add the line id and
// the quantities and codes particular to their document, for example `ReceiveQuantity` for
// invoices and `IssueQuantity` for orders.
void readCommonLine(const QjXmlNode& e, SaleLine& l) {
    l.productId = QjXml::idOf(e, QStringLiteral("ProductId"));
    l.productCode = textOr(e, QStringLiteral("ProductCode"), QString());
    // A line without a product type counts as type "1", while a missing code or name becomes an
    // empty string.
    l.productType = textOr(e, QStringLiteral("ProductType"), QStringLiteral("1"));
    l.productName = textOr(e, QStringLiteral("ProductName"), QString());
    l.productCategoryId = QjXml::idOf(e, QStringLiteral("ProductCategoryId"));
    l.categoryName = QjXml::text(e, QStringLiteral("CategoryName"));
    l.manufactureId = QjXml::idOf(e, QStringLiteral("ManufactureId"));
    l.manufactureName = QjXml::text(e, QStringLiteral("ManufactureName"));
    // The base unit and the unit sold are kept apart, as are `BaseQuantity` and `Quantity`. No
    // conversion between them takes place here.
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
    // The fallback differs from the header's: a line without the element reads "1", a document
    // without it reads "0". Keep the two apart when merging code.
    l.dispStatus = textOr(e, QStringLiteral("DispStatus"), QStringLiteral("1"));
    // Stays absent when missing, unlike the document's note, which becomes "".
    l.description = QjXml::text(e, QStringLiteral("Description"));
    l.updUser = QjXml::text(e, QStringLiteral("UpdUser"));
    l.updDttm = QjXml::dateOf(e, QStringLiteral("UpdDttm"));
}

// Leaves out `Amount` and the line id, which both callers add before calling this. Values go out
// as the line holds them, without fallbacks.
void addLineCore(QjXmlMap& m, const SaleLine& l) {
    m.add(QStringLiteral("BaseQuantity"), l.baseQuantity);
    m.add(QStringLiteral("CategoryName"), l.categoryName);
    m.add(QStringLiteral("DispStatus"), l.dispStatus);
    // Both documents send the issue figures, though of the two readers just the order's fills them
    // from XML.
    m.add(QStringLiteral("IssueAmount"), l.issueAmount);
    m.add(QStringLiteral("IssueQuantity"), l.issueQuantity);
    m.add(QStringLiteral("ManufactureId"), l.manufactureId);
    m.add(QStringLiteral("ManufactureName"), l.manufactureName);
    m.add(QStringLiteral("Price"), l.price);
    m.add(QStringLiteral("ProductCategoryId"), l.productCategoryId);
    m.add(QStringLiteral("Description"), l.description);
    m.add(QStringLiteral("ProductCode"), l.productCode);
    m.add(QStringLiteral("ProductId"), l.productId);
    m.add(QStringLiteral("ProductName"), l.productName);
    m.add(QStringLiteral("ProductPrice"), l.productPrice);
    m.add(QStringLiteral("ProductType"), l.productType);
    m.add(QStringLiteral("ProductUnitId"), l.productUnitId);
    m.add(QStringLiteral("BaseUnitId"), l.baseUnitId);
    m.add(QStringLiteral("BaseUnitName"), l.baseUnitName);
    m.add(QStringLiteral("ProfitAmount"), l.profitAmount);
    m.add(QStringLiteral("Quantity"), l.quantity);
    m.add(QStringLiteral("ReceiveAmount"), l.receiveAmount);
    // Sent for orders too, though just the invoice reader takes it from XML. An order line that
    // was read back therefore sends the default of `SaleLine`.
    m.add(QStringLiteral("ReceiveIssue"), l.receiveIssue);
    m.add(QStringLiteral("ReductionPercent"), l.reductionPercent);
    m.add(QStringLiteral("ReductionPrice"), l.reductionPrice);
    m.add(QStringLiteral("UnitName"), l.unitName);
    // These are the line's own time and user. The document's stamp is not put in when they are
    // absent.
    m.add(QStringLiteral("UpdDttm"), l.updDttm);
    m.add(QStringLiteral("UpdUser"), l.updUser);
}

// Separate from `addLineCore` so that an invoice can insert `CfrDttm` between the two calls.
void addLineAmounts(QjXmlMap& m, const SaleLine& l, bool withInvoiceReduction) {
    m.add(QStringLiteral("WholesaleAmount"), l.wholesaleAmount)
        .add(QStringLiteral("WholesalePrice"), l.wholesalePrice)
        .add(QStringLiteral("ProductAmount"), l.productAmount)
        .add(QStringLiteral("ReductionAmount"), l.reductionAmount)
        .add(QStringLiteral("TaxPercent"), l.taxPercent);
    // Added in the middle, between `TaxPercent` and `IncludeTaxAmount`, which is why the flag is
    // handled here and not by the caller after the call.
    if (withInvoiceReduction) m.add(QStringLiteral("InvoiceReductionPercent"), l.invoiceReductionPercent);
    m.add(QStringLiteral("IncludeTaxAmount"), l.includeTaxAmount).add(QStringLiteral("TaxAmount"), l.taxAmount);
}

// Appends 24 elements, which callers must count in their reserve and leave out of their own lists.
// Totals, reductions and taxes are not among them, because the two documents place those
// differently.
void addPaymentsAndParty(QjXmlMap& m, const SaleDocument& o) {
    m.add(QStringLiteral("ProfitAmount"), o.profitAmount);
    m.add(QStringLiteral("ReceiveAmount"), o.receiveAmount);
    m.add(QStringLiteral("PayAmount"), o.payAmount);
    m.add(QStringLiteral("CashAmount"), o.cashAmount);
    m.add(QStringLiteral("PaymentByCash"), o.paymentByCash);
    m.add(QStringLiteral("PaymentByBank"), o.paymentByBank);
    m.add(QStringLiteral("PaymentByPrepaid"), o.paymentByPrepaid);
    m.add(QStringLiteral("PaymentByVoucher"), o.paymentByVoucher);
    m.add(QStringLiteral("PaymentByZaloPay"), o.paymentByZaloPay);
    m.add(QStringLiteral("PaymentByPoint"), o.paymentByPoint);
    m.add(QStringLiteral("ChangeAmount"), o.changeAmount);
    m.add(QStringLiteral("LoanAmount"), o.loanAmount);
    // The invoice reader fills this field, the order reader does not, so an order that was read
    // back sends the default.
    m.add(QStringLiteral("LoyaltyPoints"), o.loyaltyPoints);
    m.add(QStringLiteral("CustomerId"), o.customerId);
    m.add(QStringLiteral("CustomerCode"), o.customerCode);
    m.add(QStringLiteral("CustomerName"), o.customerName);
    m.add(QStringLiteral("CustomerCategoryId"), o.customerCategoryId);
    m.add(QStringLiteral("DispStatus"), o.dispStatus);
    m.add(QStringLiteral("PaymentType"), o.paymentType);
    m.add(QStringLiteral("PaymentStatus"), o.paymentStatus);
    m.add(QStringLiteral("AccountId"), o.accountId);
    m.add(QStringLiteral("AccountNo"), o.accountNo);
    // The document's own value, which may be absent even when the caller took a time from the
    // clock for its other dates.
    m.add(QStringLiteral("UpdDttm"), o.updDttm);
    m.add(QStringLiteral("UpdUser"), o.updUser);
}

// Returning an absent value instead of "" lets the map tell "no note" from a text. The test is for
// emptiness alone: a note of one space is kept and sent.
std::optional<QString> noteOf(const SaleDocument& document) {
    if (document.invoiceNote.isEmpty()) return std::nullopt;
    return document.invoiceNote;
}

}  // namespace vyk::sale_xml
