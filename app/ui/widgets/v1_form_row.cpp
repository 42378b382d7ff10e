#include "ui/widgets/v1_form_row.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

#include "l10n/app_localizations.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/v1_button.h"

namespace vyk {

namespace {
// A label wider than its column wraps. One that fits is not set to wrap: a
// wrapping label is measured again at every width its layout tries, which
// made the labels most of a long form's opening time; on one line it draws
// the same.
QLabel* formLabel(const QString& text, Qt::Alignment alignment, int width, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(kitFont(14));
    setKitTextColor(label, Qt::white);
    label->setFixedWidth(width);
    // A little room so that rounding never leaves a too-wide text unwrapped.
    constexpr int kSlack = 2;
    label->setWordWrap(QFontMetrics(label->font()).horizontalAdvance(text) > width - kSlack);
    // Level with the first line of a 32 to 36 px field.
    label->setMinimumHeight(34);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}
}  // namespace

V1FormRow::V1FormRow(const QString& label, QWidget* field, bool required, int labelWidth, int bottomGap,
                     QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, bottomGap);
    row->setSpacing(0);
    auto* text = formLabel(label, Qt::AlignLeft, labelWidth, this);
    row->addWidget(text, 0, Qt::AlignTop);
    auto* star = new QLabel(required ? QStringLiteral("*") : QString(), this);
    star->setFont(kitFont(14));
    setKitTextColor(star, QColor::fromRgba(0xFFFF0000));
    star->setFixedSize(14, 34);
    star->setAlignment(Qt::AlignCenter);
    row->addWidget(star, 0, Qt::AlignTop);
    row->addWidget(field, 1, Qt::AlignTop);
    text->setBuddy(field);
}

V1FieldPair::V1FieldPair(QWidget* left, const QString& rightLabel, QWidget* right, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(left, 1, Qt::AlignTop);
    row->addSpacing(12);
    auto* label = formLabel(rightLabel, Qt::AlignRight, 108, this);
    row->addWidget(label, 0, Qt::AlignTop);
    row->addSpacing(12);
    row->addWidget(right, 1, Qt::AlignTop);
}

V1FormActions::V1FormActions(std::function<void()> onSave, std::function<void()> onReset, bool busy, QWidget* parent)
    : QWidget(parent), _onSave(std::move(onSave)), _onReset(std::move(onReset)) {
    const V1ButtonStyle base{.height = 33,
                             .minWidth = 110,
                             .fontSize = 15,
                             .fontWeight = QFont::Medium,
                             .borderColor = QColor::fromRgba(0xFF4B4B4B)};
    V1ButtonStyle save = base;
    save.gradient = V1Gradient{QColor::fromRgba(0xFF4C951F), QColor::fromRgba(0xFF146604)};
    V1ButtonStyle reset = base;
    reset.gradient = V1Gradient{QColor::fromRgba(0xFF438ADA), QColor::fromRgba(0xFF165EB0)};
    _save = new V1Button(pickText(QStringLiteral("Lưu"), QStringLiteral("Save"), QStringLiteral("Sauvegarder")), {},
                         save, this);
    _save->setObjectName(QStringLiteral("v1FormSave"));
    _reset = new V1Button(pickText(QStringLiteral("Làm lại"), QStringLiteral("Reset"), QStringLiteral("Réinitialiser")),
                          {}, reset, this);
    _reset->setObjectName(QStringLiteral("v1FormReset"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    row->addStretch(1);
    row->addWidget(_save);
    row->addWidget(_reset);
    row->addStretch(1);
    setBusy(busy);
}

void V1FormActions::setBusy(bool busy) {
    _save->setOnPressed(busy ? V1Button::Handler{} : _onSave);
    _reset->setOnPressed(busy ? V1Button::Handler{} : _onReset);
}

V1FormDivider::V1FormDivider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(13);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void V1FormDivider::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(QRect(0, 2, width(), 1), QColor::fromRgba(0xFF3D3D3D));
}

}  // namespace vyk
