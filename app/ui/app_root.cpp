#include "ui/app_root.h"

namespace vyk {

AppRoot::AppRoot(QStringList arguments, QWidget* parent) : QWidget(parent), _arguments(std::move(arguments)) {
    setObjectName(QStringLiteral("AppRoot"));
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x12, 0x14, 0x18));
    setPalette(dark);
}

}  // namespace vyk
