// A click on a kit control never takes the keys from the field where the
// cashier types, wherever the control sits (inside a scroll area, under a
// screen's shortcut host, in a row drawn scaled down); Tab still reaches it,
// and a click on a field still moves the focus there.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "kit_test_support.h"
#include "ui/widgets/fit_when_narrow.h"
#include "ui/widgets/kit_icons.h"
#include "ui/widgets/number_keypad.h"
#include "ui/widgets/pos_shortcuts.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_quick_button.h"
#include "ui/widgets/v1_segmented.h"
#include "ui/widgets/v1_switch.h"

namespace vyk {
namespace {

/// A screen as the sale screens build it: a shortcut host around a column
/// holding the search field, controls in a scroll area, a row scaled down to
/// fit, and a keypad.
struct ClickScreen {
    QWidget window;
    QLineEdit* search = nullptr;
    QLineEdit* other = nullptr;
    int enters = 0;
    int presses = 0;
    bool switched = false;
    QList<QWidget*> controls;

    ClickScreen() {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        search = new QLineEdit;
        search->setObjectName(QStringLiteral("search"));
        QObject::connect(search, &QLineEdit::returnPressed, &window, [this] { ++enters; });
        layout->addWidget(search);
        other = new QLineEdit;
        layout->addWidget(other);

        auto* scrolled = new QWidget;
        auto* scrolledColumn = new QVBoxLayout(scrolled);
        auto* inScroll = new V1Button(QStringLiteral("In a scroll area"), [this] { ++presses; });
        scrolledColumn->addWidget(inScroll);
        auto* toggle = new V1Switch(false, [this](bool on) { switched = on; });
        scrolledColumn->addWidget(toggle);
        auto* segments = new V1Segmented(1, {{1, QStringLiteral("One")}, {2, QStringLiteral("Two")}},
                                          [this](const QVariant&) { ++presses; });
        scrolledColumn->addWidget(segments);
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setWidget(scrolled);
        scroll->setFixedHeight(160);
        layout->addWidget(scroll);

        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        auto* scaled = new V1Button(QStringLiteral("In a scaled row"), [this] { ++presses; });
        rowLayout->addWidget(scaled);
        auto* quick = new V1QuickButton(kKeyboardIconAsset,
                                        QStringLiteral("Quick"), [this] { ++presses; }, 55, 50, 46);
        rowLayout->addWidget(quick);
        layout->addWidget(new FitWhenNarrow(row));

        auto* keypad = new NumberKeypad([this](const QString&) { ++presses; }, [] {}, [] {}, false);
        layout->addWidget(keypad);

        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(new PosShortcuts(PosKeyBindings{}, column));
        // The last control is the blank space at the foot of the scroll area.
        auto* blank = new QWidget;
        blank->setFixedHeight(120);
        scrolledColumn->addWidget(blank);
        controls = {inScroll, toggle, segments->findChildren<QAbstractButton*>().last(), scaled, quick,
                    keypad->keyButton(QStringLiteral("7")), blank};
        window.resize(480, 640);
        window.show();
        QApplication::setActiveWindow(&window);
        test::pump(10);
    }
};

TEST(KitClickFocusTest, AClickOnAControlLeavesTheKeysInTheSearchField) {
    ClickScreen screen;
    for (QWidget* control : screen.controls) {
        ASSERT_NE(control, nullptr);
        SCOPED_TRACE(control->metaObject()->className());
        screen.search->setFocus();
        screen.search->clear();
        const int presses = screen.presses;
        const bool switched = screen.switched;
        test::clickAt(control, control->rect().center());
        test::pump();
        const bool onControl = control != screen.controls.last();
        if (onControl) {
            EXPECT_TRUE(screen.presses == presses + 1 || screen.switched != switched) << "not pressed";
        }
        EXPECT_EQ(QApplication::focusWidget(), screen.search);
        // A scan after the click: its digits and its Enter land in the search.
        test::typeText(QApplication::focusWidget(), QStringLiteral("8936"));
        const int enters = screen.enters;
        test::pressFocused(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(screen.search->text(), QStringLiteral("8936"));
        EXPECT_EQ(screen.enters, enters + 1);
        EXPECT_EQ(screen.presses, presses + (onControl && screen.switched == switched ? 1 : 0)) << "pressed again";
    }
}

// A double click on the blank space of a scroll area keeps the focus too,
// and gives every widget around it its own focus policy back.
TEST(KitClickFocusTest, ADoubleClickGivesEveryPolicyBack) {
    ClickScreen screen;
    auto* scroll = screen.window.findChild<QScrollArea*>();
    auto* shortcuts = screen.window.findChild<PosShortcuts*>();
    ASSERT_TRUE(scroll && shortcuts);
    const Qt::FocusPolicy scrollPolicy = scroll->focusPolicy();
    const Qt::FocusPolicy shortcutsPolicy = shortcuts->focusPolicy();
    screen.search->setFocus();
    QWidget* blank = screen.controls.last();
    test::mouseDoubleClick(blank, blank->rect().center());
    test::pump();
    EXPECT_EQ(QApplication::focusWidget(), screen.search);
    EXPECT_EQ(scroll->focusPolicy(), scrollPolicy);
    EXPECT_EQ(shortcuts->focusPolicy(), shortcutsPolicy);
}

// However many clicks came before, a click on the blank space of a row drawn
// scaled leaves the keys in the search: the view showing the row never takes
// them by a click.
TEST(KitClickFocusTest, AClickBesideAScaledRowsControlsAfterOneOfThemKeepsTheKeys) {
    ClickScreen screen;
    auto* view = screen.window.findChild<FitWhenNarrow*>();
    ASSERT_NE(view, nullptr);
    QWidget* scaled = screen.controls[3];
    const QPoint blank(view->row()->width() - 4, view->row()->height() / 2);
    ASSERT_EQ(view->row()->childAt(blank), nullptr) << "no blank space at the row's end";
    screen.search->setFocus();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        test::clickAt(scaled, scaled->rect().center());
        test::pump();
        test::clickAt(view->row(), blank);
        test::pump();
        EXPECT_EQ(QApplication::focusWidget(), screen.search) << test::focusedName().toStdString();
        EXPECT_EQ(view->focusPolicy(), Qt::TabFocus);
    }
}

// A widget that takes clicks and hands its focus to a proxy (as a view's
// viewport does) is held for the press and given back its own policy; the
// proxy keeps its, though Qt hands a policy set on the widget on to it.
TEST(KitClickFocusTest, AHeldWidgetsFocusProxyKeepsItsOwnPolicy) {
    QWidget window;
    auto* search = new QLineEdit(&window);
    auto* proxy = new QWidget(&window);
    proxy->setFocusPolicy(Qt::TabFocus);
    auto* clicked = new QWidget(&window);
    clicked->setGeometry(0, 40, 200, 60);
    clicked->setFocusProxy(proxy);
    clicked->setFocusPolicy(Qt::StrongFocus);
    proxy->setFocusPolicy(Qt::TabFocus);
    auto* button = new V1Button(QStringLiteral("Inside"), [] {});
    button->setParent(clicked);
    button->move(10, 10);
    window.resize(240, 120);
    window.show();
    QApplication::setActiveWindow(&window);
    test::pump(10);
    for (int round = 0; round < 2; ++round) {
        search->setFocus();
        test::clickAt(button, button->rect().center());
        test::pump();
        EXPECT_EQ(QApplication::focusWidget(), search);
        EXPECT_EQ(clicked->focusPolicy(), Qt::StrongFocus);
        EXPECT_EQ(proxy->focusPolicy(), Qt::TabFocus) << "the proxy took the held widget's click focus";
    }
}

TEST(KitClickFocusTest, TabStillReachesAButtonAndAClickedFieldStillTakesTheFocus) {
    ClickScreen screen;
    auto* button = qobject_cast<V1Button*>(screen.controls.first());
    button->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), button) << "a kit button takes the focus by Tab";
    const int presses = screen.presses;
    test::pressFocused(Qt::Key_Return);
    EXPECT_EQ(screen.presses, presses + 1) << "Enter presses a button reached by Tab";

    screen.search->setFocus();
    test::clickAt(screen.other, screen.other->rect().center());
    EXPECT_EQ(QApplication::focusWidget(), screen.other) << "a click on a field moves the focus there";
}

}  // namespace
}  // namespace vyk
