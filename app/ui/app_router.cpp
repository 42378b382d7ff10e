/*
 * Keeps the pages shown as a list of entries, the last one on top, and mirrors it into a
 * QStackedWidget. A navigation to a location first follows the redirect, then offers the target to
 * its route's action, and builds a page only when the action declines. The new page is built and
 * logged before the old ones are removed. `changed` comes last, when the entries already describe
 * the new state, and is not emitted for a navigation an action handled. Going back skips redirect
 * and action, and rebuilds the uncovered page if it was marked stale.
 */
#include "ui/app_router.h"

#include <QApplication>
#include <QEvent>
#include <QStackedWidget>
#include <QUrlQuery>
#include <QVariant>

#include "core/app_log.h"
#include "core/error_handling.h"
#include "ui/page_carry_over.h"
#include "ui/release_error_widget.h"
#include "ui/widgets/page_first_field.h"
#include "ui/widgets/v1_dialog_barrier.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "ui/widgets/work_focus_keeper.h"
#include "domain/log.h"

namespace vyk {
namespace {
// Bounds a redirect that runs in a circle. With "/a" leading to "/b" and "/b" to "/a", a start at
// "/a" ends at "/b" after the fifth step, and that page opens.
constexpr int kMaxRedirects = 5;
}  // namespace

// Splits at the first "?": "/settings?section=print" gives the path "/settings" and the query
// entry section = "print". Keys and values are percent-decoded, and a key given twice keeps its
// last value because `insert` overwrites.
RouteLocation RouteLocation::parse(const QString& location) {
    RouteLocation parsed;
    parsed.location = location;
    const qsizetype mark = location.indexOf(QLatin1Char('?'));
    parsed.path = mark < 0 ? location : location.left(mark);
    if (mark >= 0) {
        const QUrlQuery query(location.mid(mark + 1));
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) parsed.query.insert(key, value);
    }
    return parsed;
}

// An empty path, which `currentPath` returns before the first page, counts as outside too.
bool isInsideRoute(const QString& path) {
    return !path.isEmpty() && path != QLatin1String("/login") && path != QLatin1String("/forgot-password");
}

AppRouter::AppRouter(QStackedWidget* stack, std::vector<Route> routes, QObject* parent)
    : QObject(parent), _stack(stack), _routes(std::move(routes)) {
    // Overlay pages are taken out of the stack's layout, so the filter has to resize them by hand.
    if (_stack) _stack->installEventFilter(this);
}

// Returns a pointer into `_routes`, which stays valid because the table is not changed after
// construction. Null for an unknown path.
const AppRouter::Route* AppRouter::routeOf(const QString& path) const {
    for (const Route& route : _routes) {
        if (route.path == path) return &route;
    }
    return nullptr;
}

bool AppRouter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _stack && event->type() == QEvent::Resize) {
        for (const Entry& entry : _entries) {
            if (entry.overlay && entry.page) entry.page->setGeometry(_stack->rect());
        }
    }
    return QObject::eventFilter(watched, event);
}

// Works on a list taken beforehand, so dialogs leaving the window do not disturb the loop. Only
// direct children of the window are looked at.
void AppRouter::closeDialogs() {
    if (!_stack) return;
    const QList<V1DialogBarrier*> open = _stack->window()->findChildren<V1DialogBarrier*>(Qt::FindDirectChildrenOnly);
    for (auto it = open.rbegin(); it != open.rend(); ++it) (*it)->dismiss();
}

void AppRouter::showOverlay(QWidget* page) {
    // Out of the stack's layout, the page no longer competes to be the current one, so the page
    // below stays current and painted. From here on its geometry, visibility and stacking are set
    // by hand.
    _stack->removeWidget(page);
    page->setParent(_stack);
    page->setGeometry(_stack->rect());
    page->show();
    page->raise();
    page->setFocus(Qt::OtherFocusReason);
    focusFirstFieldOf(page);
    if (V1OverlayStack* covering = V1OverlayStack::of(_stack, true)) covering->push(page);
}

// False also for an unknown path, which then goes on to `buildPage` and ends there as the error
// page.
bool AppRouter::ranAction(const RouteLocation& location) {
    const Route* route = routeOf(location.path);
    if (!route || !route->action) return false;
    try {
        return route->action(location);
    } catch (...) {
        AppLog::error(kQtLogTag, QStringLiteral("running route %1").arg(location.path),
                      exceptionText(std::current_exception()));
        return false;
    }
}

RouteLocation AppRouter::redirected(const QString& location) const {
    RouteLocation target = RouteLocation::parse(location);
    for (int i = 0; _redirect && i < kMaxRedirects; ++i) {
        const auto next = _redirect(target);
        // Compares the whole location, query included, so a redirect that answers with the place
        // it was asked about ends the loop.
        if (!next || *next == target.location) break;
        target = RouteLocation::parse(*next);
    }
    return target;
}

// An unknown path, a null page and a throwing builder all end in the same catch block, so callers
// need no error path of their own. The page joins the stack here but is not made current unless
// the stack was empty.
QWidget* AppRouter::buildPage(const RouteLocation& location) {
    const auto route = std::find_if(_routes.begin(), _routes.end(),
                                    [&](const Route& candidate) { return candidate.path == location.path; });
    QWidget* page = nullptr;
    try {
        if (route == _routes.end()) throw std::runtime_error("no route for " + location.path.toStdString());
        page = route->build(location);
        if (!page) throw std::runtime_error("the page of " + location.path.toStdString() + " is empty");
    } catch (...) {
        AppLog::error(kQtLogTag, QStringLiteral("building page %1").arg(location.path),
                      exceptionText(std::current_exception()));
        page = releaseErrorWidget();
    }
    _stack->addWidget(page);
    return page;
}

// Leaves the entry in `_entries`; the caller has to drop or overwrite it.
void AppRouter::removePage(Entry& entry) {
    if (!entry.page) return;
    if (entry.overlay) {
        if (V1OverlayStack* covering = V1OverlayStack::of(_stack, false)) covering->remove(entry.page);
        // An overlay is not in the stack's layout, so `removeWidget` does not hide it. Without
        // this it would stay painted until the event loop deletes it.
        entry.page->hide();
    }
    _stack->removeWidget(entry.page);
    // Deleted later, since the navigation may have been started by a signal of this very page,
    // whose code is still running.
    entry.page->deleteLater();
}

void AppRouter::go(const QString& location) {
    replaceStack(location, true);
}

void AppRouter::replaceStack(const QString& location, bool announce) {
    const RouteLocation target = redirected(location);
    // Asked before `stackReplacing`, so an action that handles the navigation leaves pages and
    // dialogs as they are.
    if (ranAction(target)) {
        AppLog::info(log::tag::nav, _entries.empty() ? QStringLiteral("push ") + target.name()
                                                     : QStringLiteral("replace %1 → %2")
                                                           .arg(_entries.back().location.name(), target.name()));
        return;
    }
    if (announce) {
        emit stackReplacing();
        closeDialogs();
    }
    QWidget* page = buildPage(target);
    if (_entries.empty()) {
        AppLog::info(log::tag::nav, QStringLiteral("push ") + target.name());
    } else {
        // From "/pos" with "/orders" on top to "/login", the log reads "remove /pos", then
        // "replace /orders → /login".
        for (std::size_t i = 0; i + 1 < _entries.size(); ++i) {
            AppLog::info(log::tag::nav, QStringLiteral("remove ") + _entries[i].location.name());
        }
        AppLog::info(log::tag::nav, QStringLiteral("replace %1 → %2").arg(_entries.back().location.name(), target.name()));
    }
    for (auto& entry : _entries) removePage(entry);
    _entries.clear();
    _entries.push_back(Entry{target, page, false, false, nullptr});
    _stack->setCurrentWidget(page);
    focusFirstFieldOf(page);
    emit changed();
}

void AppRouter::replace(const QString& location) {
    // The only page swapped in place (a language change) keeps what stands over it.
    if (_entries.size() <= 1) {
        replaceStack(location, false);
        return;
    }
    const RouteLocation target = redirected(location);
    if (ranAction(target)) {
        AppLog::info(log::tag::nav, QStringLiteral("replace %1 → %2").arg(_entries.back().location.name(), target.name()));
        return;
    }
    QWidget* page = buildPage(target);
    AppLog::info(log::tag::nav, QStringLiteral("replace %1 → %2").arg(_entries.back().location.name(), target.name()));
    removePage(_entries.back());
    // The new entry is a plain stacked page; the route's overlay flag is read in `push` only.
    _entries.back() = Entry{target, page, false, false, nullptr};
    _stack->setCurrentWidget(page);
    focusFirstFieldOf(page);
    emit changed();
}

void AppRouter::push(const QString& location) {
    const RouteLocation target = redirected(location);
    if (ranAction(target)) {
        AppLog::info(log::tag::nav, QStringLiteral("push ") + target.name());
        return;
    }
    if (!_entries.empty()) {
        QWidget* focus = QApplication::focusWidget();
        // Noted before the new page is built and takes the focus. Focus outside the page, in a
        // dialog for example, is not kept, and `pop` then falls back to the page's first field.
        _entries.back().focusUnder = isInside(focus, _entries.back().page) ? focus : nullptr;
    }
    QWidget* page = buildPage(target);
    AppLog::info(log::tag::nav, QStringLiteral("push ") + target.name());
    const Route* route = routeOf(target.path);
    // An overlay needs a page under it, so the first page goes into the stack whatever its route
    // says.
    const bool overlay = route && route->overlay && !_entries.empty();
    _entries.push_back(Entry{target, page, overlay, false, nullptr});
    if (overlay) {
        showOverlay(page);
    } else {
        _stack->setCurrentWidget(page);
        focusFirstFieldOf(page);
    }
    emit changed();
}

void AppRouter::pop() {
    if (_entries.size() <= 1) return;
    AppLog::info(log::tag::nav, QStringLiteral("pop ") + _entries.back().location.name());
    const bool wasOverlay = _entries.back().overlay;
    removePage(_entries.back());
    _entries.pop_back();
    Entry& top = _entries.back();
    if (top.stale) {
        top.stale = false;
        AppLog::info(log::tag::nav, QStringLiteral("rebuild ") + top.location.name());
        QVariant carried;
        // Read before `removePage`, while the old page still holds what the user entered. The
        // state is handed over only if the new page can take it too, which the error page may not.
        if (auto* old = dynamic_cast<PageCarryOver*>(top.page.data())) carried = old->carriedState();
        QWidget* page = buildPage(top.location);
        removePage(top);
        top.page = page;
        if (top.overlay) {
            showOverlay(page);
        } else {
            _stack->setCurrentWidget(page);
        }
        if (auto* rebuilt = dynamic_cast<PageCarryOver*>(page); rebuilt && carried.isValid()) {
            rebuilt->adoptCarriedState(carried);
        }
    }
    // Under an overlay the page below never stopped being the current one.
    if (!wasOverlay && _entries.back().page && !_entries.back().overlay) {
        _stack->setCurrentWidget(_entries.back().page);
    }
    giveKeysBackTo(_entries.back());
    emit changed();
}

void AppRouter::giveKeysBackTo(Entry& entry) {
    QWidget* page = entry.page;
    if (!page) return;
    // Where the user left it, else the page's first field.
    QWidget* before = entry.focusUnder;
    entry.focusUnder = nullptr;
    // The visibility test also turns down a field of a page just rebuilt: its old page is hidden
    // but not deleted yet, so the pointer is still set.
    if (before && before->isVisible() && before->isEnabled() && !V1OverlayStack::isCovered(before)) {
        before->setFocus(Qt::OtherFocusReason);
        return;
    }
    page->setFocus(Qt::OtherFocusReason);
    focusFirstFieldOf(page);
}

void AppRouter::markPagesBelowStale() {
    // Written as `i + 1 < size` because `size() - 1` would wrap round to a huge number on an empty
    // list.
    for (std::size_t i = 0; i + 1 < _entries.size(); ++i) _entries[i].stale = true;
}

QString AppRouter::currentLocation() const {
    return _entries.empty() ? QString() : _entries.back().location.location;
}

QString AppRouter::currentPath() const {
    return _entries.empty() ? QString() : _entries.back().location.path;
}

QWidget* AppRouter::currentPage() const {
    return _entries.empty() ? nullptr : _entries.back().page.data();
}

void AppRouter::observeDialogs(QWidget* window) {
    V1OverlayStack* dialogs = V1OverlayStack::of(window, true);
    // A second call for the same stack must not connect again, or each change would be handled
    // twice.
    if (!dialogs || dialogs == _observedDialogs) return;
    _observedDialogs = dialogs;
    const auto dialogCount = [this, dialogs] {
        // Overlay pages sit on the same stack; the router logs those itself.
        int pages = 0;
        for (const Entry& entry : _entries) pages += entry.overlay && entry.page ? 1 : 0;
        // A depth of 3 with one overlay page means 2 dialogs. The floor of 0 covers `removePage`,
        // where an overlay leaves that stack while its entry is still counted.
        return std::max(0, dialogs->depth() - pages);
    };
    _dialogDepth = dialogCount();
    connect(dialogs, &V1OverlayStack::changed, this, [this, dialogCount] {
        const int now = dialogCount();
        // Steps one at a time, so a jump from 0 to 2 writes two "push dialog" lines and pushes and
        // pops stay paired in the log.
        for (; _dialogDepth < now; ++_dialogDepth) AppLog::info(log::tag::nav, QStringLiteral("push dialog"));
        for (; _dialogDepth > now; --_dialogDepth) AppLog::info(log::tag::nav, QStringLiteral("pop dialog"));
    });
}

}  // namespace vyk
