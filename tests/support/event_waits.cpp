/*
 * Sleeps in the event loop, with a timer bounding each sleep so that a condition is looked at
 * again even when no event comes.
 */
#include "support/event_waits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>

namespace vyk::test {

void processEventsWaiting(int maxWaitMs) {
    QTimer wake;
    wake.setSingleShot(true);
    // WaitForMoreEvents has no limit of its own; this timer is the event that ends the sleep.
    wake.start(std::max(1, maxWaitMs));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

bool waitUntilDone(const std::function<bool()>& done, int limitMs) {
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired()) return done();
        processEventsWaiting(std::min<int>(5, std::max<qint64>(1, deadline.remainingTime())));
    }
    return true;
}

}  // namespace vyk::test
