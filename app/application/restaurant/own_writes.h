#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace vyk {

/// Counts the table-order writes a screen has in flight. The database tells
/// its watchers of a change before the write returns, so a change notice
/// heard while one runs may be the screen's own write, seen before the screen
/// applied its result. Such a notice is held and handed to `onIdle` once the
/// last write in flight has been applied, to be judged against the new state.
///
/// Shared, so that a flow still holding a scope after its screen went is
/// harmless: the screen clears `onIdle` when it goes.
class OwnWrites : public std::enable_shared_from_this<OwnWrites> {
public:
    /// One write in flight, until its result is applied; moved, not copied.
    class Scope {
    public:
        Scope() = default;
        explicit Scope(std::shared_ptr<OwnWrites> writes) : _writes(std::move(writes)) {}
        Scope(Scope&& other) noexcept : _writes(std::exchange(other._writes, nullptr)) {}
        Scope& operator=(Scope&& other) noexcept {
            if (this != &other) {
                release();
                _writes = std::exchange(other._writes, nullptr);
            }
            return *this;
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() { release(); }

        /// The write's result is applied: the screen judges notices again.
        void release() {
            if (auto writes = std::exchange(_writes, nullptr)) writes->end();
        }

    private:
        std::shared_ptr<OwnWrites> _writes;
    };

    /// Marks a write of the screen as in flight.
    Scope begin() {
        ++_inFlight;
        return Scope(shared_from_this());
    }
    /// Whether a write of the screen is in flight.
    bool busy() const { return _inFlight > 0; }
    /// Holds a notice heard while busy for the end of the last write.
    void hold() { _held = true; }

    /// Runs once the last write in flight ended when a notice was held.
    std::function<void()> onIdle;

private:
    void end() {
        if (--_inFlight > 0 || !_held) return;
        _held = false;
        if (onIdle) onIdle();
    }

    int _inFlight = 0;
    bool _held = false;
};

}  // namespace vyk
