#include "sweep/route_sweep.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <iostream>

#include "ui/screens/counter/counter_lock_overlay.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "widgets/kit_test_support.h"

namespace vyk::test::sweep {
namespace {

/// Starts of the application one route may need before the sweep gives up
/// (each exit or stuck dialog needs one).
constexpr int kMaxStarts = 60;
/// How many dialogs deep the sweep presses: a dialog's controls, and those
/// of the dialog one of them opens over it (the payment dialogs over the pay
/// dialog). A dialog that takes the place of another counts once.
constexpr int kDialogDepth = 2;

/// Keys of one keypad pressed: they share their handler.
constexpr int kKeysPerPad = 2;

/// The keypad a key belongs to ("…numberKey_" for "…numberKey_7"); a
/// control that is no keypad's key is a pad of its own.
QString padOf(const QString& identity) {
    // An unnamed key shows one digit, "000", "." or "⌫".
    static const QRegularExpression unnamedKey(QStringLiteral("'([0-9]{1,3}|\\.|⌫)'$"));
    if (const QRegularExpressionMatch key = unnamedKey.match(identity); key.hasMatch())
        return identity.left(key.capturedStart()) + QStringLiteral("'key'");
    const qsizetype mark = identity.lastIndexOf(QLatin1Char('_'));
    const qsizetype name = identity.indexOf(QLatin1Char('#'));
    if (name < 0 || mark < name || identity.indexOf(QLatin1Char(' '), mark) >= 0) return identity;
    return identity.left(mark + 1);
}

/// The quick access dialog opens the same dialogs on every sale screen of
/// the minimart: the tile screen presses through what it opens, the normal
/// and order screens press the dialog's own entries only.
bool openedThroughQuickAccessElsewhere(const QString& route, const std::vector<Control>& path) {
    const bool otherSaleScreen = route == QLatin1String("/pos/normal") || route == QLatin1String("/pos/order");
    return otherSaleScreen && !path.empty() && path.front().identity.endsWith(QLatin1String("#pos-bottom-quick"));
}

Control openerOf(const Control& entry) {
    Control opener = entry;
    opener.kind = Control::Kind::button;
    opener.entry.clear();
    return opener;
}

/// The texts of the fields a user types into inside `dialog` (or the page,
/// leaving out what a dialog covers).
QStringList fieldTexts(QWidget* dialog) {
    QStringList texts;
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled() || V1OverlayStack::isCovered(widget)) continue;
        if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && !edit->isReadOnly()) texts << edit->text();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) texts << spin->text();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget); plain && !plain->isReadOnly())
            texts << plain->toPlainText();
    }
    return texts;
}

bool pageHasField(QWidget* window) {
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->isVisible() && widget->isEnabled() && isField(widget) && widget->window() == window &&
            !V1OverlayStack::isCovered(widget))
            return true;
    }
    return false;
}

}  // namespace

void RouteSweeper::run() {
    ++_starts;
    ASSERT_TRUE(_app.start(_route.reach)) << "the application did not start";
    ASSERT_TRUE(_route.prepare(_app)) << "no believable state on " << _route.name.toStdString();
    settle(_app.host());
    _settings = _app.host().settings();
    const std::vector<Control> controls = listControls(window());
    ASSERT_FALSE(controls.empty()) << "nothing to press on " << _route.name.toStdString();
    // A long route is swept in parts, each its own test: this part presses
    // every parts-th control of the route and what its dialogs hold.
    if (!_route.within.isEmpty()) {
        queueWithin(controls);
        if (::testing::Test::HasFatalFailure()) return;
    } else {
        // A keypad's keys share their handler: two of each pad are pressed.
        QHash<QString, int> keysOfPad;
        std::size_t listed = 0;
        for (const Control& control : controls) {
            if (++keysOfPad[padOf(control.identity)] > kKeysPerPad) continue;
            if (int(listed++ % std::size_t(_route.parts)) == _route.part) _queue.push_back(control);
        }
    }
    while (!_queue.empty()) {
        const Control control = _queue.front();
        _queue.pop_front();
        if (!fresh()) {
            ADD_FAILURE() << "no fresh state on " << _route.name.toStdString() << " before "
                          << control.label.toStdString();
            return;
        }
        sweep(control);
    }
    for (const Finding& finding : _findings) {
        ADD_FAILURE() << _route.name.toStdString() << " [" << _app.language().toStdString() << "] "
                      << finding.control.toStdString() << ": " << checkName(finding.check).toStdString() << " — "
                      << finding.detail.toStdString();
    }
}

void RouteSweeper::queueWithin(const std::vector<Control>& controls) {
    const auto opener = std::find_if(controls.begin(), controls.end(), [&](const Control& control) {
        return control.identity.endsWith(u'#' + _route.within);
    });
    ASSERT_NE(opener, controls.end()) << "no " << _route.within.toStdString() << " on " << _route.name.toStdString();
    ASSERT_TRUE(press(window(), *opener));
    settle(_app.host());
    queueDialogControls(*opener, look(_app.host(), false).dialogs);
    ASSERT_FALSE(_queue.empty()) << _route.within.toStdString() << " opened no dialog to press in";
    // The dialog's controls are shared between the parts, with what each
    // of them opens.
    std::deque<Control> part;
    for (std::size_t i = 0; i < _queue.size(); ++i) {
        if (int(i % std::size_t(_route.parts)) == _route.part) part.push_back(_queue[i]);
    }
    _queue = std::move(part);
}

bool RouteSweeper::fresh(bool restart) {
    // A window of its own the last press opened (the file chooser of a
    // picture) is cancelled, as a user would.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* other = qobject_cast<QDialog*>(top); other && other->isVisible()) other->reject();
    }
    pump(3);
    const bool closed = closeEverything(window());
    // A press that changed the stored settings (the language, the sale
    // screen) leaves no fresh state behind: the application starts again.
    const bool signedIn = _app.signedIn() == (_route.reach != Reach::signInPage);
    // Under the lock every press leaves it changed (a digit typed, a page
    // turned): the lock starts again with the application.
    const bool lockLeft = CounterLockOverlay::openOver(window()) != nullptr;
    if (restart || !closed || lockLeft || !signedIn || _app.host().settings() != _settings) {
        if (++_starts > kMaxStarts) return false;
        if (!_app.start(_route.reach)) return false;
    }
    // A window the last press opened (the customer display) took the keys,
    // and the state's preparation may leave no window active on this
    // platform: the application's own window has them again, once the
    // state is ready, as a desktop would give them back.
    // A press whose typed Enter went on into the store (a shift opened, a
    // table seated) leaves a state the route cannot be brought back to:
    // the application starts again on a new database.
    if (!_route.prepare(_app) && (restart || !fresh(true))) return false;
    settle(_app.host());
    QApplication::setActiveWindow(window());
    return true;
}

bool RouteSweeper::replay(const Control& step) {
    if (step.kind == Control::Kind::menuEntry) {
        if (!press(window(), openerOf(step))) return false;
        settle(_app.host());
    }
    bringIntoView(window(), step);
    if (!press(window(), step)) return false;
    settle(_app.host());
    return true;
}

bool RouteSweeper::pressInFreshState(const Control& control) {
    // The dialog the control stands in, opened again from the fresh state
    // by the presses that opened it.
    for (const Control& step : control.path) {
        if (!replay(step)) return false;
    }
    if (!control.path.empty() && !topDialog(window())) return false;
    if (control.kind == Control::Kind::menuEntry) {
        if (!press(window(), openerOf(control))) return false;
        settle(_app.host());
    }
    bringIntoView(window(), control);
    return true;
}

void RouteSweeper::sweep(const Control& control) {
    // VYK_SWEEP_TRACE=1 names each press as it starts, for a press that hangs or throws.
    if (qEnvironmentVariableIsSet("VYK_SWEEP_TRACE")) std::cerr << "press " << control.label.toStdString() << std::endl;
    // A control not there yet in the fresh state (a page still laying
    // itself out, a dialog still opening) gets one more fresh state before
    // it counts as gone.
    // A row a dialog shows once its data is in (the points of a member)
    // may come a moment after the dialog.
    const auto ready = [&] {
        return pressInFreshState(control) && waitUntil([&] { return widgetOf(window(), control) != nullptr; }, 3000);
    };
    if (!ready() && (!fresh(true) || !ready())) {
        found(Check::nothing, control, QStringLiteral("not found again in a fresh state"));
        return;
    }
    const View before = look(_app.host(), true);
    // A second look after a settling time tells what moves by itself.
    settle(_app.host());
    const QImage unsteady = unsteadyMask(before.picture, look(_app.host(), true).picture);
    const QRect box = boxOf(window(), control);
    const QPointer<QWidget> pressed = widgetOf(window(), control);
    if (!press(window(), control)) {
        found(Check::nothing, control, QStringLiteral("not found again in a fresh state"));
        return;
    }
    const bool menuInItsOwnLoop = !takeMenuShownInItsOwnLoop().isEmpty();
    settle(_app.host());
    View after = look(_app.host(), true);
    QStringList seen = changes(before, after, box, unsteady);
    if (menuInItsOwnLoop) seen << QStringLiteral("menu");
    const auto exempt = [&] {
        return exemption(Check::nothing, _route.name, control.label, pressed ? pressed.data() : widgetOf(window(), control));
    };
    if (seen.isEmpty() && !exempt()) {
        // On a loaded machine a dialog or a message may come later than the
        // settling allows: wait a while for one before calling it nothing.
        waitUntil([&] { return !changes(before, look(_app.host(), false), box, unsteady).isEmpty(); }, 1500);
        settle(_app.host());
        after = look(_app.host(), true);
        seen = changes(before, after, box, unsteady);
    }
    _report << QStringLiteral("%1: %2").arg(control.label, seen.isEmpty() ? QStringLiteral("—") : seen.join(u", "));
    if (!before.session.isEmpty() && after.session.isEmpty()) {
        checkExit(control, after);
        return;
    }
    if (after.route.startsWith(QStringLiteral("/login")) && !after.session.isEmpty())
        found(Check::exit, control, QStringLiteral("the sign-in page shows while still signed in"));
    if (!after.popup.isEmpty() && control.kind != Control::Kind::menuEntry) {
        for (const Control& entry : listMenuEntries(control)) _queue.push_front(entry);
    }
    // A page pushed over the route (the receipt designer) is a page, not a dialog.
    // So is a dialog that took the place of the one pressed in (the quick
    // access menu giving way to the invoice lookup).
    const bool dialogReplaced =
        after.dialogs == before.dialogs && after.dialogs > 0 && after.topDialog != before.topDialog;
    const bool dialogOpened = (after.dialogs > before.dialogs || dialogReplaced) && after.locked == before.locked &&
                              after.route == before.route;
    if (seen.isEmpty()) {
        if (auto reason = exempt()) {
            _report.back() += QStringLiteral(" (exempt: %1)").arg(*reason);
        } else {
            found(Check::nothing, control, QStringLiteral("the press changed nothing a user sees"));
        }
    }
    if (dialogOpened) {
        queueDialogControls(control, after.dialogs);
        checkDialog(control);
    } else if (after.popup.isEmpty() && !menuInItsOwnLoop) {
        checkTyping(control, pressed);
    }
}

void RouteSweeper::queueDialogControls(const Control& opener, int dialogsOpen) {
    // The dialogs behave alike in every language: one language's run
    // presses inside them.
    if (dialogsOpen > kDialogDepth || int(opener.path.size()) > kDialogDepth || _app.language() != QLatin1String("vi"))
        return;
    // A dialog swept on its own is not pressed through again here.
    if (opener.path.empty() && std::any_of(_route.apart.begin(), _route.apart.end(), [&](const QString& name) {
            return opener.identity.endsWith(u'#' + name);
        }))
        return;
    std::vector<Control> path = opener.path;
    path.push_back(opener);
    if (path.size() > 1 && openedThroughQuickAccessElsewhere(_route.name, path)) return;
    const QString prefix = opener.label + QStringLiteral(" › ");
    std::vector<Control> inside = listControls(window());
    // The same dialog opened from another control (the discount of the sale
    // and of a line) is pressed through once.
    QStringList identities;
    for (const Control& control : inside) identities << control.identity + u'/' + QString::number(control.tile);
    if (!_dialogsSeen.insert(identities.join(u'|')).second) return;
    QHash<QString, int> keysOfPad;
    for (Control control : inside) {
        // The kit's close button closes as Escape does, which the dialog's
        // own check presses already.
        if (control.identity.endsWith(QLatin1String("#v1CloseButton"))) continue;
        if (++keysOfPad[padOf(control.identity)] > kKeysPerPad) continue;
        control.path = path;
        control.label = prefix + control.label;
        _queue.push_back(std::move(control));
    }
}

void RouteSweeper::checkTyping(const Control& control, QWidget* pressed) {
    // Where a user's next keys land, with the dialog on top (or the page)
    // as the press left it: a digit, as a scan's first, then its Enter.
    QWidget* scope = topDialog(window());
    if (!scope) scope = window();
    QPointer<QWidget> focus = QApplication::focusWidget();
    const QStringList texts = fieldTexts(scope);
    const QImage shown = scope == window() ? QImage() : scope->grab().toImage();
    const View beforeKeys = look(_app.host(), false);
    QTest::keyClick(focus ? focus.data() : window(), Qt::Key_7, Qt::NoModifier);
    pump(5);
    const QString where = describe(focus);
    // A window of its own the press opened (a file chooser) has the keys in
    // its own field: the key landed, and its Enter is that window's.
    if (focus && focus->window() != window() && isField(focus)) return;
    if (!texts.isEmpty() && topDialog(window()) == (scope == window() ? nullptr : scope) &&
        fieldTexts(scope) == texts && (shown.isNull() || scope->grab().toImage() == shown) &&
        look(_app.host(), false).sale == beforeKeys.sale)
        found(Check::typing, control,
              QStringLiteral("a digit typed after it went to %1, no field took it (fields: %2)")
                  .arg(where, texts.join(u" | ")));
    // Enter presses the control again when the press left the keys on it.
    int again = 0;
    QMetaObject::Connection counting;
    if (auto* button = qobject_cast<QAbstractButton*>(pressed))
        counting = QObject::connect(button, &QAbstractButton::clicked, button, [&again] { ++again; });
    focus = QApplication::focusWidget();
    const bool onTheControl = focus && pressed && focus == pressed;
    const View beforeEnter = look(_app.host(), false);
    QTest::keyClick(focus ? focus.data() : window(), Qt::Key_Return, Qt::NoModifier);
    settle(_app.host());
    QObject::disconnect(counting);
    const bool changed = !changes(beforeEnter, look(_app.host(), false), {}, {}).isEmpty();
    // A field that took the keys (a list, a calendar) answers Enter as its
    // own: that is no press again.
    if (again > 0 || (onTheControl && changed && !isField(pressed)))
        found(Check::typing, control, QStringLiteral("Enter after it pressed it again (focus %1)").arg(describe(focus)));
}

void RouteSweeper::checkDialog(const Control& control) {
    QWidget* dialog = topDialog(window());
    if (!dialog) return;
    const QString title = look(_app.host(), false).dialogTitle;
    QWidget* focus = QApplication::focusWidget();
    test::press(focus && dialog->isAncestorOf(focus) ? focus : dialog, Qt::Key_Escape);
    const bool closed = waitUntil([&] { return topDialog(window()) != dialog; }, 1500);
    settle(_app.host());
    if (!closed) {
        found(Check::escape, control, QStringLiteral("Escape leaves \"%1\" open").arg(title));
    } else if (topDialog(window()) == nullptr) {
        focus = QApplication::focusWidget();
        if (!isField(focus) && pageHasField(window()))
            found(Check::escape, control,
                  QStringLiteral("after Escape on \"%1\" the focus is on %2").arg(title, describe(focus)));
    }
    // Opened again: the first typed key lands in the dialog's own field.
    if (!fresh() || !pressInFreshState(control) || !press(window(), control)) return;
    settle(_app.host());
    dialog = topDialog(window());
    if (!dialog || dialog == CounterLockOverlay::openOver(window())) return;
    focus = QApplication::focusWidget();
    if (!focus || !dialog->isAncestorOf(focus)) {
        found(Check::firstKey, control,
              QStringLiteral("opened again, \"%1\" does not hold the focus (%2)").arg(title, describe(focus)));
        return;
    }
    const QStringList texts = fieldTexts(dialog);
    if (texts.isEmpty()) return;
    // A keypad dialog reads its keys through a hidden field into its own
    // display: what the dialog shows tells whether the key landed.
    const QImage shown = dialog->grab().toImage();
    test::press(focus, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    pump(5);
    if (topDialog(window()) != dialog) return;
    if (fieldTexts(dialog) == texts && dialog->grab().toImage() == shown)
        found(Check::firstKey, control,
              QStringLiteral("opened again, a typed 7 in \"%1\" went to %2, no field took it (fields: %3)")
                  .arg(title, describe(focus), texts.join(u" | ")));
}

void RouteSweeper::checkExit(const Control& control, const View& after) {
    const QString path = _app.path();
    if (path != QLatin1String("/login"))
        found(Check::exit, control, QStringLiteral("the session ended but the page is %1").arg(after.route));
    if (after.locked) found(Check::exit, control, QStringLiteral("the session ended under the switch-person lock"));
    if (after.dialogs > 0 && !after.locked)
        found(Check::exit, control, QStringLiteral("the session ended under an open dialog"));
    for (QLabel* label : window()->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text().contains(SweptApp::managerName())) {
            found(Check::exit, control, QStringLiteral("the last user's name still shows"));
            break;
        }
    }
}

void RouteSweeper::found(Check check, const Control& control, const QString& detail) {
    if (check == Check::typing) {
        if (auto reason = exemption(check, _route.name, control.label, nullptr)) {
            _report << QStringLiteral("%1: typed keys exempt: %2").arg(control.label, *reason);
            return;
        }
    }
    _findings.push_back({check, control.label, detail});
    if (qEnvironmentVariableIsSet("VYK_SWEEP_TRACE"))
        std::cerr << "finding " << control.label.toStdString() << ": " << detail.toStdString() << std::endl;
}

}  // namespace vyk::test::sweep
