/*
 * Checks receipts laid out from a user's template, from single measures and texts up to the raster
 * that reaches a printer. The helpers at the top build one fixed sale, a default template and the
 * parameters that join them, and each test changes only what it is about. The first tests call the
 * sizing and table functions directly, the middle ones ask DesignedReceiptWidget for the text of
 * named fields, and the later ones compare heights or whole images. One test starts this same
 * program again as a child process, and the last sends a receipt through a local TCP server.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QCoreApplication>
#include <QTemporaryDir>

#include "core/app_fonts.h"
#include "core/app_log.h"
#include "core/log_test_support.h"
#include "core/money_format.h"
#include "hardware/printer/bitmap_receipt.h"
#include "hardware/printer/designed_receipt_widget.h"
#include "hardware/printer/thermal_raster.h"
#include "support/child_test_environment.h"
#include "support/code_reader.h"
#include "support/escpos_decoder.h"
#include "support/tcp_capture_server.h"
#include "support/test_languages.h"
#include "wait_for_task.h"

namespace vyk {
namespace {

using Columns = DesignedReceiptWidget::DetailColumns;
using Plan = DesignedReceiptWidget::ItemCellPlan;

// Builds a line whose amounts agree with each other. For 2 pieces at 29 000 with 10 percent off,
// the unit price is 26 100, the reduction (29 000 - 26 100) * 2 = 5 800 and the amount 52 200.
SaleLine designedItem(const QString& name, int quantity, int price, int percent = 0) {
    const Decimal unit = Decimal(price) - Decimal(price) * Decimal(percent) / Decimal(100);
    return SaleLine{.productName = name,
                    .quantity = Decimal(quantity),
                    .productPrice = Decimal(price),
                    .price = unit,
                    .reductionPercent = Decimal(percent),
                    .reductionAmount = (Decimal(price) - unit) * Decimal(quantity),
                    .amount = unit * Decimal(quantity)};
}

// The totals follow from the lines: 58 000 + 35 000 = 93 000, less 5 800 is 87 200, and 100 000 in
// cash leaves 12 800 of change. loanAmount differs from the change so that a test can tell which
// of the two was printed. The spaces around the customer name and the note are there to be
// trimmed. Many expected texts below depend on these numbers.
SaleDocument designedSale() {
    SaleDocument d{.id = QStringLiteral("BL1734150000000"), .code = QStringLiteral("BL.241214.3.00012")};
    d.customerName = QStringLiteral("  Trần Thị Bích Ngọc ");
    d.customerCode = QStringLiteral("KH0042");
    d.details = {designedItem(QStringLiteral("Cà phê sữa đá"), 2, 29000, 10),
                 designedItem(QStringLiteral("Bánh mì thịt"), 1, 35000)};
    d.quantity = Decimal(3);
    d.productAmount = Decimal(93000);
    d.productReductionAmount = Decimal(5800);
    d.totalAmount = Decimal(87200);
    d.amount = Decimal(87200);
    d.paymentByCash = Decimal(100000);
    d.cashAmount = Decimal(87200);
    d.changeAmount = Decimal(12800);
    d.loanAmount = Decimal(7200);
    d.invoiceFullName = QStringLiteral("Lê Văn Tám");
    d.updDttm = DateTime::local(2024, 12, 14, 10, 25);
    d.invoiceNote = QStringLiteral(" Ít đá ");
    return d;
}

TemplateBill designedTemplate(const QString& paper) {
    // Templates are loaded in English, and the paper name is then set to exactly what the caller
    // passed.
    TemplateBill bill = loadDefaultTemplate(TemplateType::invoice, paper, QStringLiteral("en"));
    bill.paperSize = paper;
    return bill;
}

DesignedReceiptParams designedParams(TemplateBill bill, SaleDocument document = designedSale()) {
    // Must be read before `bill` is moved from in the return statement. A K58 roll is 384 dots
    // wide and the others here 576.
    const double width = bill.isK58() ? 384 : 576;
    return DesignedReceiptParams{.bill = std::move(bill),
                                 .document = std::move(document),
                                 .width = width,
                                 .storeAddress = QStringLiteral("12 Nguyễn Huệ, Quận 1"),
                                 .storePhone = QStringLiteral("028 3822 1234"),
                                 .hotline = QStringLiteral("1900 6868"),
                                 .l = &test::en(),
                                 .now = DateTime::local(2024, 12, 14, 11, 0)};
}

// Prepares the fonts, the Vietnamese number format and a log for every test. The number format
// decides the expected texts: 87200 prints as "87.200", with a dot between thousands.
class DesignedReceiptTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadAppFonts();
        applyNumberFormat(QStringLiteral("vi"));
        AppLog::install(std::make_shared<testing::CapturingLogSink>(), {}, std::chrono::hours(1));
    }
    void TearDown() override { AppLog::reset(); }
};

// Sizes depend on the kind of roll and on the width in dots. The padding is about 1.89 units on
// both rolls (3.6924 / 1.95385 and 3.7895 / 2.00526), but logo and barcode have their own sizes
// per roll. The name is matched exactly: "k58" in lower case and an empty name get the wide roll's
// values.
TEST_F(DesignedReceiptTest, MetricsFollowThePaperAndWidth) {
    struct Case {
        const char* paper;
        double width;
        double unit, pad, logo, barW, barH;
    };
    const Case cases[] = {
        {"K58", 384, 1.95385, 3.6924, 92.3077, 295.385, 55.3846},
        {"K80", 576, 2.00526, 3.7895, 132.283, 434.646, 56.6929},
        {"k58", 576, 2.00526, 3.7895, 132.283, 434.646, 56.6929},  // only "K58" is the small roll
        {"", 576, 2.00526, 3.7895, 132.283, 434.646, 56.6929},
    };
    for (const Case& c : cases) {
        TemplateBill bill;
        bill.paperSize = QLatin1String(c.paper);
        const DesignedReceiptMetrics m = DesignedReceiptMetrics::of(bill, c.width);
        EXPECT_NEAR(m.unit(), c.unit, 1e-4) << c.paper;
        EXPECT_NEAR(m.cellPadding(), c.pad, 1e-3) << c.paper;
        EXPECT_NEAR(m.logoSize(), c.logo, 1e-3) << c.paper;
        EXPECT_NEAR(m.barcodeSize().width(), c.barW, 1e-3) << c.paper;
        EXPECT_NEAR(m.barcodeSize().height(), c.barH, 1e-3) << c.paper;
    }
    TemplateBill k80;
    const DesignedReceiptMetrics wide = DesignedReceiptMetrics::of(k80, 576);
    // The sizes 12, 14, 16 and 20 have pixel values of their own, while the others shown take 2.3
    // pixels per point: 12.5 * 2.3 = 28.75. Pixel size therefore does not always grow with points,
    // as 14 gives only 27.
    const std::pair<double, double> fonts[] = {{10, 23}, {12, 25}, {14, 27}, {16, 29}, {20, 38}, {12.5, 28.75},
                                               {17, 39.1}, {9, 20.7}};
    for (auto [points, pixels] : fonts) EXPECT_NEAR(wide.font(points), pixels, 1e-9) << points;
    // Half the width halves the font, 23 to 11.5, so a receipt keeps its proportions when drawn
    // narrower.
    EXPECT_NEAR(DesignedReceiptMetrics::of(k80, 288).font(10), 11.5, 1e-9);
    TemplateBill k58;
    k58.paperSize = QStringLiteral("K58");
    EXPECT_NEAR(DesignedReceiptMetrics::of(k58, 384).font(10), 19.5385, 1e-4);
}

// Gives the relative widths of name, quantity, price, reduction and amount. A hidden column gets 0
// and its share goes to others, so the sum stays the same: 6.4 on wide paper and 4.9 on narrow.
// With all four optional columns hidden on wide paper, the name takes the whole 6.4; with only
// quantity hidden on two lines it takes 1.25 + 0.9 = 2.15.
TEST_F(DesignedReceiptTest, HeaderWeightsByPaperLinesAndColumns) {
    struct Case {
        Columns columns;
        bool wide;
        int lines;
        std::array<double, 5> weights;
    };
    // The default shows every column. The four flags stand for quantity, price, reduction and
    // amount, in that order.
    const Columns all{};
    const Case cases[] = {
        {all, true, 1, {2.0, 0.9, 1.25, 1.0, 1.25}},
        {all, true, 2, {1.25, 0.9, 1.5, 1.25, 1.5}},
        {{false, false, false, false}, true, 1, {6.4, 0, 0, 0, 0}},
        {{false, true, true, true}, true, 2, {2.15, 0, 1.5, 1.25, 1.5}},
        {all, false, 1, {0.7, 0.9, 1.0, 1.3, 1.0}},
        {{true, true, false, true}, false, 1, {0.7, 0.9, 1.6, 0, 1.7}},
        {{true, true, false, false}, false, 2, {2.4, 0.9, 1.6, 0, 0}},
        {{true, true, false, true}, false, 2, {0.7, 0.9, 1.6, 0, 1.7}},
        {{true, true, true, false}, false, 2, {1.1, 0.9, 1.6, 1.3, 0}},
        {all, false, 2, {0.7, 0.9, 1.6, 0.7, 1.0}},
        {{false, true, true, true}, false, 2, {1.6, 0, 1.6, 0.7, 1.0}},
    };
    for (const Case& c : cases) {
        const auto weights = DesignedReceiptWidget::calcHeaders(c.columns, c.wide, c.lines);
        for (std::size_t i = 0; i < 5; ++i) {
            // The case number is the distance from the start of the array, which works only
            // because `c` is a reference into it.
            EXPECT_NEAR(weights[i], c.weights[i], 1e-9) << "case " << (&c - cases) << " column " << i;
        }
    }
}

// Checks how the cells of one item spread over one or two rows. Each cell is a field name with the
// number of grid columns it spans, and the weights are the widths of that grid. On the small roll
// with two lines the grid has six columns that sum to 4.6, and cells widen to fill gaps: with the
// reduction hidden the name spans all 6, and with only the amount left on the second row the
// amount does. The flag here is true for the small roll, the reverse of `wide` in calcHeaders.
TEST_F(DesignedReceiptTest, ItemRowsSplitByColumnsOnTwoLines) {
    const QString N = QStringLiteral("ProductName"), Q = QStringLiteral("Quantity"), P = QStringLiteral("Price"),
                  R = QStringLiteral("ReductionDisplay"), A = QStringLiteral("DetailAmount");
    struct Case {
        Columns columns;
        bool k58;
        int lines;
        std::vector<std::vector<Plan>> rows;
        std::vector<double> weights;
    };
    const Case cases[] = {
        {{}, false, 1, {{{N, 1}, {Q, 1}, {P, 1}, {R, 1}, {A, 1}}}, {2.0, 0.9, 1.25, 1.0, 1.25}},
        {{}, false, 2, {{{N, 3}, {R, 1}}, {{Q, 2}, {P, 1}, {A, 2}}}, {1.25, 0.9, 1.5, 1.25, 1.5}},
        {{false, true, true, true}, false, 2, {{{N, 2}, {R, 1}}, {{P, 2}, {A, 2}}}, {2.15, 1.5, 1.25, 1.5}},
        {{}, true, 2, {{{N, 3}, {R, 2}}, {{Q, 2}, {P, 2}, {A, 2}}}, {0.7, 0.6, 1.0, 0.6, 0.7, 1.0}},
        {{true, true, false, true}, true, 2, {{{N, 6}}, {{Q, 2}, {P, 2}, {A, 2}}}, {0.7, 0.6, 1.0, 0.6, 0.0, 1.7}},
        {{false, true, true, true}, true, 2, {{{N, 3}, {R, 2}}, {{P, 4}, {A, 2}}}, {0.7, 0.6, 1.0, 0.6, 0.7, 1.0}},
        {{true, true, true, false}, true, 2, {{{N, 4}, {R, 2}}, {{Q, 2}, {P, 2}}}, {1.1, 0.6, 1.0, 0.6, 1.3, 0.0}},
        {{true, false, false, true}, true, 2, {{{N, 6}}, {{Q, 4}, {A, 2}}}, {0.7, 0.6, 1.0, 0.6, 0.0, 1.7}},
        {{true, false, false, false}, true, 2, {{{N, 6}}, {{Q, 4}}}, {2.4, 0.6, 1.0, 0.6, 0.0, 0.0}},
        {{false, true, false, false}, true, 2, {{{N, 6}}, {{P, 4}}}, {2.4, 0.6, 1.0, 0.6, 0.0, 0.0}},
        {{false, false, false, true}, true, 2, {{{N, 6}}, {{A, 6}}}, {0.7, 0.6, 1.0, 0.6, 0.0, 1.7}},
    };
    for (const Case& c : cases) {
        // The name is always shown. The others are added in the order quantity, price, reduction,
        // amount, whatever row they end up on.
        QStringList visible{N};
        if (c.columns.quantity) visible << Q;
        if (c.columns.price) visible << P;
        if (c.columns.reduction) visible << R;
        if (c.columns.amount) visible << A;
        const auto plan = DesignedReceiptWidget::itemPlan(c.columns, c.k58, c.lines, visible);
        EXPECT_EQ(plan.rows, c.rows) << "case " << (&c - cases);
        // Must be fatal, because the loop below indexes both lists up to the expected length.
        ASSERT_EQ(plan.weights.size(), c.weights.size()) << "case " << (&c - cases);
        for (std::size_t i = 0; i < c.weights.size(); ++i) EXPECT_NEAR(plan.weights[i], c.weights[i], 1e-9);
    }
}

TEST_F(DesignedReceiptTest, TableColumnsPlaceSpansAndDropOverflow) {
    // The weights sum to 4, so one unit is 576 / 4 = 144 dots and the edges fall at 144, 288 and
    // 576. There is one more edge than there are columns.
    const auto bounds = DesignedTable::boundaries({1.0, 1.0, 2.0}, 576);
    EXPECT_EQ(bounds, (std::vector<double>{0, 144, 288, 576}));
    // Weights that sum to zero must give zero widths instead of a division by zero.
    EXPECT_EQ(DesignedTable::boundaries({0, 0}, 576), (std::vector<double>{0, 0, 0}));
    // The first cell spans two columns and ends at 288. The second asks for five, but just one is
    // left.
    const auto boxes = DesignedTable::placeRow({2, 5, 1}, bounds);
    ASSERT_EQ(boxes.size(), 2u);  // the span is clamped at the last column; the third cell is dropped
    EXPECT_EQ(boxes[0].right, 288);
    EXPECT_EQ(boxes[1].left, 288);
    EXPECT_EQ(boxes[1].right, 576);
}

// Looks up fields by the names a template uses. PayAmount is the cash handed over, 100 000, not
// the 87 200 due. An order shows loanAmount, 7 200, under ChangeAmount, while an invoice or a
// temporary bill shows the change. InvoiceDate falls back on updDttm, since designedSale sets no
// invoiceDate. An unknown name gives an empty text.
TEST_F(DesignedReceiptTest, ValuesOfNamesByTypeAndSetting) {
    struct Case {
        const char* name;
        TemplateType type;
        bool percent;
        const char* expected;
    };
    const Case cases[] = {
        {"PayAmount", TemplateType::invoice, false, "100.000"},
        {"PayAmount", TemplateType::order, false, "100.000"},
        {"ChangeAmount", TemplateType::invoice, false, "12.800"},
        {"ChangeAmount", TemplateType::order, false, "7.200"},  // what is still owed
        {"ChangeAmount", TemplateType::temporary, false, "12.800"},
        {"InvoiceReduction", TemplateType::invoice, false, "0"},
        {"InvoiceReduction", TemplateType::invoice, true, "0%"},
        {"CustomerName", TemplateType::invoice, false, "Trần Thị Bích Ngọc"},
        {"CustomerCategory", TemplateType::invoice, false, "VIP"},
        {"InvoiceDate", TemplateType::invoice, false, "14/12/2024 10:25"},
        {"InvoiceUser", TemplateType::invoice, false, "Lê Văn Tám"},
        {"InvoiceCode", TemplateType::invoice, false, "BL.241214.3.00012"},
        {"TotalQuantity", TemplateType::invoice, false, "3"},
        {"ReductionAmount", TemplateType::invoice, false, "5.800"},
        {"Amount", TemplateType::invoice, false, "87.200"},
        {"ConvertedAmount", TemplateType::invoice, false, "87.200"},
        {"Note", TemplateType::invoice, false, "Ít đá"},
        {"LocationHotline", TemplateType::invoice, false, "1900 6868"},
        {"Nothing", TemplateType::invoice, false, ""},
    };
    for (const Case& c : cases) {
        DesignedReceiptParams p = designedParams(designedTemplate(QStringLiteral("K80")));
        p.templateType = c.type;
        p.discountAsPercent = c.percent;
        p.customerCategoryName = QStringLiteral("VIP");
        EXPECT_EQ(DesignedReceiptWidget(p)._value(QLatin1String(c.name)), QString::fromUtf8(c.expected)) << c.name;
    }
    SaleDocument reduced = designedSale();
    // An amount is set but no percentage, so the reduction prints as 4.000 even though percentages
    // are asked for.
    reduced.reductionAmount = Decimal(4000);
    DesignedReceiptParams p = designedParams(designedTemplate(QStringLiteral("K80")), reduced);
    p.discountAsPercent = true;
    EXPECT_EQ(DesignedReceiptWidget(p)._value(QStringLiteral("InvoiceReduction")), QStringLiteral("4.000"));
    // Area and table are trimmed and joined with a dash.
    reduced.areaName = QStringLiteral(" Tầng 1 ");
    reduced.tableName = QStringLiteral("Bàn 5");
    EXPECT_EQ(DesignedReceiptWidget(designedParams(designedTemplate(QStringLiteral("K80")), reduced))
                  ._value(QStringLiteral("TableName")),
              QStringLiteral("Tầng 1 - Bàn 5"));
}

// The time spent runs from checkinDate to invoiceDate. Under a minute nothing is added, whole
// hours leave the minutes out, and the small roll drops the word "Time:" to save width.
TEST_F(DesignedReceiptTest, CheckInShowsTheTimeSpent) {
    struct Case {
        const char* paper;
        int secondsBefore;
        const char* expected;
    };
    const Case cases[] = {
        {"K80", 59, "9:05"},
        {"K80", 45 * 60, "9:05 (Time: 45')"},
        {"K80", 80 * 60, "9:05 (Time: 1h20')"},
        {"K80", 120 * 60, "9:05 (Time: 2h)"},
        {"K58", 80 * 60, "9:05 (1h20')"},
    };
    for (const Case& c : cases) {
        SaleDocument d = designedSale();
        d.checkinDate = DateTime::local(2024, 12, 14, 9, 5);
        // secondsBefore is added to the check-in, so it counts forward: 80 * 60 seconds after 9:05
        // is 10:25, shown as 1h20'.
        d.invoiceDate = d.checkinDate->addSeconds(c.secondsBefore);
        const DesignedReceiptWidget receipt(designedParams(designedTemplate(QLatin1String(c.paper)), d));
        EXPECT_EQ(receipt._value(QStringLiteral("CheckInDate")), QLatin1String(c.expected)) << c.secondsBefore;
    }
    // Without a check-in time the text is empty, not a time counted from some default.
    SaleDocument none = designedSale();
    EXPECT_EQ(DesignedReceiptWidget(designedParams(designedTemplate(QStringLiteral("K80")), none)).checkInText(),
              QString());
}

// A line's reduction can come from a percentage or from reductionPrice: 10 percent of 29 000 gives
// 2.900, and a reductionPrice of 1 500 gives 1.500. A negative percentage with no amounts prints
// 0.
TEST_F(DesignedReceiptTest, LineReductionsAsAmountsOrPercents) {
    SaleLine percent = designedItem(QStringLiteral("A"), 1, 29000, 10);
    SaleLine byPrice = designedItem(QStringLiteral("B"), 1, 20000);
    byPrice.reductionPrice = Decimal(1500);
    SaleLine odd = designedItem(QStringLiteral("C"), 1, 20000);
    odd.reductionPercent = Decimal(-1);
    DesignedReceiptParams p = designedParams(designedTemplate(QStringLiteral("K80")));
    const DesignedReceiptWidget amounts(p);
    EXPECT_EQ(amounts._lineReduction(percent), QStringLiteral("2.900"));
    EXPECT_EQ(amounts._lineReduction(byPrice), QStringLiteral("1.500"));
    EXPECT_EQ(amounts._lineReduction(odd), QStringLiteral("0"));
    p.discountAsPercent = true;
    const DesignedReceiptWidget percents(p);
    EXPECT_EQ(percents._lineReduction(percent), QStringLiteral("10%"));
    // The price column shows the price before the reduction, and the amount column the sum after
    // it, 29 000 - 2 900 = 26 100.
    EXPECT_EQ(percents._detailValue(percent, QStringLiteral("Price")), QStringLiteral("29.000"));
    EXPECT_EQ(percents._detailValue(percent, QStringLiteral("DetailAmount")), QStringLiteral("26.100"));
}

// In a preview a value without a sample is shown as its label in angle brackets, trimmed and
// without the colon. A sample in previewValues goes first: the line renamed to InvoiceDate still
// has the Customer label, yet shows "<datetime>".
TEST_F(DesignedReceiptTest, PreviewShowsPlaceholdersAndSampleBarcode) {
    DesignedReceiptParams p = designedParams(designedTemplate(QStringLiteral("K80")));
    p.preview = true;
    p.previewValues = QMap<QString, QString>{{QStringLiteral("InvoiceDate"), QStringLiteral("<datetime>")}};
    const DesignedReceiptWidget preview(p);
    TemplateLine customer;
    customer.name = QStringLiteral("CustomerName");
    customer.text = QStringLiteral(" Customer: ");
    EXPECT_EQ(preview._shown(customer), QStringLiteral("<Customer>"));
    customer.name = QStringLiteral("InvoiceDate");
    EXPECT_EQ(preview._shown(customer), QStringLiteral("<datetime>"));
    // The barcode leaves out the first three characters of the code, here "BL.".
    EXPECT_EQ(preview.barcodeData(), QStringLiteral("241214.3.00012"));

    struct Case {
        const char* code;
        bool preview;
        std::optional<QString> data;
    };
    // "BL1" is three characters long, so nothing is left to encode. A real receipt then has no
    // barcode, while the preview shows a fixed sample.
    const Case cases[] = {{"BL.000001", false, QStringLiteral("000001")},
                          {"BL1", false, std::nullopt},
                          {"BL1", true, QStringLiteral("0123456789")}};
    for (const Case& c : cases) {
        SaleDocument d = designedSale();
        d.code = QLatin1String(c.code);
        DesignedReceiptParams q = designedParams(designedTemplate(QStringLiteral("K80")), d);
        q.preview = c.preview;
        EXPECT_EQ(DesignedReceiptWidget(q).barcodeData(), c.data) << c.code;
    }
    // Any run of spaces, tabs and line breaks becomes one space, so the text can wrap freely.
    EXPECT_EQ(DesignedReceiptWidget::_flat(QStringLiteral("Cảm ơn  \n\t quý khách\nhẹn gặp lại")),
              QStringLiteral("Cảm ơn quý khách hẹn gặp lại"));
}

// Compares total heights, since a part that prints nothing must not leave a gap either. The same
// document is laid out with the full template, with a section emptied and with lines hidden.
TEST_F(DesignedReceiptTest, HiddenSectionsPrintNothingAndItemsFollowTheDocument) {
    const TemplateBill bill = designedTemplate(QStringLiteral("K80"));
    TemplateBill noHeader = bill;
    noHeader.sections[TemplateSection::header] = {};
    const TemplateBill hiddenHeader = bill.mapLines([](const TemplateLine& line) {
        TemplateLine copy = line;
        // Only the title and the fields ending in "Value" are hidden, and only those of the
        // header, since the other sections must keep their height. Anything that accompanies a
        // hidden value must then take no room for the heights to match.
        if (line.name == u"Title" || line.field.endsWith(QLatin1String("Value"))) {
            const bool inHeader = QStringList{"Title", "CustomerCode", "CustomerName", "CustomerCategory",
                                              "CustomerAddress", "CustomerPhone", "InvoiceDate", "InvoiceUser",
                                              "InvoiceCode", "TableName", "CheckInDate"}
                                      .contains(line.name);
            if (inHeader) copy.visible = false;
        }
        return copy;
    });
    const int width = 576;
    const int withoutSection = DesignedReceiptWidget(designedParams(noHeader)).heightFor(width);
    EXPECT_EQ(DesignedReceiptWidget(designedParams(hiddenHeader)).heightFor(width), withoutSection);
    EXPECT_LT(withoutSection, DesignedReceiptWidget(designedParams(bill)).heightFor(width));

    // No sale lines: the item header row still prints.
    SaleDocument empty = designedSale();
    empty.details.clear();
    TemplateBill noDetail = bill;
    // Both receipts compared next have no sale lines, so the difference in height can only come
    // from the item header row.
    noDetail.sections[TemplateSection::detail] = {};
    EXPECT_GT(DesignedReceiptWidget(designedParams(bill, empty)).heightFor(width),
              DesignedReceiptWidget(designedParams(noDetail, empty)).heightFor(width));
    // Every sale line adds its rows.
    EXPECT_GT(DesignedReceiptWidget(designedParams(bill)).heightFor(width),
              DesignedReceiptWidget(designedParams(bill, empty)).heightFor(width));
}

// 28.75 and 25 pixels are what 12.5 and 12 points give on the wide roll. If fonts were rounded or
// measured in screen points, these heights could come out wrong.
TEST_F(DesignedReceiptTest, ParagraphSizesAreRealPixelsWhateverTheScreen) {
    const DesignedParagraph a(QStringLiteral("Xin chào quý khách"), DesignedTextStyle{.pixelSize = 28.75});
    const DesignedParagraph b(QStringLiteral("Xin chào quý khách"), DesignedTextStyle{.pixelSize = 25});
    EXPECT_GT(a.heightFor(576), b.heightFor(576));
    const DesignedParagraph twoLines(QStringLiteral("Một\nHai"), DesignedTextStyle{.pixelSize = 25});
    // A line break in the text must start a new line, so two lines are well over one and a half
    // times as high as one.
    EXPECT_GT(twoLines.heightFor(576), b.heightFor(576) * 3 / 2);
    EXPECT_EQ(designedFontFamily(QStringLiteral("Times New Roman")), QStringLiteral("DejaVu Serif"));
    // "Century" is a serif face but "Century Gothic" is not, so matching on the start of the name
    // would be wrong. Unknown families fall back to Inter.
    EXPECT_EQ(designedFontFamily(QStringLiteral("Century")), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(designedFontFamily(QStringLiteral("Courier New")), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(designedFontFamily(QStringLiteral("Century Gothic")), QStringLiteral("Inter"));
    EXPECT_EQ(designedFontFamily(QStringLiteral("Wingdings")), QStringLiteral("Inter"));
}

/// The raster of one designed receipt, written where a parent process asked:
/// the child half of RasterIsTheSameAtEveryScreenDpi, disabled on its own.
TEST_F(DesignedReceiptTest, DISABLED_WritesRasterForDpiCheck) {
    const QString out = qEnvironmentVariable("VYK_DESIGNED_RASTER_OUT");
    // Running the disabled tests by hand without the variable stops here with a message instead of
    // writing a file somewhere.
    ASSERT_FALSE(out.isEmpty()) << "started without VYK_DESIGNED_RASTER_OUT";
    TemplateBill bill = designedTemplate(QStringLiteral("K80"));
    bill.fontFamily = QStringLiteral("Times New Roman");
    // Gives the welcome line a fractional size and italics, on top of another font family, so the
    // picture contains text whose rendering could vary with the screen's DPI. The lambda copies
    // the line before `bill` is replaced.
    bill = bill.withLine([&] {
        TemplateLine welcome = *bill.line(QStringLiteral("Welcome"));
        welcome.fontSize = 12.5;
        welcome.italic = true;
        welcome.text = QStringLiteral("Xin chào");
        return welcome;
    }());
    const QImage image = renderReceiptImage(DesignedReceiptWidget(designedParams(bill)), 576);
    ASSERT_TRUE(image.save(out, "PNG"));
}

// Draws the same receipt under two DPI settings and expects identical pixels. Qt reads QT_FONT_DPI
// while the application starts, so each setting needs its own process.
TEST_F(DesignedReceiptTest, RasterIsTheSameAtEveryScreenDpi) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage images[2];
    const char* dpis[] = {"96", "144"};
    for (int i = 0; i < 2; ++i) {
        QProcess child;
        QProcessEnvironment env = test::childTestEnvironment();
        env.insert(QStringLiteral("QT_FONT_DPI"), QLatin1String(dpis[i]));
        env.insert(QStringLiteral("VYK_DESIGNED_RASTER_OUT"), dir.filePath(QStringLiteral("%1.png").arg(i)));
        child.setProcessEnvironment(env);
        // Starts this same test program again. The filter must match the name of the test above,
        // and the second flag is needed because that test is disabled.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=DesignedReceiptTest.DISABLED_WritesRasterForDpiCheck"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        // Also catches a filter that matched no test: such a run can end with exit code 0 but
        // leaves no picture to load.
        ASSERT_TRUE(images[i].load(dir.filePath(QStringLiteral("%1.png").arg(i))));
    }
    EXPECT_EQ(images[0].size(), images[1].size());
    EXPECT_TRUE(images[0] == images[1]);
}

// The request names no template, so the sender has to take the design stored in the settings. The
// printed raster is compared with one drawn here from the same XML.
TEST_F(DesignedReceiptTest, SendingWithoutATemplatePrintsTheSettingsDesign) {
    test::TcpCaptureServer printer;
    ThermalReceiptRequest r;
    r.settings.printerHost = QStringLiteral("127.0.0.1");
    r.settings.printerPort = printer.port();
    r.settings.paperSize = PaperSize::k58;
    TemplateBill bill = designedTemplate(QStringLiteral("K58"));
    TemplateLine barcode = *bill.line(QStringLiteral("Barcode"));
    // The barcode is switched on explicitly, so the last check does not depend on the default
    // template.
    barcode.visible = true;
    bill = bill.withLine(barcode);
    // Stored under "Invoice" as XML, the form in which the sender has to read it back;
    // useDesignedInvoice then turns it on.
    r.settings.designedTemplates.insert(QStringLiteral("Invoice"), bill.toXml());
    r.settings.useDesignedInvoice = true;
    r.document = designedSale();
    r.storeAddress = QStringLiteral("12 Nguyễn Huệ, Quận 1");
    r.l = &test::en();
    r.openDrawer = false;
    const std::optional<QString> failure = testing::waitForTask(sendThermalReceipt(r));
    // Comparing with an empty text rather than testing the optional puts the failure message into
    // the test output.
    ASSERT_EQ(failure.value_or(QString()), QString());
    ASSERT_TRUE(printer.waitForJobs(1));
    const test::DecodedEscPos decoded = test::decodeEscPos(printer.jobs().last());
    ASSERT_FALSE(decoded.raster.isNull());
    test::saveReceiptPng(decoded.raster, QStringLiteral("designer/sale_k58"));

    // The parameters must mirror the request: the same document, address and language, the 384
    // dots of the K58 roll, and the template after the same trip through XML and normalized(). A
    // field set on one side only could change the picture.
    DesignedReceiptParams p{.bill = TemplateBill::parse(bill.toXml()).normalized(),
                            .document = r.document,
                            .width = 384,
                            .storeAddress = r.storeAddress,
                            .l = r.l};
    const ThermalRaster expected = renderLayoutToRaster(DesignedReceiptWidget(p), 384);
    // Brings the decoded picture into the same raster form as the expected one. The heights are
    // compared first, so a layout of another length is reported as numbers before the bytes are
    // compared.
    const ThermalRaster printed = imageToRaster(decoded.raster, 384);
    EXPECT_EQ(printed.heightLines, expected.heightLines);
    EXPECT_TRUE(printed.raster == expected.raster);
    // The designed barcode carries the code less its first three characters.
    if (test::codeReaderAvailable()) {
        EXPECT_TRUE(test::readCodes(decoded.raster).contains(QStringLiteral("CODE-128:241214.3.00012")));
    }
}

}  // namespace
}  // namespace vyk
