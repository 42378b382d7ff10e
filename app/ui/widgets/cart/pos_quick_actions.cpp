#include "ui/widgets/cart/pos_quick_actions.h"

#include <QHBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/widgets/kit_icons.h"
#include "ui/widgets/v1_quick_button.h"

namespace vyk {

PosQuickActions::PosQuickActions(std::function<void()> onLock, std::function<void()> onMinimize, QWidget* parent)
    : QWidget(parent) {
    const AppLocalizations& l10n = appL10n();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 25, 0);
    row->setSpacing(20);
    auto* lock = new V1QuickButton(
        kLockIconAsset,
        l10n.pick(QStringLiteral("Khóa màn hình"), QStringLiteral("Lock"), QStringLiteral("Fermer à clé")),
        std::move(onLock), 50, 40, 36, this);
    lock->setObjectName(QStringLiteral("pos-quick-lock"));
    auto* minimize = new V1QuickButton(
        kMinimizeIconAsset,
        l10n.pick(QStringLiteral("Thu nhỏ màn hình"), QStringLiteral("Minimize"), QStringLiteral("Minimiser")),
        std::move(onMinimize), 50, 40, 36, this);
    minimize->setObjectName(QStringLiteral("pos-quick-minimize"));
    row->addWidget(lock);
    row->addWidget(minimize);
    // The touch keyboard is supported on every platform this runs on.
    row->addWidget(new V1KeyboardButton(this));
}

}  // namespace vyk
