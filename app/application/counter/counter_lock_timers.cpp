#include "application/counter/counter_lock_timers.h"

#include <QTimer>

namespace vyk {

CounterLockScheduler qtCounterLockScheduler() {
    return [](std::chrono::milliseconds delay, std::function<void()> fire) -> std::shared_ptr<void> {
        // Stopped at once but deleted later: the handle may be dropped from
        // inside the timer's own timeout.
        std::shared_ptr<QTimer> timer(new QTimer, [](QTimer* t) {
            t->stop();
            t->deleteLater();
        });
        timer->setSingleShot(true);
        timer->setTimerType(Qt::CoarseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(fire));
        timer->start(std::max<std::chrono::milliseconds>(delay, std::chrono::milliseconds(0)));
        return timer;
    };
}

}  // namespace vyk
