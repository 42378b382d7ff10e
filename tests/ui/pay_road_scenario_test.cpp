// The pay road end to end: the application root on a temporary database,
// signed in on the demo store as the manager with a shift open, the pay
// flow over the real cart and services, every dialog answered by keys, and
// the receipts sent to a capture printer and decoded to PNG.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include "application/pay/order_placement.h"
#include "application/providers/cart_providers.h"
#include "application/providers/counter_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/sale_completion_providers.h"
#include "application/providers/sale_state_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/shell_providers.h"
#include "application/sale/sale_pay_flow.h"
#include "core/app_log.h"
#include "core/counter/counter_operator_notifier.h"
#include "core/current_sale.h"
#include "core/log_test_support.h"
#include "core/money_format.h"
#include "core/pos_settings_notifier.h"
#include "core/transaction_code_generator.h"
#include "core/work_session_controller.h"
#include "data/local/pos_database.h"
#include "data/local/result_row.h"
#include "data/remote/order_json_dto.h"
#include "domain/counter/counter_operator.h"
#include "domain/gateway/invoice_gateway.h"
#include "domain/shift/session_summary.h"
#include "domain/json.h"
#include "support/code_reader.h"
#include "support/demo/demo_store.h"
#include "support/demo_beer_can.h"
#include "support/escpos_decoder.h"
#include "support/fake_web_service.h"
#include "support/page_sale_host.h"
#include "support/tcp_capture_server.h"
#include "ui/app_root.h"
#include "ui/app_router.h"
#include "ui/screens/location/location_card.h"
#include "ui/screens/location/location_select_screen.h"
#include "ui/screens/login/login_screen.h"
#include "ui/screens/pos/widget_sale_completion.h"
#include "ui/shell_test_support.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/v1_text_input.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

Json payRoadSeed() {
    Json seed = test::DemoStore::builtInSeed();
    // The receipts carry their code as a barcode, which a reader that is not
    // ours reads back.
    Json param = Json::object();
    param["param_name"] = "SP_PRINT_INVOICE_BARCODE";
    param["param_value"] = "1";
    seed["params"].push_back(param);
    // The debt sale's receipt shows the customer's debt before and after.
    param["param_name"] = "SP_PRINT_CUSTOMER_LOAN";
    seed["params"].push_back(param);
    return seed;
}

/// Saves a receipt under build/<preset>/receipts/pay/<name>.png.
void savePayReceipt(const QImage& image, const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/../receipts/pay"));
    dir.mkpath(QStringLiteral("."));
    EXPECT_TRUE(image.save(dir.absoluteFilePath(name + QStringLiteral(".png")), "PNG")) << name.toStdString();
}

class PayRoadScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppLog::install(sink);
        // What the application's entry installs: the pay steps with their dialogs.
        installWidgetSaleCompletion();
        store = std::make_unique<test::DemoStore>(service, payRoadSeed());
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
    }
    void TearDown() override {
        root.reset();
        AppLog::reset();
    }

    QString path() const { return root->router() ? root->router()->currentPath() : QString(); }

    /// Starts the application, signs in as `user`, picks the shop and opens
    /// the shift; the sale page.
    QWidget* openTheShopAs(const QString& user) {
        root = test::startShownRoot({QStringLiteral("--api-base=") + store->baseUrl()}, database, neighbours);
        if (!test::signInAndPickStore(*root, user, store->signIn().password, store->signIn().domain,
                                      [](const LocationInfo& shop) { return shop.locationType == QLatin1String("1"); }))
            return nullptr;
        EXPECT_TRUE(test::waitUntil([&] { return path() == QLatin1String("/pos"); }, 15000));
        test::takeTheCounter(*root);
        return test::openShiftByKeys(root.get());
    }
    /// The manager at the counter with the keys this scenario needs.
    void managerAtTheCounter() {
        root->container()->read(counterOperatorNotifierProvider)
            .set(CounterOperator{QStringLiteral("2024120500020000002"), QStringLiteral("quanly"),
                                 QStringLiteral("Trần Thị Quản Lý"), {QStringLiteral("Quản lý")},
                                 {QStringLiteral("counter.sell"), QStringLiteral("counter.return")}});
        test::pump();
    }
    void printTo(quint16 port) { ASSERT_TRUE(test::receiptsToCapturePrinter(*root->container(), port)); }
    CurrentSale& cart() { return root->container()->read(currentSaleProvider); }
    void addBeer(int cans) {
        cart().addProduct(test::demoBeerCan(QStringLiteral("2024120500050000001"), QStringLiteral("SP00001"),
                                            QStringLiteral("Bia Sài Gòn Xanh lon 330ml"), 15000),
                          false, Decimal(cans));
    }
    void addSpecial(int cans) {
        cart().addProduct(test::demoBeerCan(QStringLiteral("2024120500050000002"), QStringLiteral("SP00002"),
                                            QStringLiteral("Bia Sài Gòn Special lon 330ml"), 17000),
                          false, Decimal(cans));
    }
    void setCustomer(const QString& id, const QString& code, const QString& name) {
        CurrentSale::CustomerChoice choice;
        choice.customerId = id;
        choice.customerCode = code;
        choice.customerName = name;
        choice.customerCategoryId = QStringLiteral("1");
        cart().setCustomer(choice);
    }
    /// The visible widget of that object name inside the window, if any.
    QWidget* shown(const QString& name) { return test::shownChild(root->window(), name); }
    bool waitShown(const QString& name, int limitMs = 10000) {
        return test::waitShownChild(root->window(), name, limitMs);
    }
    void typeDigits(const QString& digits) {
        for (QChar c : digits) test::pressFocused(c.unicode(), Qt::NoModifier, QString(c));
    }
    /// Focuses the dialog button and presses Space on it.
    void pressButton(const QString& name) { test::pressShownButton(root->window(), name); }
    QString storedCode(const QString& id) { return test::storedOrderCode(*database, id); }
    int ordersOnStore(const QString& code) {
        int count = 0;
        for (const Json& order : store->orders()) {
            if (json::textOr(json::member(order, "order_code")) == code) ++count;
        }
        return count;
    }
    /// The document as this terminal stored it.
    std::optional<SaleDocument> storedDocument(const QString& id) {
        const auto rows =
            database->rawSelect(QStringLiteral("SELECT payload FROM orders WHERE order_id = ?"), {id});
        if (rows.empty()) return std::nullopt;
        return OrderJsonDto::decode(rows.front().text(u"payload").value_or(QString()));
    }
    int invoicesOnStore(const QString& code) {
        int count = 0;
        for (const Json& invoice : store->invoices()) {
            if (json::textOr(json::member(invoice, "invoice_code")) == code) ++count;
        }
        return count;
    }
    /// Waits for the printed job whose raster carries `code` as its barcode,
    /// saves it as receipts/pay/<name>.png and answers whether it came.
    bool receiptWithCode(const QString& code, const QString& name) {
        const QString wanted = QStringLiteral("CODE-128:") + code;
        int checked = 0;
        return test::waitUntil([&] {
            for (; checked < printer.jobs().size(); ++checked) {
                const test::DecodedEscPos job = test::decodeEscPos(printer.jobs()[checked]);
                if (job.raster.isNull() || !test::readCodes(job.raster).contains(wanted)) continue;
                savePayReceipt(job.raster, name);
                return true;
            }
            return false;
        }, 10000);
    }
    /// A snack bar that says the sale was paid, in either language.
    static bool saysPaid(const QString& text) {
        return text.startsWith(QStringLiteral("Paid")) || text.startsWith(QStringLiteral("Đã thanh toán"));
    }
    QStringList logLines() {
        AppLog::flush();
        test::pump();
        return sink->lines();
    }

    QTemporaryDir dir;
    std::shared_ptr<testing::CapturingLogSink> sink = std::make_shared<testing::CapturingLogSink>();
    test::FakeWebService service;
    std::unique_ptr<test::DemoStore> store;
    std::shared_ptr<db::PosDatabase> database;
    test::RecordingNeighbours neighbours;
    std::unique_ptr<AppRoot> root;
    test::TcpCaptureServer printer;
    test::LanguageScope english{QStringLiteral("en")};
};

TEST_F(PayRoadScenarioTest, CashThenDebtWithinAndBeyondTheLimitEachOnTheStoreOnceWithItsReceipt) {
    QWidget* page = openTheShopAs(QStringLiteral("quanly"));
    ASSERT_NE(page, nullptr);
    printTo(printer.port());
    managerAtTheCounter();
    test::PageSaleHost host(page, SaleScreenKind::normal);
    SalePayFlow flow(salePayServicesOf(*root->container()));

    // Cash, paid and printed by keys.
    addBeer(2);
    addSpecial(1);
    const QString cashId = cart().state().id;
    auto cash = test::start(test::asDone(flow.payFlow(host, PaymentMethod::cash)));
    ASSERT_TRUE(waitShown(QStringLiteral("payAmountField")))
        << "finished=" << cash.finished() << " snack bars: " << host.snackBars.join(u'|').toStdString()
        << " lines=" << cart().state().details.size() << " shown=" << host.isShown()
        << " pos snack: " << PosSnackBar::currentText(page).toStdString() << "\n"
        << logLines().join(u'\n').toStdString();
    test::pressFocused(Qt::Key_Delete);
    typeDigits(QStringLiteral("50000"));
    pressButton(QStringLiteral("payConfirmPrint"));
    ASSERT_TRUE(test::waitUntil([&] { return cash.finished(); }, 15000)) << logLines().join(u'\n').toStdString();
    ASSERT_EQ(host.snackBars.size(), 1) << logLines().join(u'\n').toStdString();
    EXPECT_TRUE(saysPaid(host.snackBars[0])) << host.snackBars[0].toStdString();
    EXPECT_NE(cart().state().id, cashId) << "a new sale";
    const QString cashCode = storedCode(cashId);
    ASSERT_FALSE(cashCode.isEmpty());
    EXPECT_TRUE(receiptWithCode(cashCode, QStringLiteral("scenario_cash")));
    EXPECT_TRUE(test::waitUntil([&] { return invoicesOnStore(cashCode) == 1; })) << cashCode.toStdString();

    // On debt for KH0006, who owes 1 250 000 with a limit of 2 000 000:
    // 300 000 more is within it.
    setCustomer(QStringLiteral("2024120500070000006"), QStringLiteral("KH0006"), QStringLiteral("Nguyễn Quốc Hà"));
    addBeer(20);
    const QString debtId = cart().state().id;
    auto debt = test::start(test::asDone(flow.payFlow(host, PaymentMethod::loan)));
    // The debt dialog takes no amount: the whole sale goes on the account.
    ASSERT_TRUE(waitShown(QStringLiteral("methodPaymentDialog"))) << logLines().join(u'\n').toStdString();
    pressButton(QStringLiteral("payConfirmPrint"));
    ASSERT_TRUE(test::waitUntil([&] { return debt.finished(); }, 15000)) << logLines().join(u'\n').toStdString();
    ASSERT_EQ(host.snackBars.size(), 2) << logLines().join(u'\n').toStdString();
    EXPECT_TRUE(host.snackBars[1].contains(fmtMoney(Decimal(300000)))) << host.snackBars[1].toStdString();
    EXPECT_NE(cart().state().id, debtId);
    const QString debtCode = storedCode(debtId);
    ASSERT_FALSE(debtCode.isEmpty());
    EXPECT_TRUE(receiptWithCode(debtCode, QStringLiteral("scenario_debt_within_limit")));
    EXPECT_TRUE(test::waitUntil([&] { return invoicesOnStore(debtCode) == 1; })) << debtCode.toStdString();

    // 850 000 more goes beyond the limit: refused before anything is stored.
    setCustomer(QStringLiteral("2024120500070000006"), QStringLiteral("KH0006"), QStringLiteral("Nguyễn Quốc Hà"));
    addSpecial(50);
    const QString refusedId = cart().state().id;
    const auto invoicesBefore = store->invoices().size();
    auto refused = test::start(test::asDone(flow.payFlow(host, PaymentMethod::loan)));
    ASSERT_TRUE(waitShown(QStringLiteral("methodPaymentDialog")));
    pressButton(QStringLiteral("payConfirmPrint"));
    ASSERT_TRUE(test::waitUntil([&] { return refused.finished(); }, 15000));
    ASSERT_EQ(host.snackBars.size(), 3);
    EXPECT_FALSE(saysPaid(host.snackBars[2])) << host.snackBars[2].toStdString();
    EXPECT_EQ(cart().state().id, refusedId) << "the sale stays in the cart";
    EXPECT_FALSE(test::waitUntil([&] { return store->invoices().size() > invoicesBefore; }, 1500));
    EXPECT_EQ(printer.jobs().size(), 2);
    cart().clear();

    // The cash sale returned: opened in the cart, its lines taken back, the
    // money paid out in cash.
    const std::optional<SaleDocument> sold = storedDocument(cashId);
    ASSERT_TRUE(sold.has_value());
    cart().load(*sold, true);
    const std::shared_ptr<SaleCompletion> completion = root->container()->read(saleCompletionProvider);
    auto loading = test::start(test::asDone(completion->returnGoodsInline(host)));
    ASSERT_TRUE(test::waitUntil([&] { return loading.finished(); }, 20000));
    ASSERT_EQ(cart().state().refTransactionCode, cashCode) << host.snackBars.join(u'|').toStdString();
    const QString returnId = cart().state().id;
    ASSERT_NE(returnId, cashId);
    auto refund = test::start(test::asDone(flow.payFlow(host, PaymentMethod::cash)));
    ASSERT_TRUE(waitShown(QStringLiteral("methodPaymentDialog")))
        << "finished=" << refund.finished() << " " << host.snackBars.join(u'|').toStdString();
    pressButton(QStringLiteral("payConfirmPrint"));
    ASSERT_TRUE(test::waitUntil([&] { return refund.finished(); }, 15000));
    EXPECT_TRUE(saysPaid(host.snackBars.back())) << host.snackBars.join(u'|').toStdString();
    const QString returnCode = storedCode(returnId);
    ASSERT_FALSE(returnCode.isEmpty());
    EXPECT_TRUE(test::waitUntil([&] { return invoicesOnStore(returnCode) == 1; }, 15000)) << returnCode.toStdString();
    EXPECT_TRUE(receiptWithCode(returnCode, QStringLiteral("scenario_return_of_cash_sale")));
    EXPECT_EQ(invoicesOnStore(cashCode), 1) << "the sale itself is not sent again";
}


// An invoice looked up on the store comes back without this terminal's
// account: its return is still the signed-in account's document, so the
// shift's figures count it.
TEST_F(PayRoadScenarioTest, AReturnOfAnInvoiceFoundOnTheStoreCountsInTheShift) {
    QWidget* page = openTheShopAs(QStringLiteral("quanly"));
    ASSERT_NE(page, nullptr);
    printTo(printer.port());
    managerAtTheCounter();
    test::PageSaleHost host(page, SaleScreenKind::normal);
    SalePayFlow flow(salePayServicesOf(*root->container()));
    const auto payInCash = [&](const char* what) {
        auto paying = test::start(test::asDone(flow.payFlow(host, PaymentMethod::cash)));
        EXPECT_TRUE(waitShown(QStringLiteral("methodPaymentDialog")) || waitShown(QStringLiteral("payAmountField")))
            << what << ": " << host.snackBars.join(u'|').toStdString();
        pressButton(QStringLiteral("payConfirmPrint"));
        EXPECT_TRUE(test::waitUntil([&] { return paying.finished(); }, 15000)) << what;
        EXPECT_TRUE(saysPaid(host.snackBars.value(host.snackBars.size() - 1))) << what << ": "
                                                                                << host.snackBars.join(u'|').toStdString();
    };

    addBeer(3);
    const QString saleId = cart().state().id;
    payInCash("the sale");
    const QString code = storedCode(saleId);
    ASSERT_FALSE(code.isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return invoicesOnStore(code) == 1; }, 15000)) << code.toStdString();

    // The store's copy, as the lookup dialog hands it over.
    const Session session = *root->container()->read(sessionProvider).state();
    auto found = std::make_shared<std::optional<SaleDocument>>();
    const std::shared_ptr<InvoiceGateway> invoices = root->container()->read(invoiceGatewayProvider);
    auto fetching = test::start(test::asDone(
        [](std::shared_ptr<InvoiceGateway> gateway, PosIdentity identity, QString code,
           std::shared_ptr<std::optional<SaleDocument>> into) -> QCoro::Task<void> {
            *into = co_await gateway->getInvoiceByCode(identity, code);
        }(invoices, session.identity(), code, found)));
    ASSERT_TRUE(test::waitUntil([&] { return fetching.finished(); }, 15000));
    ASSERT_TRUE(found->has_value());
    cart().load(**found, true);
    const std::shared_ptr<SaleCompletion> completion = root->container()->read(saleCompletionProvider);
    auto loading = test::start(test::asDone(completion->returnGoodsInline(host)));
    ASSERT_TRUE(test::waitUntil([&] { return loading.finished(); }, 20000));
    ASSERT_EQ(cart().state().refTransactionCode, code) << host.snackBars.join(u'|').toStdString();
    const QString returnId = cart().state().id;
    payInCash("the return");
    const std::optional<SaleDocument> stored = storedDocument(returnId);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->accountId, session.accountId);

    const auto controller = root->container()->read(workSessionControllerProvider);
    const std::optional<WorkSession> shift = controller->current();
    ASSERT_TRUE(shift.has_value());
    const SessionSummary summary = controller->summary(*shift);
    EXPECT_EQ(summary.invoiceCount, 2) << "the sale and its return";
    EXPECT_EQ(summary.salesAmount, Decimal()) << summary.salesAmount.toString().toStdString();
    EXPECT_EQ(summary.returns, Decimal(45000));
}

TEST_F(PayRoadScenarioTest, AnOrderWithACashDepositThenItsRestByATransferTheStorePays) {
    QWidget* page = openTheShopAs(QStringLiteral("quanly"));
    ASSERT_NE(page, nullptr);
    printTo(printer.port());
    managerAtTheCounter();
    // The bank's notice comes a moment after the QR is shown.
    store->setAutoPayDelayMs(1500);
    test::PageSaleHost host(page, SaleScreenKind::normal);
    const std::shared_ptr<SaleCompletion> completion = root->container()->read(saleCompletionProvider);
    SalePayFlow flow(salePayServicesOf(*root->container()));

    addBeer(10);
    const QString orderId = cart().state().id;
    auto placing = test::start(test::asDone(completion->placeOrder(host)));
    ASSERT_TRUE(waitShown(QStringLiteral("payTileRow"))) << logLines().join(u'\n').toStdString();
    test::pressFocused(Qt::Key_Return);  // the first tile: a cash deposit
    ASSERT_TRUE(waitShown(QStringLiteral("depositAmountLine")));
    typeDigits(QStringLiteral("50000"));
    EXPECT_TRUE(qobject_cast<QLabel*>(shown(QStringLiteral("depositAmountLine")))->text().contains(fmtMoney(Decimal(50000))));
    pressButton(QStringLiteral("depositConfirmPrint"));
    // The order placed, the delivery slip is offered: not this time.
    ASSERT_TRUE(waitShown(QStringLiteral("v1ConfirmNo")));
    pressButton(QStringLiteral("v1ConfirmNo"));
    ASSERT_TRUE(test::waitUntil([&] { return placing.finished(); }, 15000)) << logLines().join(u'\n').toStdString();
    EXPECT_NE(cart().state().id, orderId) << "the cart is cleared";
    const std::optional<SaleDocument> order = storedDocument(orderId);
    ASSERT_TRUE(order.has_value());
    EXPECT_EQ(order->payAmount, Decimal(50000)) << "the deposit";
    ASSERT_TRUE(test::waitUntil([&] { return ordersOnStore(storedCode(orderId)) == 1; }, 15000))
        << storedCode(orderId).toStdString() << " store orders " << store->orders().size() << "\n"
        << logLines().filter(QStringLiteral("sync")).join(u'\n').toStdString();
    ASSERT_TRUE(printer.waitForJobs(1));
    const test::DecodedEscPos slip = test::decodeEscPos(printer.jobs()[0]);
    ASSERT_FALSE(slip.raster.isNull()) << "the deposit slip";
    savePayReceipt(slip.raster, QStringLiteral("scenario_order_deposit_slip"));

    // The rest of the order as an invoice, paid by a transfer QR the store pays.
    InvoiceFromOrderServices toInvoice;
    const QString invoiceId = cart().state().id;
    toInvoice.nextId = [invoiceId](const QString&) { return invoiceId; };
    toInvoice.nextInvoiceCode = [this, invoiceId](std::int64_t token, const QString& locationId) {
        return TransactionCodeGenerator(*database, token).nextFreeInvoiceCode(locationId, invoiceId);
    };
    auto made = test::start(invoiceFromOrder(toInvoice, *order));
    ASSERT_TRUE(test::waitUntil([&] { return made.finished(); }));
    cart().load(*made.value());
    auto qr = test::start(test::asDone(flow.printQr(host)));
    ASSERT_TRUE(waitShown(QStringLiteral("dynamicQrDialog"))) << logLines().join(u'\n').toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return qr.finished(); }, 20000)) << logLines().join(u'\n').toStdString();
    ASSERT_FALSE(host.snackBars.isEmpty());
    EXPECT_TRUE(saysPaid(host.snackBars.back())) << host.snackBars.join(u'|').toStdString();
    const QString code = storedCode(invoiceId);
    ASSERT_FALSE(code.isEmpty());
    EXPECT_TRUE(test::waitUntil([&] { return invoicesOnStore(code) == 1; })) << code.toStdString();
    EXPECT_TRUE(receiptWithCode(code, QStringLiteral("scenario_order_rest_by_qr")));
}

}  // namespace
}  // namespace vyk
