#pragma once

// Sweeps one route: every control pressed in a fresh copy of the route's
// believable state, each dialog it opens closed by Escape and opened again
// for a typed key, the controls inside each dialog pressed in their turn, a
// digit and Enter typed after each press, each exit followed to the sign-in
// page.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <set>

#include "sweep/press_sweep.h"
#include "sweep/sweep_tables.h"
#include "sweep/swept_app.h"

namespace vyk::test::sweep {

struct RouteSweep {
    QString name;  ///< the route, as the tables and the report name it
    Shop shop;
    /// Brings a signed-in application to the route's believable state, from
    /// whatever page it shows; false when it could not.
    std::function<bool(SweptApp&)> prepare;
    /// How far the application goes before `prepare`.
    Reach reach = Reach::sale;
    /// The switch-person lock is part of the state (the lock's own keys).
    bool underTheLock = false;
    /// This sweep presses every `parts`-th control of the route from the
    /// `part`-th on (with the dialogs they open).
    int part = 0;
    int parts = 1;
    /// The object name of a route control whose dialog this sweep presses
    /// through instead of the route's own controls (every `parts`-th of the
    /// dialog's controls from the `part`-th on); empty for the route.
    QString within{};
    /// Route controls whose dialogs a sweep of their own (`within`) presses
    /// through: this one presses them and checks their dialog's Escape and
    /// first key only.
    QStringList apart{};
};

struct Finding {
    Check check;
    QString control;
    QString detail;
};

class RouteSweeper {
public:
    RouteSweeper(SweptApp& app, RouteSweep route) : _app(app), _route(std::move(route)) {}

    /// Presses everything; a failure for each new finding.
    void run();

    const std::vector<Finding>& findings() const { return _findings; }
    const QStringList& report() const { return _report; }

private:
    /// Brings the route's state back for the next press; `restart` starts
    /// the application again first.
    bool fresh(bool restart = false);
    void queueWithin(const std::vector<Control>& controls);
    bool pressInFreshState(const Control& control);
    bool replay(const Control& step);
    void sweep(const Control& control);
    /// Escape closes the dialog and the keys go back (to the control Tab
    /// reached when `reachedByTab` opened it); opened again, its Tab round
    /// holds and the first typed key lands in its field.
    void checkDialog(const Control& control, QWidget* reachedByTab = nullptr);
    void queueDialogControls(const Control& opener, int dialogsOpen);
    void checkTyping(const Control& control, QWidget* pressed, bool again = false);
    /// After a click on a button of a bar drawn by a fitting view, with what
    /// it opened closed: a click on the bar beside the buttons leaves the
    /// keys in the field, and a scan typed then lands there.
    void checkClickBesideBar(const Control& control, QWidget* pressed);
    /// Tab from where the keys are visits each control of the top dialog (or
    /// the page) once and comes round; Backtab the same in reverse.
    void checkTabWalk(const Control& where, bool again = false);
    /// A check that found something ran while the press's answer was still
    /// coming (a page or a dialog shown late on a loaded machine): when the
    /// route or the dialogs changed since `from`, or change within a while,
    /// the findings since `findingsBefore` are dropped and true tells the
    /// check to look once more.
    bool lookAgainAfterLateChange(const View& from, std::size_t findingsBefore, bool again);
    void walkTabRound(const Control& where);
    /// The route's state again with every status strip under the page
    /// shown: Tab's round takes in their buttons.
    void walkTabUnderTheStrips();
    /// The controls Tab visits from the first of the top dialog (or the
    /// page), named, in order; the keys go back where they were.
    QStringList tabRoundNames();
    /// Enter on each drop-down Tab reaches opens its list and runs nothing
    /// of the screen or dialog around it.
    void checkDropdownEnter(const Control& where);
    /// Brings the keys to the control by Tab, as a keyboard user does;
    /// false (with a finding) when Tab never reaches it.
    bool reachByTab(const Control& control);
    void checkExit(const Control& control, const View& after);
    void found(Check check, const Control& control, const QString& detail);
    QWidget* window() { return &_app.root(); }

    SweptApp& _app;
    RouteSweep _route;
    std::deque<Control> _queue;
    std::vector<Finding> _findings;
    QStringList _report;
    int _starts = 0;
    QString _settings;  ///< the stored settings of the fresh state
    std::set<QString> _dialogsSeen;  ///< the controls of each dialog pressed through
    std::set<QString> _dialogsWalked;  ///< the dialogs whose Tab walk was checked
};

}  // namespace vyk::test::sweep
