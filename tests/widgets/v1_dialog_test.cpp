// Kit dialogs inside a real window: results of every way of closing, the
// overlay stack, the can-close hook and keyboard handling.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "kit_test_support.h"
#include "support/tab_walk.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_barrier.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {
namespace {

using test::pump;

/// One colour over its whole area (another while it has the focus), to read
/// what the barrier shows over it.
class Swatch : public QWidget {
public:
    // The swatch must be able to take the focus: its colour then tells whether it was painted
    // before or after a dialog took the focus away.
    Swatch() { setFocusPolicy(Qt::StrongFocus); }
    QColor color{0x20, 0x80, 0xC0};
    QColor focusedColor{0xF9, 0xD1, 0x34};

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), hasFocus() ? focusedColor : color); }
};

/// `color` under `layers` half-black barriers, as the painter blends them.
QRgb dimmedOver(const QColor& color, int layers = 1) {
    // One pixel is enough, since the swatch is a single colour. Each layer is black at alpha 0x80
    // and leaves about half: a channel of 192 drops to about 96, and to about 48 under two layers.
    // Using the painter itself gives the same rounding as on the screen, so tests can compare for
    // equality.
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(color);
    for (int i = 0; i < layers; ++i) QPainter(&pixel).fillRect(pixel.rect(), QColor::fromRgba(0x80000000));
    return pixel.pixel(0, 0);
}

QRgb pixelOf(QWidget& window, QPoint at) {
    // grab() renders the window with its children into a picture, so it also works for a window
    // that was never shown. Calling it is a paint in itself, and tests rely on that to look at a
    // frame before any pump.
    return window.grab().toImage().pixel(at);
}

// Each test starts with the focus in `behind`, a field under the dialog, so it can check where the
// focus goes after closing. The language is English unless a test changes it.
class V1DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        applyAppLocale(QLocale(QStringLiteral("en")));
        window.resize(800, 600);
        auto* layout = new QVBoxLayout(&window);
        behind = new QLineEdit(&window);
        layout->addWidget(behind);
        window.show();
        behind->setFocus();
        pump();
    }

    // Null while nothing is open. The helpers below look only inside the topmost layer, so with
    // two dialogs open they would find the upper one's children.
    QWidget* barrier() const { return V1OverlayStack::of(&window)->top(); }
    template <class T>
    T* inDialog(const QString& name) const {
        // Gives null both without a dialog and without a child of that name and type. Callers that
        // click the result directly count on the dialog being open.
        return barrier() ? barrier()->findChild<T*>(name) : nullptr;
    }
    void tapBarrierCorner() {
        // The event goes straight to the barrier, whatever lies at that point. The press alone
        // counts as a tap, with no release after it.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(barrier(), &press);
    }

    QWidget window;
    QLineEdit* behind = nullptr;
};

TEST_F(V1DialogTest, ConfirmAnswersTrueOnlyForYes) {
    enum class Way { yes, no, barrier, escape };
    const struct {
        Way way;
        bool expected;
    } cases[] = {{Way::yes, true}, {Way::no, false}, {Way::barrier, false}, {Way::escape, false}};
    // All four ways run in the same window, so a round that left its dialog open or lost the focus
    // would also disturb the next one.
    for (const auto& c : cases) {
        auto pending =
            test::start(showV1Confirm(&window, QStringLiteral("Delete the line?"), QStringLiteral("Delete")));
        // The dialog is open as soon as the call has started, with no events run in between; the
        // other tests use this when they reach into it at once.
        ASSERT_TRUE(V1OverlayStack::of(&window)->isDialogOpen());
        switch (c.way) {
            case Way::yes:
                inDialog<V1Button>(QStringLiteral("v1ConfirmYes"))->click();
                break;
            case Way::no:
                inDialog<V1Button>(QStringLiteral("v1ConfirmNo"))->click();
                break;
            case Way::barrier:
                tapBarrierCorner();
                break;
            case Way::escape:
                test::pressFocused(Qt::Key_Escape);
                break;
        }
        pump();
        ASSERT_TRUE(pending.finished()) << int(c.way);
        // A confirm answers with a plain bool, so leaving by Escape or by the barrier counts as
        // No. Dialogs with other values answer with an optional that stays empty instead.
        EXPECT_EQ(*pending.value(), c.expected) << int(c.way);
        EXPECT_FALSE(V1OverlayStack::of(&window)->isDialogOpen());
        EXPECT_EQ(QApplication::focusWidget(), behind) << "focus returns to where it was";
    }
}

TEST_F(V1DialogTest, ClosingAfterItsOpenerWentGivesTheKeysToThePageField) {
    // The opener goes with its page while the dialog is open (a sale screen
    // switched from the dialog); the page shown now has a field.
    auto* opener = new V1Button(QStringLiteral("Open"), [] {}, {}, &window);
    window.layout()->addWidget(opener);
    opener->show();
    // The opener holds the focus when the dialog opens, so it is the widget the focus would go
    // back to.
    opener->setFocus(Qt::TabFocusReason);
    pump();
    auto pending = test::start(showV1Confirm(&window, QStringLiteral("Switch?"), QStringLiteral("Switch")));
    ASSERT_TRUE(V1OverlayStack::of(&window)->isDialogOpen());
    // Deleted while the dialog is still open, which leaves nothing to return the focus to on
    // closing.
    delete opener;
    behind->clear();
    inDialog<V1Button>(QStringLiteral("v1ConfirmYes"))->click();
    pump();
    ASSERT_TRUE(pending.finished());
    ASSERT_EQ(QApplication::focusWidget(), behind);
    // The key goes to whatever holds the focus, so the text arriving in `behind` shows that the
    // field really takes input.
    test::typeText(QApplication::focusWidget(), QStringLiteral("7"));
    EXPECT_EQ(behind->text(), QStringLiteral("7"));
}

TEST_F(V1DialogTest, ConfirmLabelsFollowTheLanguage) {
    const struct {
        const char* locale;
        const char* yes;
        const char* no;
    } cases[] = {{"en", "OK", "Cancel"}, {"vi", "Đồng ý", "Hủy"}, {"fr", "OK", "Annuler"}};
    for (const auto& c : cases) {
        // The language is set before the dialog is built and lasts for one round, so each dialog
        // is made in its own language.
        test::LanguageScope language(QString::fromLatin1(c.locale));
        auto pending = test::start(showV1Confirm(&window, QStringLiteral("?"), QStringLiteral("T")));
        EXPECT_EQ(inDialog<V1Button>(QStringLiteral("v1ConfirmYes"))->text(), QString::fromUtf8(c.yes));
        EXPECT_EQ(inDialog<V1Button>(QStringLiteral("v1ConfirmNo"))->text(), QString::fromUtf8(c.no));
        inDialog<V1Button>(QStringLiteral("v1ConfirmNo"))->click();
        pump();
        EXPECT_TRUE(pending.finished());
    }
}

TEST_F(V1DialogTest, BarrierThatIsNotDismissibleIgnoresTaps) {
    // The last argument, false, turns off closing by a tap on the barrier. The close button must
    // still work, or the user would be stuck in the dialog.
    auto pending = test::start(showV1Dialog<int>(
        &window,
        [](V1DialogRoute& route) -> QWidget* {
            return new V1Dialog(route, V1DialogOptions{.title = QStringLiteral("Pick"), .body = new QWidget});
        },
        false));
    tapBarrierCorner();
    pump();
    EXPECT_FALSE(pending.finished());
    inDialog<V1Button>(QStringLiteral("v1CloseButton"))->click();
    pump();
    ASSERT_TRUE(pending.finished());
    // The call itself has finished, but the optional inside is empty: that is how a caller tells
    // leaving from picking a number, 0 included.
    EXPECT_FALSE(pending.value()->has_value()) << "the close button yields nothing";
}

TEST_F(V1DialogTest, CanCloseHookGuardsEscapeAndCloseButtonButNotAValue) {
    bool allow = false;
    auto pending = test::start(showV1Dialog<QString>(&window, [&](V1DialogRoute& route) -> QWidget* {
        // The hook is asked when someone tries to leave. `allow` stays false for the whole test,
        // so any close that succeeds did so without the hook's consent.
        route.setCanClose([&] { return allow; });
        // Closing with a value is the dialog's own decision and passes the hook, while Escape and
        // the close button are refused.
        auto* done = new V1Button(QStringLiteral("Done"), [&route] { route.close(QStringLiteral("value")); });
        done->setObjectName(QStringLiteral("done"));
        return new V1Dialog(route, V1DialogOptions{.title = QStringLiteral("Edit"), .body = done});
    }));
    test::pressFocused(Qt::Key_Escape);
    inDialog<V1Button>(QStringLiteral("v1CloseButton"))->click();
    pump();
    EXPECT_FALSE(pending.finished());
    inDialog<V1Button>(QStringLiteral("done"))->click();
    pump();
    ASSERT_TRUE(pending.finished());
    EXPECT_EQ(pending.value()->value(), QStringLiteral("value"));
}

// Every question starts on the answer that changes nothing, so the first
// Enter and Escape both work at once; Tab reaches the other answer.
TEST_F(V1DialogTest, AConfirmStartsOnTheAnswerThatChangesNothing) {
    const struct {
        const char* question;
        V1ConfirmLabels labels;
        int key;
        bool yesByTab;
    } cases[] = {
        {"plain, Enter", {}, Qt::Key_Return, false},
        {"plain, Escape", {}, Qt::Key_Escape, false},
        {"danger, Enter", V1ConfirmLabels{.danger = true}, Qt::Key_Return, false},
        {"long labels stacked, Enter", V1ConfirmLabels{.yesLabel = QStringLiteral("Yes, end the whole session now"),
                                                       .noLabel = QStringLiteral("No, keep selling at this counter")},
         Qt::Key_Return, false},
        {"plain, Tab then Enter", {}, Qt::Key_Return, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        auto pending = test::start(showV1Confirm(&window, QStringLiteral("Exit?"), QStringLiteral("Exit"), c.labels));
        // Checked before any key is pressed and for every kind of labels, the stacked and the
        // danger ones included.
        EXPECT_EQ(QApplication::focusWidget(), inDialog<V1Button>(QStringLiteral("v1ConfirmNo")));
        if (c.yesByTab) {
            // Shift+Tab goes one stop back: Yes stands just before No in the tab order.
            test::pressFocused(Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(QApplication::focusWidget(), inDialog<V1Button>(QStringLiteral("v1ConfirmYes")));
        }
        test::pressFocused(c.key);
        pump();
        ASSERT_TRUE(pending.finished());
        // Only the round that moved to Yes first may answer true. Enter on the starting answer and
        // Escape both give false.
        EXPECT_EQ(*pending.value(), c.yesByTab);
    }
}

TEST_F(V1DialogTest, ShortWindowKeepsHeaderAndActionsInView) {
    window.resize(600, 260);
    pump();
    // The sentence has 17 characters, so 60 of them make a text of 1020, far more than a window
    // 260 high can show.
    auto pending =
        test::start(showV1Confirm(&window, QStringLiteral("A long question. ").repeated(60), QStringLiteral("Tall")));
    pump();
    QWidget* panel = barrier()->findChild<V1Dialog*>();
    V1Button* yes = inDialog<V1Button>(QStringLiteral("v1ConfirmYes"));
    ASSERT_TRUE(panel && yes);
    // The panel must leave at least 64 of the window's height free, so here it may be at most 196
    // high.
    EXPECT_LE(panel->height(), 260 - 64);
    // The button's position is relative to its own parent, so it is mapped to the panel first.
    // contains() then asks for the whole button to be inside, not just a part of it.
    const QRect shown(yes->mapTo(panel, QPoint(0, 0)), yes->size());
    EXPECT_TRUE(panel->rect().contains(shown)) << "the answer buttons stay reachable";
    test::saveScreen(&window, QStringLiteral("dialog_short_window"));
    yes->click();
    pump();
    EXPECT_TRUE(pending.finished());
}

TEST_F(V1DialogTest, MessageDialogHasNoActionRow) {
    auto pending = test::start(test::asDone(showV1Message(&window, QStringLiteral("Saved."), QStringLiteral("Info"))));
    // A message asks nothing, so it has no answer buttons and Escape is enough to finish it.
    EXPECT_EQ(inDialog<QWidget>(QStringLiteral("v1DialogActions")), nullptr);
    EXPECT_EQ(barrier()->findChild<V1Dialog*>()->width(), 324);
    test::pressFocused(Qt::Key_Escape);
    pump();
    EXPECT_TRUE(pending.finished());
}

TEST_F(V1DialogTest, AlertWrapsPlainTextAt348) {
    const QString prose = QStringLiteral("A long explanation ").repeated(20);
    // The dialogs here are built directly and never opened in a window. The route is declared
    // first so that it outlives both of them.
    V1DialogRoute route;
    std::unique_ptr<V1Dialog> dialog(
        makeV1AlertDialog(route, V1AlertOptions{.title = QStringLiteral("Note"), .plainText = prose}));
    auto* label = dialog->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    // The limit is read from the label's maximum width. A label with no width at all gives 0 and
    // fails, so an empty one cannot pass on its limit alone.
    EXPECT_EQ(label->width() > 0 ? label->maximumWidth() : 0, 348);
    auto* wide = new QWidget;
    // 500 is more than the 348 allowed for plain text, so a limit applied to all content would
    // show in the size hint.
    wide->setFixedWidth(500);
    std::unique_ptr<V1Dialog> other(
        makeV1AlertDialog(route, V1AlertOptions{.title = QStringLiteral("W"), .content = wide}));
    EXPECT_GE(other->sizeHint().width(), 500) << "other content keeps its own width";
}

TEST_F(V1DialogTest, TabStaysInsideTheDialog) {
    auto pending = test::start(showV1NamePrompt(&window, QStringLiteral("Sale unit"), QStringLiteral("Add unit")));
    auto* field = inDialog<V1TextInput>(QStringLiteral("v1NamePromptField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), field->lineEdit()) << "autofocus";
    // A set counts a stop once however often Tab comes back to it. Eight presses are enough to go
    // round a dialog of this size, and the focus must stay under the barrier at every step.
    QSet<QWidget*> visited;
    for (int i = 0; i < 8; ++i) {
        test::pressFocused(Qt::Key_Tab);
        visited.insert(QApplication::focusWidget());
    }
    for (QWidget* w : visited) EXPECT_TRUE(barrier()->isAncestorOf(w)) << w->objectName().toStdString();
    EXPECT_GE(visited.size(), 4) << "field, close, save and reset take turns";
    test::pressFocused(Qt::Key_Escape);
    pump();
    ASSERT_TRUE(pending.finished());
    EXPECT_FALSE(pending.value()->has_value());
}

// In a short window the body's frame scrolls. Over a question's long text,
// which has no stop of its own, the frame is a Tab stop that draws its ring
// and scrolls by the arrows and Page keys; over a body with a field it is
// none: Tab goes from the field to the dialog's buttons and back.
TEST_F(V1DialogTest, TheBodysFrameIsAStopOnlyOverTextItScrolls) {
    window.resize(600, 260);
    pump();
    auto pending =
        test::start(showV1Confirm(&window, QStringLiteral("A long question. ").repeated(60), QStringLiteral("Tall")));
    pump(10);
    auto* frame = barrier()->findChild<V1Dialog*>()->findChild<QScrollArea*>();
    ASSERT_NE(frame, nullptr);
    ASSERT_GT(frame->verticalScrollBar()->maximum(), 0) << "the text fits: nothing to scroll";
    const test::TabWalk walk = test::walkTab(true, 10);
    EXPECT_TRUE(walk.cameRound) << test::stopNames(walk.visited).toStdString();
    EXPECT_TRUE(walk.visited.contains(frame)) << test::stopNames(walk.visited).toStdString();
    // The walk may end on any stop, so Tab goes on until the frame has the keys. The count ends
    // the loop if it never gets there, and the assertion below then fails.
    for (int i = 0; i < 10 && test::keyHolder() != frame; ++i) test::pressFocused(Qt::Key_Tab);
    ASSERT_EQ(test::keyHolder(), frame);
    EXPECT_TRUE(test::showsFocusRing(frame));
    QScrollBar* bar = frame->verticalScrollBar();
    // Each key is measured against the position the one before it left. End comes before Page Up
    // because moving up can only be seen from further down.
    test::pressFocused(Qt::Key_Down);
    EXPECT_GT(bar->value(), 0) << "Down scrolls";
    const int afterDown = bar->value();
    test::pressFocused(Qt::Key_PageDown);
    EXPECT_GT(bar->value(), afterDown) << "Page Down scrolls";
    test::pressFocused(Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    test::pressFocused(Qt::Key_PageUp);
    EXPECT_LT(bar->value(), bar->maximum());
    test::pressFocused(Qt::Key_Escape);
    pump();
    ASSERT_TRUE(pending.finished());

    // The window is still 260 high, so the name prompt is tested under the same shortage of room
    // as the question.
    auto prompt = test::start(showV1NamePrompt(&window, QStringLiteral("Sale unit"), QStringLiteral("Add unit")));
    pump(10);
    auto* field = inDialog<V1TextInput>(QStringLiteral("v1NamePromptField"));
    ASSERT_NE(field, nullptr);
    for (QScrollArea* area : barrier()->findChildren<QScrollArea*>())
        EXPECT_EQ(area->focusPolicy(), Qt::NoFocus) << "a frame over a field is no stop";
    const test::TabWalk round = test::walkTab(true, 10);
    EXPECT_TRUE(round.cameRound) << test::stopNames(round.visited).toStdString();
    // A stop may be deleted after the walk, which is why they are held as guarded pointers. The
    // cast gives null for a stop that is gone or is no scroll area.
    for (const QPointer<QWidget>& stop : round.visited)
        EXPECT_FALSE(qobject_cast<QScrollArea*>(stop.data())) << test::stopNames(round.visited).toStdString();
    test::pressFocused(Qt::Key_Escape);
    pump();
    ASSERT_TRUE(prompt.finished());
}

// A click on the frame of a long question never gives it the keys.
TEST_F(V1DialogTest, AClickOnTheBodysFrameLeavesTheKeysWhereTheyAre) {
    window.resize(600, 260);
    pump();
    auto pending =
        test::start(showV1Confirm(&window, QStringLiteral("A long question. ").repeated(60), QStringLiteral("Tall")));
    pump(10);
    // Whatever the dialog chose to focus is taken as it is: the test asks only that the click does
    // not change it.
    QWidget* before = QApplication::focusWidget();
    ASSERT_NE(before, nullptr);
    auto* frame = barrier()->findChild<V1Dialog*>()->findChild<QScrollArea*>();
    ASSERT_NE(frame, nullptr);
    // The click goes to the viewport, the child of the scroll area that covers the text and gets
    // the mouse events there.
    test::clickAt(frame->viewport(), frame->viewport()->rect().center());
    pump();
    EXPECT_EQ(QApplication::focusWidget(), before) << test::focusedName().toStdString();
    test::pressFocused(Qt::Key_Escape);
    pump();
    ASSERT_TRUE(pending.finished());
}

TEST_F(V1DialogTest, NamePromptByKeyboardAlone) {
    auto pending = test::start(showV1NamePrompt(&window, QStringLiteral("Sale unit"), QStringLiteral("Add unit")));
    // Spaces only: Enter keeps the dialog open.
    test::pressFocused(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // A name of spaces only counts as empty, so Enter must not close the dialog with it.
    test::pressFocused(Qt::Key_Return);
    pump();
    EXPECT_FALSE(pending.finished());
    // Qt's codes for letter keys are those of the capitals, so the key is made from the upper-case
    // letter while the text keeps the case as typed.
    for (QChar c : QStringLiteral("Box ")) test::pressFocused(c.toUpper().unicode(), Qt::NoModifier, QString(c));
    // Tab to Save and press it with Space.
    while (QApplication::focusWidget()->objectName() != QStringLiteral("v1FormSave")) test::pressFocused(Qt::Key_Tab);
    test::pressFocused(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    pump();
    ASSERT_TRUE(pending.finished());
    // The field holds a space from the first step and one after the word, so " Box " comes back as
    // "Box": the name is trimmed at both ends.
    EXPECT_EQ(pending.value()->value(), QStringLiteral("Box"));
}

TEST_F(V1DialogTest, WindowClosedUnderAnOpenDialogCompletesIt) {
    // Made on the heap so that the test can destroy it while its dialog is still open.
    auto* host = new QWidget;
    host->resize(400, 300);
    host->show();
    auto pending = test::start(showV1Confirm(host, QStringLiteral("?"), QStringLiteral("T")));
    delete host;
    pump();
    ASSERT_TRUE(pending.finished());
    // The waiting caller must get an answer even though the window is gone, or it would never go
    // on. It gets the same one as for No.
    EXPECT_FALSE(*pending.value());
}

/// A window with one swatch over all of it, holding the focus.
struct SwatchWindow {
    // Without margins the swatch reaches into the corners, so the pixel at (3, 3) is its colour
    // and lies outside the dialog's panel. The window owns the swatch.
    SwatchWindow() {
        window.resize(400, 300);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        swatch = new Swatch;
        layout->addWidget(swatch);
    }
    QWidget window;
    Swatch* swatch = nullptr;
};

TEST(V1DialogBarrierTest, TheOpeningFrameDimsAPictureOfTheWindowAndTheNextOnesTheLiveWindow) {
    applyAppLocale(QLocale(QStringLiteral("en")));
    SwatchWindow shown;
    shown.window.show();
    shown.swatch->setFocus();
    pump();
    // Makes sure the swatch really has the focus and shows it; the comparisons that follow mean
    // nothing otherwise.
    ASSERT_EQ(pixelOf(shown.window, QPoint(3, 3)), shown.swatch->focusedColor.rgb());
    // A change still waiting for its paint is part of the picture.
    shown.swatch->focusedColor = QColor(0xC0, 0x30, 0x20);
    // update() only asks for a paint later. No events run before the dialog opens, so the new
    // colour is not on the screen yet at that moment.
    shown.swatch->update();
    auto pending =
        test::start(test::asDone(showV1Message(&shown.window, QStringLiteral("Saved."), QStringLiteral("Info"))));
    auto* barrier = qobject_cast<V1DialogBarrier*>(V1OverlayStack::of(&shown.window)->top());
    ASSERT_NE(barrier, nullptr);
    EXPECT_TRUE(barrier->showsBackdrop());
    // The swatch has lost the focus by now, yet its focused colour shows under the dimming: this
    // frame comes from the picture taken on opening, not from the live window.
    EXPECT_EQ(pixelOf(shown.window, QPoint(3, 3)), dimmedOver(QColor(0xC0, 0x30, 0x20)));
    // What changes below once the dialog is open (here the focus frame the
    // dialog took away, and a new colour) shows from the next frame on.
    EXPECT_NE(QApplication::focusWidget(), shown.swatch);
    shown.swatch->color = QColor(0x30, 0xA0, 0x40);
    shown.swatch->update();
    pump();
    // Once events have run the picture is dropped. Were it kept, the window below would look
    // frozen for as long as the dialog is open.
    EXPECT_FALSE(barrier->showsBackdrop());
    EXPECT_EQ(pixelOf(shown.window, QPoint(3, 3)), dimmedOver(shown.swatch->color));

    // So does a resized window, laid out anew.
    shown.window.resize(460, 330);
    shown.swatch->color = QColor(0x90, 0x40, 0xB0);
    pump();
    EXPECT_EQ(pixelOf(shown.window, QPoint(3, 3)), dimmedOver(shown.swatch->color));
    // The barrier has to follow the window's size, or a strip at the edge would stay bright and
    // open to clicks.
    EXPECT_EQ(barrier->geometry(), shown.window.rect());

    // The key is sent to the barrier itself, so this step does not depend on which widget holds
    // the focus.
    test::press(barrier, Qt::Key_Escape);
    pump();
    EXPECT_TRUE(pending.finished());
    EXPECT_EQ(pixelOf(shown.window, QPoint(3, 3)), shown.swatch->focusedColor.rgb())
        << "nothing dims the window once closed, and the focus is back";
}

TEST(V1DialogBarrierTest, ADialogOpenedAsAnotherClosesIsDimmedOnceAndOneOverAnotherTwice) {
    applyAppLocale(QLocale(QStringLiteral("en")));
    SwatchWindow shown;
    // The focus moves several times here, and a colour that changed with it would hide how many
    // layers are dimming.
    shown.swatch->setFocusPolicy(Qt::NoFocus);  // one colour whatever has the focus
    shown.window.show();
    pump();
    const QPoint corner(3, 3);
    auto first =
        test::start(test::asDone(showV1Message(&shown.window, QStringLiteral("One."), QStringLiteral("Info"))));
    pump();
    ASSERT_EQ(pixelOf(shown.window, corner), dimmedOver(shown.swatch->color));
    // The first closes and the next opens before any paint: the window behind
    // the next is the window without the first's layer.
    test::pressFocused(Qt::Key_Escape);
    // The stack counts the dialog as closed at once, before events run. No pump may come between
    // this and the next opening, since the test is about that very moment.
    ASSERT_FALSE(V1OverlayStack::of(&shown.window)->isDialogOpen());
    auto second =
        test::start(test::asDone(showV1Message(&shown.window, QStringLiteral("Two."), QStringLiteral("Info"))));
    // With the first dialog's layer caught in the picture, this pixel would be dimmed twice. It is
    // read before and after the pump to cover both the picture and the live window.
    EXPECT_EQ(pixelOf(shown.window, corner), dimmedOver(shown.swatch->color));
    pump();
    EXPECT_EQ(pixelOf(shown.window, corner), dimmedOver(shown.swatch->color));
    // One over another: both layers dim, as the live window shows them.
    auto third =
        test::start(test::asDone(showV1Message(&shown.window, QStringLiteral("Three."), QStringLiteral("Info"))));
    // The second dialog stays open this time, so its layer belongs in what the third one dims. A
    // channel of 192 comes down to about 48 here.
    EXPECT_EQ(pixelOf(shown.window, corner), dimmedOver(shown.swatch->color, 2));
    pump();
    EXPECT_EQ(pixelOf(shown.window, corner), dimmedOver(shown.swatch->color, 2));
    // Each Escape closes only the topmost dialog, so two are needed. The events in between let the
    // focus settle in the one below.
    test::pressFocused(Qt::Key_Escape);
    pump();
    test::pressFocused(Qt::Key_Escape);
    pump();
    EXPECT_TRUE(first.finished());
    EXPECT_TRUE(second.finished());
    EXPECT_TRUE(third.finished());
    EXPECT_EQ(pixelOf(shown.window, corner), shown.swatch->color.rgb());
}

TEST(V1DialogBarrierTest, OverAWindowNeverShownTheBarrierDimsTheLiveWindow) {
    applyAppLocale(QLocale(QStringLiteral("en")));
    SwatchWindow hidden;
    auto pending =
        test::start(test::asDone(showV1Message(&hidden.window, QStringLiteral("Saved."), QStringLiteral("Info"))));
    auto* barrier = qobject_cast<V1DialogBarrier*>(V1OverlayStack::of(&hidden.window)->top());
    ASSERT_NE(barrier, nullptr);
    // A window that was never shown has no painted frame worth taking a picture of, so the barrier
    // dims the live content from the start.
    EXPECT_FALSE(barrier->showsBackdrop());
    // The swatch of a hidden window does not hold the focus, so it is the plain colour that is
    // dimmed.
    EXPECT_EQ(pixelOf(hidden.window, QPoint(3, 3)), dimmedOver(hidden.swatch->color));
    test::press(barrier, Qt::Key_Escape);
    pump();
    EXPECT_TRUE(pending.finished());
}

TEST(V1DialogBarrierTest, PanelOfAnOpaqueColourHidesWhatIsUnderIt) {
    V1DialogRoute route;
    std::unique_ptr<V1Dialog> solid(new V1Dialog(route, V1DialogOptions{.title = QStringLiteral("A"), .width = 300}));
    // The attribute promises Qt that the widget paints all its pixels itself, so Qt need not draw
    // what lies under it first.
    EXPECT_TRUE(solid->testAttribute(Qt::WA_OpaquePaintEvent));
    std::unique_ptr<V1Dialog> seeThrough(new V1Dialog(
        route, V1DialogOptions{.title = QStringLiteral("B"), .panelColor = QColor(0, 0, 0, 128), .width = 300}));
    // At alpha 128 the things below shine through and must be drawn first. With the attribute set,
    // the panel would blend over whatever happened to be in the buffer.
    EXPECT_FALSE(seeThrough->testAttribute(Qt::WA_OpaquePaintEvent));
}

}  // namespace
}  // namespace vyk
