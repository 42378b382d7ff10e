/*
 * Drives the orders browser, the document sheet, the date range picker and the lookup dialog by
 * key presses in a real window, once per language. The rig's scripts decide what the gateways
 * answer; a test waits on the screen's state or on a named child widget before it goes on, because
 * loads and sheets finish through the event loop. Scripts stay in force until replaced, so the
 * steps of a test depend on their order. Pictures are saved along the way, and the assertions
 * cover state, focus, routes and column widths.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "application/orders/orders_browser_state.h"
#include "application/orders/orders_table_models.h"
#include "application/orders/orders_texts.h"
#include "core/current_sale.h"
#include "hardware/wait_for_task.h"
#include "orders/orders_fakes.h"
#include "support/tab_walk.h"
#include "ui/screens/orders/invoice_lookup_view.h"
#include "ui/screens/orders/order_sheet.h"
#include "ui/screens/orders/orders_date_pickers.h"
#include "ui/screens/orders/orders_screen.h"
#include "ui/screens/orders/orders_table_view.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/v1_text_input.h"
#include "widgets/kit_test_support.h"

using namespace Qt::StringLiterals;

namespace vyk {

namespace {

using orders_test::ordersDocument;

// The language goes with the name, so the runs of one test do not write over each other's
// pictures.
void saveOrdersPng(QWidget* window, const QString& name) {
    test::saveWindowIn(window, u"orders"_s, name, appL10n().localeName());
}

// Builds rows one minute apart, so the last is the newest, and the tests count on the newest being
// listed first. Row 25 has code BL.261215.01.00025, time 08:25 and amount 145000; 25 divides by 5,
// so its status is "4".
std::vector<SaleDocument> screensInvoices(int count) {
    std::vector<SaleDocument> rows;
    const QStringList names{u"Đặng Văn Lâm"_s, u"Nguyễn Thị Hoa"_s, QString(), u"Trần Minh Khôi"_s};
    for (int i = 0; i < count; ++i) {
        SaleDocument document =
            ordersDocument(u"id-%1"_s.arg(i), u"BL.261215.01.%1"_s.arg(i, 5, 10, QChar(u'0')), nullptr,
                           names[i % names.size()]);
        // Minutes carry into hours: row 60 is at 09:00. The time stays valid up to row 959, at
        // 23:59.
        document.updDttm = DateTime::tryParse(u"2026-12-15T%1:%2:00"_s.arg(8 + i / 60, 2, 10, QChar(u'0'))
                                                  .arg(i % 60, 2, 10, QChar(u'0')));
        document.totalAmount = Decimal(125000 + i * 1000);
        document.amount = Decimal(120000 + i * 1000);
        document.payAmount = document.amount;
        document.reductionAmount = i % 3 == 0 ? Decimal(5000) : Decimal();
        document.dispStatus = i % 5 == 0 ? u"4"_s : u"1"_s;
        rows.push_back(document);
    }
    return rows;
}

// Takes a copy, so the caller's row stays without lines, as a search returns it.
SaleDocument screensInvoiceWithLines(SaleDocument document) {
    const char* names[] = {"Mì Hảo Hảo tôm chua cay", "Nước suối Lavie 500ml", "Sữa tươi Vinamilk 1L"};
    for (int i = 0; i < 3; ++i) {
        SaleLine line;
        line.id = u"l%1"_s.arg(i);
        line.productName = QString::fromUtf8(names[i]);
        line.quantity = Decimal(i + 1);
        line.price = Decimal(5000 * (i + 1));
        line.amount = line.price * line.quantity;
        if (i == 1) line.reductionAmount = Decimal(1000);
        document.details.push_back(line);
    }
    // The totals match the lines: 5000 × 1 + 10000 × 2 + 15000 × 3 is 70000, less the 1000
    // reduction on the second line is 69000. Change a line and these must follow.
    document.totalAmount = Decimal(70000);
    document.amount = Decimal(69000);
    document.preTaxAmount = Decimal(69000);
    return document;
}

/// Every header, and every cell but the customer's, fits its column: the
/// section's 5 px padding each side (the delegate's for cells) plus the text.
void expectOrdersColumnsWhole(OrdersTableView* table, const QString& where) {
    QAbstractItemModel* model = table->model();
    const QFontMetricsF header(table->horizontalHeader()->font());
    const QFont normal = kitFont(13.5, QFont::Normal);
    const QFont bold = kitFont(13.5, QFont::Bold);
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString label = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // A label 62 px wide needs a column of at least 72.
        EXPECT_LE(header.horizontalAdvance(label) + 10, table->columnWidth(column))
            << where.toStdString() << " header " << label.toStdString();
        // Skipped only after its header was checked: long customer names may be cut, the header
        // may not.
        if (column == kOrdersCustomerColumn) continue;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, column);
            const QString text = index.data().toString();
            // Bold text is wider, so a bold cell measured with the normal font could pass while it
            // is cut on screen.
            const QFont& font = index.data(ordersEmphasisRole).toBool() ? bold : normal;
            const qreal width = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight
                                    ? tabularTextWidth(font, text)
                                    : QFontMetricsF(font).horizontalAdvance(text);
            EXPECT_LE(width + 10, table->columnWidth(column)) << where.toStdString() << " cell " << text.toStdString();
        }
    }
}

// language and rig stand before window, so they are destroyed after it: screens still open as
// children of the window go first, while the services and texts they use exist.
struct OrdersScreensTest : ::testing::TestWithParam<const char*> {
    std::unique_ptr<test::LanguageScope> language;
    orders_test::OrdersRig rig;
    QWidget window;
    std::vector<QString> routes;
    CurrentSale cart{CurrentSale::Services{}};

    void SetUp() override {
        // The language is set before a test builds its widgets, so their texts and widths are in
        // it from the start.
        language = std::make_unique<test::LanguageScope>(QString::fromLatin1(GetParam()));
        window.resize(1280, 720);
    }
    OrdersServices services() {
        OrdersServices services = rig.services();
        // Replaces the rig's fixed English with the language SetUp chose.
        services.texts = []() -> const AppLocalizations& { return appL10n(); };
        return services;
    }
    /// The browser and the lookup in a window `width` wide: headers and codes whole.
    void checkColumnsWholeAt(int width);
    // The window owns the screen. The three navigation callbacks write to the same list, so a test
    // reads from routes where the screen wanted to go, in order.
    OrdersScreen* screen() {
        OrderActions::Services actions;
        actions.cart = [this] { return &cart; };
        actions.settings = [] { return std::optional(PosSettings{}); };
        actions.sendReceipt = [](ThermalReceiptRequest) -> QCoro::Task<std::optional<QString>> {
            co_return std::nullopt;
        };
        auto* screen = new OrdersScreen(services(), actions,
                                        OrdersScreenNavigation{[this](const QString& r) { routes.push_back(r); },
                                                               [this](const QString& r) { routes.push_back(r); },
                                                               [this] { routes.push_back(u"back"_s); }},
                                        &window);
        // The window has no layout, so the screen takes the window's size as it is now; resize the
        // window before calling screen().
        screen->setGeometry(window.rect());
        window.show();
        test::pump(10);
        return screen;
    }
};

TEST_P(OrdersScreensTest, NoticesEmptyAndLoading) {
    orders_test::CallGate hold;
    // Closed before the screen exists, because its first load starts search 0 and would otherwise
    // be over before the loading picture.
    hold.close();
    rig.invoices->gates[0] = &hold;
    OrdersScreen* view = screen();
    saveOrdersPng(&window, u"browser_loading"_s);
    hold.open();
    ASSERT_TRUE(test::waitUntil([&] { return !view->state().loading(); }));
    saveOrdersPng(&window, u"browser_empty"_s);
    EXPECT_TRUE(window.findChild<QLabel*>(u"ordersEmpty"_s)->isVisible());

    // The session is read again at each load, so changing the rig is enough; the screen need not
    // be rebuilt.
    rig.session = orders_test::ordersSession(u"3"_s);
    testing::waitForTask(view->state().load());
    EXPECT_TRUE(window.findChild<QLabel*>(u"ordersNotice"_s)->isVisible());
    saveOrdersPng(&window, u"notice_unauthorized"_s);

    // With this parameter the same user's invoices are searched, and that search now fails while
    // the one for orders still answers with no rows.
    rig.params.saleViewInvoice = true;
    rig.invoices->onSearch = [](const InvoiceSearchFilter&) -> std::vector<SaleDocument> {
        throw orders_test::serverDown();
    };
    testing::waitForTask(view->state().load());
    saveOrdersPng(&window, u"notice_partial"_s);

    rig.session = orders_test::ordersSession();
    // The invoice script still throws from the step before, so now both searches fail and the one
    // row expected below can only come from the local store.
    rig.orders->onSearch = [](const OrderSearchFilter&) -> std::vector<SaleDocument> {
        throw orders_test::serverDown();
    };
    rig.store.store(screensInvoices(3)[1]);
    testing::waitForTask(view->state().load());
    EXPECT_EQ(view->state().rowCount(), 1);
    saveOrdersPng(&window, u"notice_offline_reason"_s);

    rig.session.reset();
    testing::waitForTask(view->state().load());
    saveOrdersPng(&window, u"notice_offline"_s);
}

TEST_P(OrdersScreensTest, APageByKeyboardAndTheSheet) {
    const std::vector<SaleDocument> rows = screensInvoices(27);
    rig.invoices->onSearch = [rows](const InvoiceSearchFilter&) { return rows; };
    // Only this row gets lines. Row 26, the newest and so the first in the table, is unknown by
    // code, which the second part of the test needs.
    rig.invoices->byCode[rows[25].code.value()] = screensInvoiceWithLines(rows[25]);
    OrdersScreen* view = screen();
    ASSERT_TRUE(test::waitUntil([&] { return !view->state().loading() && view->state().rowCount() == 27; }));
    OrdersTableView* table = view->table();
    table->setFocus();
    test::pump();
    // The position set here must survive the page turn and return below: Enter then opens the
    // second row.
    test::press(table, Qt::Key_Down);
    saveOrdersPng(&window, u"browser_page"_s);
    // 27 rows do not fit on one page, so there is a second page to turn to.
    test::press(table, Qt::Key_PageDown);
    EXPECT_EQ(view->state().pageIndex(), 1);
    test::press(table, Qt::Key_PageUp);
    EXPECT_EQ(view->state().pageIndex(), 0);

    // Down from the first row: the second (id-25, fetched with its lines).
    test::press(table, Qt::Key_Return);
    // The sheet appears only after the document was fetched by code, so it is waited for rather
    // than expected at once.
    ASSERT_TRUE(test::waitUntil([&] { return window.findChild<QWidget*>(u"orderSheet"_s) != nullptr; }));
    auto* reopen = window.findChild<QWidget*>(u"orderSheetReopen"_s);
    ASSERT_NE(reopen, nullptr);
    EXPECT_TRUE(reopen->isEnabled());
    saveOrdersPng(&window, u"sheet_lines"_s);
    test::pressFocused(Qt::Key_Escape);
    // Waits until the sheet is gone from the window, so the next search by name cannot find the
    // old one.
    ASSERT_TRUE(test::waitUntil([&] { return window.findChild<QWidget*>(u"orderSheet"_s) == nullptr; }));

    // The first row has no lines on the server: Reopen is off, its text says why.
    table->setFocus();
    // Back to the first row, whose lookup by code returns no document.
    test::press(table, Qt::Key_Up);
    test::press(table, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return window.findChild<QWidget*>(u"orderSheet"_s) != nullptr; }));
    EXPECT_FALSE(window.findChild<QWidget*>(u"orderSheetReopen"_s)->isEnabled());
    EXPECT_NE(window.findChild<QLabel*>(u"orderSheetMissingLines"_s), nullptr);
    saveOrdersPng(&window, u"sheet_no_lines"_s);
    test::pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return window.findChild<QWidget*>(u"orderSheet"_s) == nullptr; }));

    // The sheet opens with the keys on Close: a receipt scanned meanwhile
    // (its digits, then its Enter) closes it and reopens nothing.
    table->setFocus();
    test::press(table, Qt::Key_Down);
    test::press(table, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return window.findChild<QWidget*>(u"orderSheet"_s) != nullptr; }));
    test::pump(10);
    // Focus reaches Close through the event loop. Characters sent before that would go to another
    // widget and the scan would prove nothing.
    const bool onClose = test::waitUntil([&] {
        auto* close = window.findChild<QWidget*>(u"orderSheetClose"_s);
        return close && close->hasFocus();
    });
    ASSERT_TRUE(onClose) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                           : std::string("no focus"));
    // Key code 0 with only a text, as the character is what counts; the code's letters and dots
    // are sent as well as its digits.
    for (const QChar digit : rows[25].code.value_or(u"893"_s))
        test::pressFocused(0, Qt::NoModifier, QString(digit));
    test::pressFocused(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return window.findChild<QWidget*>(u"orderSheet"_s) == nullptr; }));
    // Lets queued events run first, so that an unwanted reopening would show in the checks below.
    test::pump();
    EXPECT_TRUE(routes.empty());
    EXPECT_TRUE(cart.state().details.empty());

    // Reopen by keyboard: the second row's sheet, Right to its first action.
    table->setFocus();
    // No arrow key is needed: the second row is still the current one from the scan part.
    test::press(table, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return window.findChild<QWidget*>(u"orderSheet"_s) != nullptr; }));
    test::pump(10);
    const bool focused = test::waitUntil([&] {
        auto* close = window.findChild<QWidget*>(u"orderSheetClose"_s);
        return close && close->hasFocus();
    });
    ASSERT_TRUE(focused);
    test::pressFocused(Qt::Key_Right);
    ASSERT_TRUE(window.findChild<QWidget*>(u"orderSheetReopen"_s)->hasFocus());
    test::pressFocused(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !routes.empty(); }));
    EXPECT_EQ(routes.back(), u"/pos"_s);
    // The cart holds the fetched document itself, not just the route to the selling screen.
    EXPECT_EQ(cart.state().code, rows[25].code);
    // A paying (paused) invoice is reopened to go on selling, not to be edited.
    EXPECT_EQ(rows[25].dispStatus, u"4"_s);
    EXPECT_FALSE(cart.isEditing());
}

// A 40-line invoice's sheet: its lines have no stop of their own, so their
// frame is one; reached by Tab it draws its ring, and the Page keys and End
// bring the later lines and the totals into sight.
TEST_P(OrdersScreensTest, ALongInvoicesLinesScrollByKeys) {
    std::vector<SaleDocument> rows = screensInvoices(1);
    // Three lines exist already and the loop adds numbers 3 to 39, which makes 40. The totals are
    // left as they were, since only the height matters here.
    SaleDocument long40 = screensInvoiceWithLines(rows[0]);
    for (int i = 3; i < 40; ++i) {
        SaleLine line = long40.details.front();
        // A copied line would keep the id l0; each gets its own.
        line.id = u"l%1"_s.arg(i);
        line.productName = u"Bánh quy bơ %1"_s.arg(i);
        long40.details.push_back(line);
    }
    rig.invoices->onSearch = [rows](const InvoiceSearchFilter&) { return rows; };
    rig.invoices->byCode[rows[0].code.value()] = long40;
    OrdersScreen* view = screen();
    ASSERT_TRUE(test::waitUntil([&] { return !view->state().loading() && view->state().rowCount() == 1; }));
    OrdersTableView* table = view->table();
    table->setFocus();
    test::pump();
    test::press(table, Qt::Key_Return);
    QWidget* sheet = nullptr;
    // The condition also stores the sheet, so the pointer is set once the wait succeeds.
    ASSERT_TRUE(test::waitUntil([&] { return (sheet = window.findChild<QWidget*>(u"orderSheet"_s)) != nullptr; }));
    test::pump(10);
    QScrollArea* frame = nullptr;
    // Picks a visible area that really has something to scroll; an area whose content fits has a
    // maximum of 0.
    for (auto* area : sheet->findChildren<QScrollArea*>())
        if (area->isVisible() && area->verticalScrollBar()->maximum() > 0) frame = area;
    ASSERT_NE(frame, nullptr) << "the lines fit: nothing to scroll";
    // At most twelve Tabs: if the lines are no stop, the loop ends and the next check fails
    // instead of running on forever.
    for (int i = 0; i < 12 && test::keyHolder() != frame; ++i) test::pressFocused(Qt::Key_Tab);
    ASSERT_EQ(test::keyHolder(), frame) << "Tab never reaches the lines";
    EXPECT_TRUE(test::showsFocusRing(frame));
    QScrollBar* bar = frame->verticalScrollBar();
    test::pressFocused(Qt::Key_PageDown);
    // The bar starts at the top, so a value above 0 means the key reached the frame.
    EXPECT_GT(bar->value(), 0);
    test::pressFocused(Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the totals come into sight";
    saveOrdersPng(&window, u"sheet_long_lines_end"_s);
    test::pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return window.findChild<QWidget*>(u"orderSheet"_s) == nullptr; }));
}

// Nothing is asserted about the picker itself: the test shows that it opens and closes by Escape
// in the language, and leaves a picture.
TEST_P(OrdersScreensTest, TheRangePicker) {
    OrdersScreen* view = screen();
    ASSERT_TRUE(test::waitUntil([&] { return !view->state().loading(); }));
    auto running = showOrdersRangePicker(&window, QDate(2026, 12, 1), QDate(2026, 12, 15), u"Date"_s);
    test::pump(10);
    saveOrdersPng(&window, u"range_picker"_s);
    test::pressFocused(Qt::Key_Escape);
    test::pump(10);
}

TEST_P(OrdersScreensTest, TheLookupInBothModes) {
    const std::vector<SaleDocument> rows = screensInvoices(8);
    rig.invoices->onSearch = [rows](const InvoiceSearchFilter&) { return rows; };
    // The newest row, listed first, is the one with lines.
    rig.invoices->byCode[rows[7].code.value()] = screensInvoiceWithLines(rows[7]);
    auto invoices = showInvoiceLookupDialogWith(&window, services(), LookupMode::invoices, QString());
    // The window is shown here because this test does not go through screen().
    window.show();
    ASSERT_TRUE(test::waitUntil([&] {
        auto* view = window.findChild<InvoiceLookupView*>();
        return view && !view->state().loading() && view->state().resultCount() == 8;
    }));
    auto* view = window.findChild<InvoiceLookupView*>();
    // Enter in the search field keeps the text and searches nothing.
    view->searchField()->lineEdit()->setFocus();
    test::typeText(view->searchField()->lineEdit(), u"BL"_s);
    test::press(view->searchField()->lineEdit(), Qt::Key_Return);
    // The one search is the dialog's own on opening; Enter must not add a second.
    EXPECT_EQ(rig.invoices->searches.size(), 1u);
    view->table()->setFocus();
    test::press(view->table(), Qt::Key_Down);
    saveOrdersPng(&window, u"lookup_invoices"_s);
    // Down and Up end on the first row again, so Enter picks the invoice that has lines.
    test::press(view->table(), Qt::Key_Up);
    test::press(view->table(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return invoices.isReady(); }));
    const std::optional<SaleDocument> picked = testing::waitForTask(std::move(invoices));
    ASSERT_TRUE(picked);
    // The rows of the search have no lines, so three lines prove that the picked invoice was
    // fetched by its code.
    EXPECT_EQ(picked->details.size(), 3u);

    // A failed search must leave the dialog open with a message, not end it.
    rig.orders->onSearch = [](const OrderSearchFilter&) -> std::vector<SaleDocument> {
        throw orders_test::serverDown();
    };
    auto orders = showInvoiceLookupDialogWith(&window, services(), LookupMode::orders, QString());
    ASSERT_TRUE(test::waitUntil([&] {
        auto* lookup = window.findChild<InvoiceLookupView*>();
        return lookup && !lookup->state().loading() && lookup->state().message();
    }));
    saveOrdersPng(&window, u"lookup_orders"_s);
    test::pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return orders.isReady(); }));
    // Escape ends the task with an empty result; nothing was picked.
    EXPECT_FALSE(testing::waitForTask(std::move(orders)));
}

// ASSERT in a helper leaves only the helper, so a test should do nothing after calling it that
// needs it to have finished. The rows mix ordinary values with a long name, a longer code and
// amounts in the tens of millions to push the widths.
void OrdersScreensTest::checkColumnsWholeAt(int width) {
    std::vector<SaleDocument> rows = screensInvoices(6);
    const QString longName = u"Công ty TNHH Thương mại Dịch vụ Hoàng Long Phát"_s;
    rows[1].customerName = longName;
    rows[2].code = u"BL.261215.1.00012345"_s;
    rows[2].amount = Decimal(12345000);
    rows[2].totalAmount = Decimal(12500000);
    rows[2].payAmount = Decimal(12345000);
    rig.invoices->onSearch = [rows](const InvoiceSearchFilter&) { return rows; };
    {
        // Before screen(), which copies the window's size.
        window.resize(width, 720);
        OrdersScreen* view = screen();
        ASSERT_TRUE(test::waitUntil([&] { return !view->state().loading() && view->state().rowCount() == 6; }));
        test::pump(5);
        expectOrdersColumnsWhole(view->table(), u"browser %1"_s.arg(width));
        // Wide enough, the browser's columns fill the table exactly: nothing
        // scrolls sideways, no strip is left over. Narrower, whole texts win
        // and the table scrolls.
        int sum = 0;
        for (int column = 0; column < view->table()->model()->columnCount(); ++column)
            sum += view->table()->columnWidth(column);
        // Below this width the columns may add up to more than the viewport, so only the fit of
        // the texts is checked.
        if (width >= 1280) {
            EXPECT_EQ(sum, view->table()->viewport()->width());
        }
        // The cut customer name reads whole in its tooltip.
        QAbstractItemModel* model = view->table()->model();
        // Found by its text, since the table lists the rows in another order than the script gives
        // them.
        const QModelIndexList named =
            model->match(model->index(0, kOrdersCustomerColumn), Qt::DisplayRole, longName, 1, Qt::MatchExactly);
        ASSERT_EQ(named.size(), 1);
        EXPECT_EQ(named.front().data(Qt::ToolTipRole).toString(), longName);
        saveOrdersPng(&window, u"browser_width_%1"_s.arg(width));
        // Removes the browser before the lookup opens in the same window. The model and table
        // pointers above end with it.
        delete view;

        auto invoices = showInvoiceLookupDialogWith(&window, services(), LookupMode::invoices, QString());
        ASSERT_TRUE(test::waitUntil([&] {
            auto* lookup = window.findChild<InvoiceLookupView*>();
            return lookup && !lookup->state().loading() && lookup->state().resultCount() == 6;
        }));
        test::pump(5);
        expectOrdersColumnsWhole(window.findChild<InvoiceLookupView*>()->table(), u"lookup %1"_s.arg(width));
        saveOrdersPng(&window, u"lookup_width_%1"_s.arg(width));
        test::pressFocused(Qt::Key_Escape);
        ASSERT_TRUE(test::waitUntil([&] { return invoices.isReady(); }));
        // Closed by Escape without a choice, so the result is empty.
        EXPECT_FALSE(testing::waitForTask(std::move(invoices)));
    }
}

// The narrow case: texts stay whole even if the table has to scroll sideways.
TEST_P(OrdersScreensTest, HeadersAndCodesReadWholeAt800) {
    checkColumnsWholeAt(800);
}

// The wide case, which also checks that the columns fill the viewport to the pixel.
TEST_P(OrdersScreensTest, HeadersAndCodesReadWholeAt1280) {
    checkColumnsWholeAt(1280);
}

// Header texts differ in length between languages, so the width checks need each of them.
INSTANTIATE_TEST_SUITE_P(Languages, OrdersScreensTest, ::testing::Values("vi", "en", "fr"));

}  // namespace

}  // namespace vyk
