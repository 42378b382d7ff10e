// The keys of a page pushed over another: a field of the top page that goes
// away never leaves them on the page below, and a pop gives the page below
// its keys back where the user left them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/app_log.h"
#include "core/log_test_support.h"
#include "kit_test_support.h"
#include "ui/app_router.h"

namespace vyk {
namespace {

/// A sale page below (its search) and a page pushed over it with two fields.
class OverlayKeys : public ::testing::Test {
protected:
    void SetUp() override {
        AppLog::install(std::make_shared<testing::CapturingLogSink>(), {}, std::chrono::hours(1));
        window.resize(800, 600);
        stack = new QStackedWidget(&window);
        stack->setGeometry(window.rect());
        router = std::make_unique<AppRouter>(
            stack, std::vector<AppRouter::Route>{
                       {QStringLiteral("/pos"),
                        [this](const RouteLocation&) -> QWidget* {
                            auto* page = new QWidget;
                            auto* column = new QVBoxLayout(page);
                            search = new QLineEdit(page);
                            note = new QLineEdit(page);
                            column->addWidget(search);
                            column->addWidget(note);
                            return page;
                        }},
                       {QStringLiteral("/designer"),
                        [this](const RouteLocation&) -> QWidget* {
                            auto* page = new QWidget;
                            auto* column = new QVBoxLayout(page);
                            first = new QLineEdit(page);
                            last = new QLineEdit(page);
                            column->addWidget(first);
                            column->addWidget(last);
                            return page;
                        },
                        true},
                   });
        window.show();
        QApplication::setActiveWindow(&window);
        router->go(QStringLiteral("/pos"));
        test::pump();
    }
    void TearDown() override {
        router.reset();
        AppLog::reset();
    }
    /// The page below with the keys in `field`, the designer pushed over it.
    void pushOverKeysIn(QLineEdit* field) {
        field->setFocus();
        test::pump();
        ASSERT_EQ(QApplication::focusWidget(), field);
        router->push(QStringLiteral("/designer"));
        test::pump();
    }
    static void typeSeven() { test::pressFocused(Qt::Key_7, Qt::NoModifier, QStringLiteral("7")); }

    QWidget window;
    QStackedWidget* stack = nullptr;
    std::unique_ptr<AppRouter> router;
    QPointer<QLineEdit> search, note, first, last;
};

/// How the top page's focused field goes away, and where the keys then go.
struct GoneCase {
    const char* name;
    bool comesBack;  ///< shown again in the same turn, as a rebuilt row is
    const char* expected;  ///< "last" or "first"
};

class FieldGoneOnTop : public OverlayKeys, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(FieldGoneOnTop, TheKeysStayOnTheTopPage) {
    const GoneCase& which = GetParam();
    pushOverKeysIn(search);
    last->setFocus();
    test::pump();
    ASSERT_EQ(QApplication::focusWidget(), last.data());
    // Qt hands the focus of a hidden widget to the next one of the window:
    // past the top page's last field, the page below.
    last->hide();
    if (which.comesBack) last->show();
    test::pump();
    QLineEdit* expected = QString::fromLatin1(which.expected) == u"last" ? last.data() : first.data();
    EXPECT_EQ(QApplication::focusWidget(), expected) << test::focusedName().toStdString();
    typeSeven();
    EXPECT_EQ(expected->text(), QStringLiteral("7"));
    EXPECT_EQ(search->text(), QString()) << "the key went to the page below";
}

INSTANTIATE_TEST_SUITE_P(Ways, FieldGoneOnTop,
                         ::testing::Values(GoneCase{"rebuilt", true, "last"}, GoneCase{"hidden", false, "first"}),
                         [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

TEST_F(OverlayKeys, APopGivesTheKeysBackWhereTheUserLeftThem) {
    // The note, not the page's first field: where the user was.
    pushOverKeysIn(note);
    first->setFocus();
    router->pop();
    test::pump();
    EXPECT_EQ(QApplication::focusWidget(), note.data()) << test::focusedName().toStdString();
    typeSeven();
    EXPECT_EQ(note->text(), QStringLiteral("7"));
}

TEST_F(OverlayKeys, APopWhoseFieldWentAwayGivesThePagesFirstField) {
    pushOverKeysIn(note);
    delete note.data();
    router->pop();
    test::pump();
    EXPECT_EQ(QApplication::focusWidget(), search.data()) << test::focusedName().toStdString();
    typeSeven();
    EXPECT_EQ(search->text(), QStringLiteral("7"));
}

}  // namespace
}  // namespace vyk
