#include "ui/widgets/v1_unlock_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/widgets/kit_label.h"
#include "ui/widgets/pos_palette.h"

namespace vyk {

namespace {

QString unlockFrameErrorStyle(bool visible) {
    const QColor color = visible ? QColor::fromRgba(kit_colors::kError) : QColor(Qt::transparent);
    return QStringLiteral("color: %1; font-size: 13px;").arg(color.name(QColor::HexArgb));
}

}  // namespace

V1UnlockFrame::V1UnlockFrame(const QString& text, QList<QWidget*> rows, QString errorPlaceholder,
                             QList<QWidget*> buttons, QWidget* leading, QWidget* parent)
    : QWidget(parent), _placeholder(std::move(errorPlaceholder)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(kitProse(text, 14, 360));
    for (QWidget* row : rows) column->addWidget(row);
    _errorLine = new QLabel(_placeholder);
    _errorLine->setObjectName(QStringLiteral("v1UnlockError"));
    _errorLine->setWordWrap(true);
    _errorLine->setStyleSheet(unlockFrameErrorStyle(false));
    column->addWidget(_errorLine);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(10);
    if (leading) buttonRow->addWidget(leading);
    buttonRow->addStretch(1);
    for (QWidget* button : buttons) buttonRow->addWidget(button);
    column->addLayout(buttonRow);
}

void V1UnlockFrame::setError(const QString& error) {
    _error = error;
    _errorLine->setText(error.isEmpty() ? _placeholder : error);
    _errorLine->setStyleSheet(unlockFrameErrorStyle(!error.isEmpty()));
}

}  // namespace vyk
