// The order panel as a widget: what it shows of the state, its keys and
// taps, and its pictures under screens/restaurant in Vietnamese, English and French.

#include <QLabel>
#include <map>

#include "application/cart/cart_lines_model.h"
#include "application/restaurant/order_panel_view.h"
#include "application/sale/cart_totals_rows.h"
#include "order_edits_fixture.h"
#include "ui/screens/restaurant/order_panel.h"
#include "ui/screens/restaurant/order_panel_line_delegate.h"
#include "ui/screens/restaurant/order_panel_parts.h"
#include "ui/screens/restaurant/tile_picture_cache.h"
#include "ui/widgets/painted_text_probe.h"
#include "ui/widgets/cart/cart_line_view.h"
#include "ui/widgets/cart/cart_skin_widgets.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/v1_button.h"
#include "support/screen_pictures.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {
namespace {

// Puts the real order panel on top of the edits fixture. A test brings the state into shape,
// builds the panel with makePanel(), acts by click, key or a change of the state and then reads
// the panel's view, its widgets or the state. Building the panel again replaces the former one, so
// pointers to its parts have to be fetched anew.
class OrderPanelTest : public OrderEditsFixture {
protected:
    void TearDown() override {
        // The panel holds on to the state and the edits, so it must be gone before the base
        // fixture destroys them.
        panel.reset();
        OrderEditsFixture::TearDown();
    }

    // Lets pending events run before it returns, so that visibility, geometry and text can be read
    // at once. The new panel is built while the old one still exists, and the assignment then
    // destroys the old one.
    RestaurantOrderPanel& makePanel(bool compact, int height = 720) {
        panel = std::make_unique<RestaurantOrderPanel>(*state, *edits);
        panel->setCompact(compact);
        panel->resize(RestaurantOrderPanel::kWidth, height);
        panel->show();
        pump();
        return *panel;
    }

    // Brings the panel to rest before the shot: fades are run to their end, the focus mark is
    // taken away and widgets queued by deleteLater are removed, which a plain pass over the event
    // loop need not do.
    void picture(const QString& name, const QString& language) {
        panel->finishFades();
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pump();
        EXPECT_TRUE(savePicture(panel.get(), QStringLiteral("restaurant"), name, language));
    }

    /// A served order with three lines, one partly sent, a customer with points.
    void servedOrder() {
        // Unsent are 3 − 1 = 2 of a, none of b and 2 of c, which makes the 4 on the kitchen
        // button.
        openWith({dish("a", 3, 45000, 1), dish("b", 1, 25000, 1), dish("c", 2, 15000)});
        state->mutate([](SaleDocument& order) {
            order.details[0].productName = QStringLiteral("Phở bò tái");
            order.details[1].productName = QStringLiteral("Cà phê sữa đá");
            order.details[1].description = QStringLiteral("ít đá");
            order.details[2].productName = QStringLiteral("Trà đá");
            order.numOfGuest = 4;
            order.customerId = QStringLiteral("C1");
            order.customerName = QStringLiteral("Nguyễn Thị Lan");
            order.memberCurrentPoints = 1200;
            order.loyaltyPoints = 15;
            order.reductionPercent = Decimal(10);
        });
        // A second change, because the earned points have to be set after calculateAmounts, which
        // would overwrite them. Check-in lies 61 minutes before the fixture's clock and reads as
        // 1h01; the LL does the product in 64 bits, as 3,660,000,000 microseconds exceed a 32-bit
        // int.
        state->mutate([this](SaleDocument& order) {
            calculator->calculateAmounts(order);
            order.loyaltyPoints = 15;  // as a loyalty programme would give
            order.checkinDate = clock.addMicroseconds(-61LL * 60 * 1'000'000);
        });
        settle();
    }

    std::unique_ptr<RestaurantOrderPanel> panel;
};

TEST_F(OrderPanelTest, WithoutATableItShowsTheHintAndOnlyDisabledActions) {
    makePanel(false);
    const OrderPanelView& v = panel->view();
    EXPECT_EQ(panel->header()->title(), QStringLiteral("No table selected"));
    EXPECT_FALSE(panel->header()->hasDot());
    EXPECT_FALSE(panel->guestsButton()->isVisible());
    EXPECT_EQ(v.hint, QStringLiteral("Pick a table to start ordering"));
    EXPECT_TRUE(panel->payButton()->isVisible());
    EXPECT_FALSE(panel->payButton()->isEnabled());
    EXPECT_FALSE(panel->kitchenButton()->isEnabled());
    EXPECT_FALSE(panel->cancelButton()->isEnabled());
    // Without an order there is nothing a ticket could edit, so a real click must end without a
    // request reaching the host.
    clickAt(panel->header());
    pump();
    EXPECT_FALSE(host.lastTicketRequest) << "the header does nothing without an order";
}

TEST_F(OrderPanelTest, TheHintWithoutATableReadsWholeAtThePanelsWidthInEveryLanguage) {
    for (const QString& language : {QStringLiteral("vi"), QStringLiteral("en"), QStringLiteral("fr")}) {
        SCOPED_TRACE(language.toStdString());
        LanguageScope scope(language);
        state->clearSelection();
        makePanel(false);
        const QLabel* hint = panel->hintLabel();
        ASSERT_EQ(hint->text(), panel->view().hint);
        ASSERT_FALSE(hint->text().isEmpty());
        // Wrapped at the label's width, the whole text fits inside the label.
        const QRect room = hint->contentsRect();
        // Measures the text wrapped at the label's width in a box 1000 high, so a missing line
        // shows as a height above the label's. The width can still exceed the box when one word is
        // too long to wrap, hence both comparisons.
        const QRect needed = QFontMetrics(hint->font())
                                 .boundingRect(QRect(0, 0, room.width(), 1000), Qt::TextWordWrap | Qt::AlignHCenter,
                                               hint->text());
        EXPECT_LE(needed.width(), room.width());
        EXPECT_LE(needed.height(), room.height());
        // Without this a label wider than the panel would pass the two checks above while its text
        // is cut off.
        EXPECT_LE(room.width(), RestaurantOrderPanel::kWidth);
    }
}

TEST_F(OrderPanelTest, AnOrderShowsItsHeaderLinesAndPendingKitchenTotal) {
    servedOrder();
    makePanel(false);
    EXPECT_EQ(panel->header()->title(), QStringLiteral("Table T1"));
    EXPECT_TRUE(panel->header()->hasDot());
    EXPECT_TRUE(panel->header()->subtitle().startsWith(QStringLiteral("1h01 · 4 guests")));
    EXPECT_EQ(panel->customerChip()->name(), QStringLiteral("Nguyễn Thị Lan"));
    EXPECT_EQ(panel->customerChip()->points(), QStringLiteral("Points: ") + fmtInt(1200) + QStringLiteral(" · Earned: +15"));
    EXPECT_EQ(panel->discountBox()->value(), QStringLiteral("10%"));
    ASSERT_EQ(panel->lines()->model()->rowCount(), 3);
    // The model hands out the unsent part as text: 3 ordered less 1 sent is 2, while the fully
    // sent b gives an empty text and not 0.
    EXPECT_EQ(panel->lines()->model()->index(0, 0).data(CartLinesModel::UnsentRole).toString(), QStringLiteral("2"));
    EXPECT_TRUE(panel->lines()->model()->index(1, 0).data(CartLinesModel::UnsentRole).toString().isEmpty());
    EXPECT_EQ(panel->kitchenButton()->text(), QStringLiteral("Kitchen(4)"));
    EXPECT_TRUE(panel->kitchenButton()->isEnabled());
    EXPECT_TRUE(panel->payButton()->isEnabled());
    EXPECT_FALSE(panel->servingButton()->isVisible());
}

TEST_F(OrderPanelTest, LinesTakeTheCartKeysAndTheHeaderOpensTheTicketByKeys) {
    openWith({dish("a", 1), dish("b", 2)});
    makePanel(false);
    CartLineView* lines = panel->lines();
    lines->setFocus();
    // The keys act on the current line: b goes from 2 to 3, back to 2 and is then deleted. It was
    // never sent, so no password question comes between.
    lines->setCurrentLine(QStringLiteral("b"));
    press(lines, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
    settle();
    EXPECT_EQ(line("b")->quantity, Decimal(3));
    press(lines, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
    settle();
    EXPECT_EQ(line("b")->quantity, Decimal(2));
    press(lines, Qt::Key_Delete);
    settle();
    EXPECT_FALSE(line("b"));
    EXPECT_EQ(panel->lines()->model()->rowCount(), 1) << "the row went with its line";

    host.guests = 6;
    panel->guestsButton()->setFocus();
    press(panel->guestsButton(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    settle();
    EXPECT_EQ(state->order()->numOfGuest, 6);

    panel->header()->setFocus();
    press(panel->header(), Qt::Key_Return);
    settle();
    ASSERT_TRUE(host.lastTicketRequest);
    EXPECT_TRUE(host.lastTicketRequest->edit);
}

// Checks the view as a function of its inputs, without a state or a widget. The row form follows
// the size set alone, and each lock follows its own missing right: the compact case without price
// editing is one row with the price locked and the discount free.
TEST(OrderPanelViewLines, TwoRowsOutsideTheCompactSetAndTheLineLockMarks) {
    struct Case {
        bool compact, lacksDiscount, lacksEditPrice;
        bool twoRows, discountLocked, priceLocked;
    };
    const Case cases[] = {
        {false, false, false, true, false, false},
        {true, false, false, false, false, false},
        {false, true, false, true, true, false},
        {true, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        OrderPanelView::Inputs in;
        in.compact = c.compact;
        in.lacksDiscount = c.lacksDiscount;
        in.lacksEditPrice = c.lacksEditPrice;
        const OrderPanelView view = OrderPanelView::of(in);
        EXPECT_EQ(view.twoRowLines, c.twoRows);
        EXPECT_EQ(view.lineDiscountLocked, c.discountLocked);
        EXPECT_EQ(view.linePriceLocked, c.priceLocked);
    }
    EXPECT_EQ(OrderPanelView::linePriceText("45.000", "3", "bát"), QStringLiteral("45.000 × 3 bát"));
    // With no unit the text ends at the quantity, without a trailing space.
    EXPECT_EQ(OrderPanelView::linePriceText("25.000", "1.5", ""), QStringLiteral("25.000 × 1.5"));
}

TEST_F(OrderPanelTest, LinesTakeTwoRowsOutsideTheCompactSetWithTheirTargetsInRowOrder) {
    openWith({dish("a", 3, 45000, 1), dish("b", 1)});
    for (const bool compact : {false, true}) {
        SCOPED_TRACE(compact ? "compact" : "normal");
        makePanel(compact, compact ? 560 : 720);
        CartLineView* lines = panel->lines();
        auto* delegate = qobject_cast<OrderPanelLineDelegate*>(lines->itemDelegate());
        ASSERT_NE(delegate, nullptr);
        EXPECT_EQ(delegate->twoRows(), !compact);
        const QModelIndex first = lines->model()->index(0, 0);
        const QRect row = lines->visualRect(first);
        EXPECT_EQ(row.height(), compact ? 32 : OrderPanelLineDelegate::kTwoRowHeight);
        const auto targets = delegate->targets(row, first);
        std::vector<CartTarget> order;
        for (const CartTapTarget& target : targets) order.push_back(target.target);
        // The compact set is checked for its height and first target; delete leads there, while it
        // comes last in the two-row form. The rest of the loop is about two rows.
        if (compact) {
            EXPECT_EQ(order.front(), CartTarget::remove);
            continue;
        }
        EXPECT_EQ(order, (std::vector<CartTarget>{CartTarget::name, CartTarget::note, CartTarget::minus,
                                                  CartTarget::quantity, CartTarget::plus, CartTarget::price,
                                                  CartTarget::discount, CartTarget::remove}));
        QRectF name, discount, money, remove;
        for (const CartTapTarget& target : targets) {
            if (target.target == CartTarget::name) name = target.box;
            if (target.target == CartTarget::discount) discount = target.box;
            if (target.target == CartTarget::price) money = target.box;
            if (target.target == CartTarget::remove) remove = target.box;
        }
        // The discount sits under the amount, the name on the first row,
        // delete last and over both rows.
        EXPECT_EQ(discount.left(), money.left());
        EXPECT_GE(discount.top(), money.bottom());
        EXPECT_LE(name.bottom(), discount.top());
        EXPECT_GT(remove.left(), money.right());
        EXPECT_EQ(remove.height(), row.height() - 1);
        // A tap on the discount under the amount opens the line discount.
        host.lineDiscount = AdjustmentValue{};
        // The boxes are in the coordinates of the row's rectangle, hence of the viewport, so the
        // centre can be clicked as it is. An emptied host.lineDiscount shows that the dialog took
        // its answer.
        clickAt(lines->viewport(), discount.center().toPoint());
        settle();
        EXPECT_FALSE(host.lineDiscount) << "the line discount dialog was asked";
    }
}

/// Listens for cut text: while installed, every line is drawn, not copied.
struct DrawEveryLine : PaintedTextProbe {
    // Being installed is what matters; reports of cut text are ignored here.
    void elided(const QPainter&, const QRectF&, const QString&, const QString&) override {}
};

// Paints the lines both ways, once with pictures allowed and once with the probe forcing them to
// be drawn, and compares the pixels. Starting from an empty cache, the first ordinary paint fills
// it and the second must raise the count of copies, or equal images would say nothing about copied
// ones.
TEST_F(OrderPanelTest, TwoRowLinesCopiedFromPicturesAreTheDrawnPixelsAndFollowEveryChange) {
    TilePictureCache::clear();
    servedOrder();
    makePanel(false);
    QWidget* viewport = panel->lines()->viewport();
    auto shown = [&] {
        pump();
        return viewport->grab().toImage();
    };
    auto drawn = [&] {
        pump();
        DrawEveryLine probe;
        // The probe lives on the stack, so it has to be taken out again before the lambda returns,
        // or later paints would call a dead object.
        PaintedTextProbe::install(&probe);
        const QImage image = viewport->grab().toImage();
        PaintedTextProbe::install(nullptr);
        return image;
    };
    const QImage reference = drawn();
    EXPECT_EQ(shown(), reference) << "the first paint keeps the pictures";
    const int copies = TilePictureCache::copies();
    EXPECT_EQ(shown(), reference) << "the second one copies them";
    EXPECT_GT(TilePictureCache::copies(), copies);

    // Each change a line shows reaches its picture: never a stale line.
    const struct {
        const char* what;
        std::function<void(SaleDocument&)> change;
    } changes[] = {
        {"quantity", [](SaleDocument& o) { o.details[0].quantity = Decimal(4); }},
        {"name", [](SaleDocument& o) { o.details[1].productName = QStringLiteral("Cà phê đen"); }},
        {"note", [](SaleDocument& o) { o.details[2].description = QStringLiteral("không đường"); }},
        {"sent", [](SaleDocument& o) { o.details[0].printedQuantity = o.details[0].quantity; }},
        {"price", [](SaleDocument& o) { o.details[2].price = o.details[2].productPrice = Decimal(18000); }},
    };
    QImage before = reference;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        state->mutate([&](SaleDocument& order) {
            c.change(order);
            calculator->calculateAmounts(order);
        });
        settle();
        const QImage after = drawn();
        // The change has to show at all; otherwise the equal pictures in the next check would also
        // pass with a stale one.
        EXPECT_NE(after, before);
        EXPECT_EQ(shown(), after);
        before = after;
    }
    // The cache is shared beyond this test, so its pictures are dropped again.
    TilePictureCache::clear();
}

TEST_F(OrderPanelTest, ABookedOrderOffersServingAndNoPrint) {
    openWith({dish("a", 1)});
    const DateTime tomorrow = *DateTime::local(2026, 12, 15, 19, 30);
    // A check-in later than the fixture's clock makes the order a booking. Payment and printing
    // are hidden then, until the serving button moves the check-in to now and the header counts
    // from 0 minutes.
    state->mutate([&](SaleDocument& order) { order.checkinDate = tomorrow; });
    settle();
    makePanel(false);
    EXPECT_TRUE(panel->header()->subtitle().startsWith(QStringLiteral("Booked 19:30")));
    EXPECT_TRUE(panel->servingButton()->isVisible());
    EXPECT_FALSE(panel->payButton()->isVisible());
    EXPECT_FALSE(panel->printButton()->isVisible());
    clickAt(panel->servingButton());
    settle();
    EXPECT_FALSE(panel->servingButton()->isVisible());
    EXPECT_TRUE(panel->payButton()->isVisible());
    EXPECT_TRUE(panel->header()->subtitle().startsWith(QStringLiteral("0′")));
}

/// Paint events per watched widget while it lives.
struct OrderPanelPaints : QObject {
    std::map<const QWidget*, int> counts;
    explicit OrderPanelPaints(std::initializer_list<const QWidget*> watched) {
        for (const QWidget* widget : watched) counts[widget] = 0;
        // A filter on the application sees the events of all widgets, so the counted ones need no
        // change; it is removed in the destructor, before the counts go away.
        qApp->installEventFilter(this);
    }
    ~OrderPanelPaints() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // Other objects, windows included, also pass through here: a receiver that is no
            // widget becomes null and is not found, as is a widget not on the list.
            if (auto found = counts.find(qobject_cast<QWidget*>(watched)); found != counts.end()) ++found->second;
        }
        return false;
    }
    int of(const QWidget* widget) const { return counts.at(widget); }
};

TEST_F(OrderPanelTest, ADishAddedRepaintsTheFiguresItMovedAndLeavesTheHeaderCustomerAndOtherButtonsAlone) {
    servedOrder();
    makePanel(false);
    // Paints left over from showing the panel have to be done before the counting starts.
    pump();
    auto* amount = panel->findChild<QWidget*>(QStringLiteral("order-panel-amount"));
    ASSERT_NE(amount, nullptr);
    const QString amountBefore = panel->view().amount;
    const QString headerBefore = panel->header()->subtitle();
    ASSERT_EQ(panel->kitchenButton()->text(), QStringLiteral("Kitchen(4)"));
    {
        OrderPanelPaints paints({panel->header(), panel->customerChip(), panel->payButton(), panel->printButton(),
                                 panel->cancelButton(), panel->kitchenButton(), amount});
        // calculateAmounts would also replace the 15 earned points, and the customer chip would
        // then have good reason to repaint; they are put back so that the chip's own figures stay
        // the same. The new dish is unsent, so the kitchen total goes from 4 to 5.
        state->mutate([this](SaleDocument& order) {
            order.details.push_back(dish("d", 1, 20000));
            calculator->calculateAmounts(order);
            order.loyaltyPoints = 15;  // the points earned stay what the programme gave
        });
        pump();
        // What the dish moved shows, and is painted.
        EXPECT_NE(panel->view().amount, amountBefore);
        EXPECT_EQ(panel->kitchenButton()->text(), QStringLiteral("Kitchen(5)"));
        EXPECT_GT(paints.of(amount), 0);
        EXPECT_GT(paints.of(panel->kitchenButton()), 0);
        // What it did not move is left as painted.
        EXPECT_EQ(panel->header()->subtitle(), headerBefore);
        EXPECT_EQ(paints.of(panel->header()), 0);
        EXPECT_EQ(paints.of(panel->customerChip()), 0);
        EXPECT_EQ(paints.of(panel->payButton()), 0);
        EXPECT_EQ(paints.of(panel->printButton()), 0);
        EXPECT_EQ(paints.of(panel->cancelButton()), 0);
    }
    {
        // A changed guest count and customer still reach the header and the chip.
        OrderPanelPaints paints({panel->header(), panel->customerChip()});
        // The opposite check: without it a header and chip that never repaint would pass the zeros
        // above.
        state->mutate([](SaleDocument& order) {
            order.numOfGuest = 6;
            order.customerName = QStringLiteral("Trần Văn Bình");
        });
        pump();
        EXPECT_TRUE(panel->header()->subtitle().contains(QStringLiteral("6 guests"))) << panel->header()->subtitle().toStdString();
        EXPECT_EQ(panel->customerChip()->name(), QStringLiteral("Trần Văn Bình"));
        EXPECT_GT(paints.of(panel->header()), 0);
        EXPECT_GT(paints.of(panel->customerChip()), 0);
    }
    // The other size set still restyles every button.
    const qreal before = panel->payButton()->style().fontSize;
    // Done on the panel already on show, since the size set can change while it lives and the
    // buttons must not skip it as unchanged.
    panel->setCompact(true);
    pump();
    EXPECT_LT(panel->payButton()->style().fontSize, before);
    EXPECT_LE(panel->cancelButton()->style().fontSize, panel->payButton()->style().fontSize);
}

TEST_F(OrderPanelTest, TheStaffLabelAndTheTotalsSpeakTheLanguageOfTheScreen) {
    struct Case {
        const char* language;
        QString staff;
        QString productReduction;
    };
    const std::vector<Case> cases = {{"vi", QStringLiteral("NV Bán hàng:"), QStringLiteral("Giảm giá SP")},
                                     {"en", QStringLiteral("Staff:"), QStringLiteral("Product reduction")},
                                     {"fr", QStringLiteral("Employé:"), QStringLiteral("Remise produit")}};
    servedOrder();
    for (const Case& c : cases) {
        LanguageScope scope(QString::fromLatin1(c.language));
        makePanel(false);
        EXPECT_EQ(panel->view().staffLabel, c.staff) << c.language;
        // The totals rows are asked for directly, with the app's current language, which the scope
        // above has set.
        const std::vector<CartTotalsRow> rows =
            cartTotalsRows(*state->order(), CartTotalsForm::restaurantCompact, appL10n().language());
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                [&](const CartTotalsRow& row) { return row.label == c.productReduction; }))
            << c.language;
    }
}

TEST_F(OrderPanelTest, Pictures) {
    for (const QString& language : pictureLanguages()) {
        SCOPED_TRACE(language.toStdString());
        LanguageScope scope(language);
        state->clearSelection();
        makePanel(false);
        picture(QStringLiteral("order_panel_empty"), language);

        // From the second language on, T1 comes back from the store as the booking left it;
        // servedOrder replaces its lines, points and check-in, so the pictures start from the same
        // order.
        servedOrder();
        makePanel(false);
        picture(QStringLiteral("order_panel_order"), language);
        makePanel(true, 560);
        picture(QStringLiteral("order_panel_compact"), language);
        // A regular's five-figure balance still reads whole at the panel's width.
        state->mutate([](SaleDocument& order) { order.memberCurrentPoints = 123456; });
        settle();
        makePanel(false);
        // Measures the points text against the chip's width less 8 pixels, so a five-figure
        // balance that would be cut fails here and not just in the picture.
        EXPECT_LE(QFontMetricsF(kitFont(9.5)).horizontalAdvance(panel->customerChip()->points()),
                  panel->customerChip()->width() - 8);
        picture(QStringLiteral("order_panel_many_points"), language);

        // An order without lines is not the same as no table: customer, guests and check-in are
        // still there.
        state->mutate([](SaleDocument& order) { order.details.clear(); });
        settle();
        makePanel(false);
        picture(QStringLiteral("order_panel_nothing_ordered"), language);

        state->mutate([&](SaleDocument& order) {
            order.details = {dish("a", 2)};
            order.checkinDate = *DateTime::local(2026, 12, 15, 19, 30);
            calculator->calculateAmounts(order);
        });
        settle();
        makePanel(false);
        picture(QStringLiteral("order_panel_booked"), language);
        state->clearSelection();
    }
}

}  // namespace
}  // namespace vyk::test
