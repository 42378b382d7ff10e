#include "support/killed_child_run.h"

#include <QEventLoop>
#include <QTimer>

namespace vyk::test {

void runChildKilledAfter(QProcess& child, const QString& program, const QStringList& arguments, int killAfterMs,
                         int limitMs, int reapMs) {
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer killer;
    killer.setSingleShot(true);
    QObject::connect(&killer, &QTimer::timeout, &child, [&child] { child.kill(); });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    child.start(program, arguments);
    if (killAfterMs > 0) killer.start(killAfterMs);
    limit.start(limitMs);
    loop.exec();
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(reapMs);
    }
}

}  // namespace vyk::test
