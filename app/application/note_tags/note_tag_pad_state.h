#pragma once

// The note tag pad without widgets: the product's note tags nine to a page,
// and the two edits its keys make to the note text.
#include <QString>
#include <QStringList>

namespace vyk {

/// A note after a key of the pad: its text and the collapsed cursor.
struct NoteTagEdit {
    QString text;
    int cursor = 0;
    bool operator==(const NoteTagEdit&) const = default;
};

/// Inserts `tag` at the selection (`start`..`end`, replaced; either below 0:
/// the end of the text). A tag gets one space before it unless the text
/// before ends in white space, and one after it; "," instead swallows the
/// white space before it. The cursor lands after the trailing space.
NoteTagEdit insertNoteTag(const QString& text, int start, int end, const QString& tag);

/// Deletes the word before `base` (the selection's base offset, clamped to
/// the text; below 0: the end of the text): the white space before the
/// cursor, then back to the last " ". A comma stays with its word.
NoteTagEdit removeLastNoteWord(const QString& text, int base);

class NoteTagPadState {
public:
    static constexpr int kPerPage = 9;

    explicit NoteTagPadState(QStringList tags = {}) { setTags(std::move(tags)); }

    const QStringList& tags() const { return _tags; }
    /// Other tags: the page stays unless it is past the last one.
    void setTags(QStringList tags);

    int page() const { return _page; }
    int pageCount() const { return _tags.isEmpty() ? 1 : (int(_tags.size()) - 1) / kPerPage + 1; }
    /// The tag on key `slot` (0..8, row by row) of the current page; empty
    /// when that key is blank.
    QString tagAt(int slot) const;
    bool canGoBack() const { return _page >= 1; }
    bool canGoOn() const { return _page < pageCount() - 1; }
    void back();
    void next();

private:
    QStringList _tags;
    int _page = 0;
};

}  // namespace vyk
