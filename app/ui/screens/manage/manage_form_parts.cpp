#include "ui/screens/manage/manage_form_parts.h"

#include <QLabel>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "ui/widgets/pos_palette.h"

namespace vyk {

QLabel* makeManageErrorLine(QWidget* parent) {
    auto* line = new QLabel(parent);
    line->setObjectName(QStringLiteral("manageErrorLine"));
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(QColor(kit_colors::kError).name()));
    line->hide();
    return line;
}

void setManageErrorLine(QLabel* line, const QString& text) {
    line->setText(text);
    line->setVisible(!text.isEmpty());
}

QValidator* makeManageNumberRule(QWidget* parent) {
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), parent);
}

}  // namespace vyk
