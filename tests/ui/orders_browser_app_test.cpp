// The orders browser in the whole application: the manager sells two sales
// through the pay flow on the demo store, then works "/orders" by keys: the
// sheet with the lines the store sends, a reprint decoded from a capture
// printer, an A4 copy into a recording print system, the sale reopened into
// the cart; the lookup finds the older sale by its code; with the store
// gone, a refresh lists what this terminal holds and says so.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include "application/orders/orders_browser_state.h"
#include "application/providers/cart_providers.h"
#include "application/providers/counter_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/shell_providers.h"
#include "application/sale/sale_pay_flow.h"
#include "core/app_log.h"
#include "core/counter/counter_operator_notifier.h"
#include "core/current_sale.h"
#include "core/log_test_support.h"
#include "core/pos_settings_notifier.h"
#include "data/local/pos_database.h"
#include "data/local/result_row.h"
#include "domain/counter/counter_operator.h"
#include "domain/json.h"
#include "hardware/printer/sheet_printer.h"
#include "support/sheet_print_fakes.h"
#include "support/code_reader.h"
#include "support/demo/demo_store.h"
#include "support/demo_beer_can.h"
#include "support/escpos_decoder.h"
#include "support/fake_web_service.h"
#include "support/page_sale_host.h"
#include "support/pdf_tools.h"
#include "support/tcp_capture_server.h"
#include "ui/app_root.h"
#include "ui/app_router.h"
#include "ui/minimart_sale_app.h"
#include "ui/screens/location/location_card.h"
#include "ui/screens/location/location_select_screen.h"
#include "ui/screens/login/login_screen.h"
#include "ui/screens/orders/invoice_lookup_view.h"
#include "ui/screens/orders/orders_screen.h"
#include "ui/screens/orders/orders_table_view.h"
#include "ui/screens/pos/widget_sale_completion.h"
#include "ui/shell_test_support.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "ui/widgets/v1_text_input.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

Json ordersAppSeed() {
    Json seed = test::DemoStore::builtInSeed();
    // Receipts carry their code as a barcode, read back from the raster.
    Json param = Json::object();
    param["param_name"] = "SP_PRINT_INVOICE_BARCODE";
    param["param_value"] = "1";
    seed["params"].push_back(param);
    return seed;
}

class OrdersBrowserAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppLog::install(sink);
        installWidgetSaleCompletion();
        service = std::make_unique<test::FakeWebService>();
        store = std::make_unique<test::DemoStore>(*service, ordersAppSeed());
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
    }
    void TearDown() override {
        root.reset();
        SheetPrinter::setSink(nullptr);
        AppLog::reset();
    }

    QString path() const { return root->router() ? root->router()->currentPath() : QString(); }

    /// Signs in as the manager, picks the minimart and opens the shift; the sale page.
    QWidget* openTheShop() {
        root = test::startShownRoot({QStringLiteral("--api-base=") + store->baseUrl()}, database, neighbours);
        // In place of the print dialog the root installs.
        SheetPrinter::setSink(sheets);
        if (!test::signInAndPickStore(*root, QStringLiteral("quanly"), store->signIn().password, store->signIn().domain,
                                      [](const LocationInfo& shop) {
                                          return shop.locationId == test::DemoStore::kMinimartId;
                                      }))
            return nullptr;
        EXPECT_TRUE(test::waitUntil([&] { return path() == QLatin1String("/pos"); }, 15000));
        test::takeTheCounter(*root);
        return test::openShiftByKeys(root.get());
    }
    /// The shop open with receipts going to the capture printer; the sale
    /// page as the pay flow's host, or null when the page did not open.
    std::unique_ptr<test::PageSaleHost> openTheShopToSell() {
        QWidget* page = openTheShop();
        if (!page) return nullptr;
        printTo(printer.port());
        return std::make_unique<test::PageSaleHost>(page, SaleScreenKind::normal);
    }
    /// The lookup dialog's view once the dialog shows.
    InvoiceLookupView* shownLookupView() {
        if (!waitShown(QStringLiteral("lookupDialog"))) return nullptr;
        return qobject_cast<InvoiceLookupView*>(shown(QStringLiteral("invoiceLookupView")));
    }
    void printTo(quint16 port) { ASSERT_TRUE(test::receiptsToCapturePrinter(*root->container(), port)); }
    CurrentSale& cart() { return root->container()->read(currentSaleProvider); }
    QWidget* shown(const QString& name) { return test::shownChild(root->window(), name); }
    bool waitShown(const QString& name, int limitMs = 10000) {
        return test::waitShownChild(root->window(), name, limitMs);
    }
    bool waitGone(const QString& name, int limitMs = 10000) {
        return test::waitGoneChild(root->window(), name, limitMs);
    }
    void pressButton(const QString& name) { test::pressShownButton(root->window(), name); }
    QString storedCode(const QString& id) { return test::storedOrderCode(*database, id); }
    int invoicesOnStore(const QString& code) {
        int count = 0;
        for (const Json& invoice : store->invoices()) {
            if (json::textOr(json::member(invoice, "invoice_code")) == code) ++count;
        }
        return count;
    }
    /// Sells `cans` cans for cash, paid exactly, and waits until the store
    /// holds the invoice; its code.
    QString sellForCash(test::PageSaleHost& host, const QString& productId, const QString& name, int cans) {
        SalePayFlow flow(salePayServicesOf(*root->container()));
        cart().addProduct(test::demoBeerCan(productId, productId.right(7), name, 15000), false, Decimal(cans));
        const QString id = cart().state().id;
        auto paying = test::start(test::asDone(flow.payFlow(host, PaymentMethod::cash)));
        EXPECT_TRUE(waitShown(QStringLiteral("payConfirmPrint"))) << logLines().join(u'\n').toStdString();
        pressButton(QStringLiteral("payConfirmPrint"));
        EXPECT_TRUE(test::waitUntil([&] { return paying.finished(); }, 15000)) << logLines().join(u'\n').toStdString();
        const QString code = storedCode(id);
        EXPECT_FALSE(code.isEmpty());
        EXPECT_TRUE(test::waitUntil([&] { return invoicesOnStore(code) == 1; }, 15000)) << code.toStdString();
        return code;
    }
    /// The two sales the scenarios make: an older and a newer invoice's code.
    QString sellTwoXanhCans(test::PageSaleHost& host) {
        return sellForCash(host, QStringLiteral("2024120500050000001"), QStringLiteral("Bia Sài Gòn Xanh lon 330ml"),
                           2);
    }
    QString sellThreeSpecialCans(test::PageSaleHost& host) {
        return sellForCash(host, QStringLiteral("2024120500050000002"),
                           QStringLiteral("Bia Sài Gòn Special lon 330ml"), 3);
    }
    /// Whether a printed job from `from` on carries `code` as its barcode.
    bool printedWithCode(int from, const QString& code) {
        const QString wanted = QStringLiteral("CODE-128:") + code;
        return test::waitUntil([&] {
            for (int i = from; i < printer.jobs().size(); ++i) {
                const test::DecodedEscPos job = test::decodeEscPos(printer.jobs()[i]);
                if (!job.raster.isNull() && test::readCodes(job.raster).contains(wanted)) return true;
            }
            return false;
        }, 10000);
    }
    OrdersScreen* ordersScreen() { return qobject_cast<OrdersScreen*>(root->router()->currentPage()); }
    /// Opens "/orders" and waits for its first list.
    OrdersScreen* openOrders() {
        root->router()->push(QStringLiteral("/orders"));
        OrdersScreen* screen = nullptr;
        const bool listed = test::waitUntil([&] {
            screen = ordersScreen();
            return screen && screen->isVisible() && !screen->state().loading() && screen->state().rowCount() > 0;
        }, 15000);
        EXPECT_TRUE(listed) << logLines().join(u'\n').toStdString();
        return listed ? screen : nullptr;
    }
    /// Stops the demo store and refreshes the browser; whether a list came
    /// back with a notice.
    bool refreshWithTheStoreGone(OrdersScreen* screen) {
        store.reset();
        service.reset();
        pressButton(QStringLiteral("ordersRefresh"));
        const bool noticed = test::waitUntil(
            [&] { return !screen->state().loading() && screen->state().notice().has_value(); }, 15000);
        EXPECT_TRUE(noticed) << logLines().join(u'\n').toStdString();
        return noticed;
    }
    /// Enter on the table's current row, then Right: the sheet, once its
    /// first action holds the keyboard.
    bool openSheetByKeys(OrdersScreen* screen) {
        screen->table()->setFocus();
        test::press(screen->table(), Qt::Key_Return);
        // The sheet opens with the keys on Close; Right takes them to its
        // first action that acts.
        if (!waitShown(QStringLiteral("orderSheet"), 15000) || !test::waitUntil([&] {
                QWidget* focus = QApplication::focusWidget();
                return focus && focus->objectName() == QLatin1String("orderSheetClose");
            }))
            return false;
        test::pressFocused(Qt::Key_Right);
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->objectName().startsWith(QStringLiteral("orderSheetRe"));
    }
    QStringList logLines() {
        AppLog::flush();
        test::pump();
        return sink->lines();
    }

    QTemporaryDir dir;
    std::shared_ptr<testing::CapturingLogSink> sink = std::make_shared<testing::CapturingLogSink>();
    std::unique_ptr<test::FakeWebService> service;
    std::unique_ptr<test::DemoStore> store;
    std::shared_ptr<db::PosDatabase> database;
    test::RecordingNeighbours neighbours;
    std::unique_ptr<AppRoot> root;
    test::TcpCaptureServer printer;
    std::shared_ptr<test::CapturedPdfSink> sheets = std::make_shared<test::CapturedPdfSink>();
    test::LanguageScope english{QStringLiteral("en")};
};

TEST_F(OrdersBrowserAppTest, ManagerReprintsPrintsA4ReopensLooksUpAndFallsBackToTheTerminalsList) {
    const std::unique_ptr<test::PageSaleHost> host = openTheShopToSell();
    ASSERT_NE(host, nullptr);
    const QString older = sellTwoXanhCans(*host);
    const QString newer = sellThreeSpecialCans(*host);
    ASSERT_FALSE(older.isEmpty());
    ASSERT_FALSE(newer.isEmpty());

    // The browser lists both (sold within a second: in either order); Down
    // from the search, which holds the keys, takes the second row.
    OrdersScreen* screen = openOrders();
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(screen->state().notice().has_value()) << screen->state().noticeText().toStdString();
    ASSERT_GE(screen->state().rowCount(), 2);
    ASSERT_EQ(QApplication::focusWidget(), shown(QStringLiteral("ordersSearch"))->focusProxy());
    test::pressFocused(Qt::Key_Down);
    ASSERT_EQ(screen->table()->currentIndex().row(), 1);
    const QString chosen = screen->state().pageRows()[1].code.value_or(QString());
    ASSERT_TRUE(chosen == older || chosen == newer) << chosen.toStdString();

    // The sheet shows the lines the store sent; Right, Space: a reprint.
    ASSERT_TRUE(openSheetByKeys(screen)) << logLines().join(u'\n').toStdString();
    EXPECT_EQ(shown(QStringLiteral("orderSheetMissingLines")), nullptr);
    ASSERT_TRUE(shown(QStringLiteral("orderSheetReopen"))->isEnabled());
    const int jobsBefore = int(printer.jobs().size());
    test::pressFocused(Qt::Key_Right);
    test::pressFocused(Qt::Key_Space);
    ASSERT_TRUE(waitGone(QStringLiteral("orderSheet")));
    EXPECT_TRUE(printedWithCode(jobsBefore, chosen)) << chosen.toStdString();

    // Again, two steps right: the A4 copy, named after the invoice.
    ASSERT_TRUE(openSheetByKeys(screen));
    test::pressFocused(Qt::Key_Right);
    test::pressFocused(Qt::Key_Right);
    test::pressFocused(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return !sheets->pdfs.isEmpty(); }, 10000)) << logLines().join(u'\n').toStdString();
    EXPECT_TRUE(sheets->names.first().contains(chosen)) << sheets->names.first().toStdString();
    EXPECT_TRUE(sheets->pdfs.first().startsWith("%PDF"));
    ASSERT_TRUE(test::pdfToolsAvailable()) << "poppler-utils missing: scripts/setup installs it";
    EXPECT_TRUE(test::pdfText(sheets->pdfs.first()).contains(chosen));

    // Reopen, the sheet's first action: the sale back in the cart on "/pos".
    ASSERT_TRUE(openSheetByKeys(screen));
    test::pressFocused(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return path() == QLatin1String("/pos"); }, 10000)) << path().toStdString();
    EXPECT_EQ(cart().state().code.value_or(QString()), chosen);
    EXPECT_EQ(cart().state().details.size(), 1u);
    EXPECT_TRUE(cart().isEditing());

    // The lookup: the older code, Find, Select gives it with its lines.
    cart().clear();
    // "/pos" was built anew: the lookup opens over the new page.
    auto lookup = test::start(showInvoiceLookupDialog(root->router()->currentPage(), *root->container()));
    InvoiceLookupView* view = shownLookupView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !view->state().loading(); }, 10000));
    test::typeText(view->searchField()->lineEdit(), older);
    pressButton(QStringLiteral("lookupFind"));
    ASSERT_TRUE(test::waitUntil([&] { return !view->state().loading() && view->state().resultCount() == 1; }, 10000))
        << view->state().resultCount();
    view->table()->setFocus();
    view->table()->setCurrentIndex(view->table()->model()->index(0, 1));
    pressButton(QStringLiteral("lookupSelect"));
    ASSERT_TRUE(test::waitUntil([&] { return lookup.finished(); }, 15000));
    ASSERT_TRUE(lookup.value()->has_value());
    const SaleDocument& found = **lookup.value();
    EXPECT_EQ(found.code.value_or(QString()), older);
    EXPECT_EQ(found.details.size(), 1u);

    // The store goes away: a refresh lists this terminal's copies, with the notice.
    screen = openOrders();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(refreshWithTheStoreGone(screen));
    EXPECT_EQ(*screen->state().notice(), OrdersBrowserState::Notice::offlineFallback);
    EXPECT_TRUE(shown(QStringLiteral("ordersNotice")) != nullptr);
    EXPECT_EQ(screen->state().rowCount(), 2);
    QStringList listed;
    for (const SaleDocument& row : screen->state().pageRows()) listed << row.code.value_or(QString());
    EXPECT_TRUE(listed.contains(older) && listed.contains(newer)) << listed.join(u',').toStdString();
}

TEST_F(OrdersBrowserAppTest, TypedKeysLandInTheSearchAfterOpeningReloadingAndPickingDates) {
    const std::unique_ptr<test::PageSaleHost> host = openTheShopToSell();
    ASSERT_NE(host, nullptr);
    ASSERT_FALSE(sellTwoXanhCans(*host).isEmpty());
    ASSERT_FALSE(sellThreeSpecialCans(*host).isEmpty());
    root->activateWindow();

    // The tile screen's "Invoices", clicked: the browser lists both sales.
    QWidget* invoices = nullptr;
    const QString caption = pickText(QStringLiteral("Hóa đơn"), QStringLiteral("Invoices"), QStringLiteral("Factures"));
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* button = qobject_cast<V1Button*>(widget);
        if (button && button->isVisible() && button->text() == caption) invoices = button;
    }
    ASSERT_NE(invoices, nullptr);
    test::clickAt(invoices);
    OrdersScreen* screen = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        screen = ordersScreen();
        return screen && screen->isVisible() && !screen->state().loading() && screen->state().rowCount() > 1;
    }, 15000));
    QLineEdit* search = screen->findChild<V1TextInput*>(QStringLiteral("ordersSearch"))->lineEdit();

    // After each: a typed key joins the search, and Down still walks the rows.
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"the first load", [] {}},
        {"a click on Refresh",
         [&] {
             test::clickAt(shown(QStringLiteral("ordersRefresh")));
             ASSERT_TRUE(test::waitUntil([&] { return !screen->state().loading(); }, 15000));
         }},
        {"the date range picker closed by Escape",
         [&] {
             test::clickAt(shown(QStringLiteral("ordersRange")));
             QWidget* dialog = nullptr;
             ASSERT_TRUE(test::waitUntil([&] { return (dialog = V1OverlayStack::of(root.get())->top()) != nullptr; }));
             test::pump();
             test::pressFocused(Qt::Key_Escape);
             ASSERT_TRUE(test::waitUntil([&] { return V1OverlayStack::of(root.get())->top() == nullptr; }));
         }},
        {"a tap on a row, its sheet closed by Escape",
         [&] {
             OrdersTableView* table = screen->table();
             test::clickAt(table->viewport(), table->visualRect(table->model()->index(0, 1)).center());
             ASSERT_TRUE(test::waitUntil([&] { return V1OverlayStack::of(root.get())->top() != nullptr; }));
             test::pump();
             test::pressFocused(Qt::Key_Escape);
             ASSERT_TRUE(test::waitUntil([&] { return V1OverlayStack::of(root.get())->top() == nullptr; }));
         }},
        {"Tab to the rows, Enter, the sheet closed by Escape",
         [&] {
             search->setFocus();
             for (int i = 0; i < 30 && QApplication::focusWidget() != screen->table(); ++i)
                 test::pressFocused(Qt::Key_Tab);
             ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(screen->table()));
             test::pressFocused(Qt::Key_Return);
             ASSERT_TRUE(test::waitUntil([&] { return V1OverlayStack::of(root.get())->top() != nullptr; }));
             test::pump();
             test::pressFocused(Qt::Key_Escape);
             ASSERT_TRUE(test::waitUntil([&] { return V1OverlayStack::of(root.get())->top() == nullptr; }));
         }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step();
        if (HasFatalFailure()) return;
        test::pump(10);
        test::pressFocused(Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        EXPECT_EQ(search->text(), QStringLiteral("7")) << "the key went to " << test::focusedName().toStdString();
        // The search emptied again (Backspace, from the keys it holds), so
        // the list shows every order before Down walks it.
        test::pressFocused(Qt::Key_Backspace);
        EXPECT_TRUE(search->text().isEmpty());
        ASSERT_TRUE(test::waitUntil([&] {
            return !screen->state().loading() && screen->table()->model()->rowCount() >= 2;
        }, 15000));
        screen->table()->setCurrentIndex(screen->table()->model()->index(0, 1));
        test::pressFocused(Qt::Key_Down);
        EXPECT_EQ(screen->table()->currentIndex().row(), 1);
    }
}

/// The demo store's cashier: selling is her only counter right, so she may
/// look up her own invoices (the store lets staff do that) and no one else's.
CounterOperator ordersAppCashier() {
    return CounterOperator{QStringLiteral("2024120500020000003"), QStringLiteral("thungan"),
                           QStringLiteral("Lê Văn Thu Ngân"), {QStringLiteral("Thu ngân")},
                           {QStringLiteral("counter.sell")}};
}

TEST_F(OrdersBrowserAppTest, CashierAtTheCounterFindsOnlyHerOwnInvoices) {
    const std::unique_ptr<test::PageSaleHost> host = openTheShopToSell();
    ASSERT_NE(host, nullptr);
    const QString managers = sellTwoXanhCans(*host);
    ASSERT_FALSE(managers.isEmpty());

    // The cashier takes the counter and sells one sale of her own.
    root->container()->read(counterOperatorNotifierProvider).set(ordersAppCashier());
    test::pump();
    const auto& rights = root->container()->read(counterPermissionsProvider);
    ASSERT_TRUE(rights.has_value()) << "the counter's rights govern";
    ASSERT_FALSE(rights->can(QStringLiteral("counter.view_others")));
    const QString hers = sellThreeSpecialCans(*host);
    ASSERT_FALSE(hers.isEmpty());

    // The browser asks the store for her sales only.
    OrdersScreen* screen = openOrders();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->state().notice().has_value()) << screen->state().noticeText().toStdString();
    ASSERT_EQ(screen->state().rowCount(), 1);
    EXPECT_EQ(screen->state().pageRows()[0].code.value_or(QString()), hers);
    test::saveScreenIn(root.get(), QStringLiteral("orders"), QStringLiteral("cashier_own_invoices"), QStringLiteral("vi"));
    {
        // The same list on a screen of its own in English and French.
        const QLocale before(appL10n().localeName());
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("fr")}) {
            applyAppLocale(QLocale(language));
            OrdersScreen other(*root->container(), OrdersScreenNavigation{});
            other.resize(root->size());
            other.show();
            EXPECT_TRUE(test::waitUntil(
                [&] { return !other.state().loading() && other.state().rowCount() == 1; }, 15000));
            test::saveScreenIn(&other, QStringLiteral("orders"), QStringLiteral("cashier_own_invoices"), language);
        }
        applyAppLocale(before);
    }

    // The lookup: the manager's code, typed whole, finds nothing (no exact
    // code for her), her own code finds her sale.
    auto lookup = test::start(showInvoiceLookupDialog(screen, *root->container()));
    InvoiceLookupView* view = shownLookupView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !view->state().loading() && view->state().results(); }, 10000));
    EXPECT_EQ(view->state().resultCount(), 1);
    test::typeText(view->searchField()->lineEdit(), managers);
    pressButton(QStringLiteral("lookupFind"));
    ASSERT_TRUE(test::waitUntil([&] { return !view->state().loading(); }, 10000));
    EXPECT_EQ(view->state().resultCount(), 0);
    EXPECT_FALSE(view->state().message().has_value()) << view->state().message()->toStdString();
    EXPECT_TRUE(shown(QStringLiteral("lookupEmpty")) != nullptr);
    view->searchField()->lineEdit()->clear();
    test::typeText(view->searchField()->lineEdit(), hers);
    pressButton(QStringLiteral("lookupFind"));
    ASSERT_TRUE(test::waitUntil([&] { return !view->state().loading() && view->state().resultCount() == 1; }, 10000))
        << view->state().resultCount();
    test::press(view, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return lookup.finished(); }, 10000));
    EXPECT_FALSE(lookup.value()->has_value());

    // With the store gone, this terminal's list keeps to her sales as well.
    ASSERT_TRUE(refreshWithTheStoreGone(screen));
    EXPECT_EQ(*screen->state().notice(), OrdersBrowserState::Notice::offlineFallback);
    ASSERT_EQ(screen->state().rowCount(), 1);
    EXPECT_EQ(screen->state().pageRows()[0].code.value_or(QString()), hers);
}

}  // namespace
}  // namespace vyk
