// What a printed sale shows besides the document: the seller from the staff
// list, the member's points, and the A4/A5 invoice read back from its PDF.
#include <gtest/gtest.h>

#include <QPageLayout>
#include <stdexcept>

#include "../widgets/kit_test_support.h"
#include "application/pay/receipt_extras.h"
#include "core/receipt_texts.h"
#include "domain/sale/sale_document.h"
#include "support/pdf_tools.h"
#include "support/test_languages.h"

namespace vyk {
namespace {

// Checks the values filled in around a sale before it is printed, and the sheet invoice made from
// them. The seller and member points functions are coroutines that write into the document they
// are given, so each test starts one, waits until it has finished and then reads the document.
// Staff lists, points and printers are small callbacks that can be made to throw, which shows what
// is left in the document or reported when a source is offline. The sheet tests pass settings,
// store parameters and a sale to the invoice printer, then read the outcome, the message and the
// text of the PDF. This helper keeps account and store fixed, so cases differ only in the
// signed-in user.
Session receiptExtrasSession(const QString& userId, const QString& user, const QString& full) {
    Session session;
    session.accountId = QStringLiteral("A1");
    session.userId = userId;
    session.username = user;
    session.fullName = full;
    session.locationId = QStringLiteral("L1");
    session.locationName = QStringLiteral("Tạp hóa Minh Anh");
    return session;
}

// The third entry has a blank user name and no full name. Looking up U3 therefore finds a person
// but nothing to print, which forces the fallback to the signed-in user.
const std::vector<StaffUser> kReceiptStaff = {
    {.userId = QStringLiteral("U1"), .userName = QStringLiteral("quanly"), .fullName = QStringLiteral("Trần Thị Quản Lý")},
    {.userId = QStringLiteral("U2"), .userName = QStringLiteral("thungan"), .fullName = QStringLiteral("Lê Văn Thu Ngân")},
    {.userId = QStringLiteral("U3"), .userName = QStringLiteral("  "), .fullName = QString()},
};

TEST(ReceiptExtrasTest, TheSellerPrintedAndRecorded) {
    struct Case {
        const char* name;
        // What the document holds before the call: a name already chosen for printing and the
        // seller recorded with it.
        std::optional<QString> printed;
        std::optional<QString> sellerId;
        Session session;
        bool staffLoads;
        std::optional<QString> expected;
        std::optional<QString> expectedId;
    };
    // Has no full name of its own, so a full name in the result can only come from the staff list.
    const Session manager = receiptExtrasSession(QStringLiteral("U1"), QStringLiteral("quanly"), QString());
    // A printed name is kept unless it is just the user name: "Chị Hoa" stays although U9 is not
    // on the staff list, while "quanly" becomes the full name of U1. The seller may also be
    // recorded by user name, as with "thungan", which is found and stored back as U2. When the
    // name falls back to the signed-in user, the recorded id moves to U1 with it, so name and id
    // describe the same person.
    const Case cases[] = {
        {"a name picked earlier stays", QStringLiteral("Chị Hoa"), QStringLiteral("U9"), manager, true,
         QStringLiteral("Chị Hoa"), QStringLiteral("U9")},
        {"the counter operator's user name becomes the staff name", QStringLiteral("quanly"), QStringLiteral("U1"),
         manager, true, QStringLiteral("Trần Thị Quản Lý"), QStringLiteral("U1")},
        {"another seller id is looked up", std::nullopt, QStringLiteral("thungan"), manager, true,
         QStringLiteral("Lê Văn Thu Ngân"), QStringLiteral("U2")},
        {"a seller without a name falls to the signed-in user", std::nullopt, QStringLiteral("U3"), manager, true,
         QStringLiteral("Trần Thị Quản Lý"), QStringLiteral("U1")},
        {"no staff list: the session's full name",
         std::nullopt, std::nullopt,
         receiptExtrasSession(QStringLiteral("U1"), QStringLiteral("quanly"), QStringLiteral("Quản Lý Trần")), false,
         QStringLiteral("Quản Lý Trần"), QStringLiteral("U1")},
        {"no staff list, no full name: the user name", std::nullopt, std::nullopt, manager, false,
         QStringLiteral("quanly"), QStringLiteral("U1")},
    };
    for (const Case& c : cases) {
        SaleDocument document;
        document.id = QStringLiteral("S1");
        document.invoiceFullName = c.printed;
        document.updUser = c.sellerId;
        SalespersonSources sources;
        sources.session = c.session;
        // The list at hand is empty, so staff can only come from the loader below.
        sources.currentStaff = [] { return std::vector<StaffUser>{}; };
        // Copied into a plain bool so that the loader holds its own value rather than a reference
        // to the case.
        const bool loads = c.staffLoads;
        sources.loadStaff = [loads]() -> QCoro::Task<std::vector<StaffUser>> {
            // The failure must stay inside: the seller task still has to finish and give a name
            // taken from the session.
            if (!loads) throw std::runtime_error("staff offline");
            co_return kReceiptStaff;
        };
        auto pending = test::start(ensureSalesperson(sources, document));
        ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); })) << c.name;
        EXPECT_EQ(*pending.value(), c.expected) << c.name;
        EXPECT_EQ(document.invoiceFullName, c.expected) << c.name;
        // The id is checked next to the name because both are written by the same call and must
        // agree.
        EXPECT_EQ(document.updUser, c.expectedId) << c.name;
    }
}

TEST(ReceiptExtrasTest, MemberPointsAreFilledOnceForANamedCustomerAndAFailureLeavesThemUnset) {
    int asked = 0;
    bool fail = false;
    // Captures by reference, so the test can switch it to failing later and read the count after
    // each call. The count rises before the failure, so failed requests are counted too.
    MemberPointsBefore before = [&](QString customerId, QString documentId) -> QCoro::Task<std::int64_t> {
        ++asked;
        if (fail) throw std::runtime_error("offline");
        EXPECT_EQ(customerId, QStringLiteral("KH0006"));
        EXPECT_EQ(documentId, QStringLiteral("S1"));
        co_return 120;
    };
    SaleDocument member;
    member.id = QStringLiteral("S1");
    // The spaces are deliberate: the callback above expects the trimmed id.
    member.customerId = QStringLiteral(" KH0006 ");
    auto first = test::start(test::asDone(ensureMemberLoyaltyBalance(before, member)));
    ASSERT_TRUE(test::waitUntil([&] { return first.finished(); }));
    EXPECT_EQ(member.memberCurrentPoints, std::optional<std::int64_t>(120));
    auto again = test::start(test::asDone(ensureMemberLoyaltyBalance(before, member)));
    ASSERT_TRUE(test::waitUntil([&] { return again.finished(); }));
    EXPECT_EQ(asked, 1) << "points already known are kept";

    // A document without a customer must not cause a request, so the count stays at 1.
    SaleDocument walkIn;
    auto none = test::start(test::asDone(ensureMemberLoyaltyBalance(before, walkIn)));
    ASSERT_TRUE(test::waitUntil([&] { return none.finished(); }));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(walkIn.memberCurrentPoints);

    fail = true;
    SaleDocument offline = member;
    // The copy already carries 120 points. Without this reset they would be kept, nothing would be
    // asked, and the failing source would not be reached.
    offline.memberCurrentPoints.reset();
    auto failed = test::start(test::asDone(ensureMemberLoyaltyBalance(before, offline)));
    ASSERT_TRUE(test::waitUntil([&] { return failed.finished(); }));
    // A failed request leaves the points unset instead of storing zero, and the task still
    // finishes normally.
    EXPECT_FALSE(offline.memberCurrentPoints);
}

TEST(ReceiptExtrasTest, TheSheetQrReferenceAndWhenTheQrPrints) {
    SaleDocument document;
    document.id = QStringLiteral("ID-7");
    document.code = QStringLiteral("BL.240101.7.00012");
    document.amount = Decimal(95000);
    // The dots are dropped from the code, so the four parts run together as BL240101700012.
    EXPECT_EQ(sheetQrReference(document), QStringLiteral("BL240101700012"));
    SaleDocument uncoded = document;
    uncoded.code.reset();
    // Without a code the id takes its place under the same rule: the hyphen in ID-7 goes.
    EXPECT_EQ(sheetQrReference(uncoded), QStringLiteral("ID7"));

    SystemParams bank;
    bank.bankBin = QStringLiteral("970436");
    bank.bankAccountNumber = QStringLiteral("0071000123456");
    const std::optional<QString> qr = sheetPaymentQr(bank, document, false);
    ASSERT_TRUE(qr);
    // The QR text must carry the stripped reference, not the dotted code, and the amount as plain
    // digits without separators.
    EXPECT_TRUE(qr->contains(QStringLiteral("BL240101700012")));
    EXPECT_TRUE(qr->contains(QStringLiteral("95000")));
    EXPECT_FALSE(sheetPaymentQr(bank, document, true)) << "a deposit slip";
    EXPECT_FALSE(sheetPaymentQr(std::nullopt, document, false)) << "parameters not loaded";
    SystemParams noAccount = bank;
    // A single space counts as no account number, so no QR is made even though the bank is known.
    noAccount.bankAccountNumber = QStringLiteral(" ");
    EXPECT_FALSE(sheetPaymentQr(noAccount, document, false));
}

/// A sheet printer that keeps the PDF it was given, or refuses.
struct RecordingSheetPrinter {
    // Stays empty until a layout has run, so an empty value shows that nothing reached the
    // printer.
    QByteArray pdf;
    QString jobName;
    std::optional<QPageLayout> format;
    bool refuse = false;
    // The returned callback keeps a pointer to this object, so the printer must outlive the print
    // task. The refuse flag is read when printing starts, not when the callback is made.
    SheetPdfPrint print() {
        return [this](PosSettings, std::function<QByteArray(const QPageLayout&)> layout, QPageLayout page,
                      QString name) -> QCoro::Task<void> {
            // Refusing comes before the layout call, so a refused job leaves the earlier PDF,
            // format and name untouched.
            if (refuse) throw std::runtime_error("printer offline");
            // The PDF is laid out for the page handed to the printer, so its measured size shows
            // which paper was requested.
            pdf = layout(page);
            format = page;
            jobName = name;
            co_return;
        };
    }
};

// The figures agree with each other: 3 cans at 15000 give 45000 on the line, in the totals and as
// the amount paid. The code differs from the id, so a test can tell which of the two was printed.
SaleDocument receiptExtrasSheetSale() {
    SaleDocument document;
    document.id = QStringLiteral("S9");
    document.code = QStringLiteral("BL.261215.1.00007");
    document.customerName = QStringLiteral("Đặng Thị Sơn");
    SaleLine line;
    line.id = QStringLiteral("L1");
    line.productId = QStringLiteral("P1");
    line.productName = QStringLiteral("Bia Sài Gòn Xanh lon 330ml");
    line.quantity = Decimal(3);
    line.productPrice = Decimal(15000);
    line.price = Decimal(15000);
    line.amount = Decimal(45000);
    document.details.push_back(line);
    document.quantity = Decimal(3);
    document.totalAmount = Decimal(45000);
    document.amount = Decimal(45000);
    document.payAmount = Decimal(45000);
    return document;
}

TEST(ReceiptExtrasTest, TheA5InvoiceCarriesTheStoreTitleCodeAndLines) {
    // The message and the printed labels follow the application language, and the message is
    // compared in full.
    test::LanguageScope english(QStringLiteral("en"));
    RecordingSheetPrinter printer;
    SheetInvoiceFacts facts;
    facts.settings.paperSize = PaperSize::a5;
    facts.session = receiptExtrasSession(QStringLiteral("U1"), QStringLiteral("quanly"), QString());
    SystemParams params;
    params.receiptTitle = QStringLiteral("HÓA ĐƠN BÁN HÀNG");
    params.bankBin = QStringLiteral("970436");
    params.bankAccountNumber = QStringLiteral("0071000123456");
    facts.params = params;
    auto pending = test::start(printSheetInvoice(printer.print(), facts, receiptExtrasSheetSale()));
    ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); }));
    EXPECT_EQ(pending.value()->outcome, PrintOutcome::printed);
    EXPECT_EQ(pending.value()->message, QStringLiteral("Invoice BL.261215.1.00007 printed"));
    // The print job is named after the sale code, not after its id S9.
    EXPECT_EQ(printer.jobName, QStringLiteral("BL.261215.1.00007"));
    ASSERT_FALSE(printer.pdf.isEmpty());
    // The checks below read the PDF with external tools, so their absence is reported here with
    // its cause.
    ASSERT_TRUE(test::pdfToolsAvailable()) << "poppler-utils missing: scripts/setup installs it";
    const test::PdfInfo info = test::pdfInfo(printer.pdf);
    EXPECT_EQ(info.pages, 1);
    // A5 is 148 mm wide, and 148 / 25.4 × 72 gives about 419.5 points. The tolerance of one point
    // allows for rounding.
    EXPECT_NEAR(info.pageSize.width(), 419.5, 1.0) << "A5";
    const QString text = test::pdfText(printer.pdf);
    for (const QString& wanted : {QStringLiteral("Tạp hóa Minh Anh"), QStringLiteral("HÓA ĐƠN BÁN HÀNG"),
                                  QStringLiteral("BL.261215.1.00007"), QStringLiteral("Bia Sài Gòn Xanh lon 330ml")}) {
        // Case is ignored, so a layout that prints a name or title in capitals still passes.
        EXPECT_TRUE(text.contains(wanted, Qt::CaseInsensitive)) << wanted.toStdString() << "\n" << text.toStdString();
    }
    test::pdfPages(printer.pdf, QStringLiteral("pay_a5_invoice_en"));
}

TEST(ReceiptExtrasTest, SheetInvoiceOnRollPaperOrARefusingPrinter) {
    test::LanguageScope english(QStringLiteral("en"));
    RecordingSheetPrinter printer;
    SheetInvoiceFacts roll;
    roll.settings.paperSize = PaperSize::k80;
    auto notReady = test::start(printSheetInvoice(printer.print(), roll, receiptExtrasSheetSale()));
    ASSERT_TRUE(test::waitUntil([&] { return notReady.finished(); }));
    EXPECT_EQ(notReady.value()->outcome, PrintOutcome::notReady);
    EXPECT_EQ(notReady.value()->message, QStringLiteral("The current paper size is not A4/A5"));
    // Roll paper is turned down before any layout is made, so the printer has received nothing.
    EXPECT_TRUE(printer.pdf.isEmpty());

    printer.refuse = true;
    SheetInvoiceFacts a4;
    a4.settings.paperSize = PaperSize::a4;
    auto failed = test::start(printSheetInvoice(printer.print(), a4, receiptExtrasSheetSale()));
    ASSERT_TRUE(test::waitUntil([&] { return failed.finished(); }));
    EXPECT_EQ(failed.value()->outcome, PrintOutcome::failed);
    // The exception from the printer becomes a failed outcome, and its text is kept behind the
    // prefix so that the cashier can read the reason.
    EXPECT_TRUE(failed.value()->message.startsWith(QStringLiteral("Print error: "))) << failed.value()->message.toStdString();
    EXPECT_TRUE(failed.value()->message.contains(QStringLiteral("printer offline")));

    // The same A4 facts now print as an order slip. The message then names no sale code, and the
    // title comes from the language because no store parameters are set.
    a4.depositSlip = true;
    printer.refuse = false;
    auto slip = test::start(printSheetInvoice(printer.print(), a4, receiptExtrasSheetSale()));
    ASSERT_TRUE(test::waitUntil([&] { return slip.finished(); }));
    EXPECT_EQ(slip.value()->message, QStringLiteral("Order slip printed"));
    EXPECT_FALSE(sheetInvoiceOptions(a4, receiptExtrasSheetSale()).qrData) << "no payment QR on a deposit slip";
    EXPECT_EQ(sheetInvoiceOptions(a4, receiptExtrasSheetSale()).title, QStringLiteral("ORDER"));
}

// The A4/A5 order slip takes its title by the rule the roll slip and the
// print preview use: the store's own title unless empty or the built-in one.
TEST(ReceiptExtrasTest, TheSheetOrderSlipTitleFollowsTheRollSlipRule) {
    struct Case {
        const char* language;
        QString stored;
        QString printed;
    };
    // The built-in title is replaced in each language, Vietnamese included, where it becomes "ĐƠN
    // HÀNG". It is recognised even with spaces around it, and a title made only of spaces counts
    // as empty. A title of the store's own is printed unchanged, also when the language is
    // English.
    const std::vector<Case> cases = {
        {"en", QString(), QStringLiteral("ORDER")},
        {"en", QStringLiteral("HÓA ĐƠN BÁN LẺ"), QStringLiteral("ORDER")},
        {"vi", QStringLiteral("  HÓA ĐƠN BÁN LẺ "), QStringLiteral("ĐƠN HÀNG")},
        {"fr", QStringLiteral("HÓA ĐƠN BÁN LẺ"), QStringLiteral("COMMANDE")},
        {"fr", QStringLiteral("   "), QStringLiteral("COMMANDE")},
        {"en", QStringLiteral("PHIẾU ĐẶT HÀNG"), QStringLiteral("PHIẾU ĐẶT HÀNG")},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so each case starts from the language set before it.
        test::LanguageScope language(QString::fromLatin1(c.language));
        SheetInvoiceFacts facts;
        facts.settings.paperSize = PaperSize::a4;
        facts.depositSlip = true;
        SystemParams params;
        params.orderReceiptTitle = c.stored;
        facts.params = params;
        // A missing title turns into an empty string, which matches no case and fails the
        // comparison instead of throwing.
        const QString title = sheetInvoiceOptions(facts, receiptExtrasSheetSale()).title.value_or(QString());
        EXPECT_EQ(title, c.printed) << c.language << " " << c.stored.toStdString();
        // The default title is asked for while the language of the case is still active; outside
        // this scope it would come in another language.
        EXPECT_EQ(title, ReceiptTexts::orderTitle(c.stored, appL10n().orderSlipTitle())) << "one rule for every slip";
    }
    // The cases above check only the options. This part prints a slip to confirm that the chosen
    // title reaches the paper.
    test::LanguageScope english(QStringLiteral("en"));
    RecordingSheetPrinter printer;
    SheetInvoiceFacts facts;
    facts.settings.paperSize = PaperSize::a4;
    facts.depositSlip = true;
    SystemParams params;
    params.orderReceiptTitle = QStringLiteral("HÓA ĐƠN BÁN LẺ");
    facts.params = params;
    auto slip = test::start(printSheetInvoice(printer.print(), facts, receiptExtrasSheetSale()));
    ASSERT_TRUE(test::waitUntil([&] { return slip.finished(); }));
    ASSERT_TRUE(test::pdfToolsAvailable()) << "poppler-utils missing: scripts/setup installs it";
    const QString text = test::pdfText(printer.pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("ORDER"))) << text.toStdString();
    // The stored built-in title must be gone altogether, not merely printed next to the new one.
    EXPECT_FALSE(text.contains(QStringLiteral("BÁN LẺ"), Qt::CaseInsensitive)) << text.toStdString();
}

}  // namespace
}  // namespace vyk
