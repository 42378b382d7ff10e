/*
 * Turns rows of the JSON API into the domain's sale documents and sale lines. An invoice row is
 * read in full: its own fields first, then its nested lines, each of which brings its custom
 * fields, and last the card details from its payments. An order row yields a smaller set of header
 * fields and no lines. Values are taken over as the reply gives them, with no totals computed or
 * compared, and the v3 helpers do the conversion of each field. No state is kept between calls.
 */
#include "data/remote/v3/sale_document_v3_dto.h"

#include "data/remote/v3/v3_wire.h"
#include "domain/json.h"

namespace vyk {

using v3::pick;

// Builds the document field by field from one row, then walks the two nested arrays. A field not
// assigned here keeps whatever SaleDocument starts with.
SaleDocument SaleDocumentV3Dto::invoiceOf(const Json& row) {
    SaleDocument d;
    // Two spellings of the key are accepted for the id, and likewise for the code below; most
    // other fields have a single name.
    d.id = v3::id(pick(row, {"invoice_id", "invoiceId"}));
    // Both ids hold the same value, since the row comes from the server and has no separate local
    // id. Code that changes one must decide about the other.
    d.remoteId = d.id;
    d.code = v3::str(pick(row, {"invoice_code", "invoiceCode"}));
    d.accountId = v3::id(pick(row, {"account_id"}));
    d.accountNo = v3::str(pick(row, {"account_no"}));
    d.locationId = v3::id(pick(row, {"location_id"}));
    d.storeId = v3::id(pick(row, {"store_id"}));
    d.customerId = v3::id(pick(row, {"customer_id"}));
    d.customerCategoryId = v3::id(pick(row, {"customer_category_id"}));
    d.customerName = v3::optStr(pick(row, {"customer_name"}));
    d.customerCode = v3::optStr(pick(row, {"customer_code"}));
    d.customerPhone = v3::optStr(pick(row, {"customer_phone"}));

    // Amounts are copied one by one and not derived from each other, so a total that disagrees
    // with its parts in the reply arrives here unchanged.
    d.quantity = v3::dec(pick(row, {"quantity"}));
    d.productAmount = v3::dec(pick(row, {"product_amount"}));
    d.wholesaleAmount = v3::dec(pick(row, {"wholesale_amount"}));
    d.productReductionAmount = v3::dec(pick(row, {"product_reduction_amount"}));
    d.totalAmount = v3::dec(pick(row, {"total_amount"}));
    d.preTaxAmount = v3::dec(pick(row, {"pre_tax_amount"}));
    d.taxAmount = v3::dec(pick(row, {"tax_amount"}));
    d.amount = v3::dec(pick(row, {"amount"}));
    d.profitAmount = v3::dec(pick(row, {"profit_amount"}));
    d.reductionAmount = v3::dec(pick(row, {"reduction_amount"}));
    d.reductionPercent = v3::dec(pick(row, {"reduction_percent"}));
    d.surchargeAmount = v3::dec(pick(row, {"surcharge_amount"}));
    d.surchargePercent = v3::dec(pick(row, {"surcharge_percent"}));
    d.payAmount = v3::dec(pick(row, {"pay_amount"}));
    d.loanAmount = v3::dec(pick(row, {"loan_amount"}));
    d.receiveAmount = v3::dec(pick(row, {"receive_amount"}));
    d.changeAmount = v3::dec(pick(row, {"change_amount"}));
    d.cashAmount = v3::dec(pick(row, {"cash_amount"}));
    // The split by means of payment comes from these header keys; the payments array further down
    // is not summed and serves only for the card details.
    d.paymentByCash = v3::dec(pick(row, {"payment_by_cash"}));
    d.paymentByBank = v3::dec(pick(row, {"payment_by_bank"}));
    d.paymentByPrepaid = v3::dec(pick(row, {"payment_by_prepaid"}));
    d.paymentByPoint = v3::dec(pick(row, {"payment_by_point"}));
    d.paymentByVoucher = v3::dec(pick(row, {"payment_by_voucher"}));
    // Points go through wholeNumber, unlike the amounts around them, which are read as decimals.
    d.loyaltyPoints = v3::wholeNumber(pick(row, {"loyalty_points"}));

    // The codes stay text. Note that the second argument differs: "0" for the two payment codes,
    // "1" for dispStatus.
    d.paymentStatus = v3::strOr(pick(row, {"payment_status"}), QStringLiteral("0"));
    d.paymentType = v3::strOr(pick(row, {"payment_type"}), QStringLiteral("0"));
    d.dispStatus = v3::strOr(pick(row, {"disp_status"}), QStringLiteral("1"));
    d.refTransactionCode = v3::optStr(pick(row, {"ref_transaction_code"}));
    d.areaId = v3::id(pick(row, {"area_id"}));
    d.areaName = v3::optStr(pick(row, {"area_name"}));
    d.tableId = v3::id(pick(row, {"table_id"}));
    d.tableName = v3::optStr(pick(row, {"table_name"}));
    // The names differ here: the field speaks of an order, but its value comes from the
    // origin_invoice_code key. In the same way invoiceNote below is filled from description.
    d.originOrderCode = v3::optStr(pick(row, {"origin_invoice_code"}));
    d.invoiceFullName = v3::optStr(pick(row, {"invoice_full_name"}));
    d.invoiceNote = v3::str(pick(row, {"description"}));
    d.updUser = v3::optStr(pick(row, {"invoice_user", "upd_user", "reg_user"}));
    // Shares its first key, invoice_date, with invoiceDate below, but also lists two further keys
    // that invoiceDate does not.
    d.updDttm = v3::dateOf(pick(row, {"invoice_date", "upd_dttm", "reg_dttm"}));
    d.invoiceDate = v3::dateOf(pick(row, {"invoice_date"}));

    const Json& details = pick(row, {"details"});
    // A missing, null or otherwise non-array value leaves the document without lines instead of
    // failing. Entries that are not objects are skipped, and the rest keep the order of the reply.
    if (details.is_array()) {
        for (const Json& line : details)
            if (line.is_object()) d.details.push_back(lineOf(line));
    }
    const Json& payments = pick(row, {"payments"});
    if (payments.is_array()) {
        for (const Json& payment : payments) {
            // The object test must come first, as the member lookup is meant for objects. The type
            // is compared as text, so the code is matched after conversion by v3::str.
            if (!payment.is_object() || v3::str(json::member(payment, "payment_type")) != QLatin1String("3")) continue;
            d.cardId = v3::optStr(json::member(payment, "card_id"));
            d.cardCode = v3::optStr(json::member(payment, "card_code"));
            d.cardHolderName = v3::optStr(json::member(payment, "card_holder_name"));
            // Only the first payment of type "3" counts: with types "1", "3", "3" the card comes
            // from the second entry. Without such a payment the three card fields stay as they
            // were.
            break;
        }
    }
    return d;
}

// Reads order keys into the same SaleDocument type. Details and payments are not looked at and
// invoiceDate is not set, so callers must not expect lines, card fields or that date from an
// order.
SaleDocument SaleDocumentV3Dto::orderOf(const Json& row) {
    SaleDocument d;
    d.id = v3::id(pick(row, {"order_id", "orderId"}));
    d.remoteId = d.id;
    d.code = v3::str(pick(row, {"order_code", "orderCode"}));
    d.locationId = v3::id(pick(row, {"location_id"}));
    d.customerId = v3::id(pick(row, {"customer_id"}));
    d.customerName = v3::optStr(pick(row, {"customer_name"}));
    d.customerCode = v3::optStr(pick(row, {"customer_code"}));
    d.tableName = v3::optStr(pick(row, {"table_name"}));
    d.productAmount = v3::dec(pick(row, {"product_amount"}));
    d.totalAmount = v3::dec(pick(row, {"total_amount"}));
    d.reductionAmount = v3::dec(pick(row, {"reduction_amount"}));
    d.reductionPercent = v3::dec(pick(row, {"reduction_percent"}));
    d.amount = v3::dec(pick(row, {"amount"}));
    d.taxAmount = v3::dec(pick(row, {"tax_amount"}));
    d.surchargeAmount = v3::dec(pick(row, {"surcharge_amount"}));
    d.payAmount = v3::dec(pick(row, {"pay_amount"}));
    d.paymentStatus = v3::strOr(pick(row, {"payment_status"}), QStringLiteral("0"));
    d.dispStatus = v3::strOr(pick(row, {"disp_status"}), QStringLiteral("1"));
    d.refTransactionCode = v3::optStr(pick(row, {"ref_transaction_code"}));
    d.updUser = v3::optStr(pick(row, {"order_user", "reg_user"}));
    // The order date is the only source for updDttm here, with no fallback to the update or
    // registration time as in invoiceOf.
    d.updDttm = v3::dateOf(pick(row, {"order_date"}));
    return d;
}

// Maps one line of a document. invoiceOf calls it for each object in details, yet the id also
// accepts the key of an order line.
SaleLine SaleDocumentV3Dto::lineOf(const Json& row) {
    SaleLine l;
    l.id = v3::id(pick(row, {"invoice_detail_id", "order_detail_id"}));
    l.productId = v3::id(pick(row, {"product_id"}));
    l.productCode = v3::str(pick(row, {"product_code"}));
    // Here "1" is the second argument, as for dispStatus at the end, while receiveIssue gets "2";
    // the three must not be merged into one shared default.
    l.productType = v3::strOr(pick(row, {"product_type"}), QStringLiteral("1"));
    l.productName = v3::str(pick(row, {"product_name"}));
    l.productCategoryId = v3::id(pick(row, {"product_category_id"}));
    l.categoryName = v3::optStr(pick(row, {"category_name"}));
    l.manufactureId = v3::id(pick(row, {"manufacture_id"}));
    l.manufactureName = v3::optStr(pick(row, {"manufacture_name"}));
    l.productUnitId = v3::id(pick(row, {"product_unit_id"}));
    l.unitName = v3::optStr(pick(row, {"unit_name"}));
    l.baseUnitId = v3::id(pick(row, {"base_unit_id"}));
    l.baseUnitName = v3::optStr(pick(row, {"base_unit_name"}));

    // As in the header, nothing is calculated: price, quantity and amount are independent keys,
    // and amount is not checked against their product.
    l.quantity = v3::dec(pick(row, {"quantity"}));
    l.baseQuantity = v3::dec(pick(row, {"base_quantity"}));
    l.issueQuantity = v3::dec(pick(row, {"issue_quantity"}));
    l.receiveQuantity = v3::dec(pick(row, {"receive_quantity"}));
    l.productPrice = v3::dec(pick(row, {"product_price"}));
    l.price = v3::dec(pick(row, {"price"}));
    l.wholesalePrice = v3::dec(pick(row, {"wholesale_price"}));
    l.wholesaleAmount = v3::dec(pick(row, {"wholesale_amount"}));
    l.reductionPrice = v3::dec(pick(row, {"reduction_price"}));
    l.reductionPercent = v3::dec(pick(row, {"reduction_percent"}));
    l.reductionAmount = v3::dec(pick(row, {"reduction_amount"}));
    l.productAmount = v3::dec(pick(row, {"product_amount"}));
    l.amount = v3::dec(pick(row, {"amount"}));
    l.profitAmount = v3::dec(pick(row, {"profit_amount"}));
    l.receiveAmount = v3::dec(pick(row, {"receive_amount"}));
    l.issueAmount = v3::dec(pick(row, {"issue_amount"}));
    l.taxPercent = v3::dec(pick(row, {"tax_percent"}));
    l.taxAmount = v3::dec(pick(row, {"tax_amount"}));
    l.includeTaxAmount = v3::dec(pick(row, {"include_tax_amount"}));

    l.description = v3::optStr(pick(row, {"description"}));
    l.productBalanceOption = v3::optStr(pick(row, {"product_balance_option"}));
    l.productMaterialOption = v3::optStr(pick(row, {"product_material_option"}));
    // Takes the whole row, since the helper looks up custom_fields itself.
    l.customFields = lineCustomFieldsOf(row);
    l.dispStatus = v3::strOr(pick(row, {"disp_status"}), QStringLiteral("1"));
    l.receiveIssue = v3::strOr(pick(row, {"receive_issue"}), QStringLiteral("2"));
    return l;
}

// Collects field id and value pairs from the line's custom_fields array. Anything but an array
// gives an empty map, and an unusable entry is passed over without affecting the others.
OrderedTextMap SaleDocumentV3Dto::lineCustomFieldsOf(const Json& row) {
    OrderedTextMap values;
    const Json& fields = json::member(row, "custom_fields");
    if (!fields.is_array()) return values;
    for (const Json& entry : fields) {
        if (!entry.is_object()) continue;
        // Archived fields are dropped even when they still carry a value.
        if (v3::flag(json::member(entry, "archived"))) continue;
        // Only the id is trimmed. An id of blanks therefore counts as empty and is skipped, while
        // a value of blanks is kept exactly as sent.
        const QString fieldId = v3::str(json::member(entry, "field_id")).trimmed();
        const QString value = v3::str(json::member(entry, "value"));
        if (fieldId.isEmpty() || value.isEmpty()) continue;
        values.insert(fieldId, value);
    }
    return values;
}

}  // namespace vyk
