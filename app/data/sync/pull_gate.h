#pragma once

#include <exception>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

namespace vyk {

/// One master-data pull holding its database's gate; `finished` is emitted
/// once it ended.
class PullRun : public QObject {
    Q_OBJECT
public:
    PullRun(std::shared_ptr<bool> ownerDisposed, bool full) : _ownerDisposed(std::move(ownerDisposed)), _full(full) {}

    bool full() const { return _full; }
    bool ownerDisposed() const { return *_ownerDisposed; }
    bool ended() const { return _ended; }
    /// The summary, or rethrows the error it ended with.
    QString outcome() const;
    void end(std::optional<QString> summary, std::exception_ptr error);

signals:
    void finished();

private:
    std::shared_ptr<bool> _ownerDisposed;
    bool _full;
    bool _ended = false;
    std::optional<QString> _summary;
    std::exception_ptr _error;
};

/// The one master-data pull of a database at a time, shared by every pull
/// object built on that database. A waiting pull either joins the running one
/// (and answers its outcome) or runs after it.
class PullGate {
public:
    /// The gate of the database at `key` (its address); made on first use
    /// and kept while someone holds it.
    static std::shared_ptr<PullGate> of(const void* key);

    std::shared_ptr<PullRun> running() const { return _running; }
    /// Takes the gate for a new run; the gate must be free.
    std::shared_ptr<PullRun> begin(std::shared_ptr<bool> ownerDisposed, bool full);
    /// Frees the gate and tells the waiters.
    void end(const std::shared_ptr<PullRun>& run, std::optional<QString> summary, std::exception_ptr error);

private:
    std::shared_ptr<PullRun> _running;
};

}  // namespace vyk
