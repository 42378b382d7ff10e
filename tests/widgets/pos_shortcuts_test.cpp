// Key bindings of sale screens: plain keys through focus, Alt/Ctrl through the
// runner's hotkey channel, and both silenced under a dialog.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QVBoxLayout>

#include "in_process_messenger.h"
#include "kit_test_support.h"
#include "method_channel.h"
#include "ui/widgets/pos_hotkey_bridge.h"
#include "ui/widgets/pos_shortcuts.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk {
namespace {

using channels::EncodableMap;
using channels::EncodableValue;
using channels::MethodReply;
using test::pump;

// Plays both ends of the hotkey channel in one process: the bridge under test listens on the
// messenger, and `runner` sends calls on the same channel name as the native side would.
class PosShortcutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PosHotkeyBridge::instance().attach(messenger.abi());
        runner = std::make_unique<channels::MethodChannel>(messenger.abi(), PosHotkeyBridge::kChannel);
    }
    void TearDown() override {
        // The bridge is a singleton and outlives the fixture, so it is detached here, before the
        // messenger it was attached to is destroyed.
        runner.reset();
        PosHotkeyBridge::instance().attach(nullptr);
    }

    // Shows the bindings around `child`, or around an empty widget. The caller owns the result;
    // the pump lets the show and focus events run, so that the keys can be sent straight away.
    PosShortcuts* screen(PosKeyBindings bindings, QWidget* child = nullptr) {
        auto* shortcuts = new PosShortcuts(std::move(bindings), child ? child : new QWidget);
        shortcuts->resize(400, 300);
        shortcuts->show();
        pump();
        return shortcuts;
    }

    // Sends one hotkey and hands back the bridge's reply. The callback writes into a local, so the
    // reply has to arrive before invokeMethod returns, as it does through the in-process
    // messenger.
    MethodReply hotkey(EncodableMap arguments) {
        MethodReply result;
        runner->invokeMethod("onHotkey", EncodableValue(std::move(arguments)), [&](MethodReply r) { result = r; });
        return result;
    }

    channels::InProcessMessenger messenger;
    std::unique_ptr<channels::MethodChannel> runner;
};

TEST_F(PosShortcutsTest, PlainKeysRunOnceAndRepeatsOrModifiedKeysDoNot) {
    int f3 = 0, altA = 0;
    // The flags after a key are Ctrl, Shift and Alt in that order, so the second binding is Alt+A.
    std::unique_ptr<PosShortcuts> s(
        screen({{{Qt::Key_F3}, [&] { ++f3; }}, {{Qt::Key_A, false, false, true}, [&] { ++altA; }}}));
    ASSERT_EQ(QApplication::focusWidget(), s.get()) << "takes the focus when first shown";
    test::press(s.get(), Qt::Key_F3);
    // The last argument marks the press as an auto-repeat.
    test::press(s.get(), Qt::Key_F3, Qt::NoModifier, QString(), true);
    EXPECT_EQ(f3, 1) << "a held key runs once";
    // Alt+A: the key event is ignored, the channel runs the binding once.
    test::press(s.get(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(altA, 0);
    // For letters and digits a Windows virtual-key code equals the ASCII code: 65 is A, and
    // further down 76 is L, 53 is 5, 80 is P and 66 is B.
    EXPECT_EQ(hotkey({{"vk", 65}, {"alt", true}}).kind, MethodReply::Kind::Success);
    EXPECT_EQ(altA, 1);
}

TEST_F(PosShortcutsTest, ExactFlagsAndUnknownCodes) {
    int ctrlL = 0, ctrlShiftL = 0, digit = 0;
    std::unique_ptr<PosShortcuts> s(screen({{{Qt::Key_L, true}, [&] { ++ctrlL; }},
                                            {{Qt::Key_L, true, true}, [&] { ++ctrlShiftL; }},
                                            {{Qt::Key_5, true}, [&] { ++digit; }}}));
    // Both L bindings match the key and Ctrl; the Shift flag must pick the second one alone.
    hotkey({{"vk", 76}, {"ctrl", true}, {"shift", true}});
    EXPECT_EQ(ctrlShiftL, 1);
    EXPECT_EQ(ctrlL, 0);
    hotkey({{"vk", 53}, {"ctrl", true}});
    EXPECT_EQ(digit, 1);
    // A code that gives no key is still answered with success, unlike a call that lacks the code
    // altogether.
    for (int vk : {112, 186}) EXPECT_EQ(hotkey({{"vk", vk}, {"ctrl", true}}).kind, MethodReply::Kind::Success);
    EXPECT_EQ(ctrlL + ctrlShiftL + digit, 2) << "F1 and 186 give no key";
    EXPECT_EQ(hotkey({{"alt", true}}).kind, MethodReply::Kind::Error) << "a call without vk fails";
}

TEST_F(PosShortcutsTest, DialogOverTheScreenSilencesBothPaths) {
    int f4 = 0, ctrlP = 0;
    std::unique_ptr<PosShortcuts> s(screen({{{Qt::Key_F4}, [&] { ++f4; }}, {{Qt::Key_P, true}, [&] { ++ctrlP; }}}));
    // Started without waiting, so the dialog stays open while the keys below are tried.
    auto pending = test::start(showV1Confirm(s.get(), QStringLiteral("?"), QStringLiteral("T")));
    test::pressFocused(Qt::Key_F4);
    hotkey({{"vk", 80}, {"ctrl", true}});
    EXPECT_EQ(f4 + ctrlP, 0);
    test::pressFocused(Qt::Key_Escape);
    pump();
    ASSERT_TRUE(pending.finished());
    // The key goes to whatever holds the focus, so this also shows that closing the dialog gave
    // the focus back to the screen.
    test::pressFocused(Qt::Key_F4);
    hotkey({{"vk", 80}, {"ctrl", true}});
    EXPECT_EQ(f4, 1);
    EXPECT_EQ(ctrlP, 1);
}

TEST_F(PosShortcutsTest, SecondScreenTakesHotkeysUntilItCloses) {
    int first = 0, second = 0;
    std::unique_ptr<PosShortcuts> a(screen({{{Qt::Key_B, true}, [&] { ++first; }}}));
    auto b = std::unique_ptr<PosShortcuts>(screen({{{Qt::Key_B, true}, [&] { ++second; }}}));
    hotkey({{"vk", 66}, {"ctrl", true}});
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
    // Destroying the newer screen must hand the hotkeys back to the older one, which is still
    // shown and has the same binding.
    b.reset();
    hotkey({{"vk", 66}, {"ctrl", true}});
    EXPECT_EQ(first, 1);
}

TEST_F(PosShortcutsTest, BoundKeyInATextFieldStillReachesTheField) {
    int f4 = 0, enter = 0, submitted = 0;
    auto* content = new QWidget;
    auto* field = new QLineEdit(content);
    (new QVBoxLayout(content))->addWidget(field);
    QObject::connect(field, &QLineEdit::returnPressed, [&] { ++submitted; });
    QWidget outer;  // sees what the shortcuts leave unhandled
    // Owned by `outer`, as is the content inside it, so no smart pointer is needed here.
    auto* s = new PosShortcuts({{{Qt::Key_F4}, [&] { ++f4; }}, {{Qt::Key_Return}, [&] { ++enter; }}}, content, &outer);
    (new QVBoxLayout(&outer))->addWidget(s);
    outer.show();
    field->setFocus();
    pump();
    ASSERT_TRUE(posCaretIsInTextField());
    // Built by hand rather than through the press helper, because its accepted flag is read after
    // delivery.
    QKeyEvent f4Down(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    QApplication::sendEvent(field, &f4Down);
    EXPECT_EQ(f4, 1);
    EXPECT_FALSE(f4Down.isAccepted()) << "reported unhandled so the field's course goes on";
    // One press has to serve both sides: the field emits returnPressed and the screen runs its
    // Return binding.
    test::press(field, Qt::Key_Return);
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(enter, 1);
    field->clearFocus();
    s->setFocus();
    EXPECT_FALSE(posCaretIsInTextField());
}

}  // namespace
}  // namespace vyk
