/*
 * Gathers the characters of a card swipe and hands them over on Enter, without the marks around
 * the data.
 */
#include "core/counter/counter_swipe_buffer.h"

namespace vyk {

void CounterSwipeBuffer::add(const QString& character) {
    if (character.isEmpty() || character == QLatin1String("\r") || character == QLatin1String("\n")) return;
    _text += character;
}

std::optional<QString> CounterSwipeBuffer::enter() {
    // The buffer is emptied before normalising, so a swipe that gives none leaves nothing for the
    // next.
    const QString taken = std::exchange(_text, QString());
    return normalize(taken);
}

std::optional<QString> CounterSwipeBuffer::normalize(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if (c != u'%' && c != u'?' && c != u';' && c != u'\\') kept += c;
    kept = kept.trimmed();
    if (kept.isEmpty()) return std::nullopt;
    return kept;
}

}  // namespace vyk
