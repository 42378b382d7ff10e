#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace vyk::runner {

/// The answer to "show": a keyboard was shown or not, or (where the platform
/// can say so) an error naming what was looked for.
struct TouchKeyboardResult {
    bool shown = false;
    std::optional<std::string> errorCode;
    std::string errorMessage;

    static TouchKeyboardResult answer(bool shown) {
        TouchKeyboardResult result;
        result.shown = shown;
        return result;
    }
    static TouchKeyboardResult failure(std::string code, std::string message) {
        TouchKeyboardResult result;
        result.errorCode = std::move(code);
        result.errorMessage = std::move(message);
        return result;
    }
};

/// Shows the platform's on-screen keyboard. `done` is called exactly once, at
/// once or later on the same thread.
class TouchKeyboardService {
public:
    virtual ~TouchKeyboardService() = default;
    virtual void show(std::function<void(const TouchKeyboardResult&)> done) = 0;
};

}  // namespace vyk::runner
