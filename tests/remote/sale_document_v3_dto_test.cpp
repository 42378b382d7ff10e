/*
 * Checks how rows of the v3 service become SaleDocument and SaleLine values. Each test parses a
 * JSON literal with documentJson, passes it to one of the SaleDocumentV3Dto readers and compares
 * the fields. The rows mix numbers with text, padded values, blanks, nulls and wrong types, which
 * fixes the rules for trimming, aliases and defaults. Order rows are read more narrowly than
 * invoice rows, without lines or account.
 */
#include <gtest/gtest.h>

#include "data/remote/v3/sale_document_v3_dto.h"
#include "domain/json.h"
#include "support/test_values.h"

namespace vyk {
namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. On bad text the
// failure is recorded and the test goes on with a null value.
Json documentJson(const char* text) {
    auto value = json::parse(std::string_view(text));
    EXPECT_TRUE(value) << text;
    return value.value_or(Json());
}

using vyk::test::dec;

TEST(SaleDocumentV3DtoTest, ReadsAnInvoiceRow) {
    const SaleDocument doc = SaleDocumentV3Dto::invoiceOf(documentJson(R"({
        "invoice_id": " 9001 ", "invoiceId": "ignored", "invoice_code": "BL.250131.3.00007",
        "account_id": 12, "account_no": "ACC1", "location_id": "L7", "store_id": "S1",
        "customer_id": 55, "customer_category_id": null, "customer_name": "  Chị Lan ", "customer_code": "",
        "quantity": "2", "amount": 58320, "pay_amount": "58320.50", "reduction_percent": "x",
        "loyalty_points": 12, "payment_status": " ", "ref_transaction_code": "BL",
        "area_id": 3, "table_name": "Bàn 5", "origin_invoice_code": "DH1", "invoice_full_name": "Ngân",
        "description": " note ", "invoice_user": "", "upd_user": "someone",
        "invoice_date": "2025-01-31 08:05:09",
        "details": ["text", {"invoice_detail_id": 1, "product_id": 2, "quantity": "1"}],
        "payments": [{"payment_type": 1, "card_id": "no"}, {"payment_type": 3, "card_id": " C9 ", "card_code": "PP1"}]
    })"));
    // The padded invoice_id is trimmed and wins over invoiceId, which is read only when the first
    // name gives nothing.
    EXPECT_EQ(doc.id, QStringLiteral("9001"));
    EXPECT_EQ(doc.remoteId, QStringLiteral("9001"));
    EXPECT_EQ(doc.code, QStringLiteral("BL.250131.3.00007"));
    EXPECT_EQ(doc.accountId, QStringLiteral("12"));
    EXPECT_EQ(doc.customerId, QStringLiteral("55"));
    EXPECT_EQ(doc.customerCategoryId, QString());
    EXPECT_EQ(doc.customerName, QStringLiteral("Chị Lan"));
    // An empty text in this optional field means no value, while the null category above becomes
    // an empty text.
    EXPECT_FALSE(doc.customerCode);
    EXPECT_EQ(doc.amount, dec("58320"));
    EXPECT_EQ(doc.payAmount, dec("58320.5"));
    // "x" is not a number, so the percentage becomes zero and the row is still read.
    EXPECT_EQ(doc.reductionPercent, Decimal());
    EXPECT_EQ(doc.loyaltyPoints, 12);
    // A blank status falls back to "0".
    EXPECT_EQ(doc.paymentStatus, QStringLiteral("0"));
    // The row has no payment_type of its own, and the ones inside the payments list do not fill
    // this field.
    EXPECT_EQ(doc.paymentType, QStringLiteral("0"));
    EXPECT_EQ(doc.dispStatus, QStringLiteral("1"));
    EXPECT_EQ(doc.refTransactionCode, QStringLiteral("BL"));
    EXPECT_EQ(doc.areaId, QStringLiteral("3"));
    EXPECT_EQ(doc.originOrderCode, QStringLiteral("DH1"));
    // The note keeps its surrounding spaces, unlike the customer name.
    EXPECT_EQ(doc.invoiceNote, QStringLiteral(" note "));
    EXPECT_FALSE(doc.updUser);  // a present empty text stops the search
    const DateTime expected = *DateTime::local(2025, 1, 31, 8, 5, 9);
    EXPECT_EQ(doc.invoiceDate, expected);
    // The row has no upd_dttm, so the invoice date stands in for it.
    EXPECT_EQ(doc.updDttm, expected);
    // The entry "text" is not an object and is skipped, which leaves one line of two.
    ASSERT_EQ(doc.details.size(), 1u);
    EXPECT_EQ(doc.details[0].id, QStringLiteral("1"));
    // The card comes from the payment of type 3, trimmed; the card_id "no" on the payment of type
    // 1 is passed over.
    EXPECT_EQ(doc.cardId, QStringLiteral("C9"));
    EXPECT_EQ(doc.cardCode, QStringLiteral("PP1"));
    EXPECT_FALSE(doc.cardHolderName);
    // Fields the row does not carry keep a new document's values.
    EXPECT_EQ(doc.posToken, 0);
    EXPECT_EQ(doc.sessionId, QString());
    EXPECT_FALSE(doc.checkinDate);
}

TEST(SaleDocumentV3DtoTest, InvoiceRowAliasesAndFallbacks) {
    const SaleDocument aliased = SaleDocumentV3Dto::invoiceOf(
        documentJson(R"({"invoice_id":null,"invoiceId":77,"upd_dttm":"2024-03-05 08:09:10","loyalty_points":12.5,
              "payments":[{"payment_type":"1"}],"details":{"a":1}})"));
    // A null invoice_id counts as missing, so the alias is read and its number 77 becomes text.
    EXPECT_EQ(aliased.id, QStringLiteral("77"));
    EXPECT_EQ(aliased.updDttm, DateTime::local(2024, 3, 5, 8, 9, 10));
    // The fallback between the dates works one way: upd_dttm does not fill a missing invoice date.
    EXPECT_FALSE(aliased.invoiceDate);
    // 12.5 is not a whole number, so the points become 0 and are not cut to 12.
    EXPECT_EQ(aliased.loyaltyPoints, 0);
    EXPECT_FALSE(aliased.cardId);
    // Details given as an object and not as a list count as no lines.
    EXPECT_TRUE(aliased.details.empty());
    EXPECT_EQ(aliased.code, QString());

    // An empty row is no error; it yields the defaults.
    const SaleDocument empty = SaleDocumentV3Dto::invoiceOf(Json::object());
    EXPECT_EQ(empty.id, QString());
    EXPECT_EQ(empty.amount, Decimal());
    EXPECT_EQ(empty.paymentStatus, QStringLiteral("0"));
}

TEST(SaleDocumentV3DtoTest, ReadsAnOrderRowWithoutLines) {
    const SaleDocument order = SaleDocumentV3Dto::orderOf(documentJson(R"({
        "order_id": 5, "order_code": "DH.1", "location_id": "L7", "customer_id": "K1", "table_name": " T2 ",
        "amount": "150000", "order_user": null, "reg_user": "bob", "order_date": "2024-03-05 18:00:00",
        "payment_type": "2", "account_id": "A1", "details": [{"product_id": 1}]})"));
    EXPECT_EQ(order.id, QStringLiteral("5"));
    EXPECT_EQ(order.remoteId, QStringLiteral("5"));
    EXPECT_EQ(order.code, QStringLiteral("DH.1"));
    EXPECT_EQ(order.tableName, QStringLiteral("T2"));
    EXPECT_EQ(order.amount, dec("150000"));
    // A null order_user lets the search go on to reg_user, where an empty text would have ended it
    // for an invoice.
    EXPECT_EQ(order.updUser, QStringLiteral("bob"));
    EXPECT_EQ(order.updDttm, DateTime::local(2024, 3, 5, 18, 0, 0));
    // The order gets "1" although its row says "2".
    EXPECT_EQ(order.paymentType, QStringLiteral("1"));
    EXPECT_EQ(order.paymentStatus, QStringLiteral("0"));
    EXPECT_EQ(order.dispStatus, QStringLiteral("1"));
    // The row carries account_id "A1" and one detail, but the order reader takes over neither.
    EXPECT_EQ(order.accountId, QString());
    EXPECT_FALSE(order.invoiceDate);
    EXPECT_TRUE(order.details.empty());
}

TEST(SaleDocumentV3DtoTest, ReadsALineRow) {
    const SaleLine line = SaleDocumentV3Dto::lineOf(documentJson(R"({
        "invoice_detail_id": null, "order_detail_id": 31, "product_id": 2, "product_code": "CF01",
        "product_type": "", "product_name": "Cà phê", "unit_name": " Ly ", "base_unit_id": 4,
        "quantity": 2, "issue_quantity": "1.5", "price": "27000", "tax_percent": "8",
        "description": "  ", "product_balance_option": "size:L", "receive_issue": "1",
        "custom_fields": [{"field_id": "F1", "value": "a"}]})"));
    // The null invoice_detail_id gives way to order_detail_id, so the same reader serves the lines
    // of both kinds of document.
    EXPECT_EQ(line.id, QStringLiteral("31"));
    EXPECT_EQ(line.productId, QStringLiteral("2"));
    // A blank product type becomes "1".
    EXPECT_EQ(line.productType, QStringLiteral("1"));
    EXPECT_EQ(line.unitName, QStringLiteral("Ly"));
    EXPECT_EQ(line.baseUnitId, QStringLiteral("4"));
    EXPECT_EQ(line.quantity, dec("2"));
    EXPECT_EQ(line.issueQuantity, dec("1.5"));
    // A description of spaces only counts as no value.
    EXPECT_FALSE(line.description);
    EXPECT_EQ(line.productBalanceOption, QStringLiteral("size:L"));
    EXPECT_EQ(line.dispStatus, QStringLiteral("1"));
    EXPECT_EQ(line.receiveIssue, QStringLiteral("1"));
    EXPECT_EQ(line.customFields, (OrderedTextMap{{"F1", "a"}}));
    EXPECT_EQ(line.printedQuantity, Decimal());
    EXPECT_FALSE(line.updDttm);
}

TEST(SaleDocumentV3DtoTest, LineCustomFields) {
    const OrderedTextMap values = SaleDocumentV3Dto::lineCustomFieldsOf(documentJson(R"({"custom_fields":[
        {"field_id":"A","value":"1"},
        {"field_id":"B","value":"x","archived":true},
        {"field_id":"C","value":"x","archived":1},
        {"field_id":"D","value":"x","archived":" 1 "},
        {"field_id":"E","value":"kept","archived":"yes"},
        {"field_id":" ","value":"x"},
        {"field_id":"F","value":""},
        {"fieldId":"G","value":"no alias"},
        "text",
        {"field_id":" A ","value":"2"}
    ]})"));
    // The second A, trimmed, replaces the first value. B, C and D are archived through true, 1 and
    // " 1 ", while "yes" does not count as archived, so E stays. A blank id, an empty value, the
    // key fieldId and a bare text are all skipped.
    EXPECT_EQ(values, (OrderedTextMap{{"A", "2"}, {"E", "kept"}}));
    // Custom fields given as an object and not as a list yield an empty map.
    EXPECT_TRUE(SaleDocumentV3Dto::lineCustomFieldsOf(documentJson(R"({"custom_fields":{"a":1}})")).isEmpty());
}

}  // namespace
}  // namespace vyk
