#include "ui/widgets/v1_overlay_stack.h"

#include <QApplication>
#include <QMetaObject>

#include "ui/widgets/page_first_field.h"
#include "ui/widgets/work_focus_keeper.h"

namespace vyk {

namespace {
const char* const kStackName = "v1OverlayStack";
}

V1OverlayStack::V1OverlayStack(QWidget* window) : QObject(window) {
    setObjectName(QString::fromLatin1(kStackName));
    connect(qApp, &QApplication::focusChanged, this, &V1OverlayStack::focusChanged);
}

void V1OverlayStack::focusChanged(QWidget* old, QWidget* now) {
    QWidget* covering = top();
    if (!covering || !covering->isVisible()) return;
    if (now && isInside(now, covering)) {
        if (isTypingField(now)) _lastField = now;
        return;
    }
    // Another window (a menu, a second screen) or a Tab or click away from a
    // widget still there: the user took the keys.
    if (now && now->window() != covering->window()) return;
    if (!old || (old->isVisible() && old->isEnabled()) || !isInside(old, covering)) return;
    // After the change that took the widget away: a rebuilt row may show it again.
    QPointer<QWidget> held(covering);
    QMetaObject::invokeMethod(this, [this, held] { bringKeysBack(held); }, Qt::QueuedConnection);
}

void V1OverlayStack::bringKeysBack(const QPointer<QWidget>& covering) {
    if (!covering || covering != top() || !covering->isVisible()) return;
    const QWidget* focus = QApplication::focusWidget();
    if (focus && (isInside(focus, covering) || focus->window() != covering->window())) return;
    QWidget* field = _lastField.data();
    if (!field || !field->isVisible() || !field->isEnabled() || !isInside(field, covering))
        field = firstFieldOf(covering);
    if (field) field->setFocus(Qt::OtherFocusReason);
}

V1OverlayStack* V1OverlayStack::of(const QWidget* widget, bool create) {
    if (!widget) return nullptr;
    QWidget* window = widget->window();
    auto* stack = window->findChild<V1OverlayStack*>(QString::fromLatin1(kStackName), Qt::FindDirectChildrenOnly);
    if (!stack && create) stack = new V1OverlayStack(window);
    return stack;
}

bool V1OverlayStack::isCovered(const QWidget* widget) {
    const V1OverlayStack* stack = of(widget, false);
    if (!stack || !stack->isDialogOpen()) return false;
    const QWidget* top = stack->top();
    return !(top && (top == widget || top->isAncestorOf(widget)));
}

void V1OverlayStack::push(QWidget* barrier) {
    _lastField = nullptr;
    _barriers.removeAll(nullptr);
    _barriers.append(barrier);
    emit changed();
}

void V1OverlayStack::remove(QWidget* barrier) {
    const auto before = _barriers.size();
    _barriers.removeAll(barrier);
    _barriers.removeAll(nullptr);
    if (_barriers.size() != before) {
        _lastField = nullptr;
        emit changed();
    }
}

}  // namespace vyk
