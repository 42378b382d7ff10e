// The normal sale screen's totals panel on its own: the amount to pay is
// drawn whole, scaled down to the card's width when it is large.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QVBoxLayout>
#include <algorithm>

#include "support/cut_text_check.h"
#include "support/screen_pictures.h"
#include "ui/pos_theme.h"
#include "ui/screens/pos/normal_sale_totals.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

/// The text runs drawn inside `area`, left to right, as one text and the box
/// they take together: figures of equal width are drawn a digit at a time.
test::PaintedRun drawnIn(const test::TextCheck& check, const QRect& area) {
    std::vector<test::PaintedRun> runs;
    for (const auto& run : check.painted)
        if (area.contains(run.box.center())) runs.push_back(run);
    std::sort(runs.begin(), runs.end(), [](const auto& l, const auto& r) { return l.box.left() < r.box.left(); });
    test::PaintedRun whole;
    for (const auto& run : runs) {
        whole.text += run.text;
        whole.box = whole.box.united(run.box);
    }
    return whole;
}

TEST(NormalSaleTotalsTest, TheAmountToPayIsDrawnWholeAndScaledDownToFitItsWidth) {
    const struct {
        QString amount;
        bool smaller;
    } cases[] = {{QStringLiteral("0"), false},
                 {QStringLiteral("1,250,000"), false},
                 {QStringLiteral("987,654,321,987,654,321"), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount.toStdString());
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* totals = new NormalSaleTotals([](NormalSaleButton) {}, [](const QString&) {}, [](const QString&) {});
        column->addWidget(totals);
        window.resize(240, 300);
        NormalSaleView view;
        view.amountText = c.amount;
        totals->apply(view);
        window.show();
        test::pump();
        auto* amount = totals->findChild<QWidget*>(QStringLiteral("pos-amount"));
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(window.width(), 240) << "a large amount does not widen the panel";
        const test::TextCheck check = test::checkCutText(&window);
        EXPECT_TRUE(check.cut.empty()) << check.cut.front().describe().toStdString();
        const QRect label(amount->mapTo(&window, QPoint(0, 0)), amount->size());
        const test::PaintedRun drawn = drawnIn(check, label);
        ASSERT_EQ(drawn.text, c.amount) << test::paintedTexts(check).join(" | ").toStdString();
        EXPECT_TRUE(label.contains(drawn.box)) << "the amount stays inside its place";
        // Drawn at 26 px bold when it fits, narrower (smaller) when not.
        const qreal natural = tabularTextWidth(moneyStyle(26).font, c.amount);
        EXPECT_EQ(drawn.box.width() < natural - 8, c.smaller) << drawn.box.width() << " of " << natural;
    }
}

TEST(NormalSaleTotalsTest, AmountsOfAsManyDigitsTakeTheSameWidth) {
    // Same first and last figure, the ones between narrow or wide: figures of
    // equal width begin and end the amount at the same columns.
    const std::pair<QString, QString> pairs[] = {
        {QStringLiteral("8,111,118"), QStringLiteral("8,888,888")},
        {QStringLiteral("41,114"), QStringLiteral("40,004")},
    };
    for (const auto& [narrow, wide] : pairs) {
        SCOPED_TRACE(wide.toStdString());
        QWidget window;
        applyPageBackground(&window);  // the screen's dark ground
        auto* column = new QVBoxLayout(&window);
        auto* totals = new NormalSaleTotals([](NormalSaleButton) {}, [](const QString&) {}, [](const QString&) {});
        column->addWidget(totals);
        window.resize(240, 300);
        window.show();
        const auto columnsOf = [&](const QString& text) {
            NormalSaleView view;
            view.amountText = text;
            view.summaryRows = {CartTotalsRow{.label = QStringLiteral("Total Amount"), .value = text}};
            totals->apply(view);
            test::pump();
            auto* amount = totals->findChild<QWidget*>(QStringLiteral("pos-amount"));
            auto* value = totals->findChild<QWidget*>(QStringLiteral("pos-totals-value"));
            return std::make_pair(test::inkColumns(amount), test::inkColumns(value));
        };
        const auto first = columnsOf(narrow);
        const auto second = columnsOf(wide);
        EXPECT_GE(first.first.first, 0);
        EXPECT_EQ(first.first, second.first) << "the amount to pay";
        EXPECT_GE(first.second.first, 0);
        EXPECT_EQ(first.second, second.second) << "a summary value";
    }
}

}  // namespace
}  // namespace vyk
