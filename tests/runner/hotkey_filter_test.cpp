// Hotkeys from synthetic key events delivered to a real (offscreen) window:
// what reaches the application on "vyk_pos/hotkeys", and that every key still
// reaches the focused widget.
#include "hotkey_filter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include "hotkey_channel.h"
#include "in_process_messenger.h"
#include "method_channel.h"

namespace {

using vyk::channels::EncodableMap;
using vyk::channels::EncodableValue;

// Counts the presses that get as far as the focused widget. Accepting the event keeps Qt from
// passing it on to the parent widget.
class KeyRecorder : public QWidget {
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        ++presses;
        event->accept();
    }
};

class Hotkeys : public testing::Test {
protected:
    // The runner's end and the application's end share one messenger. The members are built in
    // declaration order, so _hotkeys exists before _filter takes it.
    Hotkeys() : _hotkeys(_messenger.abi()), _application(_messenger.abi(), "vyk_pos/hotkeys"), _filter(_hotkeys) {
        _application.setMethodCallHandler(
            [this](const vyk::channels::MethodCall& call, vyk::channels::MethodResponder responder) {
                _received.push_back(call);
                responder.success();
            });
        _window.resize(200, 100);
        _focus = new KeyRecorder;
        // The window owns the recorder from here on, so _focus is a plain pointer that must not be
        // deleted separately.
        _focus->setParent(&_window);
        _focus->setFocusPolicy(Qt::StrongFocus);
        // The window has to be shown before press() is used, since windowHandle() is null until
        // the native window exists.
        _window.show();
        _window.activateWindow();
        _focus->setFocus();
        // Installed on the application, the filter sees a key at the window and again at the
        // widget Qt forwards it to.
        qApp->installEventFilter(&_filter);
    }
    // Runs before the members are destroyed, so events sent while _window goes away no longer pass
    // through the filter.
    ~Hotkeys() override { qApp->removeEventFilter(&_filter); }

    /// Sends a key press to the window, as the platform would.
    void press(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode = 0, bool autoRepeat = false) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, QString(), autoRepeat);
        // sendEvent() delivers the event before it returns, so the test can check the counters
        // right after press().
        QCoreApplication::sendEvent(_window.windowHandle(), &event);
    }

    static EncodableValue hotkey(int vk, bool alt, bool ctrl, bool shift) {
        // The codes in the cases are the ASCII values of capitals and digits: P is 80, Z is 90 and
        // 5 is 53.
        return EncodableMap{{"vk", vk}, {"alt", alt}, {"ctrl", ctrl}, {"shift", shift}};
    }

    vyk::channels::InProcessMessenger _messenger;
    vyk::runner::HotkeyChannel _hotkeys;
    vyk::channels::MethodChannel _application;
    vyk::runner::HotkeyFilter _filter;
    QWidget _window;
    KeyRecorder* _focus = nullptr;
    std::vector<vyk::channels::MethodCall> _received;
};

TEST_F(Hotkeys, SendsEachHeldKeyOnceAndPassesEveryKeyOn) {
    struct Case {
        const char* label;
        int key;
        Qt::KeyboardModifiers modifiers;
        // Zero stands for an event without a scan code.
        quint32 scanCode;
        bool autoRepeat;
        // nullopt means that the application must receive nothing.
        std::optional<EncodableValue> sent;
    };
    // With a scan code, a digit is known by its place on the keyboard: 10 gives 1, 14 gives 5 and
    // 19 gives 0, whatever character the layout produces. So Ctrl with Key_Ampersand and scan code
    // 10 is sent as 49, the code of 1. Shift alone does not make a hotkey.
    const std::vector<Case> cases = {
        {"Alt+P", Qt::Key_P, Qt::AltModifier, 0, false, hotkey(80, true, false, false)},
        {"Alt+P held down", Qt::Key_P, Qt::AltModifier, 0, true, std::nullopt},
        {"Ctrl+Shift+5 on QWERTY", Qt::Key_Percent, Qt::ControlModifier | Qt::ShiftModifier, 14, false,
         hotkey(53, false, true, true)},
        {"Ctrl+1 on AZERTY", Qt::Key_Ampersand, Qt::ControlModifier, 10, false, hotkey(49, false, true, false)},
        {"Ctrl+0 on AZERTY", Qt::Key_Agrave, Qt::ControlModifier, 19, false, hotkey(48, false, true, false)},
        {"Alt+7 without a scan code", Qt::Key_7, Qt::AltModifier, 0, false, hotkey(55, true, false, false)},
        {"Ctrl+Alt+Z", Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier, 0, false, hotkey(90, true, true, false)},
        {"Ctrl+F5", Qt::Key_F5, Qt::ControlModifier, 0, false, std::nullopt},
        {"Alt+Enter", Qt::Key_Return, Qt::AltModifier, 0, false, std::nullopt},
        {"a plain letter", Qt::Key_A, Qt::NoModifier, 0, false, std::nullopt},
        {"Shift+5 alone", Qt::Key_Percent, Qt::ShiftModifier, 14, false, std::nullopt},
    };
    for (const Case& c : cases) {
        _received.clear();
        const int pressesBefore = _focus->presses;
        press(c.key, c.modifiers, c.scanCode, c.autoRepeat);
        // The count grows over the whole table, so it is compared with its value before this
        // press.
        EXPECT_EQ(_focus->presses, pressesBefore + 1) << c.label << ": the key must go on to the window";
        if (c.sent) {
            // Exactly one call is expected although the filter meets the event twice. Stopping
            // here also protects the access to _received[0].
            ASSERT_EQ(_received.size(), 1u) << c.label;
            EXPECT_EQ(_received[0].method, "onHotkey") << c.label;
            EXPECT_EQ(_received[0].arguments, *c.sent) << c.label;
        } else {
            EXPECT_TRUE(_received.empty()) << c.label;
        }
    }
}

TEST_F(Hotkeys, SendNothingOnceTheChannelIsReleased) {
    _hotkeys.release();
    press(Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(_received.empty());
    // Releasing the channel ends the sending, while the key itself still passes through.
    EXPECT_EQ(_focus->presses, 1);
}

}  // namespace
