/*
 * Paints two small widgets by hand: the card of a remembered identity and a square mark with one
 * letter. setIdentity() works out the card's three texts and asks for a repaint, so paintEvent()
 * just draws what is stored.
 */
#include "ui/screens/login/remembered_card.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/kit_text.h"

namespace vyk {

RememberedCard::RememberedCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RememberedCard"));
    setFixedHeight(64);
}

// The contact stands in for a missing name, and an empty part leaves no stray separator. No name,
// access code "S01" and contact "lan" give the name "lan", the detail "S01 · lan" and the letter
// "L"; without a name or contact the badge shows "?".
void RememberedCard::setIdentity(const QString& fullName, const QString& domain, const QString& contact) {
    _name = fullName.isEmpty() ? contact : fullName;
    QStringList parts;
    if (!domain.isEmpty()) parts << domain;
    if (!contact.isEmpty()) parts << contact;
    _detail = parts.join(QStringLiteral(" · "));
    const QString source = !fullName.isEmpty() ? fullName : contact;
    _letter = source.isEmpty() ? QStringLiteral("?") : source.left(1).toUpper();
    update();
}

void RememberedCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QColor(0x4B, 0x4B, 0x4B));
    painter.setBrush(QColor(0x23, 0x23, 0x23));
    painter.drawRoundedRect(box, 3, 3);
    const QRectF badge(12, (height() - 40) / 2.0, 40, 40);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xF9, 0xD1, 0x34));
    painter.drawEllipse(badge);
    painter.setPen(QColor(0x06, 0x06, 0x06));
    painter.setFont(kitFont(18, QFont::Bold));
    painter.drawText(badge, Qt::AlignCenter, _letter);
    // The text starts 12 px after the badge (12 + 40 + 12 = 64) and ends 12 px before the right
    // edge. The second line is 24 px lower, from 34 to 58, within the height of 64.
    const QRectF text(64, 10, width() - 76, 24);
    painter.setPen(Qt::white);
    painter.setFont(kitFont(15, QFont::DemiBold));
    drawElidedText(painter, text, Qt::AlignLeft, _name);
    painter.setPen(QColor(0xAD, 0xAD, 0xAD));
    painter.setFont(kitFont(13));
    drawElidedText(painter, text.translated(0, 24), Qt::AlignLeft, _detail);
}

BrandMark::BrandMark(int side, QWidget* parent) : QWidget(parent), _side(side) {
    setFixedSize(side, side);
}

void BrandMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xF9, 0xD1, 0x34));
    painter.drawRoundedRect(QRectF(rect()), _side * 0.22, _side * 0.22);
    painter.setPen(QColor(0x06, 0x06, 0x06));
    painter.setFont(kitFont(_side * 0.55, QFont::Black));
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("K"));
}

}  // namespace vyk
