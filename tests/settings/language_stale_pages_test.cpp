// A change of language marks the pages under the top one: each is built
// again, with its carried state, as it comes back on top.
#include <gtest/gtest.h>

#include <QLabel>
#include <QStackedWidget>

#include "ui/app_router.h"
#include "ui/page_carry_over.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

/// A page that carries the text it was given.
class CarryingLabel : public QLabel, public PageCarryOver {
public:
    explicit CarryingLabel(int build) : QLabel(QString::number(build)) {}
    QVariant carriedState() const override { return QStringLiteral("kept"); }
    void adoptCarriedState(const QVariant& state) override { carried = state.toString(); }
    QString carried;
};

TEST(LanguageStalePages, PagesBelowAreBuiltAgainWhenBackOnTop) {
    QStackedWidget stack;
    int builds = 0;
    AppRouter router(&stack, {{QStringLiteral("/a"), [&](const RouteLocation&) -> QWidget* { return new CarryingLabel(++builds); }},
                              {QStringLiteral("/b"), [&](const RouteLocation&) -> QWidget* { return new QLabel(); }}});
    router.go(QStringLiteral("/a"));
    router.push(QStringLiteral("/b"));
    router.pop();
    EXPECT_EQ(builds, 1) << "an unmarked page comes back as it was";

    router.push(QStringLiteral("/b"));
    router.markPagesBelowStale();
    router.pop();
    ASSERT_EQ(builds, 2);
    auto* rebuilt = dynamic_cast<CarryingLabel*>(router.currentPage());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->text(), "2");
    EXPECT_EQ(rebuilt->carried, "kept");
    EXPECT_EQ(stack.currentWidget(), rebuilt);

    router.push(QStringLiteral("/b"));
    router.pop();
    EXPECT_EQ(builds, 2) << "built again once only";
    test::pump();
}

}  // namespace
}  // namespace vyk
