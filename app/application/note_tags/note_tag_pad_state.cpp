/*
 * Edits a note's text from tag keys and pages through the tags on offer. The two edit functions
 * are pure: they return new text with its cursor and leave applying both to the caller.
 * NoteTagPadState holds only the tags and the page.
 */
#include "application/note_tags/note_tag_pad_state.h"

#include <algorithm>

namespace vyk {

namespace {

QString noteWithoutTrailingSpace(QString text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    text.truncate(end);
    return text;
}

}  // namespace

NoteTagEdit insertNoteTag(const QString& text, int start, int end, const QString& tag) {
    const int size = int(text.size());
    if (start < 0 || end < 0) start = end = size;
    start = std::clamp(start, 0, size);
    // The lower bound is the clamped start, so a reversed selection such as 5..2 replaces nothing
    // and inserts at 5.
    end = std::clamp(end, start, size);
    QString before = text.left(start);
    if (tag == QLatin1String(",")) {
        before = noteWithoutTrailingSpace(before);
    } else if (!before.isEmpty() && !before.back().isSpace()) {
        before += u' ';
    }
    const QString result = before + tag + u' ' + text.mid(end);
    // For "tea" with the cursor at its end, "ice" gives "tea ice " and cursor 4 + 3 + 1 = 8; ","
    // gives "tea, " and cursor 5.
    return NoteTagEdit{result, int(before.size() + tag.size() + 1)};
}

NoteTagEdit removeLastNoteWord(const QString& text, int base) {
    const int size = int(text.size());
    const int cursor = base < 0 ? size : std::clamp(base, 0, size);
    const QString tail = text.mid(cursor);
    const QString head = noteWithoutTrailingSpace(text.left(cursor));
    const qsizetype space = head.lastIndexOf(u' ');
    // Keeps the space before the deleted word: "less ice " becomes "less " with cursor 5. Without
    // a space, everything before the cursor goes.
    const QString keep = space < 0 ? QString() : head.left(space + 1);
    return NoteTagEdit{keep + tail, int(keep.size())};
}

void NoteTagPadState::setTags(QStringList tags) {
    _tags = std::move(tags);
    // pageCount is at least 1 even without tags, so the page never drops below 0.
    if (_page >= pageCount()) _page = pageCount() - 1;
}

QString NoteTagPadState::tagAt(int slot) const {
    if (slot < 0 || slot >= kPerPage) return QString();
    // Key 3 on page 2 is tag 2 × 9 + 3 = 21.
    const qsizetype index = qsizetype(_page) * kPerPage + slot;
    return index < _tags.size() ? _tags.at(index) : QString();
}

void NoteTagPadState::back() {
    if (canGoBack()) --_page;
}

void NoteTagPadState::next() {
    if (canGoOn()) ++_page;
}

}  // namespace vyk
