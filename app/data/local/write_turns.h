#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace vyk::db {

/// The connections of this process to one database file taking turns at its
/// write lock.
///
/// SQLite's own wait for the lock sleeps and tries again: against a thread
/// that commits a short transaction on every turn of its event loop, the
/// sleeper nearly always wakes to the lock taken again, and may wait until it
/// gives up. Here a connection of this process that lets the lock go wakes
/// the waiters at once, and a connection that waits first (a background
/// writer, see `SqlDatabase::waitFirstForLock`) is let in before the others'
/// next transaction. Locks held by other processes are not told: a waiter
/// looks again after a short slice.
class WriteTurns {
public:
    /// How often a waiter looks at the lock when no release is told.
    static constexpr std::chrono::milliseconds kSlice{2};

    /// The turns of the file at `path`, shared by every connection of this
    /// process to it while one of them keeps them.
    static std::shared_ptr<WriteTurns> of(const QString& path);

    /// A connection that goes first is waiting for the lock.
    void claim();
    /// It has the lock now, or stopped waiting.
    void unclaim();
    /// Before another connection takes the lock: while one that goes first
    /// waits for it, lets it in (waiting `limit` at most).
    void giveWay(std::chrono::milliseconds limit);
    /// A connection met the lock taken: waits until a connection of this
    /// process lets it go, or `slice` at most.
    void awaitRelease(std::chrono::steady_clock::duration slice);
    /// A connection of this process let the lock go.
    void released();

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    int _claims = 0;
    std::uint64_t _releases = 0;
    /// Connections waiting for a release: none, and a release has nobody
    /// to tell.
    std::atomic<int> _listening{0};
    /// `_claims`, read without the mutex by those about to take the lock.
    std::atomic<int> _claimed{0};
};

}  // namespace vyk::db
