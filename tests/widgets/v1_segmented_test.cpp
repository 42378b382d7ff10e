// The segmented choice: a segment chosen by click or keys, the arrows moving
// along the segments, an unknown value filling none, and a picture.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>

#include "kit_test_support.h"
#include "ui/widgets/v1_segmented.h"

namespace vyk {
namespace {

QList<V1Segmented::Option> segmentedTestOptions() {
    return {{QStringLiteral("vi"), QStringLiteral("Tiếng Việt")},
            {QStringLiteral("en"), QStringLiteral("English")},
            {QStringLiteral("fr"), QStringLiteral("Français")}};
}

TEST(V1SegmentedTest, ArrowsMoveAlongAndEnterOrClickChooses) {
    QStringList chosen;
    V1Segmented segments(QStringLiteral("vi"), segmentedTestOptions(),
                         [&](const QVariant& value) { chosen << value.toString(); });
    segments.show();
    const QList<QAbstractButton*> buttons = segments.optionButtons();
    ASSERT_EQ(buttons.size(), 3);
    buttons[0]->setFocus();
    test::pump();
    test::press(buttons[0], Qt::Key_Left);
    EXPECT_TRUE(buttons[0]->hasFocus()) << "the first segment stays at the start";
    test::press(buttons[0], Qt::Key_Right);
    EXPECT_TRUE(buttons[1]->hasFocus());
    EXPECT_TRUE(chosen.isEmpty()) << "moving chooses nothing";
    test::press(buttons[1], Qt::Key_Return);
    buttons[2]->click();
    buttons[2]->click();
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("fr")}))
        << "the current segment chosen again still reports";
}

TEST(V1SegmentedTest, PictureOfChosenFocusedAndNoneChosen) {
    QWidget column;
    column.setStyleSheet(QStringLiteral("background: #1E1E1E;"));
    auto* chosen = new V1Segmented(QStringLiteral("en"), segmentedTestOptions(), {}, &column);
    auto* none = new V1Segmented(QStringLiteral("de"), segmentedTestOptions(), {}, &column);
    chosen->move(12, 12);
    none->move(12, 60);
    chosen->resize(chosen->sizeHint());
    none->resize(none->sizeHint());
    column.resize(420, 108);
    column.show();
    chosen->optionButtons()[2]->setFocus();
    EXPECT_EQ(none->current().toString(), "de");
    test::saveScreen(&column, QStringLiteral("v1_segmented"));
}

}  // namespace
}  // namespace vyk
