// The note tag pad: the two note edits as a table, the pages, and the keys
// working a real note field under the offscreen platform.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "application/note_tags/note_tag_pad_state.h"
#include "domain/sale/sale_line.h"
#include "ui/widgets/note_tag_pad.h"
#include "ui/widgets/sale_dialogs/line_dialogs.h"
#include "ui/widgets/v1_button.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

// Start and end are the selection to replace, and the cursor is where the caret goes next. A tag
// brings a blank after it, and one before it if needed; a comma instead removes the blanks before
// it, so "A   " becomes "A, ".
TEST(NoteTagPadTest, InsertingATag) {
    struct Case {
        const char* text;
        int start;
        int end;
        const char* tag;
        const char* result;
        int cursor;
    };
    const Case cases[] = {
        {"", -1, -1, "A", "A ", 2},
        {"A ", 2, 2, ",", "A, ", 3},
        {"A, ", 3, 3, "B", "A, B ", 5},
        {"xyz", 1, 1, "A", "x A yz", 4},            // a space before, one after
        {"ít đá", -1, 5, "cay", "ít đá cay ", 10},  // an invalid selection: the end
        {"one two three", 4, 7, "2", "one 2  three", 6},
        {"A   ", 4, 4, ",", "A, ", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Positions count QChars, not UTF-8 bytes: "ít đá" is 5 long, so adding " cay " puts the
        // cursor at 10.
        const NoteTagEdit edit = insertNoteTag(QString::fromUtf8(c.text), c.start, c.end, QString::fromUtf8(c.tag));
        EXPECT_EQ(edit.text, QString::fromUtf8(c.result));
        EXPECT_EQ(edit.cursor, c.cursor);
    }
}

// Blanks just before the base go together with the word, but the blank before the word stays. From
// 5 in "ab cd ef" the word "cd" is removed, leaving both blanks around it and the cursor at 3.
TEST(NoteTagPadTest, RemovingTheLastWord) {
    struct Case {
        const char* text;
        // Where to remove backwards from; -1 means the end of the text.
        int base;
        const char* result;
        int cursor;
    };
    const Case cases[] = {
        {"w1 w2, w3 ", -1, "w1 w2, ", 7},  // the comma stays with w2
        {"word", 4, "", 0},
        {"ab cd ef", 5, "ab  ef", 3},       // from the cursor, the tail kept
        {"ab cd", 99, "ab ", 3},            // clamped to the text
        {"", -1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const NoteTagEdit edit = removeLastNoteWord(QString::fromUtf8(c.text), c.base);
        EXPECT_EQ(edit.text, QString::fromUtf8(c.result));
        EXPECT_EQ(edit.cursor, c.cursor);
    }
}

// Numbered from 1, so t10 is the first tag that no longer fits on a page of nine.
QStringList noteTagList(int count) {
    QStringList tags;
    for (int i = 1; i <= count; ++i) tags << QStringLiteral("t%1").arg(i);
    return tags;
}

// Pages count from 0, and an empty list still has one page, so page() stays a valid page without
// tags.
TEST(NoteTagPadTest, NineTagsAPage) {
    NoteTagPadState none;
    EXPECT_EQ(none.pageCount(), 1);
    NoteTagPadState nine(noteTagList(9));
    EXPECT_EQ(nine.pageCount(), 1);
    EXPECT_FALSE(nine.canGoBack());
    EXPECT_FALSE(nine.canGoOn());
    NoteTagPadState ten(noteTagList(10));
    EXPECT_EQ(ten.pageCount(), 2);
    ten.next();
    EXPECT_EQ(ten.page(), 1);
    EXPECT_EQ(ten.tagAt(0), QStringLiteral("t10"));
    // Slots past the last tag give empty text, which lets the pad draw all nine keys on a page
    // that is partly filled.
    for (int slot = 1; slot < 9; ++slot) EXPECT_TRUE(ten.tagAt(slot).isEmpty());
    ten.next();
    EXPECT_EQ(ten.page(), 1) << "no page past the last";
    // Fewer tags pull the page back to the last one there is.
    ten.setTags(noteTagList(3));
    EXPECT_EQ(ten.page(), 0);
    EXPECT_EQ(ten.tagAt(2), QStringLiteral("t3"));
}

// Keys 0 to 8 hold the tags, 9 and 10 turn the pages, 11 is the comma and 12 removes a word.
TEST(NoteTagPadTest, KeysEditTheNoteFieldAndTurnPages) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* note = new QLineEdit(&window);
    column->addWidget(note);
    QStringList tags = noteTagList(8);
    // With one tag in front and one behind, the eight become ten: the first page is full and
    // "Không hành" stands alone on the second.
    tags.prepend(QStringLiteral("Ít đá"));
    tags << QStringLiteral("Không hành");
    auto* pad = new NoteTagPad(tags, note, &window);
    column->addWidget(pad);
    window.show();
    // The note needs the focus before the first tap, or the later check that taps leave it there
    // would prove nothing.
    note->setFocus();
    test::pump();

    test::clickAt(pad->key(0));
    EXPECT_EQ(note->text(), QStringLiteral("Ít đá "));
    test::clickAt(pad->key(11));  // ","
    test::clickAt(pad->key(1));
    // The comma took the place of the blank after the first tag and added its own, so the second
    // tag needed none before it.
    EXPECT_EQ(note->text(), QStringLiteral("Ít đá, t1 "));
    EXPECT_EQ(note->cursorPosition(), int(note->text().size()));
    EXPECT_EQ(QApplication::focusWidget(), note) << "a tap leaves the caret in the note";

    EXPECT_FALSE(pad->key(9)->isEnabled());
    ASSERT_TRUE(pad->key(10)->isEnabled());
    // Taps do not move the focus, so it is set by hand to try the key from the keyboard.
    pad->key(10)->setFocus();
    test::press(pad->key(10), Qt::Key_Space);  // ">>" by keys
    EXPECT_EQ(pad->state().page(), 1);
    EXPECT_EQ(pad->key(0)->text(), QStringLiteral("Không hành"));
    EXPECT_FALSE(pad->key(1)->isEnabled()) << "a blank key";
    EXPECT_FALSE(pad->key(10)->isEnabled());
    // The page key has just been disabled on the last page, so the focus moves to a key that still
    // works before the picture is taken.
    pad->key(0)->setFocus();
    test::pump();
    // The pad has no text of its own: the same keys in each language.
    test::saveFixedTextPicture(&window, QStringLiteral("sale-dialogs"), QStringLiteral("note_tag_pad"));

    test::clickAt(pad->key(12));  // "⌫" from the caret at the end
    // Turning the page changed neither the note nor its caret, so the word removed is t1, and the
    // comma stays.
    EXPECT_EQ(note->text(), QStringLiteral("Ít đá, "));
}

TEST(NoteTagPadTest, WorksAMultiLineNoteToo) {
    QPlainTextEdit note;
    note.setPlainText(QStringLiteral("xyz"));
    QTextCursor cursor = note.textCursor();
    cursor.setPosition(1);
    // textCursor() returns a copy, so moving it has no effect on the note until it is set back.
    note.setTextCursor(cursor);
    NoteTagPad pad({QStringLiteral("A")}, &note);
    // click() works without showing or focusing anything, so this test needs no window.
    pad.key(0)->click();
    EXPECT_EQ(note.toPlainText(), QStringLiteral("x A yz"));
    EXPECT_EQ(note.textCursor().position(), 4);
}

// Without tags the line note dialog must hold no pad at all, not a hidden one. With tags, what is
// tapped on the pad must come back as the dialog's result.
TEST(NoteTagPadTest, TheLineNoteDialogShowsThePadOnlyWithTags) {
    QWidget window;
    window.resize(1024, 720);
    new QVBoxLayout(&window);
    window.show();
    test::pump();
    SaleLine line;
    line.productName = QStringLiteral("Trà đá");
    auto plain = test::start(showLineNoteDialog(&window, line));
    test::pump();
    EXPECT_EQ(window.findChild<NoteTagPad*>(), nullptr);
    // Closes the first dialog, so the tagged ones do not open on top of it.
    test::pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return plain.finished(); }));

    for (const QString& language : test::pictureLanguages()) {
        test::LanguageScope scope(language);
        auto tagged =
            test::start(showLineNoteDialog(&window, line, {QStringLiteral("Ít đá"), QStringLiteral("Không đường")}));
        test::pump();
        // The dialog of the language before may linger until deleted: the shown one.
        NoteTagPad* pad = nullptr;
        for (NoteTagPad* candidate : window.findChildren<NoteTagPad*>())
            if (candidate->isVisible()) pad = candidate;
        ASSERT_NE(pad, nullptr);
        test::clickAt(pad->key(1));
        test::clickAt(pad->key(11));
        test::clickAt(pad->key(0));
        test::saveWindowIn(&window, QStringLiteral("sale-dialogs"), QStringLiteral("line_note_tags"), language);
        // The save button is searched for in the same way as the pad: by name among all of them,
        // then the visible one.
        for (V1Button* save : window.findChildren<V1Button*>(QStringLiteral("lineNoteSave")))
            if (save->isVisible()) save->click();
        ASSERT_TRUE(test::waitUntil([&] { return tagged.finished(); }));
        // Tapping the last tag leaves a blank at the end of the note; the result comes back
        // without it. The tags are data, so the text is the same in each language.
        EXPECT_EQ(*tagged.value(), std::optional<QString>(QStringLiteral("Không đường, Ít đá")));
    }
}

}  // namespace
}  // namespace vyk
