#include "ui/widgets/chrome_button.h"

#include "ui/widgets/pos_palette.h"

namespace vyk {

namespace {

V1ButtonStyle chromeButtonStyle(const QPixmap& icon, bool primary) {
    V1ButtonStyle style;
    if (primary) style.gradient = pos_palette::kSaveGradient();
    style.fontWeight = QFont::DemiBold;
    style.leadingImage = icon;
    style.borderColor = QColor::fromRgba(0xFF4A4A4A);
    return style;
}

}  // namespace

ChromeButton::ChromeButton(const QString& label, const QPixmap& icon, Handler action, QMargins padding, bool primary,
                           QWidget* parent)
    : V1Button(label, std::move(action), chromeButtonStyle(icon, primary), parent),
      _padding(padding),
      _primary(primary) {
    setObjectName(QStringLiteral("ChromeButton"));
}

QSize ChromeButton::sizeHint() const {
    // The label and icon at full width, plus the inner margins on each side.
    const QSize base = V1Button::sizeHint();
    return {base.width() + _padding.left() + _padding.right(), base.height() + _padding.top() + _padding.bottom()};
}

}  // namespace vyk
