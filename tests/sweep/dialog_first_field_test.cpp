// An editor opened by a click on a manage list's row takes the typed keys in
// its own field: the customer editor (an existing customer, whose name is
// not marked to take the focus) starts on a field rather than its close
// button, and the promotion editor of a program for chosen products opens
// no window of its own that takes the keys from the application. Escape
// then gives the focus back to the list, also when the add button opened
// the editor.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>

#include "sweep/believable_states.h"
#include "sweep/route_sweep.h"
#include "widgets/kit_test_support.h"

namespace vyk::test::sweep {
namespace {

struct RowCase {
    const char* route;
    const char* list;
    const char* rowText;  ///< a part of the row's text; null: the list's add button opens the editor
    const char* addButton = nullptr;
};

class DialogFirstField : public ::testing::TestWithParam<RowCase> {};

/// Clicks the first row of `list` whose text holds `text`; whether there was one.
bool clickRowHolding(QAbstractItemView* list, const QString& text) {
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        if (!index.data(Qt::DisplayRole).toString().contains(text)) continue;
        list->scrollTo(index);
        pump();
        clickAt(list->viewport(), list->visualRect(index).center());
        return true;
    }
    return false;
}

TEST_P(DialogFirstField, AnEditorOpenedFromTheListTakesTypedText) {
    SweptApp app(QStringLiteral("en"), Shop::minimart);
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(pageOverTheSale(app, QString::fromLatin1(GetParam().route)));
    settle(app.host());
    auto* list = app.root().findChild<QAbstractItemView*>(QString::fromLatin1(GetParam().list));
    ASSERT_TRUE(list && list->isVisible() && list->model());
    if (GetParam().addButton) {
        auto* add = app.root().findChild<QWidget*>(QString::fromLatin1(GetParam().addButton));
        ASSERT_NE(add, nullptr);
        add->setFocus();
        clickAt(add);
    } else {
        ASSERT_TRUE(clickRowHolding(list, QString::fromUtf8(GetParam().rowText)));
    }
    QWidget* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = topDialog(&app.root())) != nullptr; }));
    settle(app.host());
    EXPECT_EQ(QApplication::activeWindow(), &app.root()) << "no other window took the keys";
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr) << "the focus is on " << describe(QApplication::focusWidget()).toStdString();
    ASSERT_TRUE(dialog->isAncestorOf(field));
    const QString before = field->text();
    typeText(field, QStringLiteral("Z"));
    EXPECT_NE(field->text(), before) << "the typed key lands in the field";
    test::press(field, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return topDialog(&app.root()) == nullptr; }));
    settle(app.host());
    EXPECT_EQ(QApplication::focusWidget(), list) << "Escape gives the focus back to the list, not "
                                                 << describe(QApplication::focusWidget()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Manage, DialogFirstField,
                         ::testing::Values(RowCase{"/manage/customers", "customerManageList", ""},
                                           RowCase{"/manage/promotions", "promotionManageList", "bia"},
                                           RowCase{"/manage/products", "productManageList", ""},
                                           RowCase{"/manage/customers", "customerManageList", nullptr,
                                                   "customerManageAdd"},
                                           RowCase{"/manage/products", "productManageList", nullptr,
                                                   "productManageAdd"},
                                           RowCase{"/manage/promotions", "promotionManageList", nullptr,
                                                   "promotionManageAdd"}));

// The orders page's date range picker, closed by Escape: the focus goes to
// the list or the search field, not back to the range button.
TEST(DialogEscapeFocus, TheOrdersRangePickerGivesTheFocusBackToTheSearch) {
    SweptApp app(QStringLiteral("en"), Shop::minimart);
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(pageOverTheSale(app, QStringLiteral("/orders")));
    settle(app.host());
    auto* range = app.root().findChild<QWidget*>(QStringLiteral("ordersRange"));
    ASSERT_TRUE(range && range->isVisible());
    range->setFocus();
    clickAt(range);
    QWidget* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = topDialog(&app.root())) != nullptr; }));
    settle(app.host());
    test::press(dialog->isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : dialog,
                Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return topDialog(&app.root()) == nullptr; }));
    settle(app.host());
    QWidget* focus = QApplication::focusWidget();
    EXPECT_NE(focus, range);
    EXPECT_TRUE(isField(focus)) << "the focus is on " << describe(focus).toStdString();
}

}  // namespace
}  // namespace vyk::test::sweep
