// The table layout editor gives the focus back to its tables when a prompt
// or a question closes by Escape: never to the button that opened it (the
// area's delete button would take the next Enter and ask again).
#include <gtest/gtest.h>

#include <QApplication>

#include "sweep/believable_states.h"
#include "sweep/route_sweep.h"
#include "widgets/kit_test_support.h"

namespace vyk::test::sweep {
namespace {

class TableLayoutEscapeFocus : public ::testing::TestWithParam<const char*> {};

TEST_P(TableLayoutEscapeFocus, EscapeGivesTheFocusToTheTables) {
    SweptApp app(QStringLiteral("en"), Shop::restaurant);
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(pageOverTheRestaurant(app, QStringLiteral("/settings/tables")));
    settle(app.host());
    QWidget* opener = nullptr;
    for (QWidget* candidate : app.root().findChildren<QWidget*>(QString::fromLatin1(GetParam()))) {
        if (candidate->isVisible() && !opener) opener = candidate;
    }
    ASSERT_NE(opener, nullptr);
    opener->setFocus();
    clickAt(opener);
    QWidget* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = topDialog(&app.root())) != nullptr; }));
    settle(app.host());
    QWidget* focus = QApplication::focusWidget();
    test::press(focus && dialog->isAncestorOf(focus) ? focus : dialog, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return topDialog(&app.root()) == nullptr; }));
    settle(app.host());
    EXPECT_EQ(QApplication::focusWidget(), app.root().findChild<QWidget*>(QStringLiteral("tableTileGrid")))
        << "the focus is on " << describe(QApplication::focusWidget()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Openers, TableLayoutEscapeFocus,
                         ::testing::Values("addAreaTop", "areaChipEdit", "areaChipDelete"));

}  // namespace
}  // namespace vyk::test::sweep
