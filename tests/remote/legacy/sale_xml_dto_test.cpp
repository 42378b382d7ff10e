/*
 * Checks how sale documents are turned into order and invoice XML and read back. Helpers build one
 * sample order and its lines; the tests adjust single fields, serialize with OrderXmlDto or
 * InvoiceXmlDto, and compare either with a golden file or with the parsed tree. Time is a shared
 * concern: when a document has no updDttm, the serializer takes a stamp from the clock passed in,
 * and the tests count those readings. Writing and reading are not mirror images, so several tests
 * state which fields are lost or get another default, and orders and invoices differ in this.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "data/remote/legacy/dto/invoice_xml_dto.h"
#include "data/remote/legacy/dto/order_xml_dto.h"
#include "data/remote/legacy/qj_xml.h"
#include "support/test_values.h"

using vyk::DateTime;
using vyk::Decimal;
using vyk::InvoiceXmlDto;
using vyk::OrderXmlDto;
using vyk::QjXml;
using vyk::QjXmlNode;
using vyk::SaleDocument;
using vyk::SaleLine;

namespace {

using vyk::test::dec;

// The optional is dereferenced without a check, so pass only dates that exist.
DateTime localXml(int y, int mo, int d, int h, int mi, int s) {
    return *DateTime::local(y, mo, d, h, mi, s);
}

// If the file cannot be opened, the failure is recorded and an empty text returned, so the
// comparison in the calling test fails as well.
QString golden(const char* name) {
    QFile file(QStringLiteral(VYK_TESTS_DIR "/remote/golden/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing golden file " << name;
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

/// A clock fixed at 2024-03-05 09:07:03 that counts how often it is read.
struct FixedClock {
    int reads = 0;
    DateTime operator()() {
        ++reads;
        // The first reading gives 09:07:03 and each later one a second more. A serializer that
        // read the clock twice would therefore show 09:07:04 in its output, not only in the
        // counter.
        return localXml(2024, 3, 5, 9, 7, 3).addSeconds(reads - 1);
    }
};

// The amounts are derived from quantity and price, so 2 at 29000.25 gives 58000.5 and a negative
// quantity gives negative amounts. No times are set, which leaves the choice to the test.
SaleLine line(const char* id, const char* product, const char* qty, const char* price) {
    return SaleLine{.id = QString::fromUtf8(id),
                    .productId = QStringLiteral("P-") + QString::fromUtf8(product),
                    .productCode = QString::fromUtf8(product),
                    .productName = QStringLiteral("Cà phê sữa đá"),
                    .productCategoryId = QStringLiteral("C1"),
                    .categoryName = QStringLiteral("Đồ uống"),
                    .baseUnitId = QStringLiteral("U1"),
                    .productUnitId = QStringLiteral("U1"),
                    .unitName = QStringLiteral("Ly"),
                    .quantity = dec(qty),
                    .baseQuantity = dec(qty),
                    .productPrice = dec(price),
                    .price = dec(price),
                    .amount = dec(qty) * dec(price),
                    .productAmount = dec(qty) * dec(price),
                    .receiveAmount = dec(qty) * dec(price),
                    .taxPercent = dec("8"),
                    .includeTaxAmount = dec(qty) * dec(price)};
}

// The sample leaves updDttm unset so that the clock is used unless a test sets it. The double
// space, the & and < > in the customer name and the tab in the note are there to exercise folding
// and escaping; do not tidy them away.
SaleDocument order() {
    return SaleDocument{.id = QStringLiteral("DEMO01-1001"),
                        .code = QStringLiteral("DH.240305.7.1"),
                        .accountId = QStringLiteral("A1"),
                        .accountNo = QStringLiteral("DEMO01"),
                        .locationId = QStringLiteral("L1"),
                        .storeId = QStringLiteral("S1"),
                        .customerId = QStringLiteral("K9"),
                        .customerName = QStringLiteral("Chị  Lan & <bạn>"),
                        .quantity = dec("3"),
                        .totalAmount = dec("87000.50"),
                        .amount = dec("87000.5"),
                        .profitAmount = dec("12000"),
                        .loyaltyPoints = 8,
                        .reductionPercent = dec("0.05"),
                        .payAmount = dec("87000.5"),
                        .changeAmount = dec("12999.5"),
                        .paymentByCash = dec("100000"),
                        .dispStatus = QStringLiteral("1"),
                        .areaId = QStringLiteral("AR1"),
                        .areaName = QStringLiteral("Tầng 1"),
                        .tableId = QStringLiteral("T4"),
                        .tableName = QStringLiteral("Bàn 4"),
                        .numOfGuest = 2,
                        .updUser = QStringLiteral("thungan"),
                        .invoiceNote = QStringLiteral("ít đá\tkhông đường")};
}

// Returns the whole document, so callers still have to step down to its root with firstElement().
QjXmlNode parsedXml(const QString& xml) {
    return QjXml::parse(xml);
}

}  // namespace

TEST(OrderXmlDto, GoldenWithAndWithoutLines) {
    SaleDocument withLines = order();
    // With its own time set, the order needs no clock, and none is passed below.
    withLines.updDttm = localXml(2024, 3, 5, 14, 25, 1);
    withLines.details = {line("D1", "CF01", "2", "29000.25"), line("D2", "TR02", "1", "29000")};
    withLines.details[1].description = QStringLiteral("nóng");
    withLines.details[1].updDttm = localXml(2024, 3, 5, 14, 20, 0);
    EXPECT_EQ(OrderXmlDto::toXml(withLines), golden("legacy_order_lines.xml"));

    FixedClock clock;
    SaleDocument plain = order();
    // Code and customer name are optionals and become absent, whereas the note is a plain text and
    // becomes empty. The golden file covers both kinds of missing value.
    plain.code.reset();
    plain.customerName.reset();
    plain.invoiceNote.clear();
    // The clock goes in by std::ref so that its counter is the one checked afterwards. A copy
    // would leave reads at 0 here.
    const QString xml = OrderXmlDto::toXml(plain, std::ref(clock));
    EXPECT_EQ(xml, golden("legacy_order_plain.xml"));
    EXPECT_EQ(clock.reads, 1);
}

TEST(OrderXmlDto, StampAndOmissions) {
    FixedClock clock;
    SaleDocument plain = order();
    const auto doc = parsedXml(OrderXmlDto::toXml(plain, std::ref(clock)));
    const QjXmlNode& root = *doc.firstElement();
    // OrderDate and RegDttm carry the same second, as both come from a single reading.
    EXPECT_EQ(QjXml::text(root, QStringLiteral("OrderDate")), "2024-03-05T09:07:03");
    EXPECT_EQ(QjXml::text(root, QStringLiteral("RegDttm")), "2024-03-05T09:07:03");
    // The clock does not stand in for the update time: without updDttm the UpdDttm element is left
    // out.
    EXPECT_EQ(QjXml::child(root, QStringLiteral("UpdDttm")), nullptr);
    EXPECT_EQ(QjXml::text(root, QStringLiteral("Description")), "ít đá không đường");
    // The container is written even without lines. Its text is therefore empty, not absent.
    EXPECT_EQ(QjXml::text(root, QStringLiteral("OrderDetails")), "");  // self-closing

    // Once the order has its own time, that time fills all three elements and the clock is left
    // alone. The counter checked at the end is still 1 from the first call.
    plain.updDttm = localXml(2023, 12, 31, 23, 59, 59);
    const auto stamped = parsedXml(OrderXmlDto::toXml(plain, std::ref(clock)));
    for (const char* name : {"OrderDate", "RegDttm", "UpdDttm"})
        EXPECT_EQ(QjXml::text(*stamped.firstElement(), QString::fromUtf8(name)), "2023-12-31T23:59:59") << name;
    EXPECT_EQ(clock.reads, 1);
}

TEST(OrderXmlDto, ReadsBackWithItsAsymmetries) {
    SaleDocument written = order();
    written.updDttm = localXml(2024, 3, 5, 14, 25, 1);
    written.details = {line("D1", "CF01", "2", "29000.25")};
    // Set to "1" so that the difference shows: reading the order back gives "2" for this field,
    // whatever was sent. The invoice reader does take the value from the XML.
    written.details[0].receiveIssue = QStringLiteral("1");
    const auto doc = parsedXml(OrderXmlDto::toXml(written));
    // Reading starts at the root element, not at the document node.
    const SaleDocument read = OrderXmlDto::fromXml(*doc.firstElement());
    EXPECT_EQ(read.id, written.id);
    EXPECT_EQ(read.code, written.code);
    EXPECT_EQ(read.customerName, QStringLiteral("Chị Lan & <bạn>"));  // folded on the way out
    EXPECT_EQ(read.amount, written.amount);
    EXPECT_EQ(read.reductionPercent, dec("0.05"));
    EXPECT_EQ(read.numOfGuest, 2);
    EXPECT_EQ(read.updDttm, written.updDttm);
    EXPECT_EQ(read.updUser, written.updUser);
    EXPECT_EQ(read.tableName, written.tableName);
    // Written but not read back.
    EXPECT_EQ(read.profitAmount, Decimal());
    EXPECT_EQ(read.receiveAmount, Decimal());
    // The sample has 8 points, but the order reader leaves the field at 0. The invoice reader
    // restores it.
    EXPECT_EQ(read.loyaltyPoints, 0);
    ASSERT_EQ(read.details.size(), 1u);
    EXPECT_EQ(read.details[0].receiveIssue, QStringLiteral("2"));
    EXPECT_EQ(read.details[0].price, dec("29000.25"));
    EXPECT_EQ(read.details[0].categoryName, QStringLiteral("Đồ uống"));
}

TEST(OrderXmlDto, ReadingIsTolerant) {
    // Element names are in mixed case, one number is text, one is a fraction, and an unknown
    // element is present. None of this may stop the reading.
    const auto doc = parsedXml(
        QStringLiteral("<order><ORDERID> X1 </ORDERID><amount>abc</amount><NumOfGuest>2.5</NumOfGuest><Extra>1</Extra>"
                       "<orderdetails><Line><productid>P1</productid></Line><Whatever><Quantity>3</Quantity></Whatever>"
                       "</orderdetails></order>"));
    const SaleDocument read = OrderXmlDto::fromXml(*doc.firstElement());
    EXPECT_EQ(read.id, "X1");
    EXPECT_EQ(read.amount, Decimal());
    // 2.5 is not cut to 2; a value that is not a whole number reads as 0.
    EXPECT_EQ(read.numOfGuest, 0);
    // Absent optional fields stay unset, while the plain-text note becomes empty.
    EXPECT_FALSE(read.code);
    EXPECT_FALSE(read.customerName);
    EXPECT_EQ(read.invoiceNote, "");
    EXPECT_EQ(read.paymentType, "0");  // a new document says "1"
    EXPECT_EQ(read.paymentStatus, "0");
    EXPECT_EQ(read.dispStatus, "0");
    // Every child of the container counts as a line, whatever its name, so Line and Whatever give
    // two lines. Invoices are stricter about these names.
    ASSERT_EQ(read.details.size(), 2u);
    EXPECT_EQ(read.details[0].productId, "P1");
    EXPECT_EQ(read.details[1].quantity, Decimal(3));
    // Missing type and status of a line default to "1", although a missing status in the header
    // reads as "0".
    EXPECT_EQ(read.details[1].productType, "1");
    EXPECT_EQ(read.details[1].dispStatus, "1");

    const auto bare = parsedXml(QStringLiteral("<Order><OrderId>X2</OrderId></Order>"));
    // Without the container there are no lines, and the order is still read.
    EXPECT_TRUE(OrderXmlDto::fromXml(*bare.firstElement()).details.empty());
}

TEST(InvoiceXmlDto, GoldenThreeLines) {
    FixedClock clock;
    SaleDocument invoice = order();
    invoice.code = QStringLiteral("BL.240305.7.12");
    invoice.sessionId = QStringLiteral("SS1");
    invoice.surchargeAmount = dec("5000");
    invoice.refTransactionCode = QStringLiteral("DH.240305.7.1");
    // The third line has a quantity of -1, so its derived amounts are -15000 and the golden file
    // also covers negative numbers.
    invoice.details = {line("D1", "CF01", "2", "29000.25"), line("D2", "TR02", "1", "29000"),
                       line("D3", "BM03", "-1", "15000")};
    // One line has only updDttm, another only cfrDttm and a user, and the first has neither, so
    // the golden file shows all three combinations.
    invoice.details[1].updDttm = localXml(2024, 3, 5, 8, 0, 0);
    invoice.details[2].cfrDttm = localXml(2024, 3, 5, 8, 30, 0);
    invoice.details[2].updUser = QStringLiteral("quanly");
    EXPECT_EQ(InvoiceXmlDto::toXml(invoice, std::ref(clock)), golden("legacy_invoice_three_lines.xml"));
    // One stamp for the header and every line.
    EXPECT_EQ(clock.reads, 1);
}

TEST(InvoiceXmlDto, LinesRepeatTheInvoice) {
    SaleDocument invoice = order();
    invoice.code = QStringLiteral("BL1");
    // Without a user the elements that carry one are left out, while the missing full name is
    // written as an empty element. The checks below keep these two treatments apart.
    invoice.updUser.reset();
    invoice.invoiceFullName.reset();
    invoice.details = {line("D1", "A", "1", "1"), line("D2", "B", "1", "2"), line("D3", "C", "1", "3")};
    // Only the first line gets a time of its own, to show where that time appears and where it
    // does not.
    invoice.details[0].updDttm = localXml(2024, 1, 2, 3, 4, 5);
    FixedClock clock;
    const auto doc = parsedXml(InvoiceXmlDto::toXml(invoice, std::ref(clock)));
    const QjXmlNode& root = *doc.firstElement();
    EXPECT_EQ(QjXml::text(root, QStringLiteral("InvoiceFullName")), "");
    EXPECT_EQ(QjXml::text(root, QStringLiteral("RefTransactionCode")), "");
    EXPECT_EQ(QjXml::text(root, QStringLiteral("OriginInvoiceCode")), "");
    for (const char* absent : {"RegUser", "InvoiceUser", "UpdUser", "ProductReductionAmount"})
        EXPECT_EQ(QjXml::child(root, QString::fromUtf8(absent)), nullptr) << absent;
    // The list holds pointers to nodes, so the parsed document is kept in a local variable while
    // the loop uses them.
    const auto lines = QjXml::child(root, QStringLiteral("InvoiceDetails"))->elements();
    ASSERT_EQ(lines.size(), 3u);
    for (const QjXmlNode* l : lines) {
        EXPECT_EQ(QjXml::text(*l, QStringLiteral("AccountNo")), "DEMO01");
        EXPECT_EQ(QjXml::text(*l, QStringLiteral("InvoiceId")), "DEMO01-1001");
        EXPECT_EQ(QjXml::text(*l, QStringLiteral("InvoiceCode")), "BL1");
        // The invoice's stamp is repeated on each line, even on the first one, whose own time is
        // in January.
        EXPECT_EQ(QjXml::text(*l, QStringLiteral("InvoiceDate")), "2024-03-05T09:07:03");
        EXPECT_EQ(QjXml::text(*l, QStringLiteral("RegDttm")), "2024-03-05T09:07:03");
        EXPECT_EQ(QjXml::text(*l, QStringLiteral("CurrentQuantity")), "0");
        EXPECT_EQ(QjXml::child(*l, QStringLiteral("InvoiceReductionPercent")), nullptr);
        EXPECT_EQ(QjXml::child(*l, QStringLiteral("RegUser")), nullptr);
    }
    // A line without cfrDttm uses its updDttm for this element. The second line has neither, so
    // the element is missing there instead of taking the invoice's stamp.
    EXPECT_EQ(QjXml::text(*lines[0], QStringLiteral("CfrDttm")), "2024-01-02T03:04:05");
    EXPECT_EQ(QjXml::child(*lines[1], QStringLiteral("CfrDttm")), nullptr);
}

TEST(InvoiceXmlDto, ReadingLinesAndFallbacks) {
    const auto nested = parsedXml(QStringLiteral(
        "<Invoice><InvoiceId>I1</InvoiceId><InvoiceUser>u1</InvoiceUser><InvoiceDate>2024-03-05T10:00:00</InvoiceDate>"
        "<LoyaltyPoints>7</LoyaltyPoints><InvoiceDetails><Detail><InvoiceDetailId>a</InvoiceDetailId></Detail>"
        "<InvoiceDetail><InvoiceDetailId>b</InvoiceDetailId></InvoiceDetail><Line><InvoiceDetailId>x</InvoiceDetailId>"
        "</Line><invoiceDetails><InvoiceDetailId>c</InvoiceDetailId></invoiceDetails></InvoiceDetails>"
        "<InvoiceDetail><InvoiceDetailId>flat</InvoiceDetailId></InvoiceDetail></Invoice>"));
    // Within the container the names Detail, InvoiceDetail and InvoiceDetails are accepted in any
    // case, and Line is skipped. The InvoiceDetail directly below the root is ignored because the
    // container supplies the lines, which leaves a, b and c.
    const SaleDocument read = InvoiceXmlDto::fromXml(*nested.firstElement());
    // InvoiceUser is the fallback for the missing UpdUser. When both are present, as in the second
    // document, UpdUser wins.
    EXPECT_EQ(read.updUser, "u1");
    // The invoice's date is read into updDttm, and invoiceDate itself stays unset.
    EXPECT_EQ(read.updDttm, localXml(2024, 3, 5, 10, 0, 0));
    EXPECT_FALSE(read.invoiceDate);
    EXPECT_EQ(read.loyaltyPoints, 7);
    ASSERT_EQ(read.details.size(), 3u);
    EXPECT_EQ(read.details[0].id, "a");
    EXPECT_EQ(read.details[1].id, "b");
    EXPECT_EQ(read.details[2].id, "c");
    EXPECT_EQ(read.details[2].receiveIssue, "2");

    const auto flat = parsedXml(QStringLiteral(
        "<Invoice><UpdUser>u2</UpdUser><InvoiceUser>u1</InvoiceUser><invoicedetail><ReceiveIssue>1</ReceiveIssue>"
        "</invoicedetail><Detail/><INVOICEDETAIL/></Invoice>"));
    // With no container, the InvoiceDetail children of the root are the lines. Case does not
    // matter, but the shorter name Detail is not accepted here, so two of the three elements
    // count.
    const SaleDocument flatRead = InvoiceXmlDto::fromXml(*flat.firstElement());
    EXPECT_EQ(flatRead.updUser, "u2");
    ASSERT_EQ(flatRead.details.size(), 2u);
    // A value present in the XML is kept; "2" is only the default for a line that has none.
    EXPECT_EQ(flatRead.details[0].receiveIssue, "1");
}

TEST(InvoiceXmlDto, RoundTripKeepsWhatIsRead) {
    SaleDocument invoice = order();
    invoice.code = QStringLiteral("BL2");
    invoice.updDttm = localXml(2024, 3, 5, 14, 25, 1);
    invoice.invoiceFullName = QStringLiteral("Lê Thu Ngân");
    invoice.originOrderCode = QStringLiteral("DH9");
    invoice.details = {line("D1", "CF01", "2", "29000.25")};
    const auto doc = parsedXml(InvoiceXmlDto::toXml(invoice));
    const SaleDocument read = InvoiceXmlDto::fromXml(*doc.firstElement());
    // Points and profit survive for an invoice, while the order reader drops both.
    EXPECT_EQ(read.loyaltyPoints, 8);
    EXPECT_EQ(read.profitAmount, dec("12000"));
    EXPECT_EQ(read.invoiceFullName, invoice.invoiceFullName);
    EXPECT_EQ(read.originOrderCode, invoice.originOrderCode);
    EXPECT_EQ(read.updDttm, invoice.updDttm);
    EXPECT_EQ(read.sessionId, "");  // written, not read back
    ASSERT_EQ(read.details.size(), 1u);
    // The product of 2 and 29000.25 comes back exactly, as the values are decimals and not binary
    // fractions.
    EXPECT_EQ(read.details[0].amount, dec("58000.5"));
    // The line had neither time, so no CfrDttm was written and none is read.
    EXPECT_FALSE(read.details[0].cfrDttm);
}
