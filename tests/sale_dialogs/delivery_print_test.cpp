// The delivery dialog's prints on a receipt printer at 127.0.0.1, decoded
// back at 32 and 48 characters, and the answers when nothing can print.
#include <gtest/gtest.h>

#include "application/delivery/delivery_dialog_state.h"
#include "application/delivery/delivery_print.h"
#include "domain/sale/sale_line.h"
#include "hardware/printer/print_errors.h"
#include "hardware/printer/sheet_printer.h"
#include "support/sheet_print_fakes.h"
#include "support/escpos_decoder.h"
#include "support/tcp_capture_server.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

using test::waitUntil;

// Sets both an id (O1) and a code, so a test can drop the code and see what takes its place. The
// Vietnamese names let the slip tests see how accented text comes out on paper.
SaleDocument deliveryOrder() {
    SaleDocument order;
    order.id = QStringLiteral("O1");
    order.code = QStringLiteral("DH.261215.1.00007");
    order.customerName = QStringLiteral("Nguyễn Quốc Hà");
    order.customerPhone = QStringLiteral("0901 000 111");
    SaleLine line;
    line.id = QStringLiteral("l1");
    line.productName = QStringLiteral("Gói quà");
    line.unitName = QStringLiteral("lần");
    line.quantity = Decimal(2);
    order.details = {line};
    order.quantity = Decimal(2);
    return order;
}

// Fills in a complete TCP printer setup, so a test varies the port and the paper and then clears
// what it wants absent. A context built without this helper has no settings assigned, which is the
// other case the tests need.
DeliveryPrintContext deliveryPrinterAt(quint16 port, PaperSize paper) {
    PosSettings settings;
    settings.printerTransport = PrinterTransport::tcp;
    settings.printerHost = QStringLiteral("127.0.0.1");
    settings.printerPort = port;
    settings.paperSize = paper;
    settings.storeName = QStringLiteral("Tạp hóa Minh Anh");
    DeliveryPrintContext context;
    context.settings = settings;
    return context;
}

// The phone carries a blank at each end on purpose: the slip must show it trimmed. The name is
// left to the caller, so padding or control characters can be tried there too.
DeliveryRecipient deliveryTo(const QString& name) {
    return DeliveryRecipient{name, QStringLiteral(" 0909 123 456 "), QStringLiteral("12 Lê Lợi"),
                             DateTime::fromQDateTime(QDateTime(QDate(2026, 12, 16), QTime(17, 30)))};
}

// Runs the same slip through both roll widths. The width shows in three ways: the length of the
// dashed rule, the longest row, and the single cut at the end.
TEST(DeliveryPrintTest, TheSlipFitsBothRollWidths) {
    test::LanguageScope english(QStringLiteral("en"));
    for (const auto& [paper, columns] : {std::pair{PaperSize::k58, 32}, std::pair{PaperSize::k80, 48}}) {
        SCOPED_TRACE(columns);
        // A new server for each width, so jobs().front() is the slip of this pass and not the one
        // before.
        test::TcpCaptureServer printer;
        auto pending = test::start(printDeliverySlip(deliveryPrinterAt(printer.port(), paper), deliveryOrder(),
                                                     deliveryTo(QStringLiteral(" Quốc Hà "))));
        // An ASSERT, because the next line reads the task's value, which is there only once the
        // task has finished.
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 8000));
        EXPECT_EQ(*pending.value(), QStringLiteral("Delivery slip printed"));
        // The sender can finish before the server has taken in the bytes, so the job is awaited
        // separately. Without this, front() could be called on an empty list.
        ASSERT_TRUE(printer.waitForJobs(1));
        const test::DecodedEscPos slip = test::decodeEscPos(printer.jobs().front());
        EXPECT_TRUE(slip.error.isEmpty()) << slip.error.toStdString();
        const QStringList grid = slip.grid(columns);
        // Rows are joined with line breaks so that a run of dashes cannot seem to continue from
        // one row into the next.
        const QString text = grid.join(u'\n');
        EXPECT_TRUE(text.contains(QString(columns, u'-'))) << "a rule as wide as the roll";
        // Together with the check above this pins the rule's length: at 32 columns a run of 32
        // dashes is found and a run of 33 is not.
        EXPECT_FALSE(text.contains(QString(columns + 1, u'-')));
        // The name went in as " Quốc Hà ": the outer blanks are gone, the inner one stays, and the
        // letters have lost their accents.
        EXPECT_TRUE(text.contains(QStringLiteral("Receiver: Quoc Ha"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Phone: 0909 123 456"))) << "trimmed";
        EXPECT_TRUE(text.contains(QStringLiteral("DH.261215.1.00007")));
        for (const QString& line : grid) EXPECT_LE(line.size(), columns) << line.toStdString();
        EXPECT_EQ(slip.cuts, 1);
    }
}

// Prints one slip with plain fields and one with control characters in the name and address, then
// compares the raw bytes. The slip's own commands use ESC and GS as well, so their number cannot
// be expected to be zero; it has to equal that of the plain slip.
TEST(DeliveryPrintTest, ControlBytesTypedInTheFieldsNeverReachThePrinter) {
    test::LanguageScope english(QStringLiteral("en"));
    // Each slip has its own server, because both prints run at once and their jobs must not be
    // mixed up.
    test::TcpCaptureServer clean;
    test::TcpCaptureServer typed;
    auto plain = test::start(printDeliverySlip(deliveryPrinterAt(clean.port(), PaperSize::k80), deliveryOrder(),
                                               deliveryTo(QStringLiteral("An B"))));
    // ESC i is a cut, ESC p a drawer kick: typed or pasted, they print as blanks.
    DeliveryRecipient hostile = deliveryTo(QString());
    hostile.recipient = QStringLiteral("An") + QChar(0x1B) + QStringLiteral("B");
    // GS followed by V is the ESC/POS paper cut. If the byte passed through, the GS count would
    // differ from the plain slip's.
    hostile.address = QStringLiteral("12 Lê Lợi") + QChar(0x1D) + QStringLiteral("V") + QChar(0x7F);
    auto escaped = test::start(printDeliverySlip(deliveryPrinterAt(typed.port(), PaperSize::k80), deliveryOrder(), hostile));
    ASSERT_TRUE(waitUntil([&] { return plain.finished() && escaped.finished(); }, 8000));
    ASSERT_TRUE(clean.waitForJobs(1));
    ASSERT_TRUE(typed.waitForJobs(1));
    EXPECT_EQ(typed.jobs().front().count('\x1b'), clean.jobs().front().count('\x1b'));
    EXPECT_EQ(typed.jobs().front().count('\x1d'), clean.jobs().front().count('\x1d'));
    // DEL is compared with zero rather than with the plain slip: no part of the job may contain
    // it.
    EXPECT_EQ(typed.jobs().front().count('\x7f'), 0);
    const test::DecodedEscPos slip = test::decodeEscPos(typed.jobs().front());
    EXPECT_EQ(slip.cuts, 1);
    // The ESC between "An" and "B" became one blank, so the name reads like the plain slip's. Had
    // the byte just been dropped, it would read "AnB".
    EXPECT_TRUE(slip.grid(48).join(u'\n').contains(QStringLiteral("Receiver: An B")));
}

// The order goes through printDeliveryOrder, not the slip, and takes no recipient. The heading
// tells the two printouts apart.
TEST(DeliveryPrintTest, TheOrderPrintsAsAProvisionalBill) {
    test::LanguageScope english(QStringLiteral("en"));
    test::TcpCaptureServer printer;
    auto pending = test::start(printDeliveryOrder(deliveryPrinterAt(printer.port(), PaperSize::k58), deliveryOrder()));
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 8000));
    EXPECT_EQ(*pending.value(), QStringLiteral("Order printed"));
    ASSERT_TRUE(printer.waitForJobs(1));
    const QString text = test::decodeEscPos(printer.jobs().front()).grid(32).join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("PROVISIONAL BILL"))) << text.toStdString();
}

// Two ways of having no printer, settings not assigned and a host left empty, must give the same
// message for the slip and for the order. The task still finishes with a text; it does not hang or
// throw.
TEST(DeliveryPrintTest, NothingPrintsWithoutSettingsOrPrinter) {
    test::LanguageScope english(QStringLiteral("en"));
    const QString noPrinter = QStringLiteral("Thermal printer not configured (Settings)");
    DeliveryPrintContext loading;
    DeliveryPrintContext noHost = deliveryPrinterAt(9100, PaperSize::k80);
    // The transport and port stay set, so the empty host alone must be enough to count as not
    // configured.
    noHost.settings->printerHost.clear();
    for (const DeliveryPrintContext& context : {loading, noHost}) {
        auto slip = test::start(printDeliverySlip(context, deliveryOrder(), deliveryTo(QStringLiteral("A"))));
        auto order = test::start(printDeliveryOrder(context, deliveryOrder()));
        ASSERT_TRUE(waitUntil([&] { return slip.finished() && order.finished(); }));
        EXPECT_EQ(*slip.value(), noPrinter);
        EXPECT_EQ(*order.value(), noPrinter);
    }
}

// A connection that fails must come back as a message in the task's value. Only the prefix is
// compared, since the rest depends on the error met.
TEST(DeliveryPrintTest, AnUnpluggedPrinterAnswersThePrintError) {
    test::LanguageScope english(QStringLiteral("en"));
    auto pending = test::start(printDeliverySlip(deliveryPrinterAt(test::TcpCaptureServer::closedPort(), PaperSize::k80),
                                                 deliveryOrder(), deliveryTo(QStringLiteral("A"))));
    // The limit is longer than in the other tests because a refused or timed-out connection can
    // take a while to be reported.
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 15000));
    EXPECT_TRUE(pending.value()->startsWith(QStringLiteral("Print error: "))) << pending.value()->toStdString();
}

// On A4 and A5 the documents go to the SheetPrinter's sink as PDFs, although the settings still
// name a TCP printer. The capturing sink keeps each PDF with its name.
TEST(DeliveryPrintTest, OnSheetPaperBothPrintAsPdfNamedAfterTheOrder) {
    test::LanguageScope english(QStringLiteral("en"));
    auto capture = std::make_shared<test::CapturedPdfSink>();
    SheetPrinter::setSink(capture);
    auto slip = test::start(printDeliverySlip(deliveryPrinterAt(9100, PaperSize::a5), deliveryOrder(),
                                              deliveryTo(QStringLiteral("Quốc Hà"))));
    SaleDocument uncoded = deliveryOrder();
    // Without a code the document name has to fall back to the order's id, here O1.
    uncoded.code.reset();
    auto order = test::start(printDeliveryOrder(deliveryPrinterAt(9100, PaperSize::a4), uncoded));
    // The result is kept instead of asserted at once. The sink is shared by the whole process, and
    // a failing ASSERT would return before it was reset, leaving it in place for later tests.
    const bool done = waitUntil([&] { return slip.finished() && order.finished(); }, 8000);
    SheetPrinter::setSink(nullptr);
    ASSERT_TRUE(done);
    EXPECT_EQ(*slip.value(), QStringLiteral("Delivery slip printed"));
    EXPECT_EQ(*order.value(), QStringLiteral("Order printed"));
    // The names come in the order the prints were started: the slip under its code, then the
    // uncoded order under its id.
    EXPECT_EQ(capture->names, (QStringList{QStringLiteral("DH.261215.1.00007"), QStringLiteral("O1")}));
    ASSERT_EQ(capture->pdfs.size(), 2);
    // A PDF begins with this marker, so an empty or foreign document would fail here.
    for (const QByteArray& pdf : capture->pdfs) EXPECT_TRUE(pdf.startsWith("%PDF"));
}

// Closing the print dialog is neither a success nor an error: both tasks finish with an empty
// text, so there is no message to show.
TEST(DeliveryPrintTest, OnSheetPaperAClosedPrintDialogGivesNoText) {
    test::LanguageScope english(QStringLiteral("en"));
    SheetPrinter::setSink(std::make_shared<test::ClosedPrintDialog>());
    auto slip = test::start(printDeliverySlip(deliveryPrinterAt(9100, PaperSize::a4), deliveryOrder(),
                                              deliveryTo(QStringLiteral("Quốc Hà"))));
    auto order = test::start(printDeliveryOrder(deliveryPrinterAt(9100, PaperSize::a5), deliveryOrder()));
    const bool done = waitUntil([&] { return slip.finished() && order.finished(); }, 8000);
    // Reset before the ASSERT, for the same reason as in the test above.
    SheetPrinter::setSink(nullptr);
    ASSERT_TRUE(done);
    // QString() also equals an empty text that is not null, so either form passes.
    EXPECT_EQ(*slip.value(), QString());
    EXPECT_EQ(*order.value(), QString());
}

}  // namespace
}  // namespace vyk
