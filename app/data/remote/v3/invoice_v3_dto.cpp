#include "data/remote/v3/invoice_v3_dto.h"

#include "data/remote/order_json_dto.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/json.h"

namespace vyk {

namespace {

Json textJson(const QString& value) {
    return Json(value.toStdString());
}

/// The field's text, or null when it is empty.
Json idOrNull(const QString& value) {
    return value.isEmpty() ? Json(nullptr) : textJson(value);
}

/// The field's text, or "" when it is absent.
Json textOrEmpty(const std::optional<QString>& value) {
    return textJson(value.value_or(QString()));
}

Json textOrNull(const std::optional<QString>& value) {
    return value ? textJson(*value) : Json(nullptr);
}

Json decimalJson(const Decimal& value) {
    return json::decimalText(value);
}

DateTime now(const std::function<DateTime()>& clock) {
    return clock ? clock() : DateTime::now();
}

QString invoiceFullNameOf(const SaleDocument& document) {
    if (document.invoiceFullName) return *document.invoiceFullName;
    return document.updUser.value_or(QString());
}

}  // namespace

QString InvoiceV3Dto::originInvoiceCodeFor(const SaleDocument& document) {
    if (document.originOrderCode && !document.originOrderCode->isEmpty()) return *document.originOrderCode;
    return document.id;
}

Json InvoiceV3Dto::payments(const SaleDocument& document) {
    Json list = Json::array();
    if (document.paymentByPrepaid <= Decimal()) return list;
    Json payment = Json::object();
    payment["paymentType"] = "3";
    payment["amount"] = decimalJson(document.paymentByPrepaid);
    payment["receiveAmount"] = decimalJson(document.paymentByPrepaid);
    payment["issueAmount"] = "0";
    payment["receiveIssue"] = "1";
    payment["cardId"] = textOrNull(document.cardId);
    payment["cardCode"] = textOrNull(document.cardCode);
    payment["cardHolderName"] = textOrNull(document.cardHolderName);
    list.push_back(std::move(payment));
    return list;
}

Json InvoiceV3Dto::detail(const SaleLine& line) {
    Json d = Json::object();
    d["productId"] = idOrNull(line.productId);
    d["productCode"] = textJson(line.productCode);
    d["productType"] = textJson(line.productType);
    d["productName"] = textJson(line.productName);
    d["productUnitId"] = idOrNull(line.productUnitId);
    d["unitName"] = textOrEmpty(line.unitName);
    d["baseUnitId"] = idOrNull(line.baseUnitId);
    d["baseUnitName"] = textOrEmpty(line.baseUnitName);
    d["productCategoryId"] = idOrNull(line.productCategoryId);
    d["categoryName"] = textOrEmpty(line.categoryName);
    d["manufactureId"] = idOrNull(line.manufactureId);
    d["manufactureName"] = textOrEmpty(line.manufactureName);
    d["productBalanceOption"] = "";
    d["productMaterialOption"] = "";
    d["description"] = textOrEmpty(line.description);
    d["quantity"] = decimalJson(line.quantity);
    d["baseQuantity"] = decimalJson(line.baseQuantity);
    d["receiveQuantity"] = "0";
    d["issueQuantity"] = decimalJson(line.issueQuantity);
    d["changeQuantity"] = "0";
    d["wholesalePrice"] = decimalJson(line.wholesalePrice);
    d["wholesaleAmount"] = decimalJson(line.wholesaleAmount);
    d["productPrice"] = decimalJson(line.productPrice);
    d["price"] = decimalJson(line.price);
    d["reductionPrice"] = decimalJson(line.reductionPrice);
    d["reductionPercent"] = decimalJson(line.reductionPercent);
    d["reductionAmount"] = decimalJson(line.reductionAmount);
    d["productAmount"] = decimalJson(line.productAmount);
    d["amount"] = decimalJson(line.amount);
    d["profitAmount"] = decimalJson(line.profitAmount);
    d["receiveAmount"] = decimalJson(line.receiveAmount);
    d["issueAmount"] = decimalJson(line.issueAmount);
    d["taxPercent"] = decimalJson(line.taxPercent);
    d["taxAmount"] = decimalJson(line.taxAmount);
    d["includeTaxAmount"] = decimalJson(line.includeTaxAmount);
    d["receiveIssue"] = textJson(line.receiveIssue);
    d["dispStatus"] = textJson(line.dispStatus);
    if (!line.customFields.isEmpty()) d["customFields"] = OrderJsonDto::fieldValuesToJson(line.customFields);
    return d;
}

Json InvoiceV3Dto::toJson(const PosIdentity& identity, const SaleDocument& doc, const Clock& clock) {
    const DateTime invoiceTime = doc.invoiceDate ? *doc.invoiceDate : doc.updDttm ? *doc.updDttm : now(clock);
    const Json serverTime = textJson(v3::dt(invoiceTime));

    Json b = Json::object();
    b["locationId"] = textJson(identity.locationId);
    b["locationName"] = "";
    b["invoiceCode"] = textOrNull(doc.code);
    b["invoiceName"] = "Bán hàng";
    b["invoiceType"] = "3";
    b["refTransactionCode"] = textOrEmpty(doc.refTransactionCode);
    b["areaId"] = idOrNull(doc.areaId);
    b["areaName"] = textOrNull(doc.areaName);
    b["tableId"] = idOrNull(doc.tableId);
    b["tableName"] = textOrNull(doc.tableName);
    b["originInvoiceCode"] = textJson(originInvoiceCodeFor(doc));
    b["invoiceDate"] = serverTime;
    b["effectiveDate"] = serverTime;
    b["invoiceUser"] = textOrEmpty(doc.updUser);
    b["invoiceFullname"] = textJson(invoiceFullNameOf(doc));
    b["channelType"] = "1";
    b["accessType"] = "3";
    b["deviceType"] = "1";
    b["receiveIssue"] = "2";
    b["dispStatus"] = textJson(doc.dispStatus);
    b["paymentType"] = textJson(doc.paymentType);
    b["paymentStatus"] = textJson(doc.paymentStatus);
    b["customerId"] = idOrNull(doc.customerId);
    b["customerName"] = textOrEmpty(doc.customerName);
    b["customerCode"] = textOrEmpty(doc.customerCode);
    b["customerPhone"] = textOrEmpty(doc.customerPhone);
    b["customerAddress"] = textOrEmpty(doc.customerAddress);
    b["customerCategoryId"] = idOrNull(doc.customerCategoryId);
    b["customerCategoryName"] = "";
    b["storeId"] = idOrNull(doc.storeId);
    b["storeName"] = "";
    b["partnerLocationId"] = nullptr;
    b["partnerLocationName"] = "";
    b["partnerStoreId"] = nullptr;
    b["partnerStoreName"] = "";
    b["supplierId"] = nullptr;
    b["supplierName"] = "";
    b["description"] = textJson(doc.invoiceNote);
    b["quantity"] = decimalJson(doc.quantity);
    b["receiveQuantity"] = "0";
    b["issueQuantity"] = decimalJson(doc.quantity);
    b["changeQuantity"] = "0";
    b["wholesaleAmount"] = decimalJson(doc.wholesaleAmount);
    b["productAmount"] = decimalJson(doc.productAmount);
    b["productReductionAmount"] = decimalJson(doc.productReductionAmount);
    b["totalAmount"] = decimalJson(doc.totalAmount);
    b["reductionAmount"] = decimalJson(doc.reductionAmount);
    b["reductionPercent"] = decimalJson(doc.reductionPercent);
    b["surchargeAmount"] = decimalJson(doc.surchargeAmount);
    b["surchargePercent"] = decimalJson(doc.surchargePercent);
    b["surchargeType"] = nullptr;
    b["preTaxAmount"] = decimalJson(doc.preTaxAmount);
    b["taxAmount"] = decimalJson(doc.taxAmount);
    b["amount"] = decimalJson(doc.amount);
    b["profitAmount"] = decimalJson(doc.profitAmount);
    b["receiveAmount"] = decimalJson(doc.receiveAmount);
    b["issueAmount"] = "0";
    b["payAmount"] = decimalJson(doc.payAmount);
    b["cashAmount"] = decimalJson(doc.cashAmount);
    b["paymentByCash"] = decimalJson(doc.paymentByCash);
    b["paymentByBank"] = decimalJson(doc.paymentByBank);
    b["paymentByPrepaid"] = decimalJson(doc.paymentByPrepaid);
    b["paymentByVoucher"] = decimalJson(doc.paymentByVoucher);
    b["paymentByPoint"] = decimalJson(doc.paymentByPoint);
    b["changeAmount"] = decimalJson(doc.changeAmount);
    b["loanAmount"] = decimalJson(doc.loanAmount);
    b["loyaltyPoints"] = doc.loyaltyPoints;
    b["loyaltyAmount"] = doc.loyaltyPoints;
    b["commissionAmount"] = "0";
    b["payments"] = payments(doc);
    Json details = Json::array();
    for (const SaleLine& line : doc.details) details.push_back(detail(line));
    b["details"] = std::move(details);
    if (!doc.customerFields.isEmpty()) b["customerFields"] = OrderJsonDto::fieldValuesToJson(doc.customerFields);
    if (!doc.ruleConfirmations.empty()) {
        Json confirmations = Json::array();
        for (const RuleConfirmation& confirmation : doc.ruleConfirmations) {
            Json c = Json::object();
            c["ruleId"] = textJson(confirmation.ruleId);
            c["questionText"] = textJson(confirmation.questionText);
            c["confirmedBy"] = textJson(confirmation.confirmedBy);
            c["confirmedByName"] = textJson(confirmation.confirmedByName);
            c["confirmedAt"] = textJson(v3::dt(confirmation.confirmedAt));
            confirmations.push_back(std::move(c));
        }
        b["ruleConfirmations"] = std::move(confirmations);
    }
    if (doc.ruleBundleVersion) b["ruleBundleVersion"] = textJson(*doc.ruleBundleVersion);
    return b;
}

QString OrderV3Body::orderDispStatusFor(const SaleDocument& document, const DateTime& now) {
    if (!document.checkinDate) return QStringLiteral("4");
    return *document.checkinDate > now ? QStringLiteral("1") : QStringLiteral("4");
}

Json OrderV3Body::toJson(const PosIdentity& identity, const SaleDocument& doc, const Clock& clock) {
    const DateTime current = now(clock);
    const DateTime orderTime = doc.updDttm ? *doc.updDttm : current;

    Json b = Json::object();
    b["locationId"] = textJson(identity.locationId);
    b["locationName"] = "";
    b["orderCode"] = textOrNull(doc.code);
    if (!doc.id.isEmpty()) b["originOrderCode"] = textJson(doc.id);
    b["orderName"] = "Đơn đặt hàng";
    b["orderType"] = "1";
    b["orderFullname"] = textJson(invoiceFullNameOf(doc));
    b["orderDate"] = textJson(v3::dt(orderTime));
    b["orderUser"] = textOrEmpty(doc.updUser);
    b["refTransactionCode"] = textOrEmpty(doc.refTransactionCode);
    b["areaId"] = idOrNull(doc.areaId);
    b["areaName"] = textOrNull(doc.areaName);
    b["tableId"] = idOrNull(doc.tableId);
    b["tableName"] = textOrNull(doc.tableName);
    b["receiveIssue"] = "2";
    b["dispStatus"] = textJson(orderDispStatusFor(doc, current));
    b["customerId"] = idOrNull(doc.customerId);
    b["customerName"] = textOrEmpty(doc.customerName);
    b["customerCategoryId"] = idOrNull(doc.customerCategoryId);
    b["storeId"] = idOrNull(doc.storeId);
    b["description"] = textJson(doc.invoiceNote);
    b["quantity"] = decimalJson(doc.quantity);
    b["wholesaleAmount"] = decimalJson(doc.wholesaleAmount);
    b["profitAmount"] = decimalJson(doc.profitAmount);
    b["productAmount"] = decimalJson(doc.productAmount);
    b["productReductionAmount"] = decimalJson(doc.productReductionAmount);
    b["totalAmount"] = decimalJson(doc.totalAmount);
    b["reductionAmount"] = decimalJson(doc.reductionAmount);
    b["reductionPercent"] = decimalJson(doc.reductionPercent);
    b["surchargeAmount"] = decimalJson(doc.surchargeAmount);
    b["surchargePercent"] = decimalJson(doc.surchargePercent);
    b["preTaxAmount"] = decimalJson(doc.preTaxAmount);
    b["taxAmount"] = decimalJson(doc.taxAmount);
    b["amount"] = decimalJson(doc.amount);
    b["payAmount"] = decimalJson(doc.payAmount);
    b["cashAmount"] = decimalJson(doc.cashAmount);
    b["paymentByCash"] = decimalJson(doc.paymentByCash);
    b["paymentByBank"] = decimalJson(doc.paymentByBank);
    b["paymentBybank"] = decimalJson(doc.paymentByBank);
    b["paymentByPrepaid"] = decimalJson(doc.paymentByPrepaid);
    b["paymentType"] = textJson(doc.paymentType);
    b["cardId"] = textOrNull(doc.cardId);
    b["cardCode"] = textOrNull(doc.cardCode);
    b["cardHolderName"] = textOrNull(doc.cardHolderName);
    Json details = Json::array();
    for (const SaleLine& line : doc.details) details.push_back(InvoiceV3Dto::detail(line));
    b["details"] = std::move(details);
    return b;
}

}  // namespace vyk
