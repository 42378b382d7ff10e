// Two lines of one dish in two units on the order panel: each line's name
// cell draws the unit after the name, in both size sets and every language.

#include <algorithm>

#include "order_edits_fixture.h"
#include "support/cut_text_check.h"
#include "support/screen_pictures.h"
#include "ui/screens/restaurant/order_panel.h"
#include "ui/widgets/cart/cart_line_view.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {
namespace {

class OrderPanelUnits : public OrderEditsFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void TearDown() override {
        panel.reset();
        OrderEditsFixture::TearDown();
    }

    /// A bowl and a pot of one long-named soup.
    void twoUnitsOfOneDish() {
        openWith({dish("small", 2, 65000), dish("large", 1, 240000)});
        state->mutate([](SaleDocument& order) {
            for (SaleLine& line : order.details) {
                line.productId = QStringLiteral("P-lau");
                line.productName = QStringLiteral("Lẩu thái hải sản chua cay đặc biệt");
            }
            order.details[0].unitName = QStringLiteral("tô");
            order.details[1].unitName = QStringLiteral("nồi");
        });
        settle();
    }

    /// The runs each line draws inside its name cell, left to right.
    std::vector<std::vector<PaintedRun>> namesDrawn() {
        CartLineView* lines = panel->lines();
        const TextCheck check = checkCutText(panel->window());
        std::vector<std::vector<PaintedRun>> drawn;
        for (int row = 0; row < lines->model()->rowCount(); ++row) {
            const QModelIndex index = lines->model()->index(row, 0);
            QRect nameBox;
            for (const CartTapTarget& target : lines->lineDelegate().targets(lines->visualRect(index), index))
                if (target.target == CartTarget::name) nameBox = target.box.toAlignedRect();
            nameBox.moveTopLeft(lines->viewport()->mapTo(panel->window(), nameBox.topLeft()));
            std::vector<PaintedRun> runs;
            for (const PaintedRun& run : check.painted)
                if (nameBox.contains(run.box.center())) runs.push_back(run);
            std::sort(runs.begin(), runs.end(),
                      [](const PaintedRun& a, const PaintedRun& b) { return a.box.left() < b.box.left(); });
            drawn.push_back(runs);
        }
        return drawn;
    }

    /// The name's start and the whole `unit` after it, nothing drawn over the unit.
    static void expectNameThenUnit(const std::vector<PaintedRun>& runs, const QString& unit) {
        QStringList texts;
        for (const PaintedRun& run : runs) texts << run.text;
        const std::string all = texts.join(QStringLiteral(" | ")).toStdString();
        ASSERT_GE(runs.size(), 2u) << all;
        EXPECT_TRUE(runs[0].text.startsWith(QStringLiteral("Lẩu"))) << all;
        const auto drawnUnit = std::find_if(runs.begin(), runs.end(), [&](const PaintedRun& run) { return run.text == unit; });
        ASSERT_NE(drawnUnit, runs.end()) << all;
        EXPECT_GT(drawnUnit->box.left(), runs[0].box.left()) << all;
        for (const PaintedRun& run : runs) {
            if (&run != &*drawnUnit) {
                EXPECT_FALSE(run.box.intersects(drawnUnit->box)) << run.text.toStdString() << " over " << all;
            }
        }
    }

    std::unique_ptr<RestaurantOrderPanel> panel;
};

TEST_P(OrderPanelUnits, TwoUnitsOfOneDishReadApart) {
    const QString language = QString::fromLatin1(GetParam());
    LanguageScope scope(language);
    twoUnitsOfOneDish();
    for (const bool compact : {false, true}) {
        SCOPED_TRACE(compact ? "compact" : "two rows");
        panel = std::make_unique<RestaurantOrderPanel>(*state, *edits);
        panel->setCompact(compact);
        panel->resize(RestaurantOrderPanel::kWidth, compact ? 560 : 720);
        panel->show();
        pump();
        panel->finishFades();
        const auto drawn = namesDrawn();
        ASSERT_EQ(drawn.size(), 2u);
        // The name gives way: each cell keeps the start of the name and its
        // whole unit, clear of the unsent count the compact row puts there.
        const bool bowlFirst = std::any_of(drawn[0].begin(), drawn[0].end(),
                                           [](const PaintedRun& run) { return run.text == QStringLiteral("tô"); });
        expectNameThenUnit(drawn[bowlFirst ? 0 : 1], QStringLiteral("tô"));
        expectNameThenUnit(drawn[bowlFirst ? 1 : 0], QStringLiteral("nồi"));
        EXPECT_TRUE(savePicture(panel.get(), QStringLiteral("restaurant"),
                                compact ? QStringLiteral("order_panel_two_units_compact")
                                        : QStringLiteral("order_panel_two_units"),
                                language));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, OrderPanelUnits, ::testing::Values("vi", "en", "fr"));

}  // namespace
}  // namespace vyk::test
