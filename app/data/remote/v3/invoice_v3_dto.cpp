#include "data/remote/v3/invoice_v3_dto.h"

#include "data/remote/order_json_dto.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/json.h"

namespace vyk {

namespace {

Json text(const QString& value) {
    return Json(value.toStdString());
}

/// The field's text, or null when it is empty.
Json idOrNull(const QString& value) {
    return value.isEmpty() ? Json(nullptr) : text(value);
}

/// The field's text, or "" when it is absent.
Json textOrEmpty(const std::optional<QString>& value) {
    return text(value.value_or(QString()));
}

Json textOrNull(const std::optional<QString>& value) {
    return value ? text(*value) : Json(nullptr);
}

Json decimal(const Decimal& value) {
    return json::decimalText(value);
}

DateTime now(const std::function<DateTime()>& clock) {
    return clock ? clock() : DateTime::now();
}

QString fullNameOf(const SaleDocument& document) {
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
    payment["amount"] = decimal(document.paymentByPrepaid);
    payment["receiveAmount"] = decimal(document.paymentByPrepaid);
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
    d["productCode"] = text(line.productCode);
    d["productType"] = text(line.productType);
    d["productName"] = text(line.productName);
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
    d["quantity"] = decimal(line.quantity);
    d["baseQuantity"] = decimal(line.baseQuantity);
    d["receiveQuantity"] = "0";
    d["issueQuantity"] = decimal(line.issueQuantity);
    d["changeQuantity"] = "0";
    d["wholesalePrice"] = decimal(line.wholesalePrice);
    d["wholesaleAmount"] = decimal(line.wholesaleAmount);
    d["productPrice"] = decimal(line.productPrice);
    d["price"] = decimal(line.price);
    d["reductionPrice"] = decimal(line.reductionPrice);
    d["reductionPercent"] = decimal(line.reductionPercent);
    d["reductionAmount"] = decimal(line.reductionAmount);
    d["productAmount"] = decimal(line.productAmount);
    d["amount"] = decimal(line.amount);
    d["profitAmount"] = decimal(line.profitAmount);
    d["receiveAmount"] = decimal(line.receiveAmount);
    d["issueAmount"] = decimal(line.issueAmount);
    d["taxPercent"] = decimal(line.taxPercent);
    d["taxAmount"] = decimal(line.taxAmount);
    d["includeTaxAmount"] = decimal(line.includeTaxAmount);
    d["receiveIssue"] = text(line.receiveIssue);
    d["dispStatus"] = text(line.dispStatus);
    if (!line.customFields.isEmpty()) d["customFields"] = OrderJsonDto::fieldValuesToJson(line.customFields);
    return d;
}

Json InvoiceV3Dto::toJson(const PosIdentity& identity, const SaleDocument& doc, const Clock& clock) {
    const DateTime invoiceTime = doc.invoiceDate ? *doc.invoiceDate : doc.updDttm ? *doc.updDttm : now(clock);
    const Json serverTime = text(v3::dt(invoiceTime));

    Json b = Json::object();
    b["locationId"] = text(identity.locationId);
    b["locationName"] = "";
    b["invoiceCode"] = textOrNull(doc.code);
    b["invoiceName"] = "Bán hàng";
    b["invoiceType"] = "3";
    b["refTransactionCode"] = textOrEmpty(doc.refTransactionCode);
    b["areaId"] = idOrNull(doc.areaId);
    b["areaName"] = textOrNull(doc.areaName);
    b["tableId"] = idOrNull(doc.tableId);
    b["tableName"] = textOrNull(doc.tableName);
    b["originInvoiceCode"] = text(originInvoiceCodeFor(doc));
    b["invoiceDate"] = serverTime;
    b["effectiveDate"] = serverTime;
    b["invoiceUser"] = textOrEmpty(doc.updUser);
    b["invoiceFullname"] = text(fullNameOf(doc));
    b["channelType"] = "1";
    b["accessType"] = "3";
    b["deviceType"] = "1";
    b["receiveIssue"] = "2";
    b["dispStatus"] = text(doc.dispStatus);
    b["paymentType"] = text(doc.paymentType);
    b["paymentStatus"] = text(doc.paymentStatus);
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
    b["description"] = text(doc.invoiceNote);
    b["quantity"] = decimal(doc.quantity);
    b["receiveQuantity"] = "0";
    b["issueQuantity"] = decimal(doc.quantity);
    b["changeQuantity"] = "0";
    b["wholesaleAmount"] = decimal(doc.wholesaleAmount);
    b["productAmount"] = decimal(doc.productAmount);
    b["productReductionAmount"] = decimal(doc.productReductionAmount);
    b["totalAmount"] = decimal(doc.totalAmount);
    b["reductionAmount"] = decimal(doc.reductionAmount);
    b["reductionPercent"] = decimal(doc.reductionPercent);
    b["surchargeAmount"] = decimal(doc.surchargeAmount);
    b["surchargePercent"] = decimal(doc.surchargePercent);
    b["surchargeType"] = nullptr;
    b["preTaxAmount"] = decimal(doc.preTaxAmount);
    b["taxAmount"] = decimal(doc.taxAmount);
    b["amount"] = decimal(doc.amount);
    b["profitAmount"] = decimal(doc.profitAmount);
    b["receiveAmount"] = decimal(doc.receiveAmount);
    b["issueAmount"] = "0";
    b["payAmount"] = decimal(doc.payAmount);
    b["cashAmount"] = decimal(doc.cashAmount);
    b["paymentByCash"] = decimal(doc.paymentByCash);
    b["paymentByBank"] = decimal(doc.paymentByBank);
    b["paymentByPrepaid"] = decimal(doc.paymentByPrepaid);
    b["paymentByVoucher"] = decimal(doc.paymentByVoucher);
    b["paymentByPoint"] = decimal(doc.paymentByPoint);
    b["changeAmount"] = decimal(doc.changeAmount);
    b["loanAmount"] = decimal(doc.loanAmount);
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
            c["ruleId"] = text(confirmation.ruleId);
            c["questionText"] = text(confirmation.questionText);
            c["confirmedBy"] = text(confirmation.confirmedBy);
            c["confirmedByName"] = text(confirmation.confirmedByName);
            c["confirmedAt"] = text(v3::dt(confirmation.confirmedAt));
            confirmations.push_back(std::move(c));
        }
        b["ruleConfirmations"] = std::move(confirmations);
    }
    if (doc.ruleBundleVersion) b["ruleBundleVersion"] = text(*doc.ruleBundleVersion);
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
    b["locationId"] = text(identity.locationId);
    b["locationName"] = "";
    b["orderCode"] = textOrNull(doc.code);
    if (!doc.id.isEmpty()) b["originOrderCode"] = text(doc.id);
    b["orderName"] = "Đơn đặt hàng";
    b["orderType"] = "1";
    b["orderFullname"] = text(fullNameOf(doc));
    b["orderDate"] = text(v3::dt(orderTime));
    b["orderUser"] = textOrEmpty(doc.updUser);
    b["refTransactionCode"] = textOrEmpty(doc.refTransactionCode);
    b["areaId"] = idOrNull(doc.areaId);
    b["areaName"] = textOrNull(doc.areaName);
    b["tableId"] = idOrNull(doc.tableId);
    b["tableName"] = textOrNull(doc.tableName);
    b["receiveIssue"] = "2";
    b["dispStatus"] = text(orderDispStatusFor(doc, current));
    b["customerId"] = idOrNull(doc.customerId);
    b["customerName"] = textOrEmpty(doc.customerName);
    b["customerCategoryId"] = idOrNull(doc.customerCategoryId);
    b["storeId"] = idOrNull(doc.storeId);
    b["description"] = text(doc.invoiceNote);
    b["quantity"] = decimal(doc.quantity);
    b["wholesaleAmount"] = decimal(doc.wholesaleAmount);
    b["profitAmount"] = decimal(doc.profitAmount);
    b["productAmount"] = decimal(doc.productAmount);
    b["productReductionAmount"] = decimal(doc.productReductionAmount);
    b["totalAmount"] = decimal(doc.totalAmount);
    b["reductionAmount"] = decimal(doc.reductionAmount);
    b["reductionPercent"] = decimal(doc.reductionPercent);
    b["surchargeAmount"] = decimal(doc.surchargeAmount);
    b["surchargePercent"] = decimal(doc.surchargePercent);
    b["preTaxAmount"] = decimal(doc.preTaxAmount);
    b["taxAmount"] = decimal(doc.taxAmount);
    b["amount"] = decimal(doc.amount);
    b["payAmount"] = decimal(doc.payAmount);
    b["cashAmount"] = decimal(doc.cashAmount);
    b["paymentByCash"] = decimal(doc.paymentByCash);
    b["paymentByBank"] = decimal(doc.paymentByBank);
    b["paymentBybank"] = decimal(doc.paymentByBank);
    b["paymentByPrepaid"] = decimal(doc.paymentByPrepaid);
    b["paymentType"] = text(doc.paymentType);
    b["cardId"] = textOrNull(doc.cardId);
    b["cardCode"] = textOrNull(doc.cardCode);
    b["cardHolderName"] = textOrNull(doc.cardHolderName);
    Json details = Json::array();
    for (const SaleLine& line : doc.details) details.push_back(InvoiceV3Dto::detail(line));
    b["details"] = std::move(details);
    return b;
}

}  // namespace vyk
