// The bank-transfer QR slip on a receipt printer at 127.0.0.1: decoded back
// at 32 and 48 characters; the messages when nothing can be printed.
#include <gtest/gtest.h>

#include <QPageSize>

#include "application/pay/dialogs/bank_qr_slip.h"
#include "hardware/printer/print_errors.h"
#include "hardware/printer/sheet_printer.h"
#include "pay_test_support.h"
#include "support/sheet_print_fakes.h"
#include "support/code_reader.h"
#include "support/escpos_decoder.h"
#include "support/pdf_tools.h"
#include "support/tcp_capture_server.h"
#include "support/test_values.h"

namespace vyk {
namespace {

using test::waitUntil;

// Builds a request whose static account is complete, so a test that wants a failure spoils just
// one field. The settings are optional because a till without any is a case of its own. The
// reference keeps its dots here, while the printed memo is expected without them:
// BL.261215.1.00001 becomes BL261215100001.
BankQrSlipRequest slipRequest(std::optional<PosSettings> settings) {
    BankQrSlipRequest request;
    request.settings = std::move(settings);
    request.params.bankBin = QStringLiteral("970436");
    request.params.bankAccountNumber = QStringLiteral("0011001234567");
    request.params.bankAccountName = QStringLiteral("CUA HANG DEMO");
    request.params.bankName = QStringLiteral("Vietcombank");
    request.reference = QStringLiteral("BL.261215.1.00001");
    request.amount = test::dec("95000");
    return request;
}

// The paper decides the route: k58 and k80 go over TCP to the given port, a4 and a5 go to the
// sheet printer's sink. The sheet tests therefore pass 9100 with no server listening on it.
PosSettings slipPrinterAt(quint16 port, PaperSize paper) {
    PosSettings settings;
    settings.printerTransport = PrinterTransport::tcp;
    settings.printerHost = QStringLiteral("127.0.0.1");
    settings.printerPort = port;
    settings.paperSize = paper;
    return settings;
}

TEST(BankQrSlipTest, PrintsTheStaticQrOnBothRollWidths) {
    // The result of the print is a translated message, so the language is pinned before comparing
    // it.
    test::LanguageScope english(QStringLiteral("en"));
    for (const auto& [paper, columns] : {std::pair{PaperSize::k58, 32}, std::pair{PaperSize::k80, 48}}) {
        SCOPED_TRACE(columns);
        // A fresh server for each width, so the first job it holds belongs to this pass and the
        // port differs from a job still closing.
        test::TcpCaptureServer printer;
        auto pending = test::start(printBankQrSlip(slipRequest(slipPrinterAt(printer.port(), paper))));
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 8000));
        EXPECT_EQ(*pending.value(), QStringLiteral("QR slip BL.261215.1.00001 printed"));
        // The task ending and the server having taken in the bytes are separate events, so the job
        // gets its own wait before front() is called.
        ASSERT_TRUE(waitUntil([&] { return !printer.jobs().isEmpty(); }, 5000));
        const test::DecodedEscPos slip = test::decodeEscPos(printer.jobs().front());
        EXPECT_TRUE(slip.error.isEmpty()) << slip.error.toStdString();
        ASSERT_EQ(slip.qrCodes.size(), 1);
        // Tag 00, length 02, value 01: the format indicator that opens an EMVCo payload.
        EXPECT_TRUE(slip.qrCodes[0].payload.startsWith("000201"));
        EXPECT_TRUE(slip.qrCodes[0].payload.contains("BL261215100001")) << "the memo is in the payload";
        const QString text = slip.grid(columns).join(u'\n');
        EXPECT_TRUE(text.contains(QStringLiteral("0011001234567")));
        EXPECT_TRUE(text.contains(QStringLiteral("BL261215100001")));
        // A row longer than the roll would wrap on paper, so each decoded row is held to 32 or 48
        // characters.
        for (const QString& line : slip.grid(columns)) EXPECT_LE(line.size(), columns) << line.toStdString();
    }
}

// With a payload supplied, the slip takes both the QR and the account text from the overrides; the
// emptied parameters prove that nothing falls back to the static account.
TEST(BankQrSlipTest, ADynamicPayloadPrintsWithItsOwnAccount) {
    test::TcpCaptureServer printer;
    BankQrSlipRequest request = slipRequest(slipPrinterAt(printer.port(), PaperSize::k80));
    request.params = SystemParams{};  // no static account needed with a payload
    request.qrDataOverride = QStringLiteral("00020101021238570010A000000727DEMO1");
    request.bankOverride = PaymentQrBank{QStringLiteral("0071000123456"), QStringLiteral("NGUYEN VAN CHU")};
    auto pending = test::start(printBankQrSlip(request));
    ASSERT_TRUE(waitUntil([&] { return pending.finished() && !printer.jobs().isEmpty(); }, 8000));
    const test::DecodedEscPos slip = test::decodeEscPos(printer.jobs().front());
    ASSERT_EQ(slip.qrCodes.size(), 1);
    // Compared whole, not by prefix: the payload must go through byte for byte, with no memo or
    // amount worked into it.
    EXPECT_EQ(slip.qrCodes[0].payload, QByteArray("00020101021238570010A000000727DEMO1"));
    EXPECT_TRUE(slip.grid(48).join(u'\n').contains(QStringLiteral("0071000123456")));
}

// Runs the same print call with sheet paper, then checks the captured PDF three ways: page size,
// extracted text, and the QR read back from a rendered picture. The static and dynamic cases share
// these checks and differ in the account and payload expected.
TEST(BankQrSlipTest, OnSheetPaperTheSlipIsOnePdfPageWithAReadableQr) {
    // Missing tools fail the test instead of skipping it, so a machine without them can't pass
    // unnoticed.
    ASSERT_TRUE(test::pdfToolsAvailable()) << "poppler-utils missing: run scripts/setup";
    ASSERT_TRUE(test::codeReaderAvailable()) << "zbarimg is not installed: run scripts/setup";
    test::LanguageScope english(QStringLiteral("en"));
    // The expected page size is listed beside the paper rather than worked out from it, so a wrong
    // mapping between the two shows up.
    struct Case {
        PaperSize paper;
        QPageSize::PageSizeId size;
        bool dynamic;
        const char* name;
    };
    const Case cases[] = {
        {PaperSize::a4, QPageSize::A4, false, "bank-qr-slip-a4"},
        {PaperSize::a5, QPageSize::A5, true, "bank-qr-slip-a5-dynamic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto capture = std::make_shared<test::CapturedPdfSink>();
        // The sink is set on the class, not on one printer, so it catches whatever is printed
        // until it is replaced.
        SheetPrinter::setSink(capture);
        BankQrSlipRequest request = slipRequest(slipPrinterAt(9100, c.paper));
        if (c.dynamic) {
            request.params = SystemParams{};
            request.qrDataOverride = QStringLiteral("00020101021238570010A000000727DEMO1");
            request.bankOverride = PaymentQrBank{QStringLiteral("0071000123456"), QStringLiteral("NGUYEN VAN CHU")};
        }
        auto pending = test::start(printBankQrSlip(request));
        // The outcome is kept in a variable so that the sink is put back before ASSERT_TRUE can
        // return. Asserting on the wait directly would leave this capture installed for later
        // tests.
        const bool done = waitUntil([&] { return pending.finished(); }, 8000);
        SheetPrinter::setSink(nullptr);
        ASSERT_TRUE(done);
        EXPECT_EQ(*pending.value(), QStringLiteral("QR slip BL.261215.1.00001 printed"));
        ASSERT_EQ(capture->pdfs.size(), 1);
        // The document name keeps the dots of the reference, unlike the memo inside the QR.
        EXPECT_EQ(capture->names, QStringList{QStringLiteral("QR_BL.261215.1.00001")});

        const QByteArray& pdf = capture->pdfs.front();
        const test::PdfInfo info = test::pdfInfo(pdf);
        EXPECT_EQ(info.pages, 1);
        // Qt gives the size in points, about 595 x 842 for A4; one point of tolerance absorbs
        // rounding in the PDF.
        const QSizeF expected = QPageSize(c.size).size(QPageSize::Point);
        EXPECT_NEAR(info.pageSize.width(), expected.width(), 1.0);
        EXPECT_NEAR(info.pageSize.height(), expected.height(), 1.0);

        const QString text = test::pdfText(pdf).simplified();
        EXPECT_TRUE(text.contains(QStringLiteral("ND: BL261215100001"))) << text.toStdString();
        // Either grouping mark passes, so the check holds whichever separator the slip uses for
        // thousands.
        EXPECT_TRUE(text.contains(QStringLiteral("95,000 d")) || text.contains(QStringLiteral("95.000 d")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(c.dynamic ? QStringLiteral("0071000123456") : QStringLiteral("0011001234567")))
            << text.toStdString();
        // The dynamic case has emptied parameters and an override of just an account and a name,
        // so no bank name is expected there.
        if (!c.dynamic) {
            EXPECT_TRUE(text.contains(QStringLiteral("Vietcombank"))) << text.toStdString();
        }

        const QList<QImage> pages = test::pdfPages(pdf, QString::fromLatin1(c.name), 200);
        ASSERT_EQ(pages.size(), 1);
        // Reading the code from the rendered page proves that the drawn QR can be scanned, which
        // the text checks can't show. Exactly one code must be found.
        const QStringList codes = test::readCodes(pages.first());
        ASSERT_EQ(codes.size(), 1) << codes.join(u',').toStdString();
        if (c.dynamic) {
            // zbarimg puts the symbol type before the data, hence the QR-Code: prefix.
            EXPECT_EQ(codes.front(), QStringLiteral("QR-Code:00020101021238570010A000000727DEMO1"));
        } else {
            EXPECT_TRUE(codes.front().startsWith(QStringLiteral("QR-Code:000201"))) << codes.front().toStdString();
            EXPECT_TRUE(codes.front().contains(QStringLiteral("0011001234567"))) << codes.front().toStdString();
            EXPECT_TRUE(codes.front().contains(QStringLiteral("BL261215100001"))) << codes.front().toStdString();
        }
    }
}

// Both refusals come back as the task's text, not as an exception, so the caller can show them as
// they are.
TEST(BankQrSlipTest, NothingToPrintWithoutAnAccountOrAPrinter) {
    test::LanguageScope english(QStringLiteral("en"));
    BankQrSlipRequest noBank = slipRequest(slipPrinterAt(9100, PaperSize::k80));
    // The printer settings are complete and the account number is still there: a missing bank BIN
    // alone is enough for this message.
    noBank.params.bankBin.clear();
    auto pending = test::start(printBankQrSlip(noBank));
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
    EXPECT_EQ(*pending.value(), QStringLiteral("No bank account configured. Ask an administrator to set one up."));

    PosSettings noHost = slipPrinterAt(9100, PaperSize::k80);
    noHost.printerHost.clear();
    // An empty host and no settings at all must give the same message. The account is valid in
    // both, so the printer is the sole reason for refusing.
    for (const std::optional<PosSettings>& settings : {std::optional(noHost), std::optional<PosSettings>()}) {
        auto unprinted = test::start(printBankQrSlip(slipRequest(settings)));
        ASSERT_TRUE(waitUntil([&] { return unprinted.finished(); }));
        EXPECT_EQ(*unprinted.value(),
                  QStringLiteral("No printer IP address entered. Enter an IP (e.g. 192.168.1.100) and try again."));
    }
}

TEST(BankQrSlipTest, OnSheetPaperAClosedPrintDialogGivesNoText) {
    test::LanguageScope english(QStringLiteral("en"));
    SheetPrinter::setSink(std::make_shared<test::ClosedPrintDialog>());
    // The sink stands for a dialog the user closed. That is neither success nor an error, so the
    // text is empty and the caller has nothing to announce.
    auto pending = test::start(printBankQrSlip(slipRequest(slipPrinterAt(9100, PaperSize::a4))));
    // Waits first and asserts after the sink is restored, so a timeout doesn't leave the closed
    // dialog in place for other tests.
    const bool done = waitUntil([&] { return pending.finished(); }, 8000);
    SheetPrinter::setSink(nullptr);
    ASSERT_TRUE(done);
    EXPECT_EQ(*pending.value(), QString());
}

}  // namespace
}  // namespace vyk
