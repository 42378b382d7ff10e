#pragma once

#include <QProcess>
#include <QStringList>

namespace vyk::test {

/// Starts `program` in `child`, kills it after `killAfterMs` when that is
/// above 0, and waits at most `limitMs` for it to end; one still running
/// then is killed and given `reapMs` to go. The crash tests read the
/// child's output afterwards.
void runChildKilledAfter(QProcess& child, const QString& program, const QStringList& arguments, int killAfterMs,
                         int limitMs, int reapMs);

}  // namespace vyk::test
