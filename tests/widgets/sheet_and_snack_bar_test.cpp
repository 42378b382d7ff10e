// The bottom sheet and the snack bar inside a real window: where the sheet
// stands, how it closes, and which message bar a window shows when.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit_test_support.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "ui/widgets/v1_sheet.h"

namespace vyk {
namespace {

using test::pump;

class SheetAndSnackBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(1000, 700);
        auto* layout = new QVBoxLayout(&window);
        screen = new QWidget(&window);
        layout->addWidget(screen);
        behind = new QLineEdit(screen);
        window.show();
        behind->setFocus();
        pump();
    }

    // A sheet with a label and a button that closes it with 7.
    V1DialogBuilder sampleSheet() {
        return [](V1DialogRoute& route) -> QWidget* {
            auto* body = new QWidget;
            auto* column = new QVBoxLayout(body);
            column->setContentsMargins(16, 0, 16, 16);
            column->addWidget(new QLabel(QStringLiteral("Paused invoices")));
            auto* pick = new QPushButton(QStringLiteral("Pick"));
            pick->setObjectName(QStringLiteral("sheetPick"));
            QObject::connect(pick, &QPushButton::clicked, &route, [&route] { route.close(7); });
            column->addWidget(pick);
            return body;
        };
    }

    QWidget* sheetFrame() const {
        QWidget* barrier = V1OverlayStack::of(&window)->top();
        return barrier ? barrier->findChild<QWidget*>(QStringLiteral("v1SheetFrame")) : nullptr;
    }

    QWidget window;
    QWidget* screen = nullptr;
    QLineEdit* behind = nullptr;
};

TEST_F(SheetAndSnackBarTest, SheetStandsOnTheBottomEdgeAndAnswersItsValue) {
    auto pending = test::start(showV1Sheet<int>(screen, sampleSheet()));
    pump();
    QWidget* frame = sheetFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->geometry().bottom(), window.rect().bottom());
    EXPECT_EQ(frame->width(), 720) << "a wide window keeps the sheet at its width limit";
    EXPECT_EQ(frame->geometry().center().x(), window.rect().center().x());
    test::saveScreen(&window, QStringLiteral("sheet"));

    frame->findChild<QPushButton*>(QStringLiteral("sheetPick"))->click();
    pump();
    ASSERT_TRUE(pending.finished());
    EXPECT_EQ(pending.value()->value_or(-1), 7);
    EXPECT_FALSE(V1OverlayStack::of(&window)->isDialogOpen());
    EXPECT_EQ(QApplication::focusWidget(), behind) << "focus returns to where it was";
}

TEST_F(SheetAndSnackBarTest, EscapeAndANarrowWindow) {
    window.resize(400, 600);
    pump();
    auto pending = test::start(showV1Sheet<int>(screen, sampleSheet()));
    pump();
    ASSERT_NE(sheetFrame(), nullptr);
    EXPECT_EQ(sheetFrame()->width(), 400);
    test::pressFocused(Qt::Key_Escape);
    pump();
    ASSERT_TRUE(pending.finished());
    EXPECT_FALSE(pending.value()->has_value());
}

TEST_F(SheetAndSnackBarTest, SnackBarShowsAfterTheCurrentEventAndTheNextReplacesIt) {
    PosSnackBar::show(screen, QStringLiteral("Invoice BL.1 saved"));
    EXPECT_TRUE(PosSnackBar::currentText(screen).isEmpty()) << "not before the current event ends";
    pump();
    EXPECT_EQ(PosSnackBar::currentText(screen), QStringLiteral("Invoice BL.1 saved"));

    // Shown as typed: a customer name that looks like markup stays text.
    PosSnackBar::show(screen, QStringLiteral("<b>Anh</b> paid"));
    pump();
    EXPECT_EQ(PosSnackBar::currentText(&window), QStringLiteral("<b>Anh</b> paid"));
    EXPECT_EQ(window.findChildren<QWidget*>(QStringLiteral("posSnackBar")).size(), 1);
    test::saveScreen(&window, QStringLiteral("snack-bar"));

    PosSnackBar::hideCurrent(screen);
    EXPECT_TRUE(PosSnackBar::currentText(screen).isEmpty());
}

TEST_F(SheetAndSnackBarTest, SnackBarOnlyWhileItsScreenIsShown) {
    // A screen hidden before the bar's turn shows nothing.
    PosSnackBar::show(screen, QStringLiteral("late"));
    screen->hide();
    pump();
    EXPECT_TRUE(PosSnackBar::currentText(&window).isEmpty());

    // A screen hidden while its bar is up takes the bar with it.
    screen->show();
    PosSnackBar::show(screen, QStringLiteral("shown"));
    pump();
    ASSERT_EQ(PosSnackBar::currentText(&window), QStringLiteral("shown"));
    screen->hide();
    pump();
    EXPECT_TRUE(PosSnackBar::currentText(&window).isEmpty());

    // A screen destroyed before the bar's turn is no crash and shows nothing.
    auto* doomed = new QWidget(&window);
    doomed->show();
    PosSnackBar::show(doomed, QStringLiteral("gone"));
    delete doomed;
    pump();
    EXPECT_TRUE(PosSnackBar::currentText(&window).isEmpty());
}

}  // namespace
}  // namespace vyk
