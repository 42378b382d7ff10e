/*
 * Tests what can be done with a listed sale: reopening it in the cart, reprinting it as a receipt
 * and printing it on sheets, plus the text content of such a sheet. The fixture supplies services
 * as lambdas over its own fields, so a test changes a field and the next call sees it. Results are
 * read back from the recording host, the cart and the captured receipts and sheets. One test
 * replaces the fake receipt sender with the real one and decodes the bytes that arrive over TCP.
 */
#include <gtest/gtest.h>

#include <QHostAddress>

#include "application/orders/order_actions.h"
#include "core/current_sale.h"
#include "hardware/wait_for_task.h"
#include "orders/orders_fakes.h"
#include "support/escpos_decoder.h"
#include "support/pdf_tools.h"
#include "support/tcp_capture_server.h"
#include "support/test_languages.h"

using namespace Qt::StringLiterals;

namespace vyk {

namespace {

using orders_test::ordersDocument;
using testing::waitForTask;

// Stands in for the page: messages, routes and questions are kept in order, and confirm answers at
// once with the preset value, so no test waits for a user.
class RecordingActionsHost final : public OrderActionsHost {
public:
    std::vector<QString> snacks;
    std::vector<QString> routes;
    std::vector<QString> questions;
    bool answer = true;
    bool isShown() const override { return true; }
    void snack(const QString& text) override { snacks.push_back(text); }
    void showProgress() override {}
    void hideProgress() override {}
    QCoro::Task<bool> confirm(QString, QString question, QString, QString) override {
        questions.push_back(question);
        co_return answer;
    }
    void go(const QString& route) override { routes.push_back(route); }
};

// The id is derived from the code, so two documents with the same code are the same sale to the
// cart. The amounts agree: 2 × 5000 gives the total of 10000, less 1000 reduction gives 9000,
// which is also the pre-tax amount.
SaleDocument actionsDocument(QString code, QString status = u"1"_s) {
    SaleDocument document = ordersDocument(u"doc-"_s + code, code, "2026-12-15T09:00:00", u"Đặng Văn Lâm"_s);
    document.dispStatus = std::move(status);
    SaleLine line;
    line.id = u"l1"_s;
    line.productName = u"Mì Hảo Hảo"_s;
    line.quantity = Decimal(2);
    line.price = Decimal(5000);
    line.amount = Decimal(9000);
    line.reductionAmount = Decimal(1000);
    document.details.push_back(line);
    document.totalAmount = Decimal(10000);
    document.amount = Decimal(9000);
    document.preTaxAmount = Decimal(9000);
    return document;
}

struct ActionsFixture : ::testing::Test {
    RecordingActionsHost host;
    std::optional<Session> session = orders_test::ordersSession();
    std::optional<PosSettings> settings = PosSettings{};
    CurrentSale cart{CurrentSale::Services{}};
    std::vector<ThermalReceiptRequest> receipts;
    // No value means the receipt was printed; a text is the message to show instead.
    std::optional<QString> receiptOutcome;
    std::vector<std::pair<QByteArray, QString>> sheets;
    bool sheetFails = false;

    // The lambdas capture the fixture, so the returned object must not outlive the test. Each
    // service reads its field when called, not when built.
    OrderActions actions() {
        OrderActions::Services services;
        services.session = [this] { return session; };
        services.settings = [this] { return settings; };
        services.params = [] { return std::optional<SystemParams>(); };
        services.copies = [] { return std::int64_t{1}; };
        services.cart = [this] { return &cart; };
        // A coroutine lambda keeps its captures in the function object, not in the coroutine
        // frame. The OrderActions object must therefore live until the task ends, which
        // waitForTask ensures.
        services.sendReceipt = [this](ThermalReceiptRequest request) -> QCoro::Task<std::optional<QString>> {
            receipts.push_back(request);
            co_return receiptOutcome;
        };
        services.printSheet = [this](PosSettings, PdfLayoutCallback layout, QPageLayout format,
                                     QString name) -> QCoro::Task<void> {
            // Thrown inside a coroutine, the error reaches the caller when the task is awaited, as
            // a failing printer's would.
            if (sheetFails) throw std::runtime_error("printer not installed");
            // The layout callback is run here, so the recorded bytes are the PDF that would have
            // been printed.
            sheets.emplace_back(layout(format), name);
            co_return;
        };
        services.texts = []() -> const AppLocalizations& { return test::en(); };
        return OrderActions(services, host);
    }
};

// Status "4" loads the sale to go on selling, while status "1" loads the same sale for editing.
TEST_F(ActionsFixture, ReopensAPausedInvoiceToSellAndOthersToEdit) {
    auto act = actions();
    waitForTask(act.reopen(actionsDocument(u"BL.4"_s, u"4"_s)));
    EXPECT_FALSE(cart.isEditing());
    EXPECT_EQ(cart.state().code, u"BL.4"_s);
    EXPECT_EQ(host.routes, (std::vector<QString>{u"/pos"_s}));
    // The cart now holds that sale: reopening it again asks nothing.
    waitForTask(act.reopen(actionsDocument(u"BL.4"_s, u"1"_s)));
    // Neither call asked: the cart was empty at first, and the second document has the id already
    // in the cart.
    EXPECT_TRUE(host.questions.empty());
    EXPECT_TRUE(cart.isEditing());
}

TEST_F(ActionsFixture, ReopenWithoutLinesDoesNothing) {
    SaleDocument bare = actionsDocument(u"DH.1"_s);
    bare.details.clear();
    EXPECT_FALSE(OrderActions::canReopen(bare));
    auto act = actions();
    // reopen checks for lines itself, so calling it without asking canReopen first still leaves
    // the cart and the route alone.
    waitForTask(act.reopen(bare));
    EXPECT_TRUE(host.routes.empty());
    EXPECT_NE(cart.state().code, u"DH.1"_s);
}

TEST_F(ActionsFixture, ReopenAsksBeforeReplacingAnotherSalesLines) {
    SaleDocument other = actionsDocument(u"BL.9"_s);
    // A different id makes the cart's content another sale, which is what triggers the question.
    other.id = u"in-cart"_s;
    cart.load(other, false);
    auto act = actions();
    host.answer = false;
    waitForTask(act.reopen(actionsDocument(u"BL.1"_s)));
    ASSERT_EQ(host.questions.size(), 1u);
    // The question names the sale about to be opened, not the one that would be replaced.
    EXPECT_TRUE(host.questions[0].contains(u"BL.1"_s));
    EXPECT_EQ(cart.state().id, u"in-cart"_s);
    EXPECT_TRUE(host.routes.empty());

    // The earlier refusal changed nothing, so the same request can be repeated; with a yes it
    // replaces the lines and goes to the sale page.
    host.answer = true;
    waitForTask(act.reopen(actionsDocument(u"BL.1"_s)));
    EXPECT_EQ(cart.state().code, u"BL.1"_s);
    EXPECT_EQ(host.routes, (std::vector<QString>{u"/pos"_s}));
}

// Without settings the paper size is unknown too, so the reprint stops with a message before
// choosing a printer.
TEST_F(ActionsFixture, ReprintWithoutSettingsSaysSo) {
    settings.reset();
    auto act = actions();
    waitForTask(act.reprint(actionsDocument(u"BL.1"_s)));
    EXPECT_EQ(host.snacks, (std::vector<QString>{u"Printer settings not loaded yet"_s}));
    EXPECT_TRUE(receipts.empty());
}

TEST_F(ActionsFixture, ReprintNamesTheSessionsSellerAndStoreWithoutDrawerOrPoints) {
    // Turned on so that the false expected below must come from the reprint itself and not from a
    // default.
    settings->openDrawer = true;
    auto act = actions();
    waitForTask(act.reprint(actionsDocument(u"BL.1"_s)));
    ASSERT_EQ(receipts.size(), 1u);
    const ThermalReceiptRequest& request = receipts[0];
    EXPECT_EQ(request.employeeName, u"Thu Ngân"_s);
    EXPECT_EQ(request.document.invoiceFullName, u"Thu Ngân"_s);
    EXPECT_EQ(request.storeName, u"Tạp hóa Minh Anh"_s);
    EXPECT_FALSE(request.openDrawer);
    EXPECT_FALSE(request.showLoyalty);
    EXPECT_FALSE(request.provisional);
    EXPECT_EQ(host.snacks, (std::vector<QString>{u"Invoice reprinted"_s}));

    receiptOutcome = u"Printer not configured"_s;
    // A text returned by the sender is shown unchanged in place of the success message.
    waitForTask(act.reprint(actionsDocument(u"BL.1"_s)));
    EXPECT_EQ(host.snacks.back(), u"Printer not configured"_s);
}

// On A4 the same reprint call goes through printSheet, with the code as the name of the print job.
// Success stays silent there, unlike on receipt paper.
TEST_F(ActionsFixture, ReprintOnA4PaperPrintsTheSheetWithoutAMessage) {
    settings->paperSize = PaperSize::a4;
    auto act = actions();
    waitForTask(act.reprint(actionsDocument(u"BL.260101.A4"_s)));
    EXPECT_TRUE(receipts.empty());
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].second, u"BL.260101.A4"_s);
    EXPECT_TRUE(host.snacks.empty());
    // Asserted rather than skipped: without the tools the PDF text below could not be read.
    ASSERT_TRUE(test::pdfToolsAvailable()) << "poppler-utils missing: scripts/setup installs it";
    EXPECT_TRUE(test::pdfText(sheets[0].first).contains(u"BL.260101.A4"_s));
}

// The exception must not escape the task; its text follows "PDF error: " in the message.
TEST_F(ActionsFixture, SheetPrintingFailureShowsThePdfError) {
    sheetFails = true;
    auto act = actions();
    waitForTask(act.printOnSheets(actionsDocument(u"BL.1"_s), true));
    EXPECT_EQ(host.snacks, (std::vector<QString>{u"PDF error: printer not installed"_s}));
}

TEST_F(ActionsFixture, ReprintReachesTheReceiptPrinterWithoutKickingTheDrawer) {
    // Port 0 lets the system pick a free port, so the settings take the number from the listening
    // server.
    test::TcpCaptureServer printer(QHostAddress::LocalHost, 0);
    ASSERT_TRUE(printer.isListening());
    settings->printerHost = u"127.0.0.1"_s;
    settings->printerPort = printer.port();
    settings->openDrawer = true;
    OrderActions::Services services;
    services.session = [this] { return session; };
    services.settings = [this] { return settings; };
    services.copies = [] { return std::int64_t{1}; };
    // The real sender is used here. The services for system parameters, cart and sheets stay
    // unset, as a receipt reprint works without them.
    services.sendReceipt = [](ThermalReceiptRequest request) { return sendThermalReceipt(std::move(request)); };
    services.texts = []() -> const AppLocalizations& { return test::en(); };
    OrderActions act(services, host);
    waitForTask(act.reprint(actionsDocument(u"BL.1"_s)));
    // The bytes arrive on the server separately from the end of the task, so the test waits for
    // the job before taking the first one.
    ASSERT_TRUE(printer.waitForJobs(1));
    const test::DecodedEscPos decoded = test::decodeEscPos(printer.jobs().front());
    EXPECT_TRUE(decoded.error.isEmpty()) << decoded.error.toStdString();
    // The settings ask for the drawer, yet the bytes contain no kick. One copy also means exactly
    // one cut.
    EXPECT_EQ(decoded.drawerKicks, 0);
    EXPECT_EQ(decoded.cuts, 1);
    EXPECT_FALSE(decoded.raster.isNull());
    EXPECT_EQ(host.snacks, (std::vector<QString>{u"Invoice reprinted"_s}));
}

TEST(OrderSheetContent, LinesTotalsAndTheMissingLinesText) {
    SaleDocument document = actionsDocument(u"BL.1"_s);
    // A tax of zero still produces the GST row in the labels below.
    document.taxAmount = Decimal(0);
    const OrderSheetContent content = OrderSheetContent::of(document, test::en());
    EXPECT_EQ(content.title, u"BL.1"_s);
    EXPECT_TRUE(content.subtitle.startsWith(u"Đặng Văn Lâm · "_s));
    ASSERT_EQ(content.lines.size(), 1u);
    EXPECT_TRUE(content.lines[0].detail.startsWith(u"2 × "_s));
    EXPECT_TRUE(content.lines[0].detail.contains(u"  (-"_s));
    EXPECT_TRUE(content.lines[0].amount.endsWith(u" đ"_s));
    std::vector<QString> labels;
    for (const auto& total : content.totals) labels.push_back(total.label);
    // Amount equals pre-tax plus tax: no surcharge row.
    EXPECT_EQ(labels, (std::vector<QString>{u"Total Amount"_s, u"Product reduction"_s, u"GST"_s,
                                            u"Total quantity"_s}));
    EXPECT_EQ(content.totals.back().value, u"2"_s);
    EXPECT_FALSE(content.missingLines);

    document.amount = Decimal(9500);
    const OrderSheetContent surcharged = OrderSheetContent::of(document, test::en());
    // 9500 exceeds pre-tax plus tax (9000 + 0) by 500, so a surcharge row appears between GST and
    // the total quantity.
    EXPECT_EQ(surcharged.totals[3].label, u"Surcharge"_s);

    document.details.clear();
    // Without lines the sheet shows an explanation and drops all totals, although the document
    // still has its amounts.
    const OrderSheetContent bare = OrderSheetContent::of(document, test::vi());
    EXPECT_EQ(bare.missingLines, u"Không tải được chi tiết dòng hàng từ máy chủ."_s);
    EXPECT_TRUE(bare.totals.empty());
}

}  // namespace

}  // namespace vyk
