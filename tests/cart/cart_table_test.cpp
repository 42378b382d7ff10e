/*
 * Checks the cart's table widget from its geometry up to its pictures. The plain tests call the
 * layout and tooltip functions directly with numbers and text. The fixture tests chain a
 * CurrentSale, a CartLinesModel and a CartTable, send clicks and keys to the view, and compare
 * what the table reports through its callbacks. Those callbacks only write strings, so a tap
 * leaves the cart as it was; tests that need a change make it on the cart and run test::pump
 * before they look at the table. The parameterised test saves one set of pictures for each
 * language.
 */
#include "ui/widgets/cart/cart_table.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTextDocument>

#include "application/cart/cart_lines_model.h"
#include "cart_screens.h"
#include "cart_test_support.h"
#include "ui/widgets/cart/cart_line_view.h"
#include "ui/widgets/cart/cart_skin_widgets.h"

namespace vyk {
namespace {

using test::cartProduct;
using test::cartWith;
using test::dec;

TEST(CartTableLayout, NarrowThenStacked) {
    // The widths sit on both sides of each switch: 700 is still wide and 698 narrow, 549 is still
    // in one row and 548 stacked. A stacked layout also counts as narrow, so code that tells the
    // two apart has to look at stacked first.
    struct Case {
        qreal width;
        bool narrow, stacked;
    } cases[] = {{900, false, false}, {700, false, false}, {698, true, false}, {600, true, false},
                 {549, true, false},  {548, true, true},   {320, true, true}};
    for (const Case& c : cases) {
        // 63 is the quantity column's width, the smallest that quantityColumn gives.
        const CartTableLayout layout = CartTableLayout::of(c.width, 63);
        EXPECT_EQ(layout.narrow, c.narrow) << c.width;
        EXPECT_EQ(layout.stacked, c.stacked) << c.width;
        // Every cell stays inside the row.
        for (const auto& place : layout.places) {
            EXPECT_GE(place.box.left(), 0) << c.width;
            // The small allowance is for rounding in the floating-point widths; a cell that really
            // sticks out still fails.
            EXPECT_LE(place.box.right(), c.width + 0.01) << c.width;
        }
    }
    // Below the narrow limit the discount has no cell of its own, and boxOf answers with an
    // invalid rectangle. Code that places something by a box must check isValid first. The
    // discount can still be tapped there, as NarrowTableTapsTheDiscountUnderTheAmount shows.
    EXPECT_TRUE(CartTableLayout::of(900, 63).boxOf(CartTableLayout::Cell::discount).isValid());
    EXPECT_FALSE(CartTableLayout::of(600, 63).boxOf(CartTableLayout::Cell::discount).isValid());
    EXPECT_GT(CartTableLayout::of(400, 63).rowHeight, 40);
}

// The argument is a text width and the result a column width kept within 63 and 150. Narrow texts
// such as 0 and 10 both give 63, 40.2 falls between the limits and gives a whole 75, and 400 is
// cut to 150.
TEST(CartTableLayout, QuantityColumnBetween63And150) {
    EXPECT_EQ(CartTableLayout::quantityColumn(0), 63);
    EXPECT_EQ(CartTableLayout::quantityColumn(10), 63);
    EXPECT_EQ(CartTableLayout::quantityColumn(40.2), 75);
    EXPECT_EQ(CartTableLayout::quantityColumn(400), 150);
}

// Writes each callback down as one string, in the order they come, so a test can compare a whole
// run of taps at once. The lambdas hold this object's address: it must outlive the table it serves
// and must not be moved or copied in between.
struct TableTaps {
    QStringList calls;
    CartTable::Actions actions() {
        CartTable::Actions a;
        a.remove = [this](const QString& id) { calls << "remove " + id; };
        a.name = [this](const QString& id) { calls << "name " + id; };
        // The callback carries the full new quantity, not a step of plus or minus one.
        a.setQuantity = [this](const QString& id, const Decimal& q) { calls << "set " + id + " " + q.toString(); };
        a.editQuantity = [this](const QString& id) { calls << "quantity " + id; };
        a.editDiscount = [this](const QString& id) { calls << "discount " + id; };
        a.editNote = [this](const QString& id) { calls << "note " + id; };
        a.editPrice = [this](const QString& id) { calls << "price " + id; };
        return a;
    }
};

// The member order matters. Members are destroyed from last to first, so the table goes before its
// model, the model before the cart, and taps stays alive for the table's callbacks. Call show once
// in a test: a second call would replace the cart while the old model and table built on it still
// exist.
class CartTableWidget : public ::testing::Test {
protected:
    void show(int lines, QSize size = QSize(900, 400)) {
        cart = cartWith(lines);
        model = std::make_unique<CartLinesModel>(*cart);
        table = std::make_unique<CartTable>(*model, taps.actions());
        table->resize(size);
        table->show();
        test::pump();
    }
    /// The centre-left point of a target's box in row `row`, beside its text.
    QPoint pointIn(int row, CartTarget target, bool leftEdge = false) {
        CartLineView* view = table->view();
        const QModelIndex index = model->index(row);
        // Asks the view's own delegate for the boxes, so the tests hold no coordinates of their
        // own and follow a change of layout. With leftEdge the point is 2 pixels inside the left
        // border. A target that the row lacks fails the test and yields the point (0, 0).
        for (const CartTapTarget& t : view->lineDelegate().targets(view->visualRect(index), index))
            if (t.target == target)
                return leftEdge ? QPoint(int(t.box.left()) + 2, int(t.box.center().y())) : t.box.center().toPoint();
        ADD_FAILURE() << "no target";
        return {};
    }
    // Looks the id up at the moment of the call. After a line is added, removed or moved, the same
    // row number can give another id, so keep a copy to follow one line.
    QString id(int row) const { return model->rowAt(row).id; }

    TableTaps taps;
    std::unique_ptr<CurrentSale> cart;
    std::unique_ptr<CartLinesModel> model;
    std::unique_ptr<CartTable> table;
};

TEST_F(CartTableWidget, TapsHitTheirCellEvenBesideTheText) {
    show(3);
    QWidget* viewport = table->view()->viewport();
    // The price text is right-aligned: the cell's left edge is empty.
    test::clickAt(viewport, pointIn(0, CartTarget::price, true));
    test::clickAt(viewport, pointIn(1, CartTarget::discount, true));
    test::clickAt(viewport, pointIn(2, CartTarget::remove, true));
    // Row 0 holds the newest line, product 3, with quantity 1 + 3 % 3 = 1. Plus therefore reports
    // 2 and minus reports 0, not 1, because the plus tap was recorded but did not change the cart.
    test::clickAt(viewport, pointIn(0, CartTarget::plus));
    test::clickAt(viewport, pointIn(0, CartTarget::minus));
    test::clickAt(viewport, pointIn(1, CartTarget::quantity));
    test::clickAt(viewport, pointIn(1, CartTarget::note));
    test::clickAt(viewport, pointIn(1, CartTarget::name, true));
    const Decimal q0 = model->rowAt(0).quantity;
    EXPECT_EQ(taps.calls, (QStringList{"price " + id(0), "discount " + id(1), "remove " + id(2),
                                       "set " + id(0) + " " + (q0 + Decimal(1)).toString(),
                                       "set " + id(0) + " " + (q0 - Decimal(1)).toString(), "quantity " + id(1),
                                       "note " + id(1), "name " + id(1)}));
}

TEST_F(CartTableWidget, NarrowTableTapsTheDiscountUnderTheAmount) {
    show(2, QSize(640, 300));
    // 640 lies between the two limits, 698 and 548. Without this guard a change of the limits
    // could let the tap hit the wide layout's discount cell and the test would still pass.
    ASSERT_TRUE(table->tableLayout().narrow);
    test::clickAt(table->view()->viewport(), pointIn(1, CartTarget::discount));
    EXPECT_EQ(taps.calls, QStringList{"discount " + id(1)});
}

TEST_F(CartTableWidget, KeysWalkLinesAndTargets) {
    show(3);
    CartLineView* view = table->view();
    view->setFocus();
    test::pump();
    EXPECT_EQ(view->currentLineId(), id(0));
    // Down moves to row 1 and lands on the quantity target, which is where the steps to the right
    // and left start counting.
    test::press(view, Qt::Key_Down);
    EXPECT_EQ(view->currentLineId(), id(1));
    EXPECT_EQ(view->focusedTarget(), CartTarget::quantity);
    test::press(view, Qt::Key_Right);
    EXPECT_EQ(view->focusedTarget(), CartTarget::plus);
    test::press(view, Qt::Key_Space);
    test::press(view, Qt::Key_Left);
    test::press(view, Qt::Key_Left);
    test::press(view, Qt::Key_Left);
    EXPECT_EQ(view->focusedTarget(), CartTarget::name);
    test::press(view, Qt::Key_Space);
    // Plus, minus and Delete act on the current line whatever target has the focus; here it is on
    // the name. Row 1 holds quantity 3, so both plus actions report 4 and minus reports 2.
    test::press(view, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
    test::press(view, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
    test::press(view, Qt::Key_Delete);
    const QString q1 = model->rowAt(1).quantity.toString();
    const QString up = (model->rowAt(1).quantity + Decimal(1)).toString();
    const QString down = (model->rowAt(1).quantity - Decimal(1)).toString();
    EXPECT_EQ(taps.calls, (QStringList{"set " + id(1) + " " + up, "name " + id(1), "set " + id(1) + " " + up,
                                       "set " + id(1) + " " + down, "remove " + id(1)}));
    (void)q1;
}

TEST_F(CartTableWidget, EnterAndEscapeAreLeftToTheScreen) {
    show(2);
    // Stands for the window around the table. Qt hands a key event that a widget ignores on to its
    // parent, so a key listed here was left alone by the view.
    struct Screen : QWidget {
        QList<int> keys;
        void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
    } screen;
    table->setParent(&screen);
    screen.show();
    table->view()->setFocus();
    test::press(table->view(), Qt::Key_Return);
    test::press(table->view(), Qt::Key_Escape);
    EXPECT_EQ(screen.keys, (QList<int>{Qt::Key_Return, Qt::Key_Escape}));
    EXPECT_TRUE(taps.calls.isEmpty());
    // The screen deletes its children when the test body ends, before the fixture is torn down. If
    // the unique_ptr kept the pointer, the table would be deleted twice.
    table.release();  // owned by the screen now
}

TEST_F(CartTableWidget, CurrentLineAndScrollFollowTheLineIds) {
    show(200, QSize(900, 400));
    CartLineView* view = table->view();
    view->setFocus();
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    test::pump();
    view->setCurrentLine(id(100));
    test::pump();
    // The id is copied because id(100) means another line once rows shift. The top line is
    // remembered with its pixel offset too, so a jump of less than one row is also noticed.
    const QString current = id(100);
    const QString top = id(view->indexAt(QPoint(1, 1)).row());
    const int topY = view->visualRect(view->indexAt(QPoint(1, 1))).top();

    // Pumps first so that the view has handled the change. ASSERT_TRUE returns from this lambda
    // alone, so the later steps still run after a failure.
    auto expectKept = [&](const char* step) {
        test::pump();
        EXPECT_EQ(view->currentLineId().toStdString(), current.toStdString()) << step << " row " << model->rowOfLine(current) << " current " << view->currentIndex().row();
        const QModelIndex now = view->indexAt(QPoint(1, 1));
        ASSERT_TRUE(now.isValid()) << step;
        EXPECT_EQ(model->rowAt(now.row()).id.toStdString(), top.toStdString()) << step;
        EXPECT_EQ(view->visualRect(now).top(), topY) << step;
    };
    // Product 500 is outside 1..200, so it makes a new line. The current line moves from row 100
    // to 101, and back to 100 when the next step removes the line just added.
    cart->addProduct(cartProduct(500), false, Decimal(1));  // a new line at the top
    expectKept("add");
    cart->removeLine(id(0));  // a line above the view goes
    expectKept("remove");
    cart->setLineQuantity(current, Decimal(42));  // the current line changes
    expectKept("quantity");
    // A reload of the same lines in another order resets the model; the
    // current line and the top line are found again by id.
    SaleDocument reordered = cart->state();
    // Swapping the two ends leaves the rows in the middle where they were. What is tested is the
    // reset itself, which makes a Qt item view drop its current index.
    std::swap(reordered.details.front(), reordered.details.back());
    cart->load(reordered);
    expectKept("reload");
}

// The width follows the lines now in the cart, not the widest one seen so far: it grows with
// 1234.567, stops at 150 for the twelve-digit number, and falls back to 63 when that line is
// removed.
TEST_F(CartTableWidget, QuantityColumnFollowsTheWidestQuantity) {
    show(3);
    EXPECT_EQ(table->tableLayout().qtyWidth, 63);
    cart->setLineQuantity(id(1), dec("1234.567"));
    test::pump();
    const qreal wide = table->tableLayout().qtyWidth;
    EXPECT_GT(wide, 63);
    EXPECT_LE(wide, 150);
    cart->setLineQuantity(id(1), dec("123456789012.5"));
    test::pump();
    EXPECT_EQ(table->tableLayout().qtyWidth, 150);
    cart->removeLine(id(1));
    test::pump();
    EXPECT_EQ(table->tableLayout().qtyWidth, 63);
}

TEST(CartToolTip, MarkupInADataTextShowsAsTyped) {
    EXPECT_EQ(plainToolTip(QString()), QString());
    const QString tip = plainToolTip(QStringLiteral("<b>ít đá</b> & <img src=x>"));
    QTextDocument shown;
    shown.setHtml(tip);
    EXPECT_EQ(shown.toPlainText(), QStringLiteral("<b>ít đá</b> & <img src=x>"));
    // Qt decides by this same check whether a tooltip is drawn as rich text. If it said no, the
    // escaped characters would appear as entities.
    EXPECT_TRUE(Qt::mightBeRichText(tip));
}

class CartTablePictures : public ::testing::TestWithParam<const char*> {};

TEST_P(CartTablePictures, WideNarrowStackedEmpty) {
    test::LanguageScope language(QString::fromLatin1(GetParam()));
    auto cart = cartWith(0);
    // A long name with angle brackets and no product code, to show how the row copes with both.
    Product noCode = cartProduct(7, "8500");
    noCode.productCode.clear();
    noCode.productName = QStringLiteral("Mì Hảo Hảo tôm chua cay gói 75g <khuyến mãi>");
    cart->addProduct(noCode, false, Decimal(3));
    cart->addProduct(cartProduct(2, "17000"), false, dec("1.5"));
    cart->addProduct(cartProduct(3, "320000"), false, Decimal(12));
    cart->updateLineReduction(cart->state().details[0].id, Decimal(2000), false);
    cart->setLineNote(cart->state().details[1].id, QStringLiteral("Giao lạnh"));
    CartLinesModel model(*cart);
    TableTaps taps;
    CartTable table(model, taps.actions());
    table.setLockMarks(true, false);
    table.setEmptyText(appL10n().pick(QStringLiteral("Quét mã vạch hoặc tìm sản phẩm để bán"),
                                      QStringLiteral("Scan a barcode or search for a product to sell"),
                                      QStringLiteral("Scannez un code-barres ou cherchez un produit à vendre")));
    const QString lang = QString::fromLatin1(GetParam());
    table.show();
    table.view()->setFocus();
    // Moves off the first line, so the pictures show the focus on a line further down.
    test::press(table.view(), Qt::Key_Down);
    // The widths 900, 640 and 420 fall one in each layout: wide, narrow and stacked.
    for (auto [name, size] : {std::pair{"table_wide", QSize(900, 220)}, std::pair{"table_narrow", QSize(640, 220)},
                              std::pair{"table_stacked", QSize(420, 320)}}) {
        table.resize(size);
        EXPECT_TRUE(test::saveCartScreen(&table, QString::fromLatin1(name), lang));
    }
    cart->clear();
    table.resize(900, 220);
    EXPECT_TRUE(test::saveCartScreen(&table, QStringLiteral("table_empty"), lang));
}

INSTANTIATE_TEST_SUITE_P(Languages, CartTablePictures, ::testing::Values("vi", "en", "fr"));

}  // namespace
}  // namespace vyk
