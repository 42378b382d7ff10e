/*
 * Turns the setting and the current route into window operations and runs them one at a time. A
 * change of either reaches apply, which queues an operation, and drain works the queue off.
 * _applied moves only after a switch went through, so a later operation is compared with the last
 * switch that succeeded.
 */
#include "ui/app_fullscreen.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include "core/app_log.h"
#include "core/error_handling.h"
#include "ui/app_router.h"

namespace vyk {
namespace {

void logWindowFailure(bool wanted) {
    AppLog::warn(QStringLiteral("ui"),
                 QStringLiteral("set window fullscreen=%1 failed")
                     .arg(wanted ? QStringLiteral("true") : QStringLiteral("false")),
                 exceptionText(std::current_exception()));
}

}  // namespace

QCoro::Task<void> WidgetWindowControl::setFullScreen(bool on) {
    if (!_widget) throw std::runtime_error("the window is gone");
    QWidget* window = _widget->window();
    if (on) {
        window->showFullScreen();
    } else if (window->isFullScreen()) {
        // showNormal would also undo a maximised state, so it is called only to leave full screen.
        window->showNormal();
    }
    co_return;
}

QCoro::Task<void> WidgetWindowControl::maximize() {
    if (!_widget) throw std::runtime_error("the window is gone");
    QWidget* window = _widget->window();
    if (!window->isMaximized() && !window->isFullScreen()) window->showMaximized();
    co_return;
}

AppFullscreen::AppFullscreen(AppRouter& router, std::shared_ptr<WindowControl> window, QObject* parent)
    : QObject(parent), _router(router), _window(std::move(window)) {
    _inside = isInsideRoute(_router.currentPath());
    connect(&_router, &AppRouter::changed, this, &AppFullscreen::routeChanged);
}

void AppFullscreen::setFullscreenSetting(std::optional<bool> on) {
    // No value keeps the last one, so settings that are not loaded do not throw the window out of
    // full screen.
    if (!on || on == _setting) return;
    _setting = on;
    apply();
}

void AppFullscreen::routeChanged() {
    const bool inside = isInsideRoute(_router.currentPath());
    if (inside == _inside) return;
    _inside = inside;
    apply();
}

void AppFullscreen::apply() {
    if (!_setting) return;
    _queue.push_back(Operation{*_setting && _inside, _inside});
    // A running drain picks up the new entry itself; a second one would mix its window calls with
    // the first's.
    if (!_draining) startGuarded(drain());
}

QCoro::Task<void> AppFullscreen::drain() {
    // The shared flag outlives this object, so it is read after a co_await before a member is
    // touched.
    auto alive = _alive;
    _draining = true;
    while (*alive && !_queue.empty()) {
        const Operation operation = _queue.front();
        _queue.pop_front();
        auto window = _window;
        // Already in the wanted state counts as switched: with the setting off, entering an inside
        // route queues {false, true}, skips the switch and still maximises.
        bool switched = operation.wanted == _applied;
        try {
            if (!switched) {
                co_await window->setFullScreen(operation.wanted);
                switched = true;
            }
        } catch (...) {
            logWindowFailure(operation.wanted);
        }
        if (!*alive) co_return;
        if (switched) {
            _applied = operation.wanted;
            try {
                if (operation.inside && !operation.wanted) co_await window->maximize();
            } catch (...) {
                logWindowFailure(operation.wanted);
            }
        }
        if (!*alive) co_return;
    }
    _draining = false;
}

}  // namespace vyk
