#include "sweep/route_sweep.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <utility>
#include <iostream>

#include "support/mouse_click.h"
#include "support/tab_walk.h"
#include "ui/screens/counter/counter_lock_overlay.h"
#include "ui/widgets/fit_when_narrow.h"
#include "ui/widgets/kit_tile_grid.h"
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

/// The pad a control counts in: each tap target of a cart line has a
/// handler of its own, so it is a pad of its own.
QString padOfControl(const Control& control) {
    if (control.kind == Control::Kind::tile && control.label.contains(QLatin1String("line target"))) return control.label;
    return padOf(control.identity);
}

/// The controls Tab must reach in `scope` (the top dialog, or the page with
/// what a dialog covers left out), in the window's order: enabled, shown and
/// taking the keys by Tab; a scaled row's controls in the place of its view.
QList<QWidget*> tabReachable(QWidget* window, QWidget* scope) {
    QList<QWidget*> found;
    for (QWidget* w : widgetsOf(scope)) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || w->focusProxy()) continue;
        if (qobject_cast<FitWhenNarrow*>(w)) continue;
        // A calendar's own month and year controls are left to Qt.
        if (insideCalendar(w)) continue;
        if (FitWhenNarrow* view = FitWhenNarrow::hosting(w)) {
            if (!view->isVisible() || V1OverlayStack::isCovered(view) || !view->tabStops().contains(w)) continue;
        } else if (!w->isVisible() || w->window() != window || V1OverlayStack::isCovered(w)) {
            continue;
        }
        found << w;
    }
    return found;
}

/// Whether `scope` has a field a user types a search or a code into.
bool hasTypingField(QWidget* scope) {
    for (auto* edit : scope->findChildren<QLineEdit*>()) {
        if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly() && !V1OverlayStack::isCovered(edit))
            return true;
    }
    return false;
}

QString namesOf(const QList<QPointer<QWidget>>& widgets) {
    QStringList names;
    for (const QPointer<QWidget>& widget : widgets) names << describe(widget);
    return names.join(QStringLiteral(", "));
}

/// The middle of the widest stretch of `row`, at half its height, where no
/// control lies (the bar beside its buttons); x is -1 when there is none.
QPoint blankSpotOf(QWidget* row) {
    const int y = row->height() / 2;
    int best = 0;
    int bestStart = -1;
    for (int x = 0; x < row->width();) {
        const int start = x;
        while (x < row->width() && !row->childAt(x, y)) ++x;
        if (x - start > best) {
            best = x - start;
            bestStart = start;
        }
        ++x;
    }
    return best < 3 ? QPoint(-1, -1) : QPoint(bestStart + best / 2, y);
}

bool pageHasField(QWidget* window) {
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->isVisible() && widget->isEnabled() && isField(widget) && widget->window() == window &&
            !V1OverlayStack::isCovered(widget))
            return true;
    }
    return false;
}

/// The walk does not depend on the language: one language's run walks Tab
/// and Backtab over the pages, the dialogs, under the strips and after a
/// Reset (and types into each dialog opened again); the other presses the
/// route's buttons from the keyboard.
bool walksTab(const SweptApp& app) {
    return app.language() == QLatin1String("vi");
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
        for (Control control : controls) {
            if (++keysOfPad[padOfControl(control)] > kKeysPerPad) continue;
            // The English run presses the route's buttons from the
            // keyboard (reached by Tab, then Enter), the others click them.
            control.byKeys = _app.language() == QLatin1String("en");
            if (int(listed++ % std::size_t(_route.parts)) == _route.part) _queue.push_back(control);
        }
        // Tab and Backtab over the page.
        if (_route.part == 0 && walksTab(_app))
            checkTabWalk(Control{Control::Kind::button, {}, 0, -1, {}, QStringLiteral("(the page)"), {}});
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
    if (_route.part == 0 && _route.within.isEmpty() && walksTab(_app)) walkTabUnderTheStrips();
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

/// How long a control or dialog of a fresh state may take to show on a
/// loaded machine; no wait when it is there already.
constexpr int kFreshStateWaitMs = 10000;
/// How long a check that found something waits for a page or a dialog the
/// press may still bring.
constexpr int kLateChangeWaitMs = 3000;

bool RouteSweeper::replay(const Control& step) {
    if (step.kind == Control::Kind::menuEntry) {
        if (!press(window(), openerOf(step))) return false;
        settle(_app.host());
    }
    // On a loaded machine the fresh state may still be laying itself out,
    // or a dialog still opening, when its control is looked for.
    waitUntil([&] { return widgetOf(window(), step) != nullptr; }, kFreshStateWaitMs);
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
    if (!control.path.empty() && !waitUntil([&] { return topDialog(window()) != nullptr; }, kFreshStateWaitMs))
        return false;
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
        return pressInFreshState(control) &&
               waitUntil([&] { return widgetOf(window(), control) != nullptr; }, kFreshStateWaitMs);
    };
    if (!ready() && (!fresh(true) || !ready())) {
        found(Check::nothing, control, QStringLiteral("not found again in a fresh state"));
        return;
    }
    // Reset puts an editor back as it opened, its Tab round too: rows it
    // makes again keep their place.
    const bool resets = control.identity.endsWith(QLatin1String("#v1FormReset")) && walksTab(_app);
    const QStringList roundBeforeReset = resets ? tabRoundNames() : QStringList();
    // A control pressed from the keyboard is reached by Tab first, so what
    // the press changes is told apart from what Tab did.
    const bool byKeys = control.byKeys && reachByTab(control);
    if (byKeys) settle(_app.host());
    const View before = look(_app.host(), true);
    // A second look after a settling time tells what moves by itself.
    settle(_app.host());
    const QImage unsteady = unsteadyMask(before.picture, look(_app.host(), true).picture);
    const QRect box = boxOf(window(), control);
    const QPointer<QWidget> pressed = widgetOf(window(), control);
    if (byKeys) {
        pressEnterOnFocus();
    } else if (!press(window(), control)) {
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
    if (resets && after.dialogs == before.dialogs && after.topDialog == before.topDialog) {
        const QStringList roundAfter = tabRoundNames();
        if (roundAfter != roundBeforeReset)
            found(Check::tab, control,
                  QStringLiteral("after Reset Tab goes: %1 (before it went: %2)")
                      .arg(roundAfter.join(u", "), roundBeforeReset.join(u", ")));
    }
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
    // A tap on a list, a table or a tile grid leaves the keys in the search
    // beside it (a list that is its dialog's only input may keep them).
    if (control.kind == Control::Kind::tile && pressed && FitWhenNarrow::keyHolder() == pressed.data() &&
        !dialogOpened && after.route == before.route) {
        QWidget* scope = topDialog(window());
        if (hasTypingField(scope ? scope : window()))
            found(Check::typing, control,
                  QStringLiteral("the tap left the keys on %1, not in the search beside it").arg(describe(pressed)));
    }
    if (dialogOpened) {
        queueDialogControls(control, after.dialogs);
        checkDialog(control, byKeys ? pressed.data() : nullptr);
    } else if (after.popup.isEmpty() && !menuInItsOwnLoop && !byKeys) {
        // After a click the keys stay where the cashier types; after Enter
        // on a control reached by Tab they rightly stay on it.
        checkTyping(control, pressed);
    }
    if (!byKeys && control.path.empty() && after.route == before.route && after.popup.isEmpty() && !menuInItsOwnLoop)
        checkClickBesideBar(control, pressed);
}

void RouteSweeper::checkClickBesideBar(const Control& control, QWidget* pressed) {
    FitWhenNarrow* bar = FitWhenNarrow::hosting(pressed);
    if (!bar || !bar->row() || look(_app.host(), false).session.isEmpty()) return;
    const QPointer<FitWhenNarrow> barStill(bar);
    if (!closeEverything(window())) return;
    settle(_app.host());
    // A press that ended in another page or a lock has no bar to click.
    if (!barStill || !bar->isVisible() || CounterLockOverlay::openOver(window()) || V1OverlayStack::isCovered(bar))
        return;
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!field || !isField(field) || field->window() != window()) return;
    const QPoint spot = blankSpotOf(bar->row());
    if (spot.x() < 0) return;
    test::mouseClick(bar->row(), spot);
    pump(5);
    const QPointer<QWidget> holder = FitWhenNarrow::keyHolder();
    const QString text = field->text();
    // A scan's first digits, typed where the keys are.
    QTest::keyClicks(holder ? holder.data() : window(), QStringLiteral("89"));
    pump(5);
    if (holder != field || field->text() != text + QStringLiteral("89"))
        found(Check::typing, control,
              QStringLiteral("after it, a click on the bar beside its buttons took the keys to %1; a scan typed "
                             "then missed %2")
                  .arg(describe(holder), describe(field)));
}

bool RouteSweeper::reachByTab(const Control& control) {
    if (control.kind != Control::Kind::button) return false;
    QWidget* widget = widgetOf(window(), control);
    if (!widget || !(widget->focusPolicy() & Qt::TabFocus) || !qobject_cast<QAbstractButton*>(widget)) return false;
    const QPointer<QWidget> before = QApplication::focusWidget();
    for (int i = 0; i < 300 && FitWhenNarrow::keyHolder() != widget; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus) break;
        test::press(focus, Qt::Key_Tab);
        pump(2);
    }
    if (FitWhenNarrow::keyHolder() == widget) return true;
    found(Check::tab, control,
          QStringLiteral("Tab never reaches it (the keys stay on %1)").arg(describe(FitWhenNarrow::keyHolder())));
    // It is clicked instead, from where the keys were.
    if (before) before->setFocus(Qt::OtherFocusReason);
    pump(2);
    return false;
}

bool RouteSweeper::lookAgainAfterLateChange(const View& from, std::size_t findingsBefore, bool again) {
    if (again || _findings.size() == findingsBefore) return false;
    const auto moved = [&] {
        const View now = look(_app.host(), false);
        return now.route != from.route || now.dialogs != from.dialogs || now.topDialog != from.topDialog;
    };
    if (!moved() && !waitUntil(moved, kLateChangeWaitMs)) return false;
    _findings.resize(findingsBefore);
    settle(_app.host());
    return true;
}

void RouteSweeper::checkTabWalk(const Control& where, bool again) {
    const View from = look(_app.host(), false);
    const std::size_t findingsBefore = _findings.size();
    walkTabRound(where);
    checkDropdownEnter(where);
    if (lookAgainAfterLateChange(from, findingsBefore, again)) checkTabWalk(where, true);
}

void RouteSweeper::checkDropdownEnter(const Control& where) {
    QWidget* dialog = topDialog(window());
    if (dialog && dialog == CounterLockOverlay::openOver(window())) dialog = nullptr;
    const QPointer<QWidget> start = FitWhenNarrow::keyHolder();
    for (QWidget* w : tabReachable(window(), dialog ? dialog : window())) {
        const QPointer<QComboBox> box = qobject_cast<QComboBox*>(w);
        if (!box || box->isEditable()) continue;
        box->setFocus(Qt::TabFocusReason);
        pump(2);
        const View before = look(_app.host(), false);
        test::press(box, Qt::Key_Return);
        pump(3);
        const bool opened = box && box->view() && box->view()->isVisible();
        if (box) box->hidePopup();
        pump(2);
        const QStringList changed = changes(before, look(_app.host(), false), {}, {});
        if (!opened)
            found(Check::tab, where, QStringLiteral("Enter on %1, reached by Tab, does not open its list").arg(describe(w)));
        if (!changed.isEmpty())
            found(Check::tab, where,
                  QStringLiteral("Enter on %1, reached by Tab, ran more than its list: %2")
                      .arg(describe(w), changed.join(QStringLiteral("; "))));
    }
    if (start) start->setFocus(Qt::OtherFocusReason);
    pump(2);
}

void RouteSweeper::walkTabRound(const Control& where) {
    QWidget* dialog = topDialog(window());
    if (dialog && dialog == CounterLockOverlay::openOver(window())) dialog = nullptr;
    QWidget* scope = dialog ? dialog : window();
    // The walk may rebuild what it passes (a row chosen by the arrows): the
    // controls are held so a deleted one is told apart.
    QList<QPointer<QWidget>> expected;
    for (QWidget* w : tabReachable(window(), scope)) expected << w;
    if (expected.isEmpty()) return;
    const QPointer<QWidget> start = FitWhenNarrow::keyHolder();
    if (!start || !(start == scope || scope->isAncestorOf(start) || FitWhenNarrow::hosting(start))) {
        found(Check::tab, where, QStringLiteral("the keys are on %1, outside what shows").arg(describe(start)));
        return;
    }
    const int limit = int(expected.size()) * 2 + 10;
    // Every stop draws its ring: what holds the keys shows where they are.
    // (A stop Tab leaves out of sight is another rule's.) Rings look alike
    // in every language: one language's run looks at them.
    QStringList ringless;
    const bool lookAtRings = _app.language() == QLatin1String("vi");
    const auto ringShown = [&](QWidget* stop) {
        if (!lookAtRings) return;
        const bool inSight = FitWhenNarrow::hosting(stop) || stop->visibleRegion() == QRegion(stop->rect());
        if (expected.contains(stop) && inSight && !test::showsFocusRing(stop))
            ringless << describe(stop) + QStringLiteral(" in ") + describe(stop->parentWidget());
    };
    const test::TabWalk forward = test::walkTab(true, limit, ringShown);
    for (const QString& stop : ringless)
        found(Check::tab, where, QStringLiteral("Tab stops on %1, which draws no focus ring").arg(stop));
    QSet<QWidget*> seen;
    for (const QPointer<QWidget>& w : forward.visited) {
        if (!w) continue;
        seen.insert(w);
        // A control the walk itself enabled (a row chosen by the arrows
        // enables its button) is a stop as good as the others.
        const bool inScope = scope->isAncestorOf(w) || (FitWhenNarrow::hosting(w) && !dialog);
        if (!expected.contains(w) &&
            (!inScope || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) ||
             !(FitWhenNarrow::hosting(w) || w->isVisible())))
            found(Check::tab, where, QStringLiteral("Tab stops on %1, which is no control shown here").arg(describe(w)));
    }
    if (!forward.cameRound) {
        // The start may be no stop of its own (a notice holding the keys):
        // then Tab comes round to its first stop.
        const bool roundWithoutStart = forward.repeated && !forward.visited.isEmpty() &&
                                       forward.repeated == forward.visited.first() && !expected.contains(start);
        if (!roundWithoutStart)
            found(Check::tab, where,
                  QStringLiteral("Tab does not come round to %1 (it went: %2)")
                      .arg(describe(start), namesOf(forward.visited.mid(0, 40))));
    }
    for (const QPointer<QWidget>& w : expected) {
        if (w && w != start && !seen.contains(w.data()))
            found(Check::tab, where, QStringLiteral("Tab never reaches %1").arg(describe(w)));
    }
    // Backtab, from the same start, walks the same round the other way.
    if (start) start->setFocus(Qt::OtherFocusReason);
    if (FitWhenNarrow* view = FitWhenNarrow::hosting(start)) view->setFocus(Qt::OtherFocusReason);
    pump(2);
    if (forward.cameRound && FitWhenNarrow::keyHolder() == start) {
        const test::TabWalk backward = test::walkTab(false, limit);
        const QList<QPointer<QWidget>> reversed(backward.visited.rbegin(), backward.visited.rend());
        if (!backward.cameRound || namesOf(reversed) != namesOf(forward.visited))
            found(Check::tab, where,
                  QStringLiteral("Backtab does not walk Tab's round back (Tab went: %1; Backtab went: %2)")
                      .arg(namesOf(forward.visited.mid(0, 60)), namesOf(backward.visited.mid(0, 60))));
    }
    if (start) start->setFocus(Qt::OtherFocusReason);
    pump(2);
}

void RouteSweeper::walkTabUnderTheStrips() {
    // Before the sign-in no strip shows; the lock keeps the keys in itself.
    if (_route.reach == Reach::signInPage || _route.underTheLock) return;
    _app.offerRelease();
    if (!fresh(true)) {
        ADD_FAILURE() << "no fresh state on " << _route.name.toStdString() << " with a release offered";
        return;
    }
    // A route whose state is a dialog walks the dialog's round.
    if (topDialog(window())) return;
    const Control where{Control::Kind::button, {}, 0, -1, {}, QStringLiteral("(the page, every strip shown)"), {}};
    if (!_app.showEveryBanner()) {
        found(Check::tab, where, QStringLiteral("the status strips did not all show"));
        return;
    }
    settle(_app.host());
    checkTabWalk(where);
}

QStringList RouteSweeper::tabRoundNames() {
    QWidget* dialog = topDialog(window());
    const QList<QWidget*> stops = tabReachable(window(), dialog ? dialog : window());
    if (stops.isEmpty()) return {};
    const QPointer<QWidget> holder = FitWhenNarrow::keyHolder();
    stops.first()->setFocus(Qt::TabFocusReason);
    pump(2);
    const test::TabWalk walk = test::walkTab(true, int(stops.size()) * 2 + 10);
    QStringList names{describe(stops.first())};
    for (const QPointer<QWidget>& w : walk.visited) names << describe(w);
    if (holder) holder->setFocus(Qt::OtherFocusReason);
    if (FitWhenNarrow* view = FitWhenNarrow::hosting(holder)) view->setFocus(Qt::OtherFocusReason);
    pump(2);
    return names;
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
    bool byKeys = false;
    for (Control control : inside) {
        // The kit's close button closes as Escape does, which the dialog's
        // own check presses already.
        if (control.identity.endsWith(QLatin1String("#v1CloseButton"))) continue;
        if (++keysOfPad[padOfControl(control)] > kKeysPerPad) continue;
        control.path = path;
        control.label = prefix + control.label;
        // Every other button of a dialog is pressed from the keyboard.
        if (control.kind == Control::Kind::button)
            control.byKeys = std::exchange(byKeys, !byKeys);
        _queue.push_back(std::move(control));
    }
}

void RouteSweeper::checkTyping(const Control& control, QWidget* pressed, bool again) {
    const View from = look(_app.host(), false);
    const std::size_t findingsBefore = _findings.size();
    const QPointer<QWidget> pressedStill(pressed);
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
    if (lookAgainAfterLateChange(from, findingsBefore, again)) {
        checkTyping(control, pressedStill.data(), true);
        return;
    }
    // Enter presses the control again when the press left the keys on it.
    int pressedAgain = 0;
    QMetaObject::Connection counting;
    if (auto* button = qobject_cast<QAbstractButton*>(pressed))
        counting = QObject::connect(button, &QAbstractButton::clicked, button, [&pressedAgain] { ++pressedAgain; });
    focus = QApplication::focusWidget();
    const bool onTheControl = focus && pressed && focus == pressed;
    const View beforeEnter = look(_app.host(), false);
    QTest::keyClick(focus ? focus.data() : window(), Qt::Key_Return, Qt::NoModifier);
    settle(_app.host());
    QObject::disconnect(counting);
    const bool changed = !changes(beforeEnter, look(_app.host(), false), {}, {}).isEmpty();
    // A field that took the keys (a list, a calendar) answers Enter as its
    // own: that is no press again.
    if (pressedAgain > 0 || (onTheControl && changed && !isField(pressed)))
        found(Check::typing, control, QStringLiteral("Enter after it pressed it again (focus %1)").arg(describe(focus)));
}

void RouteSweeper::checkDialog(const Control& control, QWidget* reachedByTab) {
    QWidget* dialog = topDialog(window());
    if (!dialog) return;
    const QPointer<QWidget> opener = reachedByTab;
    const QString title = look(_app.host(), false).dialogTitle;
    QWidget* focus = QApplication::focusWidget();
    test::press(focus && dialog->isAncestorOf(focus) ? focus : dialog, Qt::Key_Escape);
    const bool closed = waitUntil([&] { return topDialog(window()) != dialog; }, 1500);
    settle(_app.host());
    if (!closed) {
        found(Check::escape, control, QStringLiteral("Escape leaves \"%1\" open").arg(title));
    } else if (topDialog(window()) == nullptr) {
        // Opened by Enter on a control Tab reached, the dialog gives the
        // keys back to that control; opened by a click, to the field.
        focus = FitWhenNarrow::keyHolder();
        if (reachedByTab ? (opener && focus != opener && opener->isVisible() && !isField(focus))
                         : (!isField(focus) && pageHasField(window())))
            found(Check::escape, control,
                  QStringLiteral("after Escape on \"%1\" the focus is on %2").arg(title, describe(focus)));
    }
    // Opened again (by a click, as in every language): the first typed key
    // lands in the dialog's own field. The run that walks Tab checks it, with
    // the dialog's round.
    if (!walksTab(_app)) return;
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
    // Each dialog's Tab round, once per run.
    QStringList identities;
    for (const Control& inside : listControls(window())) identities << inside.identity;
    if (_dialogsWalked.insert(title + u'|' + identities.join(u'|')).second) {
        checkTabWalk(control);
        if (topDialog(window()) != dialog) return;
        focus = QApplication::focusWidget();
        if (!focus || !dialog->isAncestorOf(focus)) return;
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
    if (check == Check::typing || check == Check::tab) {
        // A Tab walk's finding is told by what it names.
        const QString subject = check == Check::tab ? control.label + u' ' + detail : control.label;
        if (auto reason = exemption(check, _route.name, subject, nullptr)) {
            _report << QStringLiteral("%1: typed keys exempt: %2").arg(control.label, *reason);
            return;
        }
    }
    _findings.push_back({check, control.label, detail});
    if (qEnvironmentVariableIsSet("VYK_SWEEP_TRACE"))
        std::cerr << "finding " << control.label.toStdString() << ": " << detail.toStdString() << std::endl;
}

}  // namespace vyk::test::sweep
