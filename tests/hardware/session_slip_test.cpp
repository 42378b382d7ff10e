/*
 * Checks the shift handover slip first as data and then as printed output. The summary() figures
 * go through SessionSlip::thermal or SessionSlip::sheet, and the resulting lines are compared as
 * text. The print test turns a slip into ESC/POS bytes, sends them over loopback TCP to a capture
 * server and decodes what arrived. The fixture sets Vietnamese number formatting first, because
 * the expected strings depend on it.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "core/money_format.h"
#include "domain/shift/session_product_line.h"
#include "domain/shift/session_summary.h"
#include "hardware/printer/session_slip.h"
#include "hardware/printer/session_slip_widget.h"
#include "hardware/printer/tcp_printer.h"
#include "l10n/app_localizations.h"
#include "support/escpos_decoder.h"
#include "support/tcp_capture_server.h"
#include "wait_for_task.h"
#include "support/test_values.h"
#include "support/test_languages.h"

namespace vyk {
namespace {

using vyk::test::dec;

// The amounts fit together: cash 1250000 plus bank 550000 gives sales of 1800000, and opening cash
// 500000 plus cash 1250000 gives the drawer balance of 1750000 expected below.
SessionSummary summary() {
    SessionSummary s;
    s.openingCash = dec("500000");
    s.cash = dec("1250000");
    s.salesAmount = dec("1800000");
    s.bank = dec("550000");
    s.discount = dec("20000");
    s.deposits = dec("100000");
    s.debt = dec("30000");
    s.returns = dec("45000");
    return s;
}

using test::vi;

class SessionSlipTest : public ::testing::Test {
protected:
    // Gives a dot between thousands and a comma before decimals, as in "1.750.000" and "3,50".
    void SetUp() override { applyNumberFormat(QStringLiteral("vi")); }
};

TEST_F(SessionSlipTest, ThermalContent) {
    const std::vector<SessionProductLine> products{{QStringLiteral("Cà phê sữa"), dec("12")},
                                                   {QStringLiteral("Trà đào"), dec("3.5")}};
    const SessionSlip slip =
        SessionSlip::thermal(summary(), dec("1740000"), QStringLiteral("Bình"), QStringLiteral("05/03/2025 22:30:00"),
                             vi(), QStringLiteral("Quán Hương"), products, QStringLiteral("05/03/2025 07:04:09"));
    EXPECT_EQ(slip.title, QStringLiteral("PHIẾU GIAO CA"));
    // The thermal slip puts the store name in capitals; the sheet further down keeps it as given.
    EXPECT_EQ(slip.locationName, QStringLiteral("QUÁN HƯƠNG"));
    ASSERT_EQ(slip.headerLines.size(), 3u);
    // text() joins label and value with "=", so one comparison covers both.
    EXPECT_EQ(slip.headerLines[1].text(), QStringLiteral("Bắt đầu:=05/03/2025 07:04:09"));
    ASSERT_EQ(slip.sections.size(), 2u);
    const auto& summaryLines = slip.sections[0].lines;
    ASSERT_EQ(summaryLines.size(), 6u);
    EXPECT_EQ(summaryLines[2]->text(), QStringLiteral("Số dư két=1.750.000"));
    // An entry without a value takes up an index, so the lines after it count from 4.
    EXPECT_FALSE(summaryLines[3].has_value());
    EXPECT_TRUE(summaryLines[5]->bold);
    // Counted cash less drawer balance: 1740000 - 1750000 = -10000.
    EXPECT_EQ(summaryLines[5]->text(), QStringLiteral("Chênh lệch=-10.000"));
    EXPECT_EQ(slip.sections[1].lines[4]->text(), QStringLiteral("KH trả lại=45.000"));
    ASSERT_TRUE(slip.products.has_value());
    EXPECT_EQ(slip.products->rows[0].position, QStringLiteral("1"));
    // Quantity 3.5 is filled up to two decimals.
    EXPECT_EQ(slip.products->rows[1].quantity, QStringLiteral("3,50"));

    const SessionSlip sheet =
        SessionSlip::sheet(summary(), dec("1740000"), QString(), QString(), lookupAppLocalizations(AppLanguage::Fr),
                           QStringLiteral("Quán Hương"), QString());
    EXPECT_EQ(sheet.locationName, QStringLiteral("Quán Hương"));
    EXPECT_FALSE(sheet.products.has_value());
    EXPECT_EQ(sheet.signatures.caption, QStringLiteral("(Signature)"));
    // The label follows the French localizations passed in, while the number keeps the format set
    // by the fixture.
    EXPECT_EQ(sheet.sections[1].lines[2]->text(), QStringLiteral("Retourner par client=45.000"));
    // The bold line is at index 4 here, against 5 on the thermal slip.
    EXPECT_TRUE(sheet.sections[0].lines[4]->bold);
}

TEST_F(SessionSlipTest, PrintsAtBothWidthsThroughTheNetwork) {
    struct Case {
        const char* name;
        PaperSize paper;
        bool products;
        int dots;
    };
    // A4 is accepted for a thermal slip and comes out 576 dots wide, the same as k80.
    const Case cases[] = {{"shift-slip-k58", PaperSize::k58, false, 384},
                          {"shift-slip-k80", PaperSize::k80, true, 576},
                          {"shift-slip-k80-no-store", PaperSize::a4, false, 576}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SessionProductLine> products;
        if (c.products) {
            products = {{QStringLiteral("Cà phê sữa đá"), dec("12")},
                        {QStringLiteral("Bánh mì thịt nướng đặc biệt thêm trứng ốp la và pa tê gan"), dec("1234567")}};
        }
        // The case name is also an input: the ending "no-store" leaves the store name empty. It
        // names the saved picture too, so renaming a case can change what it tests.
        const QString store = std::string_view(c.name).ends_with("no-store") ? QString() : QStringLiteral("Quán Hương");
        const SessionSlip slip = SessionSlip::thermal(summary(), dec("1740000"), QStringLiteral("Trần Thị Bình"),
                                                      QStringLiteral("05/03/2025 22:30:00"), vi(), store, products,
                                                      QStringLiteral("05/03/2025 07:04:09"));
        // The server must exist before sending, since its port is the target address.
        test::TcpCaptureServer printer;
        testing::waitForTask(
            sendBytesOverTcp(QStringLiteral("127.0.0.1"), printer.port(), buildSessionSlipBytes(slip, c.paper), vi()));
        // Fatal on failure, because first() below needs at least one captured job.
        ASSERT_TRUE(printer.waitForJobs(1));
        const test::DecodedEscPos decoded = test::decodeEscPos(printer.jobs().first());
        EXPECT_TRUE(decoded.error.isEmpty()) << decoded.error.toStdString();
        ASSERT_FALSE(decoded.raster.isNull());
        EXPECT_EQ(decoded.raster.width(), c.dots);
        EXPECT_EQ(decoded.cuts, 1);
        EXPECT_EQ(decoded.events.first(), QStringLiteral("init"));
        // Raster, three feeds, then the cut's own feeds and the cut.
        const qsizetype cut = decoded.events.lastIndexOf(QStringLiteral("cut"));
        // lastIndexOf gives -1 when no cut was decoded, and the case then stops here.
        ASSERT_GE(cut, 8);
        EXPECT_EQ(decoded.events.mid(cut - 8, 8), QStringList(8, QStringLiteral("lf")));
        // Eight feeds separate raster and cut. With the cut at index 10, the feeds are 2 to 9 and
        // the raster is 1.
        EXPECT_TRUE(decoded.events[cut - 9].startsWith(QStringLiteral("raster")));
        test::saveReceiptPng(decoded.raster, QString::fromLatin1(c.name));
    }
}

}  // namespace
}  // namespace vyk
