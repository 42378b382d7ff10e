#include "sweep/route_sweep.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QPlainTextEdit>

#include <iostream>

#include "ui/screens/counter/counter_lock_overlay.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "widgets/kit_test_support.h"

namespace vyk::test::sweep {
namespace {

/// Starts of the application one route may need before the sweep gives up
/// (each exit or stuck dialog needs one).
constexpr int kMaxStarts = 60;

Control openerOf(const Control& entry) {
    Control opener = entry;
    opener.kind = Control::Kind::button;
    opener.entry.clear();
    return opener;
}

/// The texts of the fields a user types into inside `dialog`.
QStringList fieldTexts(QWidget* dialog) {
    QStringList texts;
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled()) continue;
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
    for (const Control& control : listControls(window())) _queue.push_back(control);
    ASSERT_FALSE(_queue.empty()) << "nothing to press on " << _route.name.toStdString();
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

bool RouteSweeper::fresh() {
    const bool closed = closeEverything(window());
    // A press that changed the stored settings (the language, the sale
    // screen) leaves no fresh state behind: the application starts again.
    const bool signedIn = _app.signedIn() == (_route.reach != Reach::signInPage);
    // Under the lock every press leaves it changed (a digit typed, a page
    // turned): the lock starts again with the application.
    const bool lockLeft = CounterLockOverlay::openOver(window()) != nullptr;
    if (!closed || lockLeft || !signedIn || _app.host().settings() != _settings) {
        if (++_starts > kMaxStarts) return false;
        if (!_app.start(_route.reach)) return false;
    }
    // A window the last press opened (the customer display) took the keys,
    // and the state's preparation may leave no window active on this
    // platform: the application's own window has them again, once the
    // state is ready, as a desktop would give them back.
    if (!_route.prepare(_app)) return false;
    settle(_app.host());
    QApplication::setActiveWindow(window());
    return true;
}

bool RouteSweeper::pressInFreshState(const Control& control) {
    if (control.kind == Control::Kind::menuEntry) {
        if (!press(window(), openerOf(control))) return false;
        settle(_app.host());
    }
    // The control takes the focus first, as a keyboard user's Tab would give
    // it: the ring moving off the page's field is not the press's doing.
    if (control.kind != Control::Kind::menuEntry) {
        if (QWidget* widget = widgetOf(window(), control)) {
            QWidget* focusable = widget;
            while (focusable && focusable != window() && focusable->focusPolicy() == Qt::NoFocus)
                focusable = focusable->parentWidget();
            if (focusable && focusable != window()) focusable->setFocus(Qt::TabFocusReason);
            pump(3);
        }
    }
    return true;
}

void RouteSweeper::sweep(const Control& control) {
    // VYK_SWEEP_TRACE=1 names each press as it starts, for a press that hangs or throws.
    if (qEnvironmentVariableIsSet("VYK_SWEEP_TRACE")) std::cerr << "press " << control.label.toStdString() << std::endl;
    // A control not there yet in the fresh state (a page still laying
    // itself out) gets one more fresh state before it counts as gone.
    if (!widgetOf(window(), control) && (!fresh() || !widgetOf(window(), control))) {
        found(Check::nothing, control, QStringLiteral("not found again in a fresh state"));
        return;
    }
    if (!pressInFreshState(control)) {
        found(Check::nothing, control, QStringLiteral("not found again in a fresh state"));
        return;
    }
    const View before = look(_app.host(), true);
    // A second look after a settling time tells what moves by itself.
    settle(_app.host());
    const QImage unsteady = unsteadyMask(before.picture, look(_app.host(), true).picture);
    const QRect box = boxOf(window(), control);
    if (!press(window(), control)) {
        found(Check::nothing, control, QStringLiteral("not found again in a fresh state"));
        return;
    }
    settle(_app.host());
    View after = look(_app.host(), true);
    QStringList seen = changes(before, after, box, unsteady);
    if (seen.isEmpty()) {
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
    if (after.dialogs > before.dialogs && after.locked == before.locked && after.route == before.route)
        checkDialog(control);
    if (seen.isEmpty()) {
        if (auto reason = exemption(_route.name, control.label)) {
            _report.back() += QStringLiteral(" (exempt: %1)").arg(*reason);
        } else {
            found(Check::nothing, control, QStringLiteral("the press changed nothing a user sees"));
        }
    }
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
    _findings.push_back({check, control.label, detail});
}

}  // namespace vyk::test::sweep
