#include "ui/widgets/v1_dialog_route.h"

#include <QMetaObject>

namespace vyk {

void V1DialogRoute::close(std::any value) {
    finish(std::move(value));
}

void V1DialogRoute::dismiss() {
    finish(std::nullopt);
}

bool V1DialogRoute::requestClose() {
    if (_closed) return true;
    if (_canClose && !_canClose()) return false;
    finish(std::nullopt);
    return true;
}

void V1DialogRoute::finish(std::optional<std::any> result) {
    if (_closed) return;
    _closed = true;
    _result = std::move(result);
    emit closing();
    QMetaObject::invokeMethod(
        this, [this] { emit closed(); }, Qt::QueuedConnection);
}

}  // namespace vyk
