#pragma once

// A private CUPS scheduler for printing tests: `cupsd -f` with its own
// configuration, spool and domain socket in a temporary folder, serving raw
// queues whose jobs a small capture backend writes to files. Starting it
// points this process's CUPS clients (and child processes, through
// CUPS_SERVER) at its socket. Run as root it runs jobs as the `lp` user.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QProcess;
class QTemporaryDir;

namespace vyk::test {

/// One raw queue of the private scheduler.
struct CupsQueue {
    QString name;
    /// Paused ("stopped"): jobs are accepted but not printed.
    bool stopped = false;
    bool accepting = true;
    bool isDefault = false;
};

class PrivateCupsServer {
public:
    /// True when `cupsd` is installed.
    static bool isAvailable();

    explicit PrivateCupsServer(std::vector<CupsQueue> queues);
    /// Stops the scheduler it started and removes its folder.
    ~PrivateCupsServer();
    PrivateCupsServer(const PrivateCupsServer&) = delete;
    PrivateCupsServer& operator=(const PrivateCupsServer&) = delete;

    /// Writes the configuration, starts the scheduler and waits (at most
    /// 10 s) until it answers on its socket. False with the reason in
    /// errorString() when it does not come up.
    bool start();
    QString errorString() const { return _error; }

    QString socketPath() const;
    /// The folder where the capture backend leaves "job-<id>.bin".
    QString captureFolder() const;
    /// The bytes of a job once the backend has written all of them; waits at
    /// most `timeoutMs` (polling), none when the job never arrives.
    std::optional<QByteArray> waitForCapturedJob(int jobId, int timeoutMs = 10000) const;
    /// Names of the captured job files so far.
    QStringList capturedJobFiles() const;
    /// The scheduler's error log, for failure messages.
    QString errorLog() const;

private:
    bool writeConfiguration();
    bool waitUntilAnswering(int timeoutMs);

    std::vector<CupsQueue> _queues;
    std::unique_ptr<QTemporaryDir> _folder;
    std::unique_ptr<QProcess> _process;
    QString _error;
};

}  // namespace vyk::test
