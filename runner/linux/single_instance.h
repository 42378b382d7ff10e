#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace vyk::runner {

/// How long a second start waits for the first to answer, and how often it asks.
struct SingleInstanceTiming {
    int totalMs = 15000;
    int pauseMs = 200;
};

/// One running instance per user: a lock file held with flock (freed when
/// its process dies, however it dies) and a local socket on which a second
/// start asks the first to bring its window forward. Both live in a runtime
/// folder only the user can enter.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        /// This is the only instance: go on.
        First,
        /// Another instance brought its window forward: exit with 183.
        Forwarded,
        /// Another instance holds the lock but never answered.
        TimedOut,
    };

    /// `folder` empty: "vyk_pos" under XDG_RUNTIME_DIR, else under the
    /// temporary folder with the user id in its name.
    explicit SingleInstance(QString folder = {}, SingleInstanceTiming timing = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// Takes the lock, or asks the instance holding it to come forward,
    /// retrying while it does not answer. Blocks; call before any window.
    Outcome acquire();
    /// Why acquire() ran without the lock (an unusable folder); empty otherwise.
    QString warning() const { return _warning; }

    /// For the first instance, once its window exists: serve activations.
    bool listen();

    QString folder() const { return _folder; }
    QString socketPath() const;

    /// The one message a second start sends, and the first's answer.
    static constexpr char kActivate[] = "activate\n";
    static constexpr char kActivated[] = "ok\n";

signals:
    /// A second start asked for the window.
    void activationRequested();

private:
    bool prepareFolder();
    bool tryLock();
    bool askFirstToActivate(int timeoutMs);
    void serveConnection();

    QString _folder;
    SingleInstanceTiming _timing;
    int _lockFd = -1;
    QLocalServer* _server = nullptr;
    QString _warning;
};

}  // namespace vyk::runner
