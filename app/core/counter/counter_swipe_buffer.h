#pragma once

#include <QString>
#include <optional>

namespace vyk {

/// Collects the keystrokes of a keyboard-emulating card reader until Enter.
class CounterSwipeBuffer {
public:
    /// Line ends and empty text are ignored; anything else is kept.
    void add(const QString& character);
    /// The collected card text (normalised), emptying the buffer.
    std::optional<QString> enter();
    /// Without "%", "?", ";" and backslashes, trimmed; none when nothing is left.
    static std::optional<QString> normalize(const QString& text);

private:
    QString _text;
};

}  // namespace vyk
