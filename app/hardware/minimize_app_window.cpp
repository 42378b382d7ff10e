/*
 * Minimises the window in two stages: the runner's channel first, then the given function or the
 * window manager. A missing channel, a channel error or an answer other than true leads to the
 * second stage, whose own failure ends in the log and not at the caller.
 */
#include "hardware/minimize_app_window.h"

#include <QGuiApplication>
#include <QWindow>
#include <stdexcept>

#include "core/app_log.h"
#include "hardware/runner_channel.h"

namespace vyk {

void minimizeThroughWindowManager() {
    QWindow* target = QGuiApplication::focusWindow();
    // The focus may be in a child window, so this climbs to the window without a parent. With no
    // focus, the first visible window that is neither popup nor tooltip is taken.
    if (target) {
        while (QWindow* parent = target->parent()) target = parent;
    } else {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible() && window->type() != Qt::Popup && window->type() != Qt::ToolTip) {
                target = window;
                break;
            }
        }
    }
    if (!target) throw std::runtime_error("no application window to minimise");
    target->showMinimized();
}

QCoro::Task<> minimizeAppWindow(std::function<void()> windowManagerMinimize, VykMessenger* messenger) {
    RunnerChannel channel(QStringLiteral("vyk_pos/window"), messenger ? messenger : runnerMessenger());
    try {
        const channels::EncodableValue result = co_await channel.invokeMethod(QStringLiteral("minimize"));
        // Compared with true because the answer may hold no boolean at all; that case falls back
        // just like false.
        if (result.asBool() == true) co_return;
    } catch (const MissingChannelError& error) {
        AppLog::warn(QStringLiteral("ui"), QStringLiteral("window channel missing"), describeError(error));
    } catch (const PlatformChannelError& error) {
        AppLog::warn(QStringLiteral("ui"), QStringLiteral("native minimize failed"), describeError(error));
    }

    try {
        if (windowManagerMinimize) {
            windowManagerMinimize();
        } else {
            minimizeThroughWindowManager();
        }
    } catch (const std::exception& error) {
        AppLog::warn(QStringLiteral("ui"), QStringLiteral("window minimize failed"), describeError(error));
    } catch (...) {
        AppLog::warn(QStringLiteral("ui"), QStringLiteral("window minimize failed"), QStringLiteral("unknown error"));
    }
}

}  // namespace vyk
