/*
 * Joins a search field to the list it filters so that the two work as one for the keyboard. Keys
 * pressed in the field pass through eventFilter, which can move the focus to the rows; keys seen
 * elsewhere are offered to takeKey, which can move it to the field. Text changes are reported
 * through the onChanged callback, and the filtering itself is left to that callback.
 */
#include "ui/screens/manage/manage_list_filter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QAbstractItemView>

#include "ui/widgets/v1_text_input.h"

namespace vyk {

ManageListFilter::ManageListFilter(QAbstractItemView* list, const QString& hint,
                                   std::function<void(const QString&)> onChanged, QWidget* parent)
    : QObject(parent), _list(list) {
    _field = new V1TextInput(V1TextInputOptions{.hint = hint}, parent);
    connect(_field, &V1TextInput::textChanged, this, [onChanged = std::move(onChanged)](const QString& text) {
        if (onChanged) onChanged(text);
    });
    _field->lineEdit()->installEventFilter(this);
    // Tab goes from the search to the rows it filters, whichever was made first.
    QWidget::setTabOrder(_field->lineEdit(), list);
}

QString ManageListFilter::text() const { return _field->text(); }

bool ManageListFilter::takeKey(QKeyEvent* event) {
    QLineEdit* line = _field->lineEdit();
    if (event->key() == Qt::Key_Escape) {
        // With nothing to clear the key is refused, which lets the caller use Escape to go back.
        if (line->text().isEmpty()) return false;
        line->clear();
        if (_list->isVisible()) _list->setFocus(Qt::OtherFocusReason);
        return true;
    }
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // A leading space is left to the list; inside a search it is text.
    if (printable && (event->key() != Qt::Key_Space || !line->text().isEmpty())) {
        // The focus reason matters: a Tab reason would make the line edit select its text, and the
        // insert would then replace it. This way "c" followed by "a" gives "ca".
        line->setFocus(Qt::OtherFocusReason);
        line->insert(typed);
        return true;
    }
    // Backspace carries a control character, which fails isPrint above, so it needs its own
    // branch.
    if (event->key() == Qt::Key_Backspace && !line->text().isEmpty()) {
        line->setFocus(Qt::OtherFocusReason);
        line->backspace();
        return true;
    }
    return false;
}

bool ManageListFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field->lineEdit() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool toRows = key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // With a hidden or empty list the key is not taken here and goes on to the field.
        if (toRows && _list->isVisible() && _list->model() && _list->model()->rowCount() > 0) {
            _list->setFocus(Qt::TabFocusReason);
            if (!_list->currentIndex().isValid()) _list->setCurrentIndex(_list->model()->index(0, 0));
            // Enter after a search edits the row it found, as Enter on the list does.
            if (key->key() != Qt::Key_Down) {
                // The first event was meant for the field, so the list gets a new one. sendEvent
                // delivers it at once, through the list's event filters too, so a local event is
                // enough.
                QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers());
                QCoreApplication::sendEvent(_list, &again);
            }
            return true;
        }
        // Unlike in takeKey, the focus stays in the field after the clear, ready for a new search.
        if (key->key() == Qt::Key_Escape && !_field->text().isEmpty()) {
            _field->lineEdit()->clear();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vyk
