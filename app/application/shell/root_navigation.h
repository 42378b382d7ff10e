#pragma once

#include <QString>
#include <functional>

namespace vyk {

/// The shell's way to change the page from services below the screens. The
/// application root mounts its router here; before that, and after it has
/// gone, navigating does nothing.
class RootNavigation {
public:
    void mount(std::function<void(const QString&)> go) { _go = std::move(go); }
    void unmount() { _go = nullptr; }
    bool mounted() const { return static_cast<bool>(_go); }
    void go(const QString& location) const {
        if (_go) _go(location);
    }

private:
    std::function<void(const QString&)> _go;
};

}  // namespace vyk
