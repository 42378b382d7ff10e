// The restaurant order totals in both forms inside a real window: heights,
// the full totals dialog and the order of closing it and running an action,
// and the pictures under screens/cart.
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "kit_test_support.h"
#include "support/test_values.h"
#include "ui/widgets/restaurant_order_totals.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk {
namespace {

using test::dec;
using test::pump;

/// Renders `widget` to build/<preset>/screens/cart/<name>_<language>.png.
bool saveOrderTotalsScreen(QWidget* widget, const QString& name, const QString& language) {
    // Pending events run first, so layout and paint are settled when the picture is taken.
    pump();
    return test::savePicture(widget, QStringLiteral("cart"), name, language);
}

/// Two lines (3 and 2 pieces), 5 000 off the lines and 10 000 off the
/// invoice; `surcharge` added on top of pre-tax plus tax.
SaleDocument orderTotalsDocument(const char* surcharge = "0") {
    // The figures agree with each other: 145000 less the 10000 off the invoice gives the 135000
    // before tax, and the tax of 10800 is 8 percent of that.
    SaleDocument document;
    document.code = QStringLiteral("DH.261215.1.00007");
    SaleLine coffee;
    coffee.quantity = dec("3");
    coffee.reductionAmount = dec("5000");
    SaleLine tea;
    tea.quantity = dec("2");
    document.details = {coffee, tea};
    document.totalAmount = dec("145000");
    document.reductionAmount = dec("10000");
    document.preTaxAmount = dec("135000");
    document.taxAmount = dec("10800");
    // The document has no surcharge set anywhere else: it exists only as the difference between
    // the amount and pre-tax plus tax. With "3000" the amount is 135000 + 10800 + 3000 = 148800,
    // with "0" it is 145800.
    document.amount = document.preTaxAmount + document.taxAmount + dec(surcharge);
    return document;
}

// Gives each test a shown window in English and two actions that write their name to `ran`. Tests
// either call place() to put a block in that window or build a frame of their own and pass it the
// same `actions`.
class RestaurantOrderTotalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Label widths depend on the language and decide how many cells fit in a row, so the
        // heights below hold only with a fixed language.
        applyAppLocale(QLocale(QStringLiteral("en")));
        window.resize(420, 560);
        auto* layout = new QVBoxLayout(&window);
        layout->setAlignment(Qt::AlignTop);
        host = new QWidget(&window);
        layout->addWidget(host);
        window.show();
        pump();
    }
    // Some tests switch the language as they go; setting it here keeps a test's last choice from
    // reaching the next one.
    void TearDown() override { applyAppLocale(QLocale(QStringLiteral("vi"))); }

    // The window owns the block, so a caller deletes it only to have it gone before the test ends.
    // The pump gives it its real size before it is returned.
    RestaurantOrderTotals* place(const SaleDocument& document, bool compact) {
        auto* totals = new RestaurantOrderTotals(document, compact, actions, &window);
        window.layout()->addWidget(totals);
        pump();
        return totals;
    }
    // Null while no dialog is open, so it also serves as the test for an open one.
    QWidget* dialogLayer() const { return V1OverlayStack::of(&window)->top(); }

    QWidget window;
    QWidget* host = nullptr;
    QStringList ran;
    // Each action looks for a dialog at the moment it runs, not when the test checks the result.
    // An action started too early would therefore leave "over dialog" in `ran`, even if the dialog
    // closed right after.
    RestaurantOrderTotals::Actions actions{[this] { ran << (dialogLayer() ? "surcharge over dialog" : "surcharge"); },
                                           [this] { ran << (dialogLayer() ? "note over dialog" : "note"); }};
};

TEST_F(RestaurantOrderTotalsTest, CompactHeightGrowsByARowWithASurcharge) {
    // Four cells, two a row, make two rows of 22. A surcharge adds a fifth cell and so a third
    // row, 66 in all; a negative difference adds none.
    EXPECT_EQ(RestaurantOrderTotals::compactHeight(orderTotalsDocument()), 44);
    EXPECT_EQ(RestaurantOrderTotals::compactHeight(orderTotalsDocument("3000")), 66);
    EXPECT_EQ(RestaurantOrderTotals::compactHeight(orderTotalsDocument("-3000")), 44);
    window.resize(640, 560);  // wide enough for two cells a row in English
    auto* compact = place(orderTotalsDocument("3000"), true);
    auto* grid = compact->findChild<QAbstractButton*>(QStringLiteral("rest-totals-compact"));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->height(), 66);
    EXPECT_EQ(compact->findChild<QAbstractButton*>(QStringLiteral("rest-totals-surcharge"))->width(), 44);
}

TEST_F(RestaurantOrderTotalsTest, CompactCellsGoOneARowWhereALabelWouldBeCut) {
    struct Case {
        const char* language;
        int panelWidth;
        const char* surcharge;
        int perRow;
        // The height is 22 for each row. Four cells one a row give 88, and five give 110; two a
        // row they take 44 and 66.
        int gridHeight;
    };
    // The order panel is 350 wide; the gutter takes 44 + 44 + 6 of it.
    // "Tổng hàng 145.000" misses half of 256 by a few pixels.
    const Case cases[] = {
        {"vi", 350, "0", 1, 88}, {"vi", 420, "3000", 2, 66}, {"en", 350, "0", 1, 88},
        {"en", 350, "3000", 1, 110}, {"en", 600, "0", 2, 44}, {"fr", 350, "0", 1, 88},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.panelWidth) + " " + c.surcharge);
        applyAppLocale(QLocale(QString::fromLatin1(c.language)));
        const SaleDocument document = orderTotalsDocument(c.surcharge);
        // The static calculation gets the width the grid is expected to have, 350 - 94 = 256 for
        // the order panel. The check of the real grid's width below ties the two together.
        EXPECT_EQ(RestaurantOrderTotals::compactCellsPerRow(document, c.panelWidth - 94), c.perRow);
        QWidget frame;
        frame.setFixedWidth(c.panelWidth);
        auto* column = new QVBoxLayout(&frame);
        column->setContentsMargins(0, 0, 0, 0);
        // No parent is passed: adding the block to the layout makes it a child of `frame`, which
        // deletes it at the end of the round.
        column->addWidget(new RestaurantOrderTotals(document, true, actions));
        // The stretch takes the spare part of the 300 height, so the grid is measured at its own
        // height and not pulled taller.
        column->addStretch(1);
        frame.resize(c.panelWidth, 300);
        frame.show();
        pump();
        auto* grid = frame.findChild<QAbstractButton*>(QStringLiteral("rest-totals-compact"));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->width(), c.panelWidth - 94);
        EXPECT_EQ(grid->height(), c.gridHeight);
    }
}

TEST_F(RestaurantOrderTotalsTest, ANewDocumentHidesTheOldFiguresAtOnce) {
    auto* compact = place(orderTotalsDocument(), true);
    compact->setDocument(orderTotalsDocument("3000"));
    // Events run but not the deferred deletions: the old grid still exists and
    // must not paint under the new one.
    QCoreApplication::processEvents();
    // The search can return the old grid as well as the new one, so the test counts the visible
    // ones and not the ones found.
    const auto grids = compact->findChildren<QAbstractButton*>(QStringLiteral("rest-totals-compact"));
    int shown = 0;
    for (auto* grid : grids) shown += grid->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 1) << grids.size() << " grids";
}

TEST_F(RestaurantOrderTotalsTest, NewFiguresKeepTheBlockHeightSoTheLinesAboveStay) {
    // In the order panel the cart lines sit above the block and take what it
    // leaves: a block laid out for a moment without its children shrinks, the
    // lines grow and shrink back, and each time the whole list repaints.
    for (const bool compact : {true, false}) {
        QWidget column;
        column.resize(350, 400);
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* lines = new QWidget(&column);
        // The stretch factor hands this widget all the height the totals leave, so a change in the
        // block's height shows up here as a resize.
        layout->addWidget(lines, 1);
        auto* totals = new RestaurantOrderTotals(orderTotalsDocument(), compact, actions, &column);
        layout->addWidget(totals);
        column.show();
        pump();
        // The first layout must be over before the height is noted and the filter installed, or
        // its own resizes would count as failures.
        pump(20);
        const int linesHeight = lines->height();
        std::vector<int> heights;
        struct Watch : QObject {
            std::vector<int>* seen;
            explicit Watch(std::vector<int>* s) : seen(s) {}
            bool eventFilter(QObject* watched, QEvent* event) override {
                // Qt sends the resize event after the new geometry is set, so height() is already
                // the new one. Returning false lets the event go on to the widget.
                if (event->type() == QEvent::Resize) seen->push_back(static_cast<QWidget*>(watched)->height());
                return false;
            }
        } watch(&heights);
        lines->installEventFilter(&watch);
        for (int round = 1; round <= 3; ++round) {
            SaleDocument next = orderTotalsDocument();
            // Tax and amount grow by the same sum, so no surcharge appears and no row is added.
            // Round 1 has tax 11800 and amount 146800, and 146800 - 135000 - 11800 is still 0.
            // Each round starts from a fresh document, so the steps do not add up.
            next.taxAmount = next.taxAmount + Decimal(1000 * round);
            next.amount = next.amount + Decimal(1000 * round);
            totals->setDocument(next);
            pump();
        }
        // The final height alone would miss a block that shrinks and grows back; the list of
        // resizes catches that too.
        EXPECT_TRUE(heights.empty()) << (compact ? "compact" : "full") << ": the lines were resized "
                                     << heights.size() << " times";
        EXPECT_EQ(lines->height(), linesHeight) << (compact ? "compact" : "full");
        lines->removeEventFilter(&watch);
    }
}

TEST_F(RestaurantOrderTotalsTest, TheGutterButtonsRunTheirActionsAndTheNoteShowsAsItsTooltip) {
    SaleDocument document = orderTotalsDocument();
    document.invoiceNote = QStringLiteral("<b>no ice</b> & sugar");
    auto* full = place(document, false);
    auto* surcharge = full->findChild<QAbstractButton*>(QStringLiteral("rest-totals-surcharge"));
    auto* note = full->findChild<QAbstractButton*>(QStringLiteral("rest-totals-note"));
    ASSERT_TRUE(surcharge && note);
    EXPECT_EQ(surcharge->width(), 40);
    // One button is clicked and the other gets the focus and Enter, so both mouse and keyboard are
    // covered, and the order in `ran` shows which action each one started.
    test::clickAt(surcharge);
    note->setFocus();
    test::pressFocused(Qt::Key_Return);
    EXPECT_EQ(ran, (QStringList{"surcharge", "note"}));
    // Shown as typed, not as markup.
    EXPECT_EQ(note->toolTip(), QStringLiteral("<qt>&lt;b&gt;no ice&lt;/b&gt; &amp; sugar</qt>"));
}

TEST_F(RestaurantOrderTotalsTest, TheFullTotalsDialogClosesBeforeItsActionRuns) {
    auto* compact = place(orderTotalsDocument("3000"), true);
    auto* grid = compact->findChild<QAbstractButton*>(QStringLiteral("rest-totals-compact"));
    grid->setFocus();
    test::pressFocused(Qt::Key_Space);
    pump();
    ASSERT_TRUE(dialogLayer());
    auto* dialog = dialogLayer()->findChild<V1Dialog*>();
    ASSERT_TRUE(dialog);
    // The dialog holds a second block of the same class in its full form, with its own gutter
    // buttons. The click below goes to that one, not to the button in the window.
    auto* inner = dialog->findChild<RestaurantOrderTotals*>();
    ASSERT_TRUE(inner);
    EXPECT_FALSE(inner->isCompact());
    test::clickAt(inner->findChild<QAbstractButton*>(QStringLiteral("rest-totals-surcharge")));
    // The action may come some events after the click, since the dialog has to close first, so the
    // test waits for it with a limit.
    ASSERT_TRUE(test::waitUntil([&] { return !ran.isEmpty(); }, 2000));
    // The plain text, without "over dialog", proves that the layer was already gone when the
    // action ran.
    EXPECT_EQ(ran, QStringList{"surcharge"});

    // The same grid opens the dialog a second time, now by mouse. Leaving with Escape must run
    // nothing, so `ran` keeps its single entry.
    test::clickAt(grid);
    pump();
    ASSERT_TRUE(dialogLayer());
    test::pressFocused(Qt::Key_Escape);
    pump();
    EXPECT_FALSE(dialogLayer());
    EXPECT_EQ(ran.size(), 1);
}

TEST_F(RestaurantOrderTotalsTest, Pictures) {
    for (const QString& language : test::pictureLanguages()) {
        applyAppLocale(QLocale(language));
        QWidget frame;
        frame.setFixedWidth(360);
        auto* column = new QVBoxLayout(&frame);
        column->setContentsMargins(12, 12, 12, 12);
        column->addWidget(new RestaurantOrderTotals(orderTotalsDocument(), false, actions));
        frame.adjustSize();
        frame.show();
        EXPECT_TRUE(saveOrderTotalsScreen(&frame, QStringLiteral("order_totals_full"), language));

        QWidget withSurcharge;
        withSurcharge.setFixedWidth(360);
        auto* surchargeColumn = new QVBoxLayout(&withSurcharge);
        surchargeColumn->setContentsMargins(12, 12, 12, 12);
        SaleDocument noted = orderTotalsDocument("3000");
        noted.invoiceNote = QStringLiteral("Bàn 4");
        surchargeColumn->addWidget(new RestaurantOrderTotals(noted, false, actions));
        // The full and the compact form of one document stand in one picture, both with a
        // surcharge and a note.
        surchargeColumn->addWidget(new RestaurantOrderTotals(noted, true, actions));
        withSurcharge.adjustSize();
        withSurcharge.show();
        EXPECT_TRUE(saveOrderTotalsScreen(&withSurcharge, QStringLiteral("order_totals_surcharge"), language));

        QWidget compactFrame;
        compactFrame.setFixedWidth(350);
        auto* compactColumn = new QVBoxLayout(&compactFrame);
        compactColumn->setContentsMargins(0, 8, 0, 8);
        compactColumn->addWidget(new RestaurantOrderTotals(orderTotalsDocument(), true, actions));
        compactFrame.adjustSize();
        compactFrame.show();
        EXPECT_TRUE(saveOrderTotalsScreen(&compactFrame, QStringLiteral("order_totals_compact"), language));

        // This picture needs the fixture's window, because the dialog covers a whole window and
        // not just the block.
        auto* compact = place(orderTotalsDocument("3000"), true);
        test::clickAt(compact->findChild<QAbstractButton*>(QStringLiteral("rest-totals-compact")));
        pump();
        EXPECT_TRUE(saveOrderTotalsScreen(&window, QStringLiteral("order_totals_dialog"), language));
        test::pressFocused(Qt::Key_Escape);
        pump();
        // The fixture's window lives through all the languages. Without this the blocks of earlier
        // rounds would pile up in it and show in the later pictures.
        delete compact;
    }
}

}  // namespace
}  // namespace vyk
