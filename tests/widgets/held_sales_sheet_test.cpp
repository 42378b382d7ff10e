// The held-sales sheet over a real container: the cart's own invoice is not
// listed, a deleted row leaves the open sheet, a row resumes after the sheet
// closed, and the pictures under screens/cart.
#include <gtest/gtest.h>

#include <QListView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/providers/cart_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/sale_completion_providers.h"
#include "application/providers/sale_state_providers.h"
#include "application/sale/held_sales_list_model.h"
#include "data/local/pos_database.h"
#include "kit_test_support.h"
#include "support/scripted_sale_completion.h"
#include "support/test_values.h"
#include "ui/widgets/held_sales_sheet.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk {
namespace {

using test::dec;
using test::pump;

// Exercises the held-sales sheet against a real provider container in which the database is a
// temporary file and the sale completion is a scripted object that records its calls. A test puts
// sales into the shared HeldSales state, opens the sheet, and then reads the rows through the list
// model's roles or sends keys and clicks to the focused widget. Deleting and resuming reach the
// scripted completion, whose hooks play the effect a test needs, and the pending result tells
// whether the sheet is still open.
SaleDocument heldSale(const QString& id, std::optional<QString> code, std::optional<QString> customer, int lines,
                      const char* amount) {
    SaleDocument sale;
    sale.id = id;
    sale.code = code;
    sale.customerName = customer;
    sale.dispStatus = QStringLiteral("4");
    // The lines are left default-built because just their number matters here: three lines are
    // what the subtitle reports as "3 products".
    sale.details.resize(static_cast<std::size_t>(lines));
    sale.amount = dec(amount);
    return sale;
}

bool saveHeldSalesScreen(QWidget* widget, const QString& name, const QString& language) {
    return test::saveWindowIn(widget, QStringLiteral("cart"), name, language);
}

class HeldSalesSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        applyAppLocale(QLocale(QStringLiteral("en")));
        window.resize(900, 640);
        // The sheet is opened from a child widget, not from the window itself, while the tests
        // look up the overlay stack on the window.
        auto* layout = new QVBoxLayout(&window);
        screen = new QWidget(&window);
        layout->addWidget(screen);
        window.show();
        pump();
        // The scripted completion gets its delete effect from this hook: the sale is dropped from
        // the shared state, and that is what makes the row leave the open sheet.
        completion->onDelete = [this](const SaleDocument& sale) { held().forget(sale.id); };
    }
    void TearDown() override {
        V1OverlayStack* stack = V1OverlayStack::of(&window);
        // A test may end with its sheet still open, as the delete test does. Escape closes it and
        // the pump lets it finish while the container and window still exist.
        if (stack && stack->top()) test::pressFocused(Qt::Key_Escape);
        pump();
        applyAppLocale(QLocale(QStringLiteral("vi")));
    }

    HeldSales& held() { return container.read(heldSalesProvider); }
    QListView* list() const { return window.findChild<QListView*>(QStringLiteral("heldSalesList")); }
    QStringList titles() const {
        QStringList out;
        QListView* view = list();
        // A missing list and a hidden one both count as no titles, so an emptied sheet that hides
        // its list reads as empty.
        if (!view || !view->isVisible()) return out;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            out << view->model()->index(row, 0).data(HeldSalesListModel::TitleRole).toString();
        return out;
    }

    // Members are destroyed in reverse order, so the order here matters: the window goes before
    // the container its sheet reads from, and the directory goes last, after the database file
    // inside it.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("held.sqlite")));
    std::shared_ptr<test::ScriptedSaleCompletion> completion = std::make_shared<test::ScriptedSaleCompletion>();
    // Both overrides must be given at construction, before the first read of a provider that
    // depends on them. The cast turns the scripted type into the interface type the provider
    // holds.
    ProviderContainer container{{databaseProvider.overrideWithValue(database),
                                 saleCompletionProvider.overrideWithValue(std::shared_ptr<SaleCompletion>(completion))}};
    test::ScriptedSaleScreenHost host;
    QWidget window;
    QWidget* screen = nullptr;
};

TEST_F(HeldSalesSheetTest, TheCartsInvoiceIsNotListedAndADeletedRowLeavesTheOpenSheet) {
    // H1 is held last yet expected first in the list. H3 has neither code nor customer, so its
    // title falls back to the id and "Walk-in customer".
    held().hold(heldSale(QStringLiteral("H3"), std::nullopt, std::nullopt, 1, "9000"));
    held().hold(heldSale(QStringLiteral("H2"), QStringLiteral("BL.2"), QStringLiteral("Lan"), 2, "30000"));
    held().hold(heldSale(QStringLiteral("H1"), QStringLiteral("BL.1"), QStringLiteral("Minh"), 3, "120000"));
    // The cart now holds the same id as the held sale H2, which is why two rows are expected from
    // three held sales.
    container.read(currentSaleProvider).load(heldSale(QStringLiteral("H2"), QStringLiteral("BL.2"),
                                                       QStringLiteral("Lan"), 2, "30000"));
    auto pending = test::start(test::asDone(showHeldSalesSheet(screen, container, host)));
    pump();
    ASSERT_TRUE(list());
    EXPECT_EQ(titles(), (QStringList{"BL.1 · Minh", "H3 · Walk-in customer"}));
    // Three lines and the amount 120000 give "3 products · 120.000", with a dot between the
    // thousands even in English.
    EXPECT_EQ(list()->model()->index(0, 0).data(HeldSalesListModel::SubtitleRole).toString(),
              QStringLiteral("3 products · 120.000"));

    // The first row is current: Delete removes it, the sheet stays open.
    test::pressFocused(Qt::Key_Delete);
    pump();
    EXPECT_EQ(completion->calls, QStringList{QStringLiteral("deletePausedSale")});
    // The recorded document proves which sale was deleted; the call name alone would also match a
    // delete of H3.
    EXPECT_EQ(completion->documents.at(QStringLiteral("deletePausedSale")).id, QStringLiteral("H1"));
    EXPECT_EQ(titles(), QStringList{QStringLiteral("H3 · Walk-in customer")});
    EXPECT_FALSE(pending.finished());

    // A click on the cross of the last row empties the list.
    const QRect row = list()->visualRect(list()->model()->index(0, 0));
    // The point lies 27 pixels in from the row's right edge, at half its height: with a right edge
    // at 399 the click lands at x = 372. A change to the cross's place or size in the row has to
    // be followed here.
    test::clickAt(list()->viewport(), QPoint(row.right() - 12 - 15, row.center().y()));
    pump();
    EXPECT_TRUE(titles().isEmpty());
    auto* empty = window.findChild<QWidget*>(QStringLiteral("heldSalesEmpty"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    // Emptying the list must not close the sheet; the empty notice takes the list's place and the
    // result stays pending.
    EXPECT_FALSE(pending.finished());
}

TEST_F(HeldSalesSheetTest, ARowResumesOnlyAfterTheSheetClosed) {
    held().hold(heldSale(QStringLiteral("H1"), QStringLiteral("BL.1"), std::nullopt, 1, "9000"));
    // Starts as true so that the last check also fails if the resume hook never runs.
    bool sheetOpenAtResume = true;
    // The hook looks at the overlay stack at the very moment of the resume call, since after the
    // wait the sheet is gone in either order and could no longer show which came first.
    completion->onResume = [&](const SaleDocument&) {
        V1OverlayStack* stack = V1OverlayStack::of(&window);
        sheetOpenAtResume = stack && stack->top();
    };
    auto pending = test::start(test::asDone(showHeldSalesSheet(screen, container, host)));
    pump();
    test::pressFocused(Qt::Key_Return);
    // The resume follows the closing of the sheet, so the test waits for the whole flow to finish,
    // up to the limit, instead of relying on one pump.
    ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); }, 2000));
    EXPECT_EQ(completion->calls, QStringList{QStringLiteral("resumePausedSale")});
    EXPECT_EQ(completion->documents.at(QStringLiteral("resumePausedSale")).id, QStringLiteral("H1"));
    EXPECT_FALSE(sheetOpenAtResume);
}

TEST_F(HeldSalesSheetTest, EscapeClosesWithoutResuming) {
    held().hold(heldSale(QStringLiteral("H1"), QStringLiteral("BL.1"), std::nullopt, 1, "9000"));
    auto pending = test::start(test::asDone(showHeldSalesSheet(screen, container, host)));
    pump();
    test::pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); }, 2000));
    EXPECT_TRUE(completion->calls.isEmpty());
}

TEST_F(HeldSalesSheetTest, Pictures) {
    for (const QString& language : test::pictureLanguages()) {
        applyAppLocale(QLocale(language));
        // The loop runs over a copy because forget() changes the held sales being walked. From the
        // second language on, the three sales of the round before are still held and must go
        // before the empty picture.
        for (const auto& sale : std::vector<SaleDocument>(held().state())) held().forget(sale.id);
        auto empty = test::start(test::asDone(showHeldSalesSheet(screen, container, host)));
        pump();
        EXPECT_TRUE(saveHeldSalesScreen(&window, QStringLiteral("held_sheet_empty"), language));
        test::pressFocused(Qt::Key_Escape);
        // The empty sheet must be fully closed before the next one opens, or both would lie on the
        // same window.
        ASSERT_TRUE(test::waitUntil([&] { return empty.finished(); }, 2000));

        held().hold(heldSale(QStringLiteral("1001170001234"), std::nullopt, std::nullopt, 1, "25000"));
        // The long customer name and the twelve lines strain the row's width beside the two short
        // rows.
        held().hold(heldSale(QStringLiteral("H2"), QStringLiteral("BL.261215.1.00012"),
                             QStringLiteral("Nguyễn Thị Phương Thảo — Công ty TNHH Thương mại Dịch vụ Minh Anh"), 12,
                             "1285000"));
        held().hold(heldSale(QStringLiteral("H3"), QStringLiteral("BL.261215.1.00013"), QStringLiteral("Lan"), 3,
                             "96000"));
        auto full = test::start(test::asDone(showHeldSalesSheet(screen, container, host)));
        pump();
        EXPECT_TRUE(saveHeldSalesScreen(&window, QStringLiteral("held_sheet_full"), language));
        test::pressFocused(Qt::Key_Escape);
        ASSERT_TRUE(test::waitUntil([&] { return full.finished(); }, 2000));
    }
}

}  // namespace
}  // namespace vyk
