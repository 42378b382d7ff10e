#include "ui/widgets/page_header.h"

#include <QHBoxLayout>
#include <QLabel>

#include "l10n/app_localizations.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/v1_button.h"

namespace vyk {

PageHeader makePageHeader(const PageHeaderParts& parts, QWidget* parent) {
    PageHeader header;
    header.bar = new QWidget(parent);
    header.bar->setObjectName(parts.name);
    header.bar->setAttribute(Qt::WA_StyledBackground);
    header.bar->setStyleSheet(QStringLiteral("#") + parts.name +
                              QStringLiteral(" { background: #232323; border-bottom: 1px solid #3A3A3A; }"));
    header.row = new QHBoxLayout(header.bar);
    header.row->setContentsMargins(12, 8, 12, 8);
    V1ButtonStyle backStyle;
    backStyle.minWidth = 44;
    header.backButton = new V1Button(QStringLiteral("←"), parts.back, backStyle, header.bar);
    header.backButton->setObjectName(parts.backName);
    if (parts.backTip)
        header.backButton->setToolTip(
            pickText(QStringLiteral("Quay lại"), QStringLiteral("Back"), QStringLiteral("Retour")));
    header.row->addWidget(header.backButton);
    header.title = new QLabel(parts.title, header.bar);
    header.title->setFont(kitFont(18, QFont::DemiBold));
    header.title->setStyleSheet(QStringLiteral("color: white;"));
    header.row->addWidget(header.title, 1);
    return header;
}

V1Button* PageHeader::addButton(const QString& text, std::function<void()> press, const QString& name) const {
    auto* button = new V1Button(QStringLiteral("+ ") + text, std::move(press), {}, bar);
    button->setObjectName(name);
    row->addWidget(button);
    return button;
}

}  // namespace vyk
