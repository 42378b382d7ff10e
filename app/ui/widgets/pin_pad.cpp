/*
 * Provides the keypad for entering a PIN and the row of dots that shows how many places are
 * filled. Neither part stores the digits: the pad reports each press through the callbacks in its
 * options, and the owner keeps the entry and tells the dots their count with setFilled(). The two
 * widgets do not know each other, so the owner has to keep them in step.
 */
#include "ui/widgets/pin_pad.h"

#include <QGridLayout>
#include <QPainter>

#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_palette.h"

namespace vyk {

PinPadKey::PinPadKey(const QString& label, QWidget* parent) : KitAbstractButton(parent) {
    setText(label);
    setFixedSize(PinPad::kKeyWidth, PinPad::kKeyHeight);
    setCursor(Qt::PointingHandCursor);
}

void PinPadKey::setDimmed(bool dimmed) {
    if (_dimmed == dimmed) return;
    _dimmed = dimmed;
    update();
}

QSize PinPadKey::sizeHint() const { return QSize(PinPad::kKeyWidth, PinPad::kKeyHeight); }

void PinPadKey::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(_dimmed ? 0.35 : 1.0);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const V1Gradient& face = pos_palette::kDialogBtnGradient();
    p.setPen(QPen(isDown() ? QColor(0xF9, 0xD1, 0x34) : QColor::fromRgba(0xFF4A4A4A), 1));
    p.setBrush(face.over(box));
    p.drawRoundedRect(box, 8, 8);
    // A single digit gets the large bold face; a longer label, such as a word on the clear key,
    // gets the smaller one so that it has room.
    const bool digit = text().size() == 1 && text().at(0).isDigit();
    p.setFont(kitFont(digit ? 26 : 16, digit ? QFont::DemiBold : QFont::Normal));
    p.setPen(Qt::white);
    drawTabularText(p, box.adjusted(4, 0, -4, 0), Qt::AlignCenter, text());
    // Restores full opacity so that the focus ring stays clear on a dimmed key.
    p.setOpacity(1.0);
    if (hasFocus()) drawFocusRing(p, box, 8);
}

PinPad::PinPad(Options options, QWidget* parent) : QWidget(parent), _options(std::move(options)) {
    setObjectName(_options.keyPrefix + QStringLiteral("-pad"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(kGap);
    const QString prefix = _options.keyPrefix + QStringLiteral("-key-");
    // Runs in reading order and puts 0 last: n = 5 lands in row 1, column 1, while n = 10 gives 10
    // % 10 = 0 and goes to row 3, column 1. Each key is stored at index n - 1, which key() and
    // rows() rely on.
    for (int n = 1; n <= 10; ++n) {
        const QString digit = QString::number(n % 10);
        auto* key = new PinPadKey(digit, this);
        key->setObjectName(prefix + digit);
        connect(key, &QAbstractButton::clicked, this, [this, digit] {
            if (_options.onDigit) _options.onDigit(digit);
        });
        _keys.append(key);
        if (n <= 9)
            grid->addWidget(key, (n - 1) / 3, (n - 1) % 3);
        else
            grid->addWidget(key, 3, 1);
    }
    // The empty place keeps the size of a key.
    grid->setColumnMinimumWidth(0, kKeyWidth);
    grid->setRowMinimumHeight(3, kKeyHeight);
    _clear = new PinPadKey(_options.clearLabel, this);
    _clear->setObjectName(prefix + QStringLiteral("clear"));
    connect(_clear, &QAbstractButton::clicked, this, [this] {
        if (_options.onClear) _options.onClear();
    });
    grid->addWidget(_clear, 3, 2);
    // Comes last because it walks over _keys and _clear, which must exist by then.
    setPadEnabled(_options.enabled);
}

// Dimming changes the paint alone. The keys stay enabled for Qt, so a click on a dimmed key still
// runs its callback.
void PinPad::setPadEnabled(bool enabled) {
    _enabled = enabled;
    for (PinPadKey* key : _keys) key->setDimmed(!enabled);
    _clear->setDimmed(!enabled);
}

void PinPad::setClearLabel(const QString& label) { _clear->setText(label); }

PinPadKey* PinPad::key(const QString& name) const {
    if (name == QLatin1String("clear")) return _clear;
    if (name.size() != 1 || !name.at(0).isDigit()) return nullptr;
    const int n = name.toInt();
    // The digit 0 sits at index 9 and the others at n - 1, so "7" gives index 6.
    return _keys.value(n == 0 ? 9 : n - 1);
}

// The null entry marks the empty place left of 0, so callers must test for it. The pad keeps
// ownership of the keys.
QList<QList<QWidget*>> PinPad::rows() const {
    return {{_keys[0], _keys[1], _keys[2]},
            {_keys[3], _keys[4], _keys[5]},
            {_keys[6], _keys[7], _keys[8]},
            {nullptr, _keys[9], _clear}};
}

PinDots::PinDots(int placeCount, UiSkin, QString keyPrefix, QWidget* parent)
    : QWidget(parent), _places(placeCount), _prefix(std::move(keyPrefix)) {
    setObjectName(_prefix + QStringLiteral("-dots"));
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PinDots::setFilled(int filled) {
    if (_filled == filled) return;
    _filled = filled;
    update();  // a repaint only: the size never changes
}

// The dots are painted and are not child widgets, so this only builds a name for a place.
QString PinDots::dotKey(int index) const { return _prefix + QStringLiteral("-dot-") + QString::number(index); }

// Allows 18 px for each place and 14 px between them: four places give 4 * 18 + 3 * 14 = 114. The
// max() keeps zero places at width 0 instead of -14.
QSize PinDots::sizeHint() const { return QSize(_places * 18 + std::max(0, _places - 1) * 14, 22); }

void PinDots::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < _places; ++i) {
        // The step of 32 is the 18 + 14 from sizeHint(), so both must change together. Places
        // below _filled are solid; a count above _places simply fills them all.
        const QRectF ring(2 + i * 32, 2, 16, 16);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(i < _filled ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
        p.drawEllipse(ring);
    }
}

}  // namespace vyk
