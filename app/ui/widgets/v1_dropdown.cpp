#include "ui/widgets/v1_dropdown.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSignalBlocker>
#include <utility>

#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/kit_abstract_button.h"

namespace vyk {

void paintComboArrow(QPainter& painter, const QRectF& box) {
    const QPointF centre = box.center();
    QPainterPath triangle;
    triangle.moveTo(centre.x() - 5, centre.y() - 2.5);
    triangle.lineTo(centre.x() + 5, centre.y() - 2.5);
    triangle.lineTo(centre.x(), centre.y() + 2.5);
    triangle.closeSubpath();
    painter.fillPath(triangle, QColor::fromRgba(0xFFEDEDED));
}

int V1Dropdown::indexOfValue(const QVariant& value) const {
    // Compared here rather than through the model's match, so that an
    // item whose value is nothing ("(not set)") is found for nothing.
    for (int i = 0; i < count(); ++i)
        if (itemData(i) == value) return i;
    return -1;
}

V1Dropdown::V1Dropdown(const QVariant& current, const QList<V1MenuItem>& items, ChangeHandler onChanged, int height,
                       QWidget* parent)
    : QComboBox(parent), _onChanged(std::move(onChanged)) {
    _settingOwnFont = true;
    setFont(kitFont(15));
    _settingOwnFont = false;
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(kKitControlFocus);
    for (const V1MenuItem& item : items) addItem(item.text, item.value);
    // A value that is not among the items is not shown as another one:
    // the box shows its hint and chooses nothing.
    setCurrentIndex(indexOfValue(current));
    setEnabled(bool(_onChanged));
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (_onChanged) _onChanged(itemData(index));
    });
}

void V1Dropdown::setLateItems(std::function<QList<V1MenuItem>()> items) {
    _lateItems = std::move(items);
}

void V1Dropdown::ensureItems() {
    if (!_lateItems) return;
    const QList<V1MenuItem> items = std::exchange(_lateItems, nullptr)();
    const int currentIndexBefore = currentIndex();
    const QVariant current = currentData();
    // Filling is not a choice: `activated` alone reaches the change handler.
    const QSignalBlocker quiet(this);
    clear();
    for (const V1MenuItem& item : items) addItem(item.text, item.value);
    setCurrentIndex(currentIndexBefore < 0 ? -1 : indexOfValue(current));
}

void V1Dropdown::showPopup() {
    ensureItems();
    // The menu's list is made and dressed when it first opens, not with the
    // box: a form of several boxes opens faster.
    if (!_menuDressed) {
        _menuDressed = true;
        view()->setStyleSheet(
            QStringLiteral("QAbstractItemView { background: #3A3A3A; color: #EDEDED; selection-background-color: #555555;"
                           " border: 1px solid #555555; outline: 0; }"));
        view()->setFont(kitFont(15));
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            if (qobject_cast<V1Dialog*>(up)) {
                view()->verticalScrollBar()->setStyleSheet(v1DialogScrollBarSheet());
                break;
            }
        }
    }
    QComboBox::showPopup();
}

bool V1Dropdown::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        ensureItems();
        break;
    default:
        break;
    }
    return QComboBox::event(event);
}

void V1Dropdown::keyPressEvent(QKeyEvent* event) {
    // The box left alone lets Enter go on to the screen, whose Enter may
    // pay: reached by Tab, the box takes it and opens its list, as Space
    // does.
    const int key = event->key();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        showPopup();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void V1Dropdown::changeEvent(QEvent* event) {
    // The combo box hands a new font to its menu, making the menu first if
    // need be. The box's own font, given while it is made, reaches the menu
    // when the menu is made on opening.
    if (_settingOwnFont && event->type() == QEvent::FontChange) {
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}

void V1Dropdown::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(isEnabled() ? 0xFF3A3A3A : 0xFF1E1E1E));
    painter.drawRoundedRect(box, 3, 3);
    painter.setFont(font());
    // With nothing chosen the hint shows, greyed.
    const bool hint = currentIndex() < 0;
    painter.setPen(QColor::fromRgba(hint ? 0xFF9A9A9A : isEnabled() ? 0xFFEDEDED : 0xFF8A8A8A));
    drawElidedText(painter, box.adjusted(10, 0, -28, 0), Qt::AlignLeft, hint ? placeholderText() : currentText());
    paintComboArrow(painter, QRectF(box.right() - 26, box.center().y() - 10, 20, 20));
    if (hasFocus()) drawFocusRing(painter, box, 3);
}

}  // namespace vyk
