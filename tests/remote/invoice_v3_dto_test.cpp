/*
 * Pins the JSON that the v3 invoice and order builders produce from one shared sale document. The
 * golden tests compare serialized bytes, so key order, string-typed decimals and the choice
 * between null, empty text and a left-out key are all part of the contract. The remaining tests
 * change single fields of the same document to check fallbacks for dates, origin code and user
 * name, and the order status derived from the check-in time. Times are fixed or come from a clock
 * passed in, which keeps the expected values stable.
 */
#include <gtest/gtest.h>

#include "data/remote/v3/invoice_v3_dto.h"
#include "domain/json.h"
#include "support/test_values.h"

namespace vyk {
namespace {

using vyk::test::dec;

// Dereferences the result without a check, so pass only dates and times that exist.
DateTime local(int y, int mo, int day, int h = 0, int mi = 0, int s = 0) {
    return *DateTime::local(y, mo, day, h, mi, s);
}

// Of these values the golden invoice body shows L7, as locationId.
const PosIdentity kIdentity{"A1", "ACC1", "L7", "POS-1"};

// The figures agree with each other: 30000 - 3000 = 27000 per unit, times 2 is 54000; the cost is
// 2 x 12000.5 = 24001, which leaves a profit of 29999; 8% tax on 54000 is 4320, giving 58320.
// Change one and the related ones, plus the golden strings, must follow.
SaleLine coffee() {
    SaleLine line;
    line.id = "ACC1-D1";
    line.productId = "P1";
    line.productCode = "CF01";
    line.productName = "Cà phê sữa";
    line.productCategoryId = "C3";
    line.categoryName = "Đồ uống";
    // Both option texts are set here although the golden detail writes them as empty strings,
    // which proves that they are not sent.
    line.productBalanceOption = "size:L";
    line.productMaterialOption = "ice";
    line.baseUnitId = "U1";
    // An empty unit id becomes null in the body, not an empty string.
    line.productUnitId = "";
    line.baseUnitName = "Ly";
    line.quantity = dec("2");
    line.baseQuantity = dec("2");
    line.issueQuantity = dec("1.5");
    // Set to 9 so that a leak would show: the golden detail has receiveQuantity 0, while
    // issueQuantity keeps its 1.5.
    line.receiveQuantity = dec("9");
    line.productPrice = dec("30000");
    line.price = dec("27000");
    line.wholesalePrice = dec("12000.5");
    line.reductionPrice = dec("3000");
    line.reductionPercent = dec("10");
    line.reductionAmount = dec("6000");
    line.amount = dec("54000");
    line.productAmount = dec("60000");
    line.wholesaleAmount = dec("24001");
    line.receiveAmount = dec("54000");
    line.profitAmount = dec("29999");
    line.taxPercent = dec("8");
    line.taxAmount = dec("4320");
    line.includeTaxAmount = dec("58320");
    line.printedQuantity = dec("2");
    line.description = "ít đường";
    line.customFields.insert("F1", "x");
    return line;
}

// The payment adds up: 10000 cash tendered minus 1680 change leaves cashAmount 8320, and with
// 50000 prepaid that makes the 58320 due. Tests copy this document and alter a few fields, so a
// change here reaches the golden bodies and the fallback tests alike.
SaleDocument invoice() {
    SaleDocument doc;
    doc.id = "ACC1-42";
    doc.code = "BL.240305.3.00012";
    doc.accountId = "A1";
    doc.storeId = "S1";
    doc.customerId = "K9";
    // Like the unit id of the line, an empty category id is written as null.
    doc.customerCategoryId = "";
    doc.customerName = "Chị Lan";
    doc.customerPhone = "0901234567";
    doc.areaId = "AR1";
    doc.areaName = "Tầng 1";
    doc.tableName = "Bàn 5";
    doc.details = {coffee()};
    doc.quantity = dec("2");
    doc.productAmount = dec("60000");
    doc.wholesaleAmount = dec("24001");
    doc.productReductionAmount = dec("6000");
    doc.totalAmount = dec("54000");
    doc.preTaxAmount = dec("54000");
    doc.taxAmount = dec("4320");
    doc.amount = dec("58320");
    doc.profitAmount = dec("29999");
    doc.payAmount = dec("58320");
    doc.receiveAmount = dec("58320");
    doc.cashAmount = dec("8320");
    doc.paymentByCash = dec("10000");
    doc.changeAmount = dec("1680");
    doc.paymentByPrepaid = dec("50000");
    doc.cardId = "CARD1";
    doc.cardCode = "PP-0001";
    doc.loyaltyPoints = 5;
    doc.paymentStatus = "1";
    doc.paymentType = "3";
    doc.dispStatus = "1";
    doc.updUser = "thungan1";
    doc.invoiceFullName = "Nguyễn Thu Ngân";
    doc.updDttm = local(2024, 3, 5, 8, 9, 10);
    doc.invoiceNote = "giao nhanh";
    // The values 7 and 8 and the session id are markers: the golden invoice body has no key for
    // them, and they add nothing to payments.
    doc.paymentByZaloPay = dec("7");
    doc.depositApplied = dec("8");
    doc.sessionId = "SES1";
    return doc;
}

// Fills the three optional parts, customer fields, rule confirmations and bundle version, which
// follow details in that order. The prepaid part is the only one that yields a payments entry; the
// cash part shows up only in the header amounts. The header writes issueQuantity 2, although the
// single line has 1.5.
TEST(InvoiceV3DtoTest, GoldenInvoiceBody) {
    SaleDocument doc = invoice();
    doc.customerFields.insert("TAX", "0312345678");
    doc.ruleConfirmations = {RuleConfirmation{"R1", "Đã kiểm tra hàng?", "U5", "Lan", local(2024, 3, 5, 8, 9, 0)}};
    doc.ruleBundleVersion = "v12";
    const QByteArray expected =
        R"({"locationId":"L7","locationName":"","invoiceCode":"BL.240305.3.00012","invoiceName":"Bán hàng",)"
        R"("invoiceType":"3","refTransactionCode":"","areaId":"AR1","areaName":"Tầng 1","tableId":null,)"
        R"("tableName":"Bàn 5","originInvoiceCode":"ACC1-42","invoiceDate":"2024-03-05 08:09:10",)"
        R"("effectiveDate":"2024-03-05 08:09:10","invoiceUser":"thungan1","invoiceFullname":"Nguyễn Thu Ngân",)"
        R"("channelType":"1","accessType":"3","deviceType":"1","receiveIssue":"2","dispStatus":"1",)"
        R"("paymentType":"3","paymentStatus":"1","customerId":"K9","customerName":"Chị Lan","customerCode":"",)"
        R"("customerPhone":"0901234567","customerAddress":"","customerCategoryId":null,"customerCategoryName":"",)"
        R"("storeId":"S1","storeName":"","partnerLocationId":null,"partnerLocationName":"","partnerStoreId":null,)"
        R"("partnerStoreName":"","supplierId":null,"supplierName":"","description":"giao nhanh","quantity":"2",)"
        R"("receiveQuantity":"0","issueQuantity":"2","changeQuantity":"0","wholesaleAmount":"24001",)"
        R"("productAmount":"60000","productReductionAmount":"6000","totalAmount":"54000","reductionAmount":"0",)"
        R"("reductionPercent":"0","surchargeAmount":"0","surchargePercent":"0","surchargeType":null,)"
        R"("preTaxAmount":"54000","taxAmount":"4320","amount":"58320","profitAmount":"29999",)"
        R"("receiveAmount":"58320","issueAmount":"0","payAmount":"58320","cashAmount":"8320",)"
        R"("paymentByCash":"10000","paymentByBank":"0","paymentByPrepaid":"50000","paymentByVoucher":"0",)"
        R"("paymentByPoint":"0","changeAmount":"1680","loanAmount":"0","loyaltyPoints":5,"loyaltyAmount":5,)"
        R"("commissionAmount":"0","payments":[{"paymentType":"3","amount":"50000","receiveAmount":"50000",)"
        R"("issueAmount":"0","receiveIssue":"1","cardId":"CARD1","cardCode":"PP-0001","cardHolderName":null}],)"
        R"("details":[{"productId":"P1","productCode":"CF01","productType":"1","productName":"Cà phê sữa",)"
        R"("productUnitId":null,"unitName":"","baseUnitId":"U1","baseUnitName":"Ly","productCategoryId":"C3",)"
        R"("categoryName":"Đồ uống","manufactureId":null,"manufactureName":"","productBalanceOption":"",)"
        R"("productMaterialOption":"","description":"ít đường","quantity":"2","baseQuantity":"2",)"
        R"("receiveQuantity":"0","issueQuantity":"1.5","changeQuantity":"0","wholesalePrice":"12000.5",)"
        R"("wholesaleAmount":"24001","productPrice":"30000","price":"27000","reductionPrice":"3000",)"
        R"("reductionPercent":"10","reductionAmount":"6000","productAmount":"60000","amount":"54000",)"
        R"("profitAmount":"29999","receiveAmount":"54000","issueAmount":"0","taxPercent":"8","taxAmount":"4320",)"
        R"("includeTaxAmount":"58320","receiveIssue":"2","dispStatus":"1","customFields":[{"fieldId":"F1","value":"x"}]}],)"
        R"("customerFields":[{"fieldId":"TAX","value":"0312345678"}],)"
        R"("ruleConfirmations":[{"ruleId":"R1","questionText":"Đã kiểm tra hàng?","confirmedBy":"U5",)"
        R"("confirmedByName":"Lan","confirmedAt":"2024-03-05 08:09:00"}],"ruleBundleVersion":"v12"})";
    // Compares text, not parsed JSON, so a reordered key or a decimal written as a number fails
    // the test even if the data is equal.
    EXPECT_EQ(json::dump(InvoiceV3Dto::toJson(kIdentity, doc)), expected);
}

TEST(InvoiceV3DtoTest, DatesOriginAndOptionalKeys) {
    SaleDocument doc = invoice();
    // Without a prepaid amount payments is an empty array, although cash is still set; the key
    // itself stays.
    doc.paymentByPrepaid = Decimal();
    // An empty order code counts as absent, so originInvoiceCode falls back to the document id
    // ACC1-42.
    doc.originOrderCode = "";
    const Json plain = InvoiceV3Dto::toJson(kIdentity, doc, [] { return local(2030, 1, 1); });
    // The 71 keys are the golden body's 74 less the three optional ones, and details being last
    // confirms that these are left out and not written as null.
    EXPECT_EQ(plain.size(), 71u);
    EXPECT_EQ(std::prev(plain.end()).key(), "details");
    EXPECT_EQ(plain["payments"], Json::array());
    EXPECT_EQ(plain["originInvoiceCode"], "ACC1-42");
    EXPECT_EQ(plain["invoiceDate"], "2024-03-05 08:09:10");  // from updDttm; the clock is not read

    doc.originOrderCode = "DH.240305.3.00001";
    // An explicit invoice date wins over updDttm and fills both date keys; the different day, 4
    // instead of 5 March, makes the source visible.
    doc.invoiceDate = local(2024, 3, 4, 23, 59, 59);
    const Json dated = InvoiceV3Dto::toJson(kIdentity, doc);
    EXPECT_EQ(dated["originInvoiceCode"], "DH.240305.3.00001");
    EXPECT_EQ(dated["invoiceDate"], "2024-03-04 23:59:59");
    EXPECT_EQ(dated["effectiveDate"], "2024-03-04 23:59:59");

    // With both dates gone the clock is the last resort.
    doc.invoiceDate.reset();
    doc.updDttm.reset();
    int reads = 0;
    const Json clocked = InvoiceV3Dto::toJson(kIdentity, doc, [&] {
        ++reads;
        return local(2025, 1, 1, 0, 0, 5);
    });
    // One reading serves both date keys; two readings could fall on either side of a second and
    // make them differ.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(clocked["invoiceDate"], "2025-01-01 00:00:05");
    EXPECT_EQ(clocked["effectiveDate"], "2025-01-01 00:00:05");

    // The full name falls back to the user name, and to an empty string once that is missing too,
    // never to null.
    doc.invoiceFullName.reset();
    EXPECT_EQ(InvoiceV3Dto::toJson(kIdentity, doc)["invoiceFullname"], "thungan1");
    doc.updUser.reset();
    EXPECT_EQ(InvoiceV3Dto::toJson(kIdentity, doc)["invoiceFullname"], "");
}

TEST(InvoiceV3DtoTest, GoldenOrderBody) {
    SaleDocument doc = invoice();
    doc.code = "DH.240305.3.00002";
    // Status 0 of the document comes out as 4, because an order's status is derived from the
    // check-in date, which is not set here.
    doc.dispStatus = "0";
    doc.paymentByBank = dec("1234.5");
    doc.cardHolderName = "Lan";
    const DateTime now = local(2024, 3, 5, 12, 0, 0);
    // The clock says 12:00:00 while orderDate expects 08:09:10, so updDttm has to win over the
    // clock for the date.
    const Json body = OrderV3Body::toJson(kIdentity, doc, [&] { return now; });
    // The bank amount is expected under two keys that differ only in the case of one letter; both
    // belong to the body. The text stops at the opening of details, whose content is checked on
    // its own below.
    const QByteArray expected =
        R"({"locationId":"L7","locationName":"","orderCode":"DH.240305.3.00002","originOrderCode":"ACC1-42",)"
        R"("orderName":"Đơn đặt hàng","orderType":"1","orderFullname":"Nguyễn Thu Ngân",)"
        R"("orderDate":"2024-03-05 08:09:10","orderUser":"thungan1","refTransactionCode":"","areaId":"AR1",)"
        R"("areaName":"Tầng 1","tableId":null,"tableName":"Bàn 5","receiveIssue":"2","dispStatus":"4",)"
        R"("customerId":"K9","customerName":"Chị Lan","customerCategoryId":null,"storeId":"S1",)"
        R"("description":"giao nhanh","quantity":"2","wholesaleAmount":"24001","profitAmount":"29999",)"
        R"("productAmount":"60000","productReductionAmount":"6000","totalAmount":"54000","reductionAmount":"0",)"
        R"("reductionPercent":"0","surchargeAmount":"0","surchargePercent":"0","preTaxAmount":"54000",)"
        R"("taxAmount":"4320","amount":"58320","payAmount":"58320","cashAmount":"8320","paymentByCash":"10000",)"
        R"("paymentByBank":"1234.5","paymentBybank":"1234.5","paymentByPrepaid":"50000","paymentType":"3",)"
        R"("cardId":"CARD1","cardCode":"PP-0001","cardHolderName":"Lan","details":[)";
    const QByteArray dumped = json::dump(body);
    EXPECT_TRUE(dumped.startsWith(expected)) << dumped.toStdString();
    // The prefix holds 45 keys including details, so this count shows that nothing follows the
    // lines.
    EXPECT_EQ(body.size(), 45u);
    // Orders and invoices share the same line format, so a change to the detail builder alters
    // both bodies.
    EXPECT_EQ(body["details"][0], InvoiceV3Dto::detail(coffee()));

    // Clearing the id removes the source of originOrderCode, and the body shrinks by one key: it
    // is dropped, unlike empty ids that are written as null.
    doc.id.clear();
    EXPECT_EQ(OrderV3Body::toJson(kIdentity, doc, [&] { return now; }).size(), 44u);
}

// Only a check-in strictly later than now gives status 1; a missing, past or exactly equal one
// gives 4. The document's own status is 1 throughout, so the first expectation also shows that it
// is not copied.
TEST(InvoiceV3DtoTest, OrderStatusFollowsTheCheckIn) {
    const DateTime now = local(2024, 3, 5, 12, 0, 0);
    SaleDocument doc = invoice();
    doc.dispStatus = "1";
    EXPECT_EQ(OrderV3Body::orderDispStatusFor(doc, now), "4");
    doc.checkinDate = now.addSeconds(24 * 3600);
    EXPECT_EQ(OrderV3Body::orderDispStatusFor(doc, now), "1");
    // The full body must take its status from the same rule and the same clock.
    EXPECT_EQ(OrderV3Body::toJson(kIdentity, doc, [&] { return now; })["dispStatus"], "1");
    doc.checkinDate = now.addSeconds(-3600);
    EXPECT_EQ(OrderV3Body::orderDispStatusFor(doc, now), "4");
    // Boundary case: a check-in at this very moment no longer counts as ahead.
    doc.checkinDate = now;
    EXPECT_EQ(OrderV3Body::orderDispStatusFor(doc, now), "4");
}

}  // namespace
}  // namespace vyk
