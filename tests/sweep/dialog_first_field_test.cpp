// A dialog opened by a click takes the typed keys in its own field: the
// customer editor opened from the manage list (an existing customer, whose
// name is not marked to take the focus) starts on a field, not on its close
// button, so typed text lands in it and Enter does not close the editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "sweep/believable_states.h"
#include "sweep/route_sweep.h"
#include "widgets/kit_test_support.h"

namespace vyk::test::sweep {
namespace {

TEST(DialogFirstField, ACustomerOpenedFromTheListTakesTypedText) {
    SweptApp app(QStringLiteral("en"), Shop::minimart);
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(pageOverTheSale(app, QStringLiteral("/manage/customers")));
    settle(app.host());
    std::optional<Control> row;
    for (const Control& control : listControls(&app.root())) {
        if (control.kind == Control::Kind::tile && control.identity.contains(QStringLiteral("customerManageList")))
            row = control;
        if (row) break;
    }
    ASSERT_TRUE(row.has_value()) << "the list shows customers";
    ASSERT_TRUE(press(&app.root(), *row));
    QWidget* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = topDialog(&app.root())) != nullptr; }));
    settle(app.host());
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr) << "the focus is on " << describe(QApplication::focusWidget()).toStdString();
    ASSERT_TRUE(dialog->isAncestorOf(field));
    const QString before = field->text();
    typeText(field, QStringLiteral("Z"));
    EXPECT_NE(field->text(), before) << "the typed key lands in the field";
    test::press(field, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return topDialog(&app.root()) == nullptr; }));
}

}  // namespace
}  // namespace vyk::test::sweep
