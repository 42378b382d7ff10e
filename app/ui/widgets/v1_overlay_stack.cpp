#include "ui/widgets/v1_overlay_stack.h"

namespace vyk {

namespace {
const char* const kStackName = "v1OverlayStack";
}

V1OverlayStack::V1OverlayStack(QWidget* window) : QObject(window) {
    setObjectName(QString::fromLatin1(kStackName));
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
    _barriers.removeAll(nullptr);
    _barriers.append(barrier);
    emit changed();
}

void V1OverlayStack::remove(QWidget* barrier) {
    const auto before = _barriers.size();
    _barriers.removeAll(barrier);
    _barriers.removeAll(nullptr);
    if (_barriers.size() != before) emit changed();
}

}  // namespace vyk
