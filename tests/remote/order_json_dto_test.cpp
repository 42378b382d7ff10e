/*
 * Checks that a sale document turns into JSON and back without loss, and that its text stays equal
 * to two stored golden files. Writing has two routes, encode straight to text and toJson through a
 * tree, and both must give the same bytes. Reading also has two: readEncoded walks a cursor over
 * text in the writer's own form, fromJson reads a parsed tree leniently, and whatever the first
 * accepts must match the second. The writing and round-trip tests start from plainInvoice or from
 * fullOrder, which builds on it, so changing a fixture also changes the expected key counts, the
 * replaced snippets and the golden comparisons.
 */
#include "data/remote/order_json_dto.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "domain/json.h"
#include "domain/json_cursor.h"
#include "support/test_values.h"

using vyk::DateTime;
using vyk::Decimal;
using vyk::Json;
using vyk::KitchenClaim;
using vyk::OrderedTextMap;
using vyk::OrderJsonDto;
using vyk::OrderJsonTypeError;
using vyk::RuleConfirmation;
using vyk::SaleDocument;
using vyk::SaleLine;
namespace json = vyk::json;

namespace {

using vyk::test::dec;

// Dereferences the result unchecked, so the arguments must form a real local date and time. It
// suits only the constant dates written in these tests, not input that could be out of range.
DateTime localJson(int y, int mo, int d, int h, int mi, int s, int ms = 0, int us = 0) {
    return *DateTime::local(y, mo, d, h, mi, s, ms, us);
}

// VYK_TESTS_DIR has to be a string literal from the build, because it is joined to the rest of the
// path at compile time. A missing file records a failure and yields an empty array, so the calling
// test carries on and its comparison usually fails as well. Trimming removes a final newline in
// the stored file, which the encoder's output does not have.
QByteArray goldenJson(const char* name) {
    const QString path = QStringLiteral(VYK_TESTS_DIR "/remote/golden/") + QString::fromUtf8(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing golden file " << path.toStdString();
        return {};
    }
    return file.readAll().trimmed();
}

// Malformed text makes the library throw its own parse error here, not OrderJsonTypeError. A
// typing slip in a test's JSON therefore shows up as the wrong exception instead of passing as an
// expected refusal.
Json parse(const char* text) {
    return Json::parse(text);
}

/// A plain completed invoice: no kitchen-cancelled lines, custom fields,
/// confirmations or rule-bundle version; code, remote id and check-in unset.
SaleDocument plainInvoice() {
    SaleLine line;
    line.id = QStringLiteral("ACC100012345678901");
    line.productId = QStringLiteral("P-7");
    line.productCode = QStringLiteral("CF01");
    line.productName = QStringLiteral("Cà phê sữa đá");
    line.productCategoryId = QStringLiteral("12");
    line.categoryName = QStringLiteral("Đồ uống");
    line.baseUnitId = QStringLiteral("U1");
    line.productUnitId = QStringLiteral("U1");
    line.baseUnitName = QStringLiteral("Ly");
    line.unitName = QStringLiteral("Ly");
    // The figures agree with each other: 2 x 25000 gives productAmount 50000, a 10 percent cut
    // takes 2500 off each unit, so price is 22500 and amount 45000. Wholesale is 2 x 9000.50 =
    // 18001, which leaves a profit of 26999. Tax of 8 percent on 45000 is 3600, and 48600 includes
    // it. Keep them consistent when changing one.
    line.quantity = dec("2");
    line.baseQuantity = dec("2");
    line.productPrice = dec("25000");
    line.price = dec("22500");
    line.wholesalePrice = dec("9000.50");
    line.reductionPrice = dec("2500");
    line.reductionPercent = dec("10");
    line.reductionAmount = dec("5000");
    line.amount = dec("45000");
    line.productAmount = dec("50000");
    line.wholesaleAmount = dec("18001");
    line.receiveAmount = dec("45000");
    line.profitAmount = dec("26999");
    line.taxPercent = dec("8");
    line.taxAmount = dec("3600");
    line.includeTaxAmount = dec("48600");
    // The 250 milliseconds make the golden text cover a fractional second, which a whole-second
    // time would leave untested.
    line.updDttm = localJson(2025, 1, 31, 8, 5, 9, 250);
    line.cfrDttm = localJson(2025, 1, 31, 8, 5, 9, 250);
    SaleDocument d;
    d.id = QStringLiteral("ACC1004123456789042");
    d.accountId = QStringLiteral("501");
    d.accountNo = QStringLiteral("ACC1");
    d.locationId = QStringLiteral("77");
    d.storeId = QStringLiteral("3");
    d.posToken = 4;
    d.details = {line};
    // With a single line, the document totals repeat the line's: quantity 2, goods 50000,
    // reduction 5000, tax 3600, amount 48600.
    d.quantity = dec("2");
    d.productAmount = dec("50000");
    d.wholesaleAmount = dec("18001");
    d.productReductionAmount = dec("5000");
    d.totalAmount = dec("45000");
    d.preTaxAmount = dec("45000");
    d.taxAmount = dec("3600");
    d.amount = dec("48600");
    d.profitAmount = dec("26999");
    d.loyaltyPoints = 4;
    d.payAmount = dec("48600");
    d.receiveAmount = dec("48600");
    // 50000 handed over in cash against 48600 to pay leaves 1400 in change.
    d.changeAmount = dec("1400");
    d.cashAmount = dec("48600");
    d.paymentByCash = dec("50000");
    d.paymentStatus = QStringLiteral("1");
    d.paymentType = QStringLiteral("1");
    d.dispStatus = QStringLiteral("1");
    d.updUser = QStringLiteral("thu.ngan");
    d.updDttm = localJson(2025, 1, 31, 8, 5, 9, 250);
    d.invoiceDate = localJson(2025, 1, 31, 8, 5, 9, 250);
    d.sessionId = QStringLiteral("S-42");
    return d;
}

/// Every field of the form set away from its default.
SaleDocument fullOrder() {
    // Starts from the plain invoice, so what is not overwritten below keeps its value from there.
    // The kept transfer and the kitchen claims stay unset, and tests that need them add them to a
    // copy. Setting either one here would add keys and break the golden file and the count of 69.
    SaleDocument d = plainInvoice();
    d.code = QStringLiteral("DH.250131.4.00012");
    d.remoteId = QStringLiteral("998877");
    d.version = 3;
    // The quote and the backslash force escaping inside an id, and the line break in
    // customerAddress does the same for a control character. The Vietnamese names cover text
    // outside ASCII.
    d.customerId = QStringLiteral("C\"9\\");
    d.customerCategoryId = QStringLiteral("VIP");
    d.customerName = QStringLiteral("Nguyễn Văn A");
    d.customerCode = QStringLiteral("KH001");
    d.customerPhone = QStringLiteral("0901234567");
    d.customerAddress = QStringLiteral("12 Lê Lợi\nQ1");
    d.isDefaultCustomer = true;
    // The totals are not recomputed after these changes: amount is still 48600 although a
    // reduction and a surcharge are now set. This document is for checking that values are
    // carried, so the figures need not add up. The negative amount covers the sign.
    d.reductionAmount = dec("-1000");
    d.reductionPercent = dec("0.05");
    d.surchargeAmount = dec("1200");
    d.surchargePercent = dec("12.5");
    // The trailing zeros here and in 0.50 below are deliberate, since the writer must shorten them
    // to 100 and 0.5.
    d.loanAmount = dec("100.00");
    d.paymentByBank = dec("0.50");
    d.paymentByPrepaid = dec("1");
    d.paymentByPoint = dec("5000");
    d.paymentByVoucher = dec("7");
    d.paymentByZaloPay = dec("8");
    d.cardId = QStringLiteral("CARD1");
    d.cardCode = QStringLiteral("0001");
    d.cardHolderName = QStringLiteral("Trần B");
    d.paymentStatus = QStringLiteral("2");
    d.paymentType = QStringLiteral("3");
    d.dispStatus = QStringLiteral("0");
    d.memberCurrentPoints = 1200;
    d.invoiceNote = QStringLiteral("Ít đá");
    // A UTC time with 123 microseconds, next to a local time with whole seconds. Together they
    // show that the text keeps both the precision and the difference between UTC and local.
    d.checkinDate = *DateTime::utc(2025, 1, 31, 1, 0, 0, 0, 123);
    d.provisionalPrintedAt = localJson(2025, 1, 31, 8, 0, 0);
    d.areaId = QStringLiteral("A1");
    d.areaName = QStringLiteral("Tầng 1");
    d.tableId = QStringLiteral("T5");
    d.tableName = QStringLiteral("Bàn 5");
    d.numOfGuest = 4;
    d.depositApplied = dec("20000");
    d.invoiceFullName = QStringLiteral("Lê C");
    d.refTransactionCode = QStringLiteral("DH.250130.4.00001");
    d.originOrderCode = QStringLiteral("DH.250130.4.00001");
    // The reference stays valid only while details is not resized, so add further lines after the
    // last use of it.
    SaleLine& line = d.details.front();
    line.productType = QStringLiteral("2");
    line.manufactureId = QStringLiteral("M1");
    line.manufactureName = QStringLiteral("Hãng");
    line.productMaterialOption = QStringLiteral("0");
    line.productBalanceOption = QStringLiteral("1");
    line.issueQuantity = dec("1");
    line.receiveQuantity = dec("-1");
    line.issueAmount = dec("3");
    line.taxCategoryId = QStringLiteral("T8");
    line.invoiceReductionPercent = dec("0.05");
    line.invoiceSurchargePercent = dec("12.5");
    line.receiveIssue = QStringLiteral("1");
    line.dispStatus = QStringLiteral("4");
    line.printedQuantity = dec("1");
    line.description = QStringLiteral("không đường");
    line.updUser = QStringLiteral("u");
    line.customFields = OrderedTextMap{{QStringLiteral("f1"), QStringLiteral("x")}};
    // Copied only after the whole line is filled in, so the cancelled line carries the same
    // values. Its custom fields are then emptied, so one document holds a line with that member
    // and a line without it.
    SaleLine cancelled = line;
    cancelled.id = QStringLiteral("L2");
    cancelled.customFields = {};
    d.kitchenCancelled = {cancelled};
    d.customerFields = OrderedTextMap{{QStringLiteral("tax"), QStringLiteral("0312")},
                                      {QStringLiteral("mail"), QStringLiteral("a@b.vn")}};
    d.ruleConfirmations = {RuleConfirmation{
        .ruleId = QStringLiteral("R1"),
        .questionText = QStringLiteral("Đã kiểm tra CMND?"),
        .confirmedBy = QStringLiteral("7"),
        .confirmedByName = QStringLiteral("Quản lý"),
        .confirmedAt = localJson(2025, 1, 31, 8, 4, 0),
    }};
    d.ruleBundleVersion = QStringLiteral("v12");
    // isDirty and taxCategoryJson are not part of the JSON. They are set here so that the round
    // trip can show them coming back at their defaults.
    d.isDirty = true;
    d.taxCategoryJson = QStringLiteral("[{\"id\":8}]");
    return d;
}

// Returns the keys in the order the object yields them. The order checks mean something only
// because Json keeps insertion order; an object type that sorts its keys would hide a member
// written in the wrong place.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// Pins the key names and their order for a document with no optional parts. Unset values such as
// orderCode, remoteId and checkinDate still have their key, while the kitchen-cancelled lines,
// customer fields, confirmations and rule-bundle version leave no key when they are absent.
TEST(OrderJsonDtoGolden, PlainDocumentHasExactly65KeysInOrderAndMatchesItsGoldenFile) {
    const Json json = OrderJsonDto::toJson(plainInvoice());
    const std::vector<std::string> expected{"orderId",
                                            "orderCode",
                                            "remoteId",
                                            "version",
                                            "accountId",
                                            "accountNo",
                                            "locationId",
                                            "storeId",
                                            "posToken",
                                            "customerId",
                                            "customerCategoryId",
                                            "customerName",
                                            "customerCode",
                                            "customerPhone",
                                            "customerAddress",
                                            "isDefaultCustomer",
                                            "quantity",
                                            "productAmount",
                                            "wholesaleAmount",
                                            "profitAmount",
                                            "productReductionAmount",
                                            "reductionAmount",
                                            "reductionPercent",
                                            "surchargeAmount",
                                            "surchargePercent",
                                            "totalAmount",
                                            "preTaxAmount",
                                            "taxAmount",
                                            "amount",
                                            "receiveAmount",
                                            "payAmount",
                                            "cashAmount",
                                            "loanAmount",
                                            "changeAmount",
                                            "paymentByCash",
                                            "paymentByBank",
                                            "paymentByPrepaid",
                                            "paymentByPoint",
                                            "paymentByVoucher",
                                            "paymentByZaloPay",
                                            "cardId",
                                            "cardCode",
                                            "cardHolderName",
                                            "paymentStatus",
                                            "paymentType",
                                            "dispStatus",
                                            "loyaltyPoints",
                                            "memberCurrentPoints",
                                            "invoiceNote",
                                            "checkinDate",
                                            "provisionalPrintedAt",
                                            "areaId",
                                            "areaName",
                                            "tableId",
                                            "tableName",
                                            "numOfGuest",
                                            "updUser",
                                            "updDttm",
                                            "invoiceDate",
                                            "sessionId",
                                            "depositApplied",
                                            "invoiceFullName",
                                            "refTransactionCode",
                                            "originOrderCode",
                                            "details"};
    EXPECT_EQ(keysOf(json), expected);
    EXPECT_EQ(json.size(), 65u);
    // The 44 members that a line has without custom fields, in writing order. A new line member
    // must be added here at its place, and the sizes of 45 and 44 in the full-document test move
    // with it.
    const std::vector<std::string> lineKeys{"orderDetailId",
                                            "productId",
                                            "productCode",
                                            "productName",
                                            "productType",
                                            "productCategoryId",
                                            "categoryName",
                                            "manufactureId",
                                            "manufactureName",
                                            "productMaterialOption",
                                            "productBalanceOption",
                                            "productUnitId",
                                            "unitName",
                                            "baseUnitId",
                                            "baseUnitName",
                                            "quantity",
                                            "baseQuantity",
                                            "issueQuantity",
                                            "receiveQuantity",
                                            "productPrice",
                                            "price",
                                            "wholesalePrice",
                                            "wholesaleAmount",
                                            "reductionPrice",
                                            "reductionPercent",
                                            "reductionAmount",
                                            "productAmount",
                                            "amount",
                                            "profitAmount",
                                            "receiveAmount",
                                            "issueAmount",
                                            "taxCategoryId",
                                            "taxPercent",
                                            "taxAmount",
                                            "includeTaxAmount",
                                            "invoiceReductionPercent",
                                            "invoiceSurchargePercent",
                                            "receiveIssue",
                                            "dispStatus",
                                            "printedQuantity",
                                            "description",
                                            "updUser",
                                            "updDttm",
                                            "cfrDttm"};
    EXPECT_EQ(keysOf(json["details"][0]), lineKeys);
    // The key lists say nothing about values, so the finished text is also compared byte for byte
    // with the stored file.
    EXPECT_EQ(OrderJsonDto::encode(plainInvoice()), goldenJson("order_plain.json"));
}

TEST(OrderJsonDtoGolden, FullDocumentMatchesItsGoldenFileAndRoundTripsByteForByte) {
    const QByteArray text = OrderJsonDto::encode(fullOrder());
    EXPECT_EQ(text, goldenJson("order_full.json"));
    const Json json = OrderJsonDto::toJson(fullOrder());
    // 69 is the 65 keys of the plain document plus four optional ones that fullOrder fills:
    // kitchen-cancelled lines, customer fields, rule confirmations and rule-bundle version.
    EXPECT_EQ(json.size(), 69u);
    EXPECT_EQ(keysOf(json).back(), "ruleBundleVersion");
    EXPECT_EQ(json["details"][0].size(), 45u);
    EXPECT_EQ(json["kitchenCancelled"][0].size(), 44u);

    // Starts from the stored text instead of a fixture: decoding and encoding again must give the
    // same bytes. A member that the reader drops or the writer formats differently shows up here.
    for (const char* name : {"order_plain.json", "order_full.json"}) {
        const QByteArray stored = goldenJson(name);
        EXPECT_EQ(OrderJsonDto::encode(OrderJsonDto::decode(stored)), stored) << name;
    }
}

// Each text goes through both writers and the outputs are compared with each other, not with a
// fixed string. The test therefore says nothing about which escape is right, only that encode
// matches the library.
TEST(OrderJsonDtoWrite, TextIsWhatTheLibraryWritesForTheTreeWhateverTheTextHolds) {
    // The stored text is written straight from the document; the tree (the
    // LAN bodies) goes through the JSON library. Both must read alike.
    const QString awkward[] = {
        QStringLiteral("plain"),
        QString(),
        QStringLiteral("quote \" back \\ slash / tab\t cr\r lf\n"),
        QString::fromUtf8("ctrl \x01\x08\x0c\x1f del \x7f"),
        QStringLiteral("Phở bò — 𝄞 ☕"),
        QString(QChar(0xD800)) + QStringLiteral("lone high, then low ") + QString(QChar(0xDC00)),
        QString(QChar(0)) + QStringLiteral("nul first"),
    };
    for (const QString& text : awkward) {
        SCOPED_TRACE(text.toStdString());
        SaleDocument d = fullOrder();
        d.customerName = text;
        d.invoiceNote = text;
        d.details.front().productName = text;
        // The text also serves as a field id, so keys inside the pairs are escaped like values.
        // Empty text is swapped for "k" here, so it is tried as a value elsewhere but not as an
        // id.
        d.details.front().customFields = OrderedTextMap{{text.isEmpty() ? QStringLiteral("k") : text, QStringLiteral("v")}};
        d.ruleConfirmations.front().questionText = text;
        // A negative number in an optional whole-number member checks that the direct writer puts
        // the sign where the library does.
        d.memberCurrentPoints = -42;
        EXPECT_EQ(OrderJsonDto::encode(d), json::dump(OrderJsonDto::toJson(d)));
    }
    // A default-built document covers the unset members and empty lists that fullOrder never
    // reaches.
    EXPECT_EQ(OrderJsonDto::encode(SaleDocument{}), json::dump(OrderJsonDto::toJson(SaleDocument{})));
}

// Names the fields where a value could change on the way, then leaves the rest to a comparison of
// the re-encoded text at the end.
TEST(OrderJsonDtoRoundTrip, EveryCarriedFieldComesBackExceptTheWorkingOnes) {
    SaleDocument source = fullOrder();
    // Three entries that do not come back as they went in: the padded id returns as "spaced", the
    // entry with an empty value is dropped, and so is the one whose id is only blanks.
    source.customerFields.insert(QStringLiteral("  spaced  "), QStringLiteral("v"));
    source.customerFields.insert(QStringLiteral("empty"), QString());
    source.customerFields.insert(QStringLiteral("   "), QStringLiteral("blank id"));
    const SaleDocument back = OrderJsonDto::decode(OrderJsonDto::encode(source));

    EXPECT_FALSE(back.isDirty);
    EXPECT_EQ(back.taxCategoryJson, QString());
    // The extra parentheses are needed because the preprocessor would otherwise take the commas
    // between the braces as separators of macro arguments.
    EXPECT_EQ(back.customerFields, (OrderedTextMap{{QStringLiteral("tax"), QStringLiteral("0312")},
                                                   {QStringLiteral("mail"), QStringLiteral("a@b.vn")},
                                                   {QStringLiteral("spaced"), QStringLiteral("v")}}));

    EXPECT_EQ(back.id, source.id);
    EXPECT_EQ(back.code, source.code);
    EXPECT_EQ(back.remoteId, source.remoteId);
    EXPECT_EQ(back.customerId, source.customerId);
    EXPECT_EQ(back.customerAddress, source.customerAddress);
    EXPECT_TRUE(back.isDefaultCustomer);
    EXPECT_EQ(back.memberCurrentPoints, 1200);
    EXPECT_EQ(back.checkinDate, source.checkinDate);  // UTC with microseconds
    EXPECT_TRUE(back.checkinDate->isUtc());
    EXPECT_EQ(back.provisionalPrintedAt, source.provisionalPrintedAt);
    EXPECT_FALSE(back.provisionalPrintedAt->isUtc());
    // 100.00 went out as the text 100, so the comparison is by value and not by the number of
    // decimals that were entered.
    EXPECT_EQ(back.loanAmount, dec("100"));
    EXPECT_EQ(back.reductionAmount, dec("-1000"));
    // This has to stop the test on a wrong size, because the next lines index into the list. The
    // same holds for the other size assertions.
    ASSERT_EQ(back.details.size(), 1u);
    EXPECT_EQ(back.details[0].customFields, source.details[0].customFields);
    EXPECT_EQ(back.details[0].wholesalePrice, dec("9000.5"));
    ASSERT_EQ(back.kitchenCancelled.size(), 1u);
    EXPECT_EQ(back.kitchenCancelled[0].id, QStringLiteral("L2"));
    ASSERT_EQ(back.ruleConfirmations.size(), 1u);
    EXPECT_EQ(back.ruleConfirmations[0].confirmedAt, source.ruleConfirmations[0].confirmedAt);
    EXPECT_EQ(back.ruleBundleVersion, QStringLiteral("v12"));
    EXPECT_FALSE(back.keptTransfer) << "written only when the order keeps one";
    // Tried on a copy, so that source stays without a kept transfer for the final comparison
    // below.
    SaleDocument keeping = source;
    keeping.keptTransfer = SaleDocument::KeptTransfer{QStringLiteral("intent-7"), dec("20000")};
    EXPECT_EQ(OrderJsonDto::decode(OrderJsonDto::encode(keeping)).keptTransfer, keeping.keptTransfer);
    // Everything else: the re-encoded text is the same once the dropped entries are gone.
    SaleDocument expected = source;
    // Taking over the customer fields that were read removes the one difference already checked
    // above. Any other difference between the texts is then a field that was lost or changed on
    // the way. Fields the writer does not write stay invisible to this check.
    expected.customerFields = back.customerFields;
    EXPECT_EQ(OrderJsonDto::encode(back), OrderJsonDto::encode(expected));
}

// Decimals are written as JSON strings, not numbers, in their shortest form: 100.00 becomes "100"
// and 0.50 becomes "0.5". A whole number keeps its zeros, so 1200 stays "1200" and is not turned
// into an exponent form.
TEST(OrderJsonDtoWrite, NullFieldsAreWrittenAsNullAndDecimalsAsShortestText) {
    SaleDocument d;
    d.amount = dec("100.00");
    d.paymentByBank = dec("0.50");
    d.changeAmount = dec("-3");
    d.quantity = dec("1200");
    const Json json = OrderJsonDto::toJson(d);
    EXPECT_TRUE(json.at("orderCode").is_null());
    EXPECT_TRUE(json.at("remoteId").is_null());
    EXPECT_TRUE(json.at("checkinDate").is_null());
    EXPECT_TRUE(json.at("memberCurrentPoints").is_null());
    EXPECT_EQ(json.at("amount"), Json("100"));
    EXPECT_EQ(json.at("paymentByBank"), Json("0.5"));
    EXPECT_EQ(json.at("changeAmount"), Json("-3"));
    EXPECT_EQ(json.at("quantity"), Json("1200"));
    EXPECT_EQ(json.at("taxAmount"), Json("0"));
    // A document built in code starts with payment type 1, whereas an object read without this
    // member gets 0. Writing the member out is what keeps the two from being confused.
    EXPECT_EQ(json.at("paymentType"), Json("1"));
    // An empty details list is still written as an empty array, while an empty kitchenCancelled
    // list leaves its key out altogether.
    EXPECT_EQ(json.at("details"), Json::array());
    EXPECT_FALSE(json.contains("kitchenCancelled"));
    EXPECT_FALSE(json.contains("isDirty"));
    EXPECT_FALSE(json.contains("taxCategoryJson"));
}

TEST(OrderJsonDtoRead, InvoiceShapedSourceAndAliases) {
    // Ids may arrive as JSON numbers and are kept as text, so 1234567 becomes "1234567". The same
    // names work inside the lines, where invoiceDetailId stands in for orderDetailId.
    const SaleDocument d = OrderJsonDto::fromJson(
        parse(R"({"invoiceId":1234567,"invoiceCode":"BL.1","invoiceDetails":[{"invoiceDetailId":88,"productId":5}]})"));
    EXPECT_EQ(d.id, QStringLiteral("1234567"));
    EXPECT_EQ(d.code, QStringLiteral("BL.1"));
    ASSERT_EQ(d.details.size(), 1u);
    EXPECT_EQ(d.details[0].id, QStringLiteral("88"));
    EXPECT_EQ(d.details[0].productId, QStringLiteral("5"));

    // The order names win over the invoice names, and a null counts as absent: with orderId null
    // the id is taken from invoiceId, while with both set the result is "A". When neither is given
    // the id is empty text and the read still succeeds.
    EXPECT_EQ(OrderJsonDto::fromJson(parse(R"({"orderId":"A","invoiceId":"B"})")).id, QStringLiteral("A"));
    EXPECT_EQ(OrderJsonDto::fromJson(parse(R"({"orderId":null,"invoiceId":"B"})")).id, QStringLiteral("B"));
    EXPECT_EQ(OrderJsonDto::fromJson(parse(R"({"orderCode":null,"invoiceCode":"BL"})")).code, QStringLiteral("BL"));
    EXPECT_EQ(OrderJsonDto::fromJson(parse(R"({"orderCode":"DH","invoiceCode":"BL"})")).code, QStringLiteral("DH"));
    EXPECT_EQ(OrderJsonDto::fromJson(parse(R"({})")).id, QString());
    // "details" wins over "invoiceDetails" unless it is null.
    EXPECT_EQ(OrderJsonDto::fromJson(parse(R"({"details":[],"invoiceDetails":[{}]})")).details.size(), 0u);
    EXPECT_EQ(OrderJsonDto::fromJson(parse(R"({"details":null,"invoiceDetails":[{}]})")).details.size(), 1u);
}

// These are the defaults for reading and not those of a freshly built document. A missing
// dispStatus gives 0 on the document but 1 on a line, so the two defaults must not be merged into
// one.
TEST(OrderJsonDtoRead, DefaultsOfAnEmptyObject) {
    const SaleDocument d = OrderJsonDto::fromJson(parse(R"({"details":[{}],"kitchenCancelled":null})"));
    EXPECT_EQ(d.paymentType, QStringLiteral("0"));
    EXPECT_EQ(d.paymentStatus, QStringLiteral("0"));
    EXPECT_EQ(d.dispStatus, QStringLiteral("0"));
    EXPECT_EQ(d.accountNo, QString());
    EXPECT_EQ(d.invoiceNote, QString());
    EXPECT_EQ(d.sessionId, QString());
    // Absent optional members stay unset instead of turning into empty text or zero, so no value
    // can still be told from an empty one.
    EXPECT_FALSE(d.code.has_value());
    EXPECT_FALSE(d.memberCurrentPoints.has_value());
    EXPECT_TRUE(d.kitchenCancelled.empty());
    EXPECT_TRUE(d.ruleConfirmations.empty());
    ASSERT_EQ(d.details.size(), 1u);
    EXPECT_EQ(d.details[0].dispStatus, QStringLiteral("1"));
    EXPECT_EQ(d.details[0].receiveIssue, QStringLiteral("2"));
    EXPECT_EQ(d.details[0].productType, QStringLiteral("1"));
    EXPECT_EQ(d.details[0].productCode, QString());
}

TEST(OrderJsonDtoRead, TolerantValues) {
    // Pairs an input object with the quantity it must read as, in the decimal's own text form.
    struct Case {
        const char* json;
        const char* quantity;
    };
    // A quantity that cannot be read becomes 0 instead of failing the document: plain words, a
    // boolean, a list, null and an exponent far out of range all end there. Numbers and numeric
    // text are both accepted, so 1e3 in quotes gives 1000.
    for (const Case& c :
         {Case{R"({"quantity":2})", "2"}, Case{R"({"quantity":"2.50"})", "2.5"}, Case{R"({"quantity":"abc"})", "0"},
          Case{R"({"quantity":2.25})", "2.25"}, Case{R"({"quantity":"1e3"})", "1000"},
          Case{R"({"quantity":true})", "0"}, Case{R"({"quantity":[1]})", "0"}, Case{R"({"quantity":"1e999999"})", "0"},
          Case{R"({"quantity":null})", "0"}}) {
        EXPECT_EQ(OrderJsonDto::fromJson(parse(c.json)).quantity.toStdString(), c.quantity) << c.json;
    }
    // Loyalty points accept a fraction and cut it off, so 12.9 gives 12. Code texts take a number
    // or an unknown word as it stands, so paymentStatus 4 becomes "4" and OPEN stays OPEN.
    const SaleDocument d = OrderJsonDto::fromJson(
        parse(R"({"loyaltyPoints":12.9,"paymentStatus":4,"dispStatus":"OPEN","sessionId":17,"accountId":5,)"
              R"("checkinDate":"2025-01-31 08:05","updDttm":"2025-01-31","invoiceDate":"yesterday",)"
              R"("provisionalPrintedAt":"2025-01-31T01:05:09.5+07:00"})"));
    EXPECT_EQ(d.loyaltyPoints, 12);
    EXPECT_EQ(d.paymentStatus, QStringLiteral("4"));
    EXPECT_EQ(d.dispStatus, QStringLiteral("OPEN"));
    EXPECT_EQ(d.sessionId, QStringLiteral("17"));
    EXPECT_EQ(d.accountId, QStringLiteral("5"));
    // A time without a zone is read as local, and a date alone as local midnight. Text that is no
    // date leaves the field unset without failing the read.
    EXPECT_EQ(d.checkinDate, localJson(2025, 1, 31, 8, 5, 0));
    EXPECT_EQ(d.updDttm, localJson(2025, 1, 31, 0, 0, 0));
    EXPECT_FALSE(d.invoiceDate.has_value());
    ASSERT_TRUE(d.provisionalPrintedAt.has_value());
    // The offset is applied when reading: 01:05:09.5 at +07:00 is 18:05:09.5 UTC on the day
    // before.
    EXPECT_EQ(d.provisionalPrintedAt->toIso8601(), QStringLiteral("2025-01-30T18:05:09.500Z"));
    // Cutting goes towards zero and not downwards: -3.7 gives -3, where rounding down would give
    // -4.
    EXPECT_EQ(OrderJsonDto::fromJson(parse(R"({"loyaltyPoints":-3.7})")).loyaltyPoints, -3);
}

// The counterpart of the tolerant test: for these members a wrong JSON type rejects the whole
// document instead of falling back to a default. Being lenient with one more member means removing
// its entry from this list.
TEST(OrderJsonDtoRead, WrongJsonTypesFailTheWholeRead) {
    // The list covers nullable texts, dates, whole numbers, the flag, the two line lists and the
    // document itself. Whole numbers are strict about their written form, so posToken 1.0 is
    // refused although it has no fraction. 18446744073709551615 is refused because it is past the
    // signed 64-bit range. A null list is fine for kitchenCancelled, but a null entry inside one
    // is not.
    const char* failing[] = {
        R"({"orderCode":5})",
        R"({"orderCode":null,"invoiceCode":5})",
        R"({"remoteId":123})",
        R"({"accountNo":false})",
        R"({"customerName":{}})",
        R"({"customerPhone":[]})",
        R"({"cardHolderName":1})",
        R"({"invoiceNote":1})",
        R"({"areaName":1})",
        R"({"tableName":1})",
        R"({"updUser":1})",
        R"({"invoiceFullName":1})",
        R"({"refTransactionCode":1})",
        R"({"originOrderCode":1})",
        R"({"ruleBundleVersion":1})",
        R"({"checkinDate":20250131})",
        R"({"updDttm":true})",
        R"({"version":"3"})",
        R"({"posToken":1.0})",
        R"({"numOfGuest":2.5})",
        R"({"memberCurrentPoints":"12"})",
        R"({"memberCurrentPoints":18446744073709551615})",
        R"({"loyaltyPoints":"12"})",
        R"({"isDefaultCustomer":1})",
        R"({"details":5})",
        R"({"details":[5]})",
        R"({"details":{}})",
        R"({"kitchenCancelled":"x"})",
        R"({"kitchenCancelled":[null]})",
        R"({"details":[{"productCode":5}]})",
        R"({"details":[{"productName":true}]})",
        R"({"details":[{"categoryName":1}]})",
        R"({"details":[{"manufactureName":1}]})",
        R"({"details":[{"productMaterialOption":1}]})",
        R"({"details":[{"productBalanceOption":1}]})",
        R"({"details":[{"unitName":1}]})",
        R"({"details":[{"baseUnitName":1}]})",
        R"({"details":[{"description":1}]})",
        R"({"details":[{"updUser":1}]})",
        R"({"details":[{"cfrDttm":1}]})",
        R"([])",
        R"("text")",
    };
    for (const char* text : failing) EXPECT_THROW(OrderJsonDto::fromJson(parse(text)), OrderJsonTypeError) << text;

    // Ids, decimals and code texts never fail; the message names the key.
    EXPECT_NO_THROW(OrderJsonDto::fromJson(
        parse(R"({"orderId":true,"customerId":[1],"amount":{},"dispStatus":[],"details":[{"dispStatus":{}}]})")));
    try {
        // The first line is an empty object and reads without trouble, so the error must carry
        // index 1. That shows the path is built from the position in the list and names the member
        // inside it.
        OrderJsonDto::fromJson(parse(R"({"details":[{},{"unitName":7}]})"));
        FAIL();
    } catch (const OrderJsonTypeError& error) {
        EXPECT_STREQ(error.what(), "details[1].unitName: expected text or null, found whole number");
    }
    // Text that is not JSON at all is reported with the same exception type as a wrong member, so
    // callers of decode need to catch only one.
    EXPECT_THROW(OrderJsonDto::decode(QByteArray("{not json")), OrderJsonTypeError);
}

// Traced through the list: "  f1  " is trimmed and takes X, f2 and f3 drop out for having an empty
// or null value, and the bare string is skipped. The number 7 becomes the text "7", and a null
// fieldId falls back to field_id f4. The last entry then replaces X with Y while f1 keeps its
// first place. Values are not trimmed, so the single blank of f4 survives.
TEST(OrderJsonDtoFieldValues, PairsAreTrimmedDeduplicatedAndKeepFirstPosition) {
    const OrderedTextMap values = OrderJsonDto::fieldValuesFromJson(
        parse(R"([{"field_id":"  f1  ","value":"X"},{"fieldId":"f2","value":""},"bare",)"
              R"({"fieldId":"f3","value":null},{"fieldId":7,"value":8},{"fieldId":null,"field_id":"f4","value":" "},)"
              R"({"fieldId":"f1","value":"Y"}])"));
    EXPECT_EQ(values, (OrderedTextMap{{QStringLiteral("f1"), QStringLiteral("Y")},
                                      {QStringLiteral("7"), QStringLiteral("8")},
                                      {QStringLiteral("f4"), QStringLiteral(" ")}}));
    // Anything other than a list gives no pairs, including a single pair that is not wrapped in
    // one.
    EXPECT_TRUE(OrderJsonDto::fieldValuesFromJson(parse(R"({"fieldId":"f","value":"v"})")).isEmpty());
    EXPECT_TRUE(OrderJsonDto::fieldValuesFromJson(Json()).isEmpty());
    // Both spellings are read, but only fieldId is written, so a list that came in with field_id
    // leaves in the other form.
    EXPECT_EQ(json::dump(OrderJsonDto::fieldValuesToJson(values)),
              QByteArray(R"([{"fieldId":"f1","value":"Y"},{"fieldId":"7","value":"8"},{"fieldId":"f4","value":" "}])"));
    EXPECT_EQ(OrderJsonDto::fieldValuesToJson({}), Json::array());
}

// Confirmations are read more leniently than lines. The bare 3 is skipped, which leaves two
// entries, and a number or boolean in a text member becomes its text, "12" and "true". Missing or
// null texts come back empty.
TEST(OrderJsonDtoConfirmations, LenientMembersAndEpochForAnUnreadableTime) {
    const SaleDocument d = OrderJsonDto::fromJson(
        parse(R"({"ruleConfirmations":[{"ruleId":"R9","confirmedAt":"not a date"},3,)"
              R"({"ruleId":12,"questionText":null,"confirmedBy":true,"confirmedAt":"2025-01-31T08:00:00Z"}]})"));
    ASSERT_EQ(d.ruleConfirmations.size(), 2u);
    const RuleConfirmation& first = d.ruleConfirmations[0];
    EXPECT_EQ(first.ruleId, QStringLiteral("R9"));
    EXPECT_EQ(first.questionText, QString());
    EXPECT_EQ(first.confirmedBy, QString());
    EXPECT_EQ(first.confirmedByName, QString());
    EXPECT_EQ(first.confirmedAt.microsecondsSinceEpoch(), 0);
    EXPECT_FALSE(first.confirmedAt.isUtc());
    EXPECT_EQ(d.ruleConfirmations[1].ruleId, QStringLiteral("12"));
    EXPECT_EQ(d.ruleConfirmations[1].confirmedBy, QStringLiteral("true"));
    EXPECT_EQ(d.ruleConfirmations[1].confirmedAt, *DateTime::utc(2025, 1, 31, 8, 0, 0));
    // A single object in place of the list gives no confirmations, whereas the same mistake in
    // details fails the read.
    EXPECT_TRUE(OrderJsonDto::fromJson(parse(R"({"ruleConfirmations":{"ruleId":"x"}})")).ruleConfirmations.empty());
}

/// What the tree reading makes of `text`: the library's own parser, then
/// fromJson; nothing when either refuses it.
std::optional<SaleDocument> readThroughTree(const QByteArray& text) {
    // With exceptions switched off the library marks the result as discarded instead of throwing.
    // Malformed text and a type refused by fromJson can then both be answered with nothing.
    const Json tree = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (tree.is_discarded()) return std::nullopt;
    try {
        return OrderJsonDto::fromJson(tree);
    } catch (const OrderJsonTypeError&) {
        return std::nullopt;
    }
}

// readEncoded stops at the end of the document and does not look at what follows, so the end check
// here is what turns down text with something after it. The cursor only views the bytes of text,
// which must therefore stay alive and unchanged while it is read.
std::optional<SaleDocument> readEncodedWhole(const QByteArray& text) {
    json::JsonCursor cursor(std::string_view(text.constData(), std::size_t(text.size())));
    std::optional<SaleDocument> read = OrderJsonDto::readEncoded(cursor);
    return read && cursor.atEnd() ? read : std::nullopt;
}

// Works on its own copy, so the caller's text can be reused for the next case. The check for the
// snippet matters because a replacement that finds nothing would silently test the unedited text.
// Every occurrence is changed: the quantity snippet occurs in the document, in its line and in the
// cancelled line.
QByteArray replaced(QByteArray text, const char* from, const char* to) {
    EXPECT_TRUE(text.contains(from)) << from;
    return text.replace(from, to);
}

// Two things are checked for each text: whether the quick reader takes it, and that it agrees with
// the tree whenever it does. Declining is always allowed for the result, since decode then goes by
// the tree, but taking a text and reading it differently is an error.
TEST(OrderJsonDtoQuickRead, TakesTheEncodedFormAndReadsItAsTheTreeDoes) {
    const QByteArray full = OrderJsonDto::encode(fullOrder());
    SaleDocument awkward = fullOrder();
    awkward.customerName = QStringLiteral("quote \" back \\ slash / tab\t cr\r lf\n");
    awkward.invoiceNote = QString::fromUtf8("ctrl \x01\x08\x0c\x1f del \x7f Phở ☕");
    awkward.details.front().productName = QString(QChar(0)) + QStringLiteral("nul first");
    awkward.memberCurrentPoints = -42;
    awkward.numOfGuest = -0;
    awkward.keptTransfer = SaleDocument::KeptTransfer{QStringLiteral("intent-7"), Decimal(20000)};
    // The member taken says whether readEncoded must accept the text. It does not say whether the
    // text is valid: a quantity written as the number 2 is declined by the quick reader, yet the
    // tree reads it as 2.
    struct Case {
        const char* what;
        QByteArray text;
        bool taken;
    };
    // The accepted cases show which departures from the writer's exact bytes are still allowed:
    // indentation, blanks around a decimal, unreadable decimals or dates, and simple escapes.
    // Moving a case between the two groups means changing what the quick reader handles, and then
    // the comparison with the tree starts to apply to it.
    const Case cases[] = {
        {"plain golden", goldenJson("order_plain.json"), true},
        {"full golden", goldenJson("order_full.json"), true},
        {"empty document", OrderJsonDto::encode(SaleDocument{}), true},
        {"escapes, controls and UTF-8", OrderJsonDto::encode(awkward), true},
        {"indented", QByteArray::fromStdString(Json::parse(full.toStdString()).dump(2)), true},
        {"blanks around a decimal", replaced(full, R"("quantity":"2")", R"("quantity":" 2 ")"), true},
        {"unreadable decimal", replaced(full, R"("quantity":"2")", R"("quantity":"abc")"), true},
        {"unreadable date", replaced(full, R"("cfrDttm":")", R"("cfrDttm":"x)"), true},
        {"escaped slash and unicode", replaced(full, R"("accountNo":"ACC1")", R"("accountNo":"A\/\u00e9")"), true},
        {"empty custom fields", replaced(full, R"("customFields":[{"fieldId":"f1","value":"x"}])",
                                         R"("customFields":[])"),
         true},
        // Whatever the writer does not write goes to the tree, which reads it as always.
        {"astral escape", replaced(full, R"("accountNo":"ACC1")", R"("accountNo":"\ud834\udd1e")"), false},
        {"null text", replaced(full, R"("accountNo":"ACC1")", R"("accountNo":null)"), false},
        {"number for a decimal", replaced(full, R"("quantity":"2")", R"("quantity":2)"), false},
        {"non-ASCII decimal", replaced(full, R"("quantity":"2")", "\"quantity\":\"\xef\xbc\x92\""), false},
        {"fraction in a whole number", replaced(full, R"("version":3)", R"("version":3.0)"), false},
        {"whole number past 18 digits", replaced(full, R"("version":3)", R"("version":1234567890123456789)"), false},
        {"null flag", replaced(full, R"("isDefaultCustomer":true)", R"("isDefaultCustomer":null)"), false},
        {"keys swapped", replaced(full, R"("remoteId":"998877","version":3)", R"("version":3,"remoteId":"998877")"),
         false},
        {"extra key", replaced(full, R"("ruleBundleVersion":"v12")", R"("ruleBundleVersion":"v12","x":1)"), false},
        {"repeated key", replaced(full, R"("remoteId":"998877")", R"("remoteId":"1","remoteId":"998877")"), false},
        {"invoice-shaped lines", replaced(full, R"("details":)", R"("invoiceDetails":)"), false},
        {"text after the document", full + "x", false},
        {"text cut short", full.left(full.size() - 1), false},
        {"not UTF-8", replaced(full, "Nguy", "\xC0\xAF"), false},
        {"escaped key", replaced(full, R"("remoteId")", R"("remote\u0049d")"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<SaleDocument> quick = readEncodedWhole(c.text);
        const std::optional<SaleDocument> tree = readThroughTree(c.text);
        EXPECT_EQ(quick.has_value(), c.taken);
        if (quick) {
            // A text that the quick reader takes but the tree refuses is a disagreement in itself.
            // The test must also stop here, since tree is dereferenced below.
            ASSERT_TRUE(tree.has_value());
            // Comparing the encoded texts covers everything the writer writes without listing the
            // fields. The pairs and the kept transfer are compared directly as well.
            EXPECT_EQ(OrderJsonDto::encode(*quick), OrderJsonDto::encode(*tree));
            EXPECT_EQ(quick->customerFields, tree->customerFields);
            EXPECT_EQ(quick->keptTransfer, tree->keptTransfer);
            ASSERT_EQ(quick->details.size(), tree->details.size());
            for (std::size_t i = 0; i < quick->details.size(); ++i)
                EXPECT_EQ(quick->details[i].customFields, tree->details[i].customFields);
        }
        // decode answers as the tree does, through whichever reader.
        if (tree) {
            EXPECT_EQ(OrderJsonDto::encode(OrderJsonDto::decode(c.text)), OrderJsonDto::encode(*tree));
        } else {
            // When the tree refuses a text, as with one that is cut short, decode has to throw and
            // must not return a partly filled document.
            EXPECT_THROW(OrderJsonDto::decode(c.text), OrderJsonTypeError);
        }
    }
}

// Places the document inside a list, as a caller reading several of them would, to check where the
// cursor stands after a success and after a refusal.
TEST(OrderJsonDtoQuickRead, StopsWhereTheDocumentEndsAndGivesBackTheCursorWhenItGivesUp) {
    const QByteArray text = "[" + OrderJsonDto::encode(fullOrder()) + ",1]";
    json::JsonCursor cursor(std::string_view(text.constData(), std::size_t(text.size())));
    ASSERT_TRUE(cursor.take('['));
    const std::optional<SaleDocument> read = OrderJsonDto::readEncoded(cursor);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(OrderJsonDto::encode(*read), OrderJsonDto::encode(fullOrder()));
    // Succeeds only if the cursor was left directly behind the closing brace, neither short of it
    // nor past the comma.
    EXPECT_TRUE(cursor.take(','));

    // The next element is the number 1, which is no document. The cursor must be back at its
    // starting point after the refusal, so that the caller can read the same element another way.
    // Both positions are pointers into text, and the comparison is of addresses, not of
    // characters.
    const char* before = cursor.position();
    EXPECT_FALSE(OrderJsonDto::readEncoded(cursor).has_value());
    EXPECT_EQ(cursor.position(), before);
}

}  // namespace

namespace {

// The kitchen claims travel with a table order, in every reader and writer;
// an order stored before there were claims reads with none.
TEST(OrderJsonDtoClaims, ClaimsComeBackThroughEveryReaderAndAnOrderWithoutThemReadsWithNone) {
    // One claim has a UTC time and the other a local one built from microseconds, so both kinds
    // must survive. The line quantities are texts, and "0" is kept because only an empty value is
    // dropped from such pairs.
    SaleDocument claimed = fullOrder();
    claimed.kitchenClaims = {
        KitchenClaim{
            .id = QStringLiteral("KC1"),
            .terminal = QStringLiteral("terminal-a"),
            .claimedAt = *DateTime::utc(2026, 12, 14, 12, 0, 5),
            .lines = {{QStringLiteral("L1"), QStringLiteral("3")}, {QStringLiteral("L2"), QStringLiteral("0")}}},
        KitchenClaim{.id = QStringLiteral("KC2"),
                     .terminal = QStringLiteral("terminal-b"),
                     .claimedAt = DateTime::fromMicrosecondsSinceEpoch(1'800'000'000'000'000, /*utc=*/false),
                     .lines = {{QStringLiteral("L9"), QStringLiteral("1.5")}}},
    };
    const QByteArray text = OrderJsonDto::encode(claimed);
    // The raw text is searched because a round trip alone would still pass if writer and readers
    // changed a key name together.
    EXPECT_TRUE(text.contains(R"("kitchenClaims":[{"claimId":"KC1","terminal":"terminal-a",)")) << text.toStdString();
    EXPECT_EQ(text.toStdString(), OrderJsonDto::toJson(claimed).dump());
    const std::optional<SaleDocument> quick = readEncodedWhole(text);
    const std::optional<SaleDocument> tree = readThroughTree(text);
    // Both readers must have produced a document before either is dereferenced. The claims are
    // then compared with the source and not just with each other, so a loss common to both readers
    // is noticed too.
    ASSERT_TRUE(quick && tree);
    EXPECT_EQ(quick->kitchenClaims, claimed.kitchenClaims);
    EXPECT_EQ(tree->kitchenClaims, claimed.kitchenClaims);

    // Before claims: no member written, none read, by either reader.
    const QByteArray older = OrderJsonDto::encode(fullOrder());
    EXPECT_FALSE(older.contains("kitchenClaims"));
    ASSERT_TRUE(readEncodedWhole(older));
    EXPECT_TRUE(readEncodedWhole(older)->kitchenClaims.empty());
    EXPECT_TRUE(OrderJsonDto::decode(goldenJson("order_full.json")).kitchenClaims.empty());
    EXPECT_TRUE(OrderJsonDto::decode(goldenJson("order_plain.json")).kitchenClaims.empty());

    // A peer's odd entries: what names no claim is skipped, the rest read leniently.
    const SaleDocument odd = OrderJsonDto::fromJson(parse(
        R"({"kitchenClaims":[1,{"terminal":"t"},{"claimId":"KC3","claimedAt":"x","lines":[{"fieldId":"L1","value":"2"}]}]})"));
    // Of the three entries, the number 1 is no object and the second has no claimId, so only KC3
    // remains. Its missing terminal becomes empty text, and its unreadable time becomes the local
    // epoch, as with confirmations.
    ASSERT_EQ(odd.kitchenClaims.size(), 1u);
    EXPECT_EQ(odd.kitchenClaims[0].id, QStringLiteral("KC3"));
    EXPECT_EQ(odd.kitchenClaims[0].terminal, QString());
    EXPECT_EQ(odd.kitchenClaims[0].claimedAt, DateTime::fromMicrosecondsSinceEpoch(0, /*utc=*/false));
    EXPECT_EQ(odd.kitchenClaims[0].lines, (OrderedTextMap{{QStringLiteral("L1"), QStringLiteral("2")}}));
    // An object in place of the list yields no claims and does not fail the order.
    EXPECT_TRUE(OrderJsonDto::fromJson(parse(R"({"kitchenClaims":{"claimId":"x"}})")).kitchenClaims.empty());
}

}  // namespace
