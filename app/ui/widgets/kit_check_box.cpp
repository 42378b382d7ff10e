#include "ui/widgets/kit_check_box.h"

#include <QKeyEvent>

#include "ui/widgets/kit_abstract_button.h"
#include "ui/widgets/kit_click_focus.h"

namespace vyk {

KitCheckBox::KitCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    setFocusPolicy(kKitControlFocus);
    KitClickFocus::ensureInstalled();
}

void KitCheckBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The key is the box's own, also when held down.
        event->accept();
        if (!event->isAutoRepeat()) click();
        return;
    }
    QCheckBox::keyPressEvent(event);
}

}  // namespace vyk
