#pragma once

// The members of a sale document's JSON form, in the order it writes them,
// for the code that writes the form and the quick reader that reads it back
// (in order_json_dto.cpp and order_json_quick_read.cpp only). A form `o` is
// visited with the document: a writer takes each member's value, the reader
// sets it. A member written only when it holds something is asked for with
// o.has(key, holdsSomething): a writer answers from the document, the reader
// from the text.
#include <cstddef>
#include <optional>
#include <string_view>

#include <QString>

#include "domain/decimal.h"
#include "domain/sale/ordered_text_map.h"
#include "domain/sale/rule_confirmation.h"
#include "domain/sale/sale_document.h"
#include "domain/sale/sale_line.h"

namespace vyk::order_json_form {

/// A member's name: always a literal of the form, so its length is known
/// where it is named and never counted again.
struct Key {
    template <std::size_t N>
    constexpr Key(const char (&name)[N]) : text(name), size(N - 1) {}  // NOLINT: literals convert

    const char* text;
    std::size_t size;
};

/// The value of an optional member known to be there: the writer's, or a
/// new one for the reader to fill.
template <typename T>
const T& presentValue(const std::optional<T>& value) {
    return *value;
}
template <typename T>
T& presentValue(std::optional<T>& value) {
    return value ? *value : value.emplace();
}

/// A decimal written as ASCII text, read as both readers read it: the blanks
/// around it (those QString::trimmed drops) ignored, and text that is no
/// number read as zero. Nothing for text with other characters, which takes
/// the long way through QString.
inline std::optional<Decimal> decimalOfAsciiText(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return Decimal::tryParse(text).value_or(Decimal());
}

/// Adds one custom-field value as read: the field id trimmed, and an entry
/// whose id or value is empty dropped.
inline void keepFieldValue(OrderedTextMap& values, const QString& rawFieldId, const QString& value) {
    const QString fieldId = rawFieldId.trimmed();
    if (fieldId.isEmpty() || value.isEmpty()) return;
    values.insert(fieldId, value);
}

template <typename Form, typename Line>
void visitLine(Form& o, Line& line) {
    o.text("orderDetailId", line.id);
    o.text("productId", line.productId);
    o.text("productCode", line.productCode);
    o.text("productName", line.productName);
    o.text("productType", line.productType);
    o.text("productCategoryId", line.productCategoryId);
    o.optionalText("categoryName", line.categoryName);
    o.text("manufactureId", line.manufactureId);
    o.optionalText("manufactureName", line.manufactureName);
    o.optionalText("productMaterialOption", line.productMaterialOption);
    o.optionalText("productBalanceOption", line.productBalanceOption);
    o.text("productUnitId", line.productUnitId);
    o.optionalText("unitName", line.unitName);
    o.text("baseUnitId", line.baseUnitId);
    o.optionalText("baseUnitName", line.baseUnitName);
    o.decimal("quantity", line.quantity);
    o.decimal("baseQuantity", line.baseQuantity);
    o.decimal("issueQuantity", line.issueQuantity);
    o.decimal("receiveQuantity", line.receiveQuantity);
    o.decimal("productPrice", line.productPrice);
    o.decimal("price", line.price);
    o.decimal("wholesalePrice", line.wholesalePrice);
    o.decimal("wholesaleAmount", line.wholesaleAmount);
    o.decimal("reductionPrice", line.reductionPrice);
    o.decimal("reductionPercent", line.reductionPercent);
    o.decimal("reductionAmount", line.reductionAmount);
    o.decimal("productAmount", line.productAmount);
    o.decimal("amount", line.amount);
    o.decimal("profitAmount", line.profitAmount);
    o.decimal("receiveAmount", line.receiveAmount);
    o.decimal("issueAmount", line.issueAmount);
    o.text("taxCategoryId", line.taxCategoryId);
    o.decimal("taxPercent", line.taxPercent);
    o.decimal("taxAmount", line.taxAmount);
    o.decimal("includeTaxAmount", line.includeTaxAmount);
    o.decimal("invoiceReductionPercent", line.invoiceReductionPercent);
    o.decimal("invoiceSurchargePercent", line.invoiceSurchargePercent);
    o.text("receiveIssue", line.receiveIssue);
    o.text("dispStatus", line.dispStatus);
    o.decimal("printedQuantity", line.printedQuantity);
    if (o.has("kitchenPrinted", !line.kitchenPrinted.isEmpty())) o.fields("kitchenPrinted", line.kitchenPrinted);
    o.optionalText("description", line.description);
    o.optionalText("updUser", line.updUser);
    o.date("updDttm", line.updDttm);
    o.date("cfrDttm", line.cfrDttm);
    if (o.has("customFields", !line.customFields.isEmpty())) o.fields("customFields", line.customFields);
}

template <typename Form, typename Claim>
void visitKitchenClaim(Form& o, Claim& claim) {
    o.text("claimId", claim.id);
    o.text("terminal", claim.terminal);
    o.instant("claimedAt", claim.claimedAt);
    o.fields("lines", claim.lines);
}

template <typename Form, typename Confirmation>
void visitConfirmation(Form& o, Confirmation& confirmation) {
    o.text("ruleId", confirmation.ruleId);
    o.text("questionText", confirmation.questionText);
    o.text("confirmedBy", confirmation.confirmedBy);
    o.text("confirmedByName", confirmation.confirmedByName);
    o.instant("confirmedAt", confirmation.confirmedAt);
}

constexpr std::size_t kLineMembers = 45;

template <typename Form, typename Document>
void visitDocument(Form& o, Document& d) {
    const auto line = [](Form& form, auto& each) { visitLine(form, each); };
    o.text("orderId", d.id);
    o.optionalText("orderCode", d.code);
    o.optionalText("remoteId", d.remoteId);
    o.whole("version", d.version);
    o.text("accountId", d.accountId);
    o.text("accountNo", d.accountNo);
    o.text("locationId", d.locationId);
    o.text("storeId", d.storeId);
    o.whole("posToken", d.posToken);
    o.text("customerId", d.customerId);
    o.text("customerCategoryId", d.customerCategoryId);
    o.optionalText("customerName", d.customerName);
    o.optionalText("customerCode", d.customerCode);
    o.optionalText("customerPhone", d.customerPhone);
    o.optionalText("customerAddress", d.customerAddress);
    o.flag("isDefaultCustomer", d.isDefaultCustomer);
    o.decimal("quantity", d.quantity);
    o.decimal("productAmount", d.productAmount);
    o.decimal("wholesaleAmount", d.wholesaleAmount);
    o.decimal("profitAmount", d.profitAmount);
    o.decimal("productReductionAmount", d.productReductionAmount);
    o.decimal("reductionAmount", d.reductionAmount);
    o.decimal("reductionPercent", d.reductionPercent);
    o.decimal("surchargeAmount", d.surchargeAmount);
    o.decimal("surchargePercent", d.surchargePercent);
    o.decimal("totalAmount", d.totalAmount);
    o.decimal("preTaxAmount", d.preTaxAmount);
    o.decimal("taxAmount", d.taxAmount);
    o.decimal("amount", d.amount);
    o.decimal("receiveAmount", d.receiveAmount);
    o.decimal("payAmount", d.payAmount);
    o.decimal("cashAmount", d.cashAmount);
    o.decimal("loanAmount", d.loanAmount);
    o.decimal("changeAmount", d.changeAmount);
    o.decimal("paymentByCash", d.paymentByCash);
    o.decimal("paymentByBank", d.paymentByBank);
    o.decimal("paymentByPrepaid", d.paymentByPrepaid);
    o.decimal("paymentByPoint", d.paymentByPoint);
    o.decimal("paymentByVoucher", d.paymentByVoucher);
    o.decimal("paymentByZaloPay", d.paymentByZaloPay);
    o.optionalText("cardId", d.cardId);
    o.optionalText("cardCode", d.cardCode);
    o.optionalText("cardHolderName", d.cardHolderName);
    o.text("paymentStatus", d.paymentStatus);
    o.text("paymentType", d.paymentType);
    o.text("dispStatus", d.dispStatus);
    o.whole("loyaltyPoints", d.loyaltyPoints);
    o.optionalWhole("memberCurrentPoints", d.memberCurrentPoints);
    o.text("invoiceNote", d.invoiceNote);
    o.date("checkinDate", d.checkinDate);
    o.date("provisionalPrintedAt", d.provisionalPrintedAt);
    o.text("areaId", d.areaId);
    o.optionalText("areaName", d.areaName);
    o.text("tableId", d.tableId);
    o.optionalText("tableName", d.tableName);
    o.whole("numOfGuest", d.numOfGuest);
    o.optionalText("updUser", d.updUser);
    o.date("updDttm", d.updDttm);
    o.date("invoiceDate", d.invoiceDate);
    o.text("sessionId", d.sessionId);
    o.decimal("depositApplied", d.depositApplied);
    o.optionalText("invoiceFullName", d.invoiceFullName);
    o.optionalText("refTransactionCode", d.refTransactionCode);
    o.optionalText("originOrderCode", d.originOrderCode);
    o.objects("details", d.details, kLineMembers, line);
    if (o.has("kitchenCancelled", !d.kitchenCancelled.empty()))
        o.objects("kitchenCancelled", d.kitchenCancelled, kLineMembers, line);
    if (o.has("customerFields", !d.customerFields.isEmpty())) o.fields("customerFields", d.customerFields);
    if (o.has("ruleConfirmations", !d.ruleConfirmations.empty())) {
        o.objects("ruleConfirmations", d.ruleConfirmations, 5,
                  [](Form& form, auto& each) { visitConfirmation(form, each); });
    }
    if (o.has("ruleBundleVersion", d.ruleBundleVersion.has_value()))
        o.text("ruleBundleVersion", presentValue(d.ruleBundleVersion));
    if (o.has("keptTransferIntentId", d.keptTransfer.has_value())) {
        auto& kept = presentValue(d.keptTransfer);
        o.text("keptTransferIntentId", kept.intentId);
        o.decimal("keptTransferAmount", kept.amount);
    }
    if (o.has("kitchenClaims", !d.kitchenClaims.empty())) {
        o.objects("kitchenClaims", d.kitchenClaims, 4, [](Form& form, auto& each) { visitKitchenClaim(form, each); });
    }
}

}  // namespace vyk::order_json_form
