#include "ui/widgets/page_first_field.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "ui/widgets/kit_tile_grid.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk {
void focusFirstFieldOf(QWidget* page) {
    if (!page || !page->isVisible()) return;
    QWidget* focus = QApplication::focusWidget();
    // Only the page change's own pick (a button, the page, nothing, a
    // widget going with a closed dialog) gives way; a page that takes the
    // keys itself (its own shortcuts) keeps them.
    const bool pickedByQt = !focus || !focus->isVisible() || (focus == page && page->focusPolicy() == Qt::NoFocus) ||
                            (page->isAncestorOf(focus) && qobject_cast<QAbstractButton*>(focus));
    if (!pickedByQt) return;
    if (QWidget* field = firstFieldOf(page)) field->setFocus(Qt::OtherFocusReason);
}

QWidget* firstFieldOf(QWidget* page) {
    // A field typed in first; a page without one (a page of tiles) gives
    // the keys to its first list, whose arrows and Enter work it, never to
    // Back. The chain runs round the whole window and back to the page.
    QWidget* firstList = nullptr;
    for (QWidget* next = page->nextInFocusChain(); next && next != page; next = next->nextInFocusChain()) {
        if (!page->isAncestorOf(next) || !next->isVisible() || !next->isEnabled() || V1OverlayStack::isCovered(next))
            continue;
        if (!(next->focusPolicy() & Qt::TabFocus)) continue;
        if (isTypingField(next)) return next;
        if (!firstList && (qobject_cast<QAbstractItemView*>(next) || qobject_cast<KitTileGrid*>(next))) firstList = next;
    }
    return firstList;
}

bool isTypingField(const QWidget* widget) {
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return !edit->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
    if (auto* rich = qobject_cast<const QTextEdit*>(widget)) return !rich->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

}  // namespace vyk
