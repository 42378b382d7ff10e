#pragma once

// The press sweep: lists what a user can press on a screen, presses each in
// a fresh copy of the screen's state and tells what a user would see change.
#include <QImage>
#include <QPointer>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace vyk::test::sweep {

/// One thing a user can press, found again in a fresh state by its identity
/// and its place among controls of the same identity.
struct Control {
    enum class Kind { button, tile, menuEntry };
    Kind kind = Kind::button;
    /// Class, object name and (for unnamed controls) the shown text.
    QString identity;
    int occurrence = 0;
    int tile = -1;      ///< the tile's index, for tiles
    QString entry;      ///< the menu entry's text, for menu entries
    QString label;      ///< what the report calls it
    /// The presses that open the dialog the control stands in, from the
    /// route's state; empty for a control of the route itself.
    std::vector<Control> path;
    /// Pressed from the keyboard: reached by Tab, then Enter, instead of
    /// clicked.
    bool byKeys = false;
};

/// What a user sees of the application at one moment.
struct View {
    QString route;
    int dialogs = 0;       ///< dialogs and sheets open over the page
    QString dialogTitle;   ///< the top one's first texts
    const QWidget* topDialog = nullptr;  ///< which dialog is on top (compared, never used)
    bool locked = false;   ///< the switch-person lock is shown
    QString popup;         ///< an open menu
    QString snack;
    QString sale;
    QString session;
    QString settings;
    QString focus;
    bool focusOnField = false;
    QString checks;        ///< checked states of the visible checkable controls
    QStringList windows;   ///< other visible top-level windows
    QImage picture;
};

/// What the application's host gives the sweep: its window and the state
/// behind it.
struct Host {
    std::function<QWidget*()> window;
    std::function<QString()> route;
    std::function<QString()> sale;
    std::function<QString()> session;
    std::function<QString()> settings;
};

/// Every visible, enabled control of `window` a user can press (buttons,
/// check boxes, the first tiles of each tile grid), in the window's order.
std::vector<Control> listControls(QWidget* window);
/// The entries of the open menu, as controls under `opener`.
std::vector<Control> listMenuEntries(const Control& opener);

/// Presses `control` in `window` as a mouse user would; false when it is not
/// there. A menu entry's opener must have been pressed already.
bool press(QWidget* window, const Control& control);
/// Presses Enter on the focused widget, as a keyboard user presses a
/// control Tab reached.
void pressEnterOnFocus();
/// The menu the last press showed in a loop of its own (and the sweep closed
/// so the press could return); empty when it showed none. Asking clears it.
QString takeMenuShownInItsOwnLoop();
/// The control's widget in `window` (the grid, for a tile), or null.
QWidget* widgetOf(QWidget* window, const Control& control);
/// The control's box in window coordinates (empty when not found).
QRect boxOf(QWidget* window, const Control& control);
/// `widget`'s box in `window` coordinates, also for a control of a row drawn
/// scaled (where the view shows it); empty when it is in another window.
QRect boxInWindow(QWidget* widget, QWidget* window);
/// The window's widgets in its order, each scaled row's controls in the
/// place of its view.
QList<QWidget*> widgetsOf(QWidget* window);
/// Whether `widget` is part of a calendar (Qt's own controls).
bool insideCalendar(const QWidget* widget);
/// Scrolls the page until the control shows, as a user scrolls to a row
/// below the first screen before pressing it.
void bringIntoView(QWidget* window, const Control& control);

/// Turns the event loop until what a user sees stops changing (bounded).
void settle(const Host& host);
View look(const Host& host, bool withPicture);

/// The pixels that differ between two pictures of the same state (a clock,
/// a running timer), marked non-zero: left out of the picture comparison.
QImage unsteadyMask(const QImage& a, const QImage& b);
/// What changed from `before` to `after` a user would see, as short words
/// ("route", "dialog", "snack", …); `pressedBox` and `unsteady` are left out
/// of the picture comparison.
QStringList changes(const View& before, const View& after, QRect pressedBox, const QImage& unsteady);

/// Whether `widget` is a field a user types or picks in.
bool isField(const QWidget* widget);
/// A short description of `widget` for reports.
QString describe(const QWidget* widget);
/// The top dialog over `window`, or null.
QWidget* topDialog(QWidget* window);
/// Closes open menus; presses Escape up to `tries` times until no dialog is
/// open. Whether none is.
bool closeEverything(QWidget* window, int tries = 4);

}  // namespace vyk::test::sweep
