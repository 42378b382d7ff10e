#include "ui/widgets/select_all_on_focus.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

namespace vyk {

SelectAllOnFocus::SelectAllOnFocus(QLineEdit* field) : QObject(field), _field(field) {
    field->installEventFilter(this);
}

bool SelectAllOnFocus::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _field) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::FocusIn:
            // The field's own handling runs first; the selection comes after it.
            _field->event(event);
            _field->selectAll();
            _clickedIn = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
            return true;
        case QEvent::FocusOut:
            _clickedIn = false;
            break;
        case QEvent::MouseButtonPress:
            // The click that brought the focus keeps the whole text selected.
            if (_clickedIn) {
                _clickedIn = false;
                _field->selectAll();
                return true;
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vyk
