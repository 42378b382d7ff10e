#include "ui/screens/manage/manage_form_parts.h"

#include <QLabel>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "ui/widgets/kit_label.h"
#include "ui/widgets/pos_palette.h"

namespace vyk {

QLabel* makeManageErrorLine(QWidget* parent) {
    auto* line = new QLabel(parent);
    line->setObjectName(QStringLiteral("manageErrorLine"));
    line->setWordWrap(true);
    // Colour and size through palette and font: a style sheet would send the
    // whole form through style sheet styling when the line joins it.
    setKitTextColor(line, QColor(kit_colors::kError));
    QFont size;
    size.setPixelSize(13);
    line->setFont(size);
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
