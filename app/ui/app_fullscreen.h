#pragma once

#include <QObject>
#include <QPointer>
#include <deque>
#include <memory>
#include <optional>

class QWidget;

namespace QCoro {
template <typename T>
class Task;
}

namespace vyk {

class AppRouter;

/// The window operations of the full-screen rule (a fake in tests).
class WindowControl {
public:
    virtual ~WindowControl() = default;
    virtual QCoro::Task<void> setFullScreen(bool on) = 0;
    virtual QCoro::Task<void> maximize() = 0;
};

/// Acts on the top-level window of a widget.
class WidgetWindowControl : public WindowControl {
public:
    explicit WidgetWindowControl(QWidget* widget) : _widget(widget) {}
    QCoro::Task<void> setFullScreen(bool on) override;
    QCoro::Task<void> maximize() override;

private:
    QPointer<QWidget> _widget;
};

/// Full screen while the device setting asks for it on an inside route;
/// maximised on inside routes otherwise. Window operations run one after
/// another; a failed switch is logged, leaves the applied state unchanged and
/// skips that operation's maximise.
class AppFullscreen : public QObject {
    Q_OBJECT
public:
    AppFullscreen(AppRouter& router, std::shared_ptr<WindowControl> window, QObject* parent = nullptr);
    ~AppFullscreen() override { *_alive = false; }

    /// The device settings' full-screen switch (none while they are not loaded).
    void setFullscreenSetting(std::optional<bool> on);
    bool appliedFullScreen() const { return _applied; }
    /// True while no window operation waits or runs.
    bool idle() const { return _queue.empty() && !_draining; }

private:
    void routeChanged();
    void apply();
    QCoro::Task<void> drain();

    AppRouter& _router;
    std::shared_ptr<WindowControl> _window;
    std::optional<bool> _setting;
    bool _inside = false;
    bool _applied = false;
    bool _draining = false;
    struct Operation {
        bool wanted;
        bool inside;
    };
    std::deque<Operation> _queue;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace vyk
