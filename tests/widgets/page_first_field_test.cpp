// A page the router shows takes the typed keys in its first field, not on
// the Back button Qt's page change picks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/app_log.h"
#include "core/log_test_support.h"
#include "kit_test_support.h"
#include "ui/app_router.h"
#include "ui/widgets/v1_button.h"

namespace vyk {
namespace {

/// What a page holds: a Back button first in Tab order, then maybe a list
/// of tiles and maybe a field.
struct PageCase {
    const char* name;
    // Becomes the route's third value, so the same expectation is checked for a page that covers
    // the one below and for one that replaces it.
    bool overlay;
    bool field;
    const char* expectedFocus;  ///< "field", "list" or "back"
    // Defaulted so that the cases without a list can leave it out.
    bool list = false;
};

class PageFirstFieldTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageFirstFieldTest, TypedKeysLandWhereThePageTakesThem) {
    const PageCase& which = GetParam();
    AppLog::install(std::make_shared<testing::CapturingLogSink>(), {}, std::chrono::hours(1));
    QWidget window;
    window.resize(800, 600);
    auto* stack = new QStackedWidget(&window);
    stack->setGeometry(window.rect());
    QPointer<QLineEdit> search;
    QPointer<QWidget> back;
    QPointer<QLineEdit> field;
    QPointer<QListView> list;
    // Counted by the Back button's own callback, so a press shows even if the page were still
    // there afterwards.
    int backPresses = 0;
    AppRouter router(stack, {
        {QStringLiteral("/pos"), [&](const RouteLocation&) -> QWidget* {
             auto* page = new QWidget;
             search = new QLineEdit(page);
             return page;
         }},
        {QStringLiteral("/settings"),
         [&](const RouteLocation&) -> QWidget* {
             auto* page = new QWidget;
             auto* column = new QVBoxLayout(page);
             // Created and laid out before the other widgets, which puts it first in Tab order and
             // makes it the wrong choice whenever a list or field follows.
             back = new V1Button(QStringLiteral("←"), [&] { ++backPresses; }, {}, page);
             column->addWidget(back);
             if (which.list) {
                 list = new QListView(page);
                 // A view does not own its model, so the model is made a child of the list and
                 // goes away with it.
                 list->setModel(new QStringListModel({QStringLiteral("Phở bò"), QStringLiteral("Cà phê")}, list));
                 column->addWidget(list);
             }
             if (which.field) {
                 field = new QLineEdit(QStringLiteral("127.0.0.1"), page);
                 column->addWidget(field);
             }
             return page;
         },
         which.overlay},
    });
    window.show();
    QApplication::setActiveWindow(&window);
    router.go(QStringLiteral("/pos"));
    test::pump();
    ASSERT_TRUE(search);
    // The lower page holds the keys first, so the push really has to move them.
    search->setFocus();
    test::pump();
    ASSERT_TRUE(search->hasFocus());

    router.push(QStringLiteral("/settings"));
    test::pump();
    QWidget* focus = QApplication::focusWidget();
    const QString expected = QString::fromLatin1(which.expectedFocus);
    if (expected == u"field") {
        // An assertion, since the next line types into this widget and a null or wrong one would
        // make the rest meaningless.
        ASSERT_EQ(focus, field.data());
        test::typeText(focus, QStringLiteral("7"));
        // The 7 lands behind the existing text, so the caret is at its end and nothing is
        // selected: a selected text would have been replaced and left just "7".
        EXPECT_EQ(field->text(), QStringLiteral("127.0.0.17"));
    } else if (expected == u"list") {
        EXPECT_EQ(focus, list.data());
    } else {
        // With neither a field nor a list there is nothing better to hold the keys, so Back keeps
        // them.
        EXPECT_EQ(focus, back.data());
    }
    // Left out for the Back case, where the focus is on the button itself. In the others Return
    // must neither run the callback nor leave the page.
    if (expected != u"back") {
        test::pressFocused(Qt::Key_Return);
        test::pump();
        EXPECT_EQ(backPresses, 0) << "Enter pressed Back";
        EXPECT_EQ(router.currentPath(), QStringLiteral("/settings"));
    }
    AppLog::reset();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageFirstFieldTest,
    ::testing::Values(PageCase{"pushedWithAField", false, true, "field"},
                      PageCase{"overlayWithAField", true, true, "field"},
                      PageCase{"noFieldKeepsBack", false, false, "back"},
                      // A page of tiles without a field: the keys walk its list.
                      PageCase{"onlyAListTakesTheKeys", false, false, "list", true},
                      PageCase{"aFieldBeforeItsList", false, true, "field", true}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vyk
