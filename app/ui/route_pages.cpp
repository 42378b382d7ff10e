#include "ui/route_pages.h"

#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/pos_theme.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/v1_button.h"

namespace vyk {

PlaceholderPage::PlaceholderPage(const QString& title, const QString& subtitle, const QString& backLabel,
                                 std::function<void()> onBack, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("PlaceholderPage"));
    applyPageBackground(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(12);
    layout->addStretch(1);
    auto* heading = new KitElidedLabel(title, kitFont(28, QFont::Bold), Qt::white, this, Qt::AlignCenter);
    layout->addWidget(heading);
    if (!subtitle.isEmpty()) {
        auto* line = new KitElidedLabel(subtitle, kitFont(16), QColor(0xAD, 0xAD, 0xAD), this, Qt::AlignCenter);
        layout->addWidget(line);
    }
    auto* note = new KitElidedLabel(pickText(QStringLiteral("Màn hình này đang được hoàn thiện."),
                                             QStringLiteral("This screen is not available yet."),
                                             QStringLiteral("Cet écran n'est pas encore disponible.")),
                                    kitFont(14), QColor(0x9A, 0x9A, 0x9A), this, Qt::AlignCenter);
    layout->addWidget(note);
    if (onBack) {
        auto* back = new V1Button(backLabel, std::move(onBack), {}, this);
        back->setObjectName(QStringLiteral("PlaceholderBack"));
        layout->addSpacing(12);
        layout->addWidget(back, 0, Qt::AlignHCenter);
    }
    layout->addStretch(2);
}

void PlaceholderPage::setTopBar(QWidget* bar) {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // The bar spans the whole width; the rest is centred anyway.
    layout->setContentsMargins(0, 0, 0, 32);
    bar->setParent(this);
    layout->insertWidget(0, bar);
}

QWidget* PlaceholderPage::addAction(const QString& label, std::function<void()> onPressed, const QString& objectName) {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    auto* button = new V1Button(label, std::move(onPressed), {}, this);
    button->setObjectName(objectName);
    // After the stretch, the heading, the subtitle (when shown) and the note.
    int at = 0;
    for (int i = 0; i < layout->count(); ++i) {
        if (layout->itemAt(i)->widget() && layout->itemAt(i)->widget()->objectName() == QLatin1String("PlaceholderBack"))
            break;
        at = i + 1;
    }
    if (at > 0 && layout->itemAt(at - 1)->spacerItem()) --at;
    layout->insertWidget(at, button, 0, Qt::AlignHCenter);
    if (_actions++ == 0) setFocusProxy(button);
    return button;
}

}  // namespace vyk
