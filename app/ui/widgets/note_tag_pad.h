#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>

#include "application/note_tags/note_tag_pad_state.h"

namespace vyk {

class V1Button;

/// The product's note tags on touch keys under a note field, nine to a page,
/// then "<<", ">>", "," and "⌫". A key changes the note through its editor
/// (a QLineEdit or a QPlainTextEdit) and leaves the cursor after the change.
/// The keys take the focus by Tab only, so a tap keeps the caret in the note.
class NoteTagPad : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 380;

    NoteTagPad(QStringList tags, QWidget* noteEditor, QWidget* parent = nullptr);

    const NoteTagPadState& state() const { return _state; }
    void setTags(QStringList tags);
    /// The key in row-by-row order: nine tag keys, then "<<", ">>", ",", "⌫".
    V1Button* key(int index) const { return _keys.at(std::size_t(index)); }

private:
    void refresh();
    void insertTag(const QString& tag);
    void removeWord();

    NoteTagPadState _state;
    QPointer<QWidget> _editor;
    std::array<V1Button*, 13> _keys{};
};

}  // namespace vyk
