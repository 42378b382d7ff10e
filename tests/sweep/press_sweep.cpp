#include "sweep/press_sweep.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QCalendarWidget>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <utility>

#include "support/event_waits.h"
#include "ui/screens/counter/counter_lock_overlay.h"
#include "ui/screens/counter/counter_lock_screen.h"
#include "application/cart/cart_lines_model.h"
#include "ui/widgets/cart/cart_line_view.h"
#include "ui/widgets/fit_when_narrow.h"
#include "ui/widgets/kit_tile_grid.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "ui/widgets/v1_radio_row.h"
#include "ui/widgets/v1_segmented.h"
#include "widgets/kit_test_support.h"

namespace vyk::test::sweep {
namespace {

/// Tiles pressed per grid: the tiles of one grid share their handler.
constexpr int kTilesPerGrid = 2;
constexpr int kSettleMinMs = 60;
constexpr int kSettleMaxMs = 2000;
/// Pixels that may differ before a repaint counts as a change.
constexpr int kPictureTolerance = 40;

QString shownText(const QWidget* widget) {
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (!button->text().isEmpty()) return button->text();
    }
    if (!widget->toolTip().isEmpty()) return widget->toolTip();
    return widget->accessibleName();
}

QString identityOf(const QWidget* widget) {
    QString identity = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) return identity + QLatin1Char('#') + widget->objectName();
    return identity + QStringLiteral("'") + shownText(widget).simplified() + QStringLiteral("'");
}

/// Whether a mouse reaches `widget` at the point the sweep presses it: no
/// other widget lies over that point (a neighbour laid over it, a row
/// scrolled under its scroll area's edge).
bool reachableByMouse(const QWidget* widget, const QWidget* window) {
    const QPoint at = widget->mapTo(window, widget->visibleRegion().boundingRect().center());
    const QWidget* hit = window->childAt(at);
    return hit && (hit == widget || widget->isAncestorOf(hit));
}

/// Whether `widget` is a control of a row drawn scaled inside a view of
/// `window` that shows.
bool shownInScaledRow(const QWidget* widget, const QWidget* window) {
    const FitWhenNarrow* view = FitWhenNarrow::hosting(widget);
    return view && view->window() == window && widget->isVisibleTo(view->row()) && view->isVisible() &&
           !view->visibleRegion().isEmpty() && !V1OverlayStack::isCovered(view) && reachableByMouse(view, window);
}

bool shownInWindow(const QWidget* widget, const QWidget* window) {
    if (widget->window() != window) return shownInScaledRow(widget, window);
    return widget->isVisible() && !widget->visibleRegion().isEmpty() && !V1OverlayStack::isCovered(widget) &&
           reachableByMouse(widget, window);
}

/// The page's scroll area that scrolls `widget` up or down into view, when
/// the widget lies beyond its first screen; null otherwise.
QScrollArea* verticalScroller(const QWidget* widget) {
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        if (area && area->widget() && area->widget()->isAncestorOf(widget) &&
            area->verticalScrollBar()->maximum() > 0)
            return area;
    }
    return nullptr;
}

/// Whether `widget` shows once its page is scrolled down (or up) to it:
/// nothing between it and the page's content clips it (a strip's own edge,
/// a folded section), and it lies within the page's width.
bool shownByScrolling(const QWidget* widget, const QWidget* window) {
    if (!widget->isVisible() || widget->window() != window || V1OverlayStack::isCovered(widget)) return false;
    QScrollArea* area = verticalScroller(widget);
    if (!area || !shownInWindow(area->viewport(), window)) return false;
    const QWidget* content = area->widget();
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        const QRect box(widget->mapTo(up, QPoint(0, 0)), widget->size());
        if (!up->rect().intersects(box)) return false;
        if (up == content) break;
    }
    const int left = widget->mapTo(content, QPoint(0, 0)).x() - area->horizontalScrollBar()->value();
    return left >= 0 && left + widget->width() <= area->viewport()->width();
}

/// A widget whose parts are pressed one by one: tile grids and item views.
QAbstractScrollArea* partedView(QWidget* widget) {
    if (qobject_cast<KitTileGrid*>(widget) || qobject_cast<QAbstractItemView*>(widget))
        return static_cast<QAbstractScrollArea*>(widget);
    return nullptr;
}


}  // namespace

bool insideCalendar(const QWidget* widget) {
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<const QCalendarWidget*>(up)) return true;
    }
    return false;
}

QList<QWidget*> widgetsOf(QWidget* window) {
    QList<QWidget*> widgets;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        widgets << widget;
        if (auto* fit = qobject_cast<FitWhenNarrow*>(widget); fit && fit->row())
            widgets << fit->row()->findChildren<QWidget*>();
    }
    return widgets;
}

namespace {

/// The pressable widgets in the window's order, with their identities.
std::vector<std::pair<QWidget*, QString>> pressables(QWidget* window) {
    std::vector<std::pair<QWidget*, QString>> found;
    for (QWidget* widget : widgetsOf(window)) {
        QAbstractScrollArea* view = partedView(widget);
        if (!view && !qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QComboBox*>(widget)) continue;
        // A calendar is Qt's own: its day grid is what the application gives
        // a user to pick with; its month and year controls are left to Qt.
        if (!view && insideCalendar(widget)) continue;
        // A scroll area's viewport covers it: the viewport tells what shows.
        if (!widget->isEnabled()) continue;
        if (!shownInWindow(view ? view->viewport() : widget, window) && (view || !shownByScrolling(widget, window)))
            continue;
        found.emplace_back(widget, identityOf(widget));
    }
    return found;
}

/// The parts of a tile grid or item view a user presses, in viewport
/// coordinates with their names: the first tiles or rows, and each tap
/// target of a cart's first line.
std::vector<std::pair<QRect, QString>> partsOf(QAbstractScrollArea* view) {
    std::vector<std::pair<QRect, QString>> parts;
    const QRect shown = view->viewport()->rect();
    if (auto* grid = qobject_cast<KitTileGrid*>(view)) {
        for (int i = 0; i < grid->count() && int(parts.size()) < kTilesPerGrid; ++i) {
            if (shown.intersects(grid->tileRect(i)))
                parts.emplace_back(grid->tileRect(i), QStringLiteral("tile %1 \"%2\"").arg(i).arg(grid->tileText(i)));
        }
        return parts;
    }
    auto* items = qobject_cast<QAbstractItemView*>(view);
    QAbstractItemModel* model = items->model();
    if (!model || model->rowCount() == 0) return parts;
    if (auto* cart = qobject_cast<CartLineView*>(view)) {
        const QModelIndex first = model->index(0, 0);
        for (const CartTapTarget& target : cart->lineDelegate().targets(cart->visualRect(first), first))
            parts.emplace_back(target.box.toAlignedRect(), QStringLiteral("line target %1").arg(int(target.target)));
        return parts;
    }
    // A calendar's first row names the weekdays and its first column may
    // number the weeks: a user picks a day in the middle of the month.
    if (auto* calendar = qobject_cast<QCalendarWidget*>(view->parentWidget())) {
        const int firstDayRow = calendar->horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1;
        const int firstDayColumn = calendar->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
        const QModelIndex day = model->index(firstDayRow + 2, firstDayColumn + 3);
        parts.emplace_back(items->visualRect(day), QStringLiteral("day %1").arg(day.data().toString()));
        return parts;
    }
    for (int row = 0; row < model->rowCount() && int(parts.size()) < kTilesPerGrid; ++row) {
        const QRect box = items->visualRect(model->index(row, 0));
        if (shown.intersects(box)) parts.emplace_back(box, QStringLiteral("row %1").arg(row));
    }
    return parts;
}

}  // namespace

QWidget* widgetOf(QWidget* window, const Control& control) {
    int seen = 0;
    for (const auto& [widget, identity] : pressables(window)) {
        if (identity != control.identity) continue;
        if (seen++ == control.occurrence) return widget;
    }
    return nullptr;
}

namespace {

QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

/// The list of an open drop-down's popup, or null.
QAbstractItemView* openDropDownList() {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup || qobject_cast<QMenu*>(popup)) return nullptr;
    return popup->findChild<QAbstractItemView*>();
}

/// The menu the last press showed in a loop of its own, closed again.
QString menuInItsOwnLoop;

QString digestChecks(QWidget* window) {
    QString checks;
    for (auto* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isCheckable() || !button->isVisible()) continue;
        checks += identityOf(button) + (button->isChecked() ? QStringLiteral("=1;") : QStringLiteral("=0;"));
    }
    // The kit's choice rows mark their current choice inside the pressed
    // segment, which the picture comparison leaves out.
    for (auto* row : window->findChildren<V1Segmented*>()) {
        if (row->isVisible()) checks += identityOf(row) + QLatin1Char('=') + row->current().toString() + u';';
    }
    for (auto* row : window->findChildren<V1RadioRow*>()) {
        if (row->isVisible()) checks += identityOf(row) + QLatin1Char('=') + row->current().toString() + u';';
    }
    return checks;
}

QString firstTexts(QWidget* dialog) {
    QStringList texts;
    for (auto* label : dialog->findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty()) texts << label->text().simplified();
        if (texts.size() == 2) break;
    }
    return texts.join(QStringLiteral(" / "));
}

/// Pixels that differ outside `skip` and the pixels `unsteady` marks; stops
/// counting past the tolerance.
int differingPixels(const QImage& a, const QImage& b, QRect skip, const QImage& unsteady) {
    const bool masked = unsteady.size() == a.size();
    if (a.size() != b.size() || a.format() != b.format()) return kPictureTolerance + 1;
    int differing = 0;
    const int width = a.width();
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        if (std::equal(rowA, rowA + width, rowB)) continue;
        for (int x = 0; x < width; ++x) {
            if (rowA[x] == rowB[x] || skip.contains(x, y) || (masked && unsteady.constScanLine(y)[x])) continue;
            if (++differing > kPictureTolerance) return differing;
        }
    }
    return differing;
}

}  // namespace

std::vector<Control> listControls(QWidget* window) {
    std::vector<Control> controls;
    QHash<QString, int> occurrences;
    for (const auto& [widget, identity] : pressables(window)) {
        const int occurrence = occurrences[identity]++;
        if (QAbstractScrollArea* view = partedView(widget)) {
            const auto parts = partsOf(view);
            for (int i = 0; i < int(parts.size()); ++i)
                controls.push_back({Control::Kind::tile, identity, occurrence, i, {},
                                    identity + QLatin1Char(' ') + parts[std::size_t(i)].second.simplified(), {}});
            continue;
        }
        QString label = identity;
        if (!widget->objectName().isEmpty() && !shownText(widget).isEmpty())
            label += QStringLiteral(" \"") + shownText(widget).simplified() + QLatin1Char('"');
        controls.push_back({Control::Kind::button, identity, occurrence, -1, {}, label, {}});
    }
    return controls;
}

std::vector<Control> listMenuEntries(const Control& opener) {
    std::vector<Control> entries;
    if (QAbstractItemView* list = openDropDownList()) {
        // A drop-down's choices share its handler: the first one not chosen
        // yet is picked.
        QAbstractItemModel* model = list->model();
        for (int row = 0; model && row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index == list->currentIndex() || !(model->flags(index) & Qt::ItemIsEnabled)) continue;
            Control entry = opener;
            entry.kind = Control::Kind::menuEntry;
            entry.byKeys = false;
            entry.entry = index.data().toString();
            entry.label = opener.label + QStringLiteral(" > ") + entry.entry;
            entries.push_back(entry);
            break;
        }
        return entries;
    }
    QMenu* menu = openMenu();
    if (!menu) return entries;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible() || !action->isEnabled() || action->menu()) continue;
        Control entry = opener;
        entry.kind = Control::Kind::menuEntry;
        entry.byKeys = false;
        entry.entry = action->data().isValid() ? action->data().toString() : action->text();
        entry.label = opener.label + QStringLiteral(" > ") + action->text().remove(QLatin1Char('&'));
        entries.push_back(entry);
    }
    return entries;
}

QRect boxOf(QWidget* window, const Control& control) {
    QWidget* widget = widgetOf(window, control);
    if (!widget) return {};
    if (control.kind == Control::Kind::tile) {
        QAbstractScrollArea* view = partedView(widget);
        const auto parts = partsOf(view);
        if (control.tile >= int(parts.size())) return {};
        const QRect part = parts[std::size_t(control.tile)].first;
        return QRect(view->viewport()->mapTo(window, part.topLeft()), part.size());
    }
    return boxInWindow(widget, window);
}

QRect boxInWindow(QWidget* widget, QWidget* window) {
    if (FitWhenNarrow* view = FitWhenNarrow::hosting(widget); view && view->window() == window) {
        const qreal scale = view->rowScale();
        const QRectF inRow(widget->mapTo(view->row(), QPoint(0, 0)), widget->size());
        const QRect inView = view->mapFromScene(QRectF(inRow.topLeft() * scale, inRow.size() * scale)).boundingRect();
        return QRect(view->viewport()->mapTo(window, inView.topLeft()), inView.size());
    }
    if (widget->window() != window) return {};
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

void bringIntoView(QWidget* window, const Control& control) {
    if (control.kind != Control::Kind::button) return;
    QWidget* widget = widgetOf(window, control);
    if (!widget || widget->visibleRegion().boundingRect() == widget->rect()) return;
    if (QScrollArea* area = verticalScroller(widget)) {
        area->ensureWidgetVisible(widget, 0, 8);
        pump(3);
    }
}

namespace {

/// Runs `act` (a press); a control that shows a menu in a loop of its own
/// (a tool button's instant menu, as the calendar's month button has) would
/// wait inside the press for a user: a watcher notes the menu and closes
/// it, so the press returns. A press finishes well inside the watcher's
/// first beat.
void watchingMenus(const std::function<void()>& act) {
    QTimer watcher;
    watcher.setInterval(300);
    QObject::connect(&watcher, &QTimer::timeout, [] {
        if (QMenu* menu = openMenu()) {
            menuInItsOwnLoop = describe(menu);
            menu->close();
        }
    });
    watcher.start();
    act();
}

}  // namespace

bool press(QWidget* window, const Control& control) {
    if (control.kind == Control::Kind::menuEntry) {
        if (QAbstractItemView* list = openDropDownList()) {
            QAbstractItemModel* model = list->model();
            for (int row = 0; model && row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, 0);
                if (index.data().toString() != control.entry) continue;
                list->setCurrentIndex(index);
                test::press(list, Qt::Key_Return);
                return true;
            }
            return false;
        }
        QMenu* menu = openMenu();
        if (!menu) return false;
        for (QAction* action : menu->actions()) {
            const QString key = action->data().isValid() ? action->data().toString() : action->text();
            if (key != control.entry) continue;
            menu->setActiveAction(action);
            test::press(menu, Qt::Key_Return);
            return true;
        }
        return false;
    }
    QWidget* widget = widgetOf(window, control);
    if (!widget) return false;
    if (control.kind == Control::Kind::tile) {
        QAbstractScrollArea* view = partedView(widget);
        const auto parts = partsOf(view);
        if (control.tile >= int(parts.size())) return false;
        test::clickAt(view->viewport(), parts[std::size_t(control.tile)].first.center());
        return true;
    }
    watchingMenus([&] { test::clickAt(widget, widget->visibleRegion().boundingRect().center()); });
    return true;
}

void pressEnterOnFocus() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    watchingMenus([focus] { test::press(focus, Qt::Key_Return); });
}

QString takeMenuShownInItsOwnLoop() { return std::exchange(menuInItsOwnLoop, QString()); }

QWidget* topDialog(QWidget* window) {
    V1OverlayStack* stack = V1OverlayStack::of(window, false);
    return stack ? stack->top() : nullptr;
}

View look(const Host& host, bool withPicture) {
    View view;
    QWidget* window = host.window();
    view.route = host.route();
    if (V1OverlayStack* stack = V1OverlayStack::of(window, false)) view.dialogs = stack->depth();
    view.locked = CounterLockOverlay::openOver(window) != nullptr;
    if (QWidget* dialog = topDialog(window)) {
        view.dialogTitle = firstTexts(dialog);
        view.topDialog = dialog;
    }
    if (QWidget* popup = QApplication::activePopupWidget()) view.popup = describe(popup);
    view.snack = PosSnackBar::currentText(window);
    view.sale = host.sale();
    view.session = host.session();
    view.settings = host.settings();
    QWidget* focus = FitWhenNarrow::keyHolder();
    view.focus = describe(focus);
    view.focusOnField = isField(focus);
    view.checks = digestChecks(window);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // A row drawn inside a scaling view is a window of its own that
        // never shows on screen.
        if (top == window || !top->isVisible() || top->windowType() == Qt::Popup ||
            top->windowType() == Qt::ToolTip || top->testAttribute(Qt::WA_DontShowOnScreen))
            continue;
        view.windows << describe(top);
    }
    if (withPicture) {
        // The lock fades through an opacity effect whose grabs differ from
        // one to the next: its own screen, drawn without it, is what changes.
        CounterLockOverlay* lock = CounterLockOverlay::openOver(window);
        QWidget* shown = lock && lock->screen() ? static_cast<QWidget*>(lock->screen()) : window;
        view.picture = shown->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    return view;
}

void settle(const Host& host) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kSettleMinMs) processEventsWaiting(10);
    View last = look(host, false);
    int steady = 0;
    while (clock.elapsed() < kSettleMaxMs && steady < 2) {
        processEventsWaiting(30);
        View now = look(host, false);
        const bool same = now.route == last.route && now.dialogs == last.dialogs && now.sale == last.sale &&
                          now.session == last.session && now.focus == last.focus && now.snack == last.snack &&
                          now.locked == last.locked && now.popup == last.popup;
        steady = same ? steady + 1 : 0;
        last = std::move(now);
    }
}

QImage unsteadyMask(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format()) return {};
    QImage mask(a.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    const int width = a.width();
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        if (std::equal(rowA, rowA + width, rowB)) continue;
        uchar* out = mask.scanLine(y);
        for (int x = 0; x < width; ++x) {
            if (rowA[x] != rowB[x]) out[x] = 255;
        }
    }
    return mask;
}

QStringList changes(const View& before, const View& after, QRect pressedBox, const QImage& unsteady) {
    QStringList seen;
    if (before.route != after.route) seen << QStringLiteral("route %1").arg(after.route);
    // The lock stands on the dialog stack too: its own opening is "lock".
    if (after.dialogs > before.dialogs && after.locked == before.locked)
        seen << QStringLiteral("dialog \"%1\"").arg(after.dialogTitle);
    if (after.dialogs < before.dialogs) seen << QStringLiteral("dialog closed");
    if (after.locked != before.locked) seen << QStringLiteral("lock");
    if (!after.popup.isEmpty() && after.popup != before.popup) seen << QStringLiteral("menu");
    if (!after.snack.isEmpty() && after.snack != before.snack) seen << QStringLiteral("snack \"%1\"").arg(after.snack);
    if (after.sale != before.sale) seen << QStringLiteral("sale");
    if (after.session != before.session) seen << QStringLiteral("session");
    if (after.settings != before.settings) seen << QStringLiteral("settings");
    if (after.focus != before.focus && after.focusOnField) seen << QStringLiteral("focus %1").arg(after.focus);
    if (after.checks != before.checks) seen << QStringLiteral("checked");
    if (after.windows != before.windows) seen << QStringLiteral("window %1").arg(after.windows.join(u", "));
    if (seen.isEmpty() && !before.picture.isNull() && !after.picture.isNull() &&
        differingPixels(before.picture, after.picture, pressedBox, unsteady) > kPictureTolerance)
        seen << QStringLiteral("page");
    return seen;
}

bool isField(const QWidget* widget) {
    if (!widget) return false;
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return !edit->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const KitTileGrid*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget);
}

QString describe(const QWidget* widget) {
    if (!widget) return QStringLiteral("(none)");
    QString text = identityOf(widget);
    if (!widget->objectName().isEmpty() && !shownText(widget).isEmpty())
        text += QStringLiteral(" \"") + shownText(widget).simplified() + QLatin1Char('"');
    return text;
}

bool closeEverything(QWidget* window, int tries) {
    for (int i = 0; i < 4 && QApplication::activePopupWidget(); ++i) {
        QApplication::activePopupWidget()->close();
        test::pump(3);
    }
    for (int i = 0; i < tries; ++i) {
        QWidget* dialog = topDialog(window);
        if (!dialog || CounterLockOverlay::openOver(window)) break;
        QWidget* focus = QApplication::focusWidget();
        test::press(focus && dialog->isAncestorOf(focus) ? focus : dialog, Qt::Key_Escape);
        waitUntil([&] { return topDialog(window) != dialog; }, 1000);
    }
    return topDialog(window) == nullptr;
}

}  // namespace vyk::test::sweep
