#include "ui/widgets/note_tag_pad.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "ui/widgets/v1_button.h"

namespace vyk {

namespace {

// The editor's text, selection and anchor, in the UTF-16 units of both.
struct NoteTagSelection {
    QString text;
    int start = -1;
    int end = -1;
    int base = -1;
};

NoteTagSelection noteTagSelectionOf(QWidget* editor) {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        const int cursor = line->cursorPosition();
        if (!line->hasSelectedText()) return {line->text(), cursor, cursor, cursor};
        const int start = line->selectionStart();
        const int end = line->selectionEnd();
        return {line->text(), start, end, cursor == start ? end : start};
    }
    if (auto* multi = qobject_cast<QPlainTextEdit*>(editor)) {
        const QTextCursor cursor = multi->textCursor();
        return {multi->toPlainText(), cursor.selectionStart(), cursor.selectionEnd(), cursor.anchor()};
    }
    return {};
}

void applyNoteTagEdit(QWidget* editor, const NoteTagEdit& edit) {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(edit.text);
        line->setCursorPosition(edit.cursor);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(editor)) {
        multi->setPlainText(edit.text);
        QTextCursor cursor = multi->textCursor();
        cursor.setPosition(std::min(edit.cursor, int(edit.text.size())));
        multi->setTextCursor(cursor);
    }
}

}  // namespace

NoteTagPad::NoteTagPad(QStringList tags, QWidget* noteEditor, QWidget* parent)
    : QWidget(parent), _state(std::move(tags)), _editor(noteEditor) {
    setObjectName(QStringLiteral("noteTagPad"));
    setFixedWidth(kWidth);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    const V1ButtonStyle style{.minWidth = 0, .fontSize = 16};
    for (int slot = 0; slot < NoteTagPadState::kPerPage; ++slot) {
        auto* key = new V1Button(QString(), {}, style, this);
        key->setObjectName(QStringLiteral("noteTag%1").arg(slot));
        // Three keys of a row and four of the last share 12 columns.
        grid->addWidget(key, slot / 3, (slot % 3) * 4, 1, 4);
        _keys[std::size_t(slot)] = key;
    }
    const struct {
        const char* name;
        QString caption;
        std::function<void()> press;
    } controls[] = {
        {"noteTagBack", QStringLiteral("<<"), [this] { _state.back(); refresh(); }},
        {"noteTagNext", QStringLiteral(">>"), [this] { _state.next(); refresh(); }},
        {"noteTagComma", QStringLiteral(","), [this] { insertTag(QStringLiteral(",")); }},
        {"noteTagBackspace", QStringLiteral("⌫"), [this] { removeWord(); }},
    };
    for (int i = 0; i < 4; ++i) {
        auto* key = new V1Button(controls[i].caption, controls[i].press, style, this);
        key->setObjectName(QString::fromLatin1(controls[i].name));
        grid->addWidget(key, 3, i * 3, 1, 3);
        _keys[std::size_t(NoteTagPadState::kPerPage + i)] = key;
    }
    for (V1Button* key : _keys) {
        key->setFocusPolicy(Qt::TabFocus);
        // Equal shares of the row, whatever the caption's length.
        key->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    for (int column = 0; column < 12; ++column) grid->setColumnStretch(column, 1);
    refresh();
}

void NoteTagPad::setTags(QStringList tags) {
    _state.setTags(std::move(tags));
    refresh();
}

void NoteTagPad::refresh() {
    for (int slot = 0; slot < NoteTagPadState::kPerPage; ++slot) {
        V1Button* key = _keys[std::size_t(slot)];
        const QString tag = _state.tagAt(slot);
        key->setText(tag);
        key->setToolTip(tag);
        if (tag.isEmpty()) {
            key->setOnPressed({});
        } else {
            key->setOnPressed([this, tag] { insertTag(tag); });
        }
    }
    _keys[9]->setOnPressed(_state.canGoBack() ? V1Button::Handler([this] { _state.back(); refresh(); })
                                              : V1Button::Handler());
    _keys[10]->setOnPressed(_state.canGoOn() ? V1Button::Handler([this] { _state.next(); refresh(); })
                                             : V1Button::Handler());
}

void NoteTagPad::insertTag(const QString& tag) {
    if (!_editor) return;
    const NoteTagSelection now = noteTagSelectionOf(_editor);
    applyNoteTagEdit(_editor, vyk::insertNoteTag(now.text, now.start, now.end, tag));
}

void NoteTagPad::removeWord() {
    if (!_editor) return;
    const NoteTagSelection now = noteTagSelectionOf(_editor);
    applyNoteTagEdit(_editor, removeLastNoteWord(now.text, now.base));
}

}  // namespace vyk
