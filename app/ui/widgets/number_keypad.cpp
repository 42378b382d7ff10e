#include "ui/widgets/number_keypad.h"

#include <QGridLayout>
#include <QKeyEvent>

#include "ui/widgets/v1_button.h"

namespace vyk {

namespace {
constexpr int kNumberKeypadKeyHeight = 46;
constexpr int kNumberKeypadGap = 4;
// Keys of a row share its width equally: every row spans this many columns.
constexpr int kNumberKeypadColumns = 12;
}  // namespace

NumberKeypad::NumberKeypad(OnDigit onDigit, OnKey onBackspace, OnKey onClear, bool showDoubleZero, QWidget* parent,
                           bool showPoint)
    : QWidget(parent),
      _showPoint(showPoint),
      _onDigit(std::move(onDigit)),
      _onBackspace(std::move(onBackspace)),
      _onClear(std::move(onClear)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(kNumberKeypadGap);
    const QList<QStringList> rows = numberKeypadRows(showDoubleZero, showPoint);
    for (int row = 0; row < rows.size(); ++row) {
        const int span = kNumberKeypadColumns / int(rows[row].size());
        for (int i = 0; i < rows[row].size(); ++i) {
            const QString label = rows[row][i];
            auto* key = new V1Button(
                label, [this, label] { run(numberKeypadPressForLabel(label)); },
                V1ButtonStyle{.height = kNumberKeypadKeyHeight,
                              .minWidth = 40,
                              .fontSize = 18,
                              .borderColor = QColor::fromRgba(0xFF7F7F7F)});
            key->setObjectName(QStringLiteral("numberKey_") + label);
            key->setFocusPolicy(Qt::NoFocus);
            key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            grid->addWidget(key, row, i * span, 1, span);
        }
    }
    for (int c = 0; c < kNumberKeypadColumns; ++c) grid->setColumnStretch(c, 1);
}

bool NumberKeypad::handleKey(QKeyEvent* event) {
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const auto press = numberKeypadPressForKey(event->key(), event->text(), command);
    if (!press || (!_showPoint && press->text == QStringLiteral("."))) return false;
    run(*press);
    event->accept();
    return true;
}

V1Button* NumberKeypad::keyButton(const QString& label) const {
    return findChild<V1Button*>(QStringLiteral("numberKey_") + label, Qt::FindDirectChildrenOnly);
}

void NumberKeypad::run(const NumberKeypadPress& press) {
    switch (press.action) {
        case NumberKeypadAction::digit:
            if (_onDigit) _onDigit(press.text);
            break;
        case NumberKeypadAction::backspace:
            if (_onBackspace) _onBackspace();
            break;
        case NumberKeypadAction::clear:
            if (_onClear) _onClear();
            break;
    }
}

}  // namespace vyk
