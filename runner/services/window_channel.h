#pragma once

#include <functional>
#include <memory>

#include "vyk_app_abi.h"

namespace vyk::channels {
class MethodChannel;
}  // namespace vyk::channels

namespace vyk::runner {

/// Serves "vyk_pos/window": minimize. Until a window is bound (and after it
/// is unbound) "minimize" answers false.
class WindowChannel {
public:
    static constexpr const char* kName = "vyk_pos/window";
    /// Minimises the window unless it already is; false when it no longer exists.
    using Minimize = std::function<bool()>;

    explicit WindowChannel(VykMessenger* messenger);
    ~WindowChannel();

    void bind(Minimize minimize) { _minimize = std::move(minimize); }
    void unbind() { _minimize = {}; }

private:
    std::unique_ptr<channels::MethodChannel> _channel;
    Minimize _minimize;
};

}  // namespace vyk::runner
