#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "domain/counter/counter_operator.h"
#include "domain/observable.h"

class QGraphicsOpacityEffect;

namespace vyk {

class ProviderContainer;
class CounterLockScreen;

/// The switch-person lock as a page over the whole window: it fades in and
/// out over 150 ms, has no barrier, and stands on the window's overlay stack
/// so the shortcuts and hotkeys of the screen below stay quiet. Like a route,
/// it never outlives the session: it closes without an operator when the
/// session ends or the router replaces its pages.
class CounterLockOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 150;

    /// `focusAfter`: where the focus goes when the lock ends; where it was
    /// when none is given.
    CounterLockOverlay(QWidget* window, ProviderContainer& container, QWidget* focusAfter = nullptr);
    ~CounterLockOverlay() override;

    /// The open one over `window`, if any.
    static CounterLockOverlay* openOver(const QWidget* window);

    CounterLockScreen* screen() const { return _screen; }
    bool isDone() const { return _done; }
    const std::optional<CounterOperator>& result() const { return _result; }

signals:
    /// The lock ended (its result is set); the page fades out after.
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool coversFocus(QWidget* widget) const;
    void holdFocus(QWidget* old, QWidget* now);
    void finish(std::optional<CounterOperator> counterOperator);
    /// The session ended or the pages below were replaced: the lock goes
    /// without an operator and leaves the focus to whatever comes next.
    void dismissWithSession();

    QPointer<QWidget> _window;
    QPointer<QWidget> _previousFocus;
    CounterLockScreen* _screen = nullptr;
    QGraphicsOpacityEffect* _fade = nullptr;
    bool _done = false;
    std::optional<CounterOperator> _result;
    Subscription _session;
};

}  // namespace vyk
