/*
 * Paints the card for choosing a location and the grey placeholder card, and holds the helpers
 * they and the search rest on. A location's type code is turned into a LocationKind, from which
 * accent colour, drawn glyph and fallback label follow. Search folds both the query and the
 * location text to lower case without Vietnamese accents before comparing them. LocationCard keeps
 * only its data and a hover flag, and paintEvent() derives everything else afresh each time,
 * drawing from back to front.
 */
#include "ui/screens/location/location_card.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include "l10n/app_localizations.h"
#include "ui/widgets/kit_text.h"

namespace vyk {
namespace {

// Maps each accented Vietnamese letter to its plain one. The table is built on the first call and
// shared from then on. It holds lower-case letters only, so text must be lowered before it is
// looked up.
const QHash<QChar, QChar>& foldTable() {
    static const QHash<QChar, QChar> table = [] {
        QHash<QChar, QChar> map;
        const std::pair<QChar, QString> groups[] = {
            {QLatin1Char('a'), QStringLiteral("áàảãạăắằẳẵặâấầẩẫậ")},
            {QLatin1Char('e'), QStringLiteral("éèẻẽẹêếềểễệ")},
            {QLatin1Char('i'), QStringLiteral("íìỉĩị")},
            {QLatin1Char('o'), QStringLiteral("óòỏõọôốồổỗộơớờởỡợ")},
            {QLatin1Char('u'), QStringLiteral("úùủũụưứừửữự")},
            {QLatin1Char('y'), QStringLiteral("ýỳỷỹỵ")},
            {QLatin1Char('d'), QStringLiteral("đ")},
        };
        for (const auto& [base, characters] : groups) {
            for (QChar c : characters) map.insert(c, base);
        }
        return map;
    }();
    return table;
}

// A corner radius of half the height gives fully round ends, 12 for the 24-pixel pills of the
// card. The pen and font set here stay on the painter, so the caller has to set its own before
// drawing more text.
void drawPill(QPainter& painter, const QRectF& box, const QString& text, bool metallic) {
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(path, metallic ? QBrush(metallicGradient(box)) : QBrush(QColor(0x3D, 0x3D, 0x3D)));
    painter.setPen(metallic ? QColor(0x10, 0x10, 0x10) : QColor(0xE0, 0xE0, 0xE0));
    painter.setFont(kitFont(12, QFont::DemiBold));
    painter.drawText(box, Qt::AlignCenter, text);
}

void drawKindGlyph(QPainter& painter, const QRectF& tile, LocationKind kind, const QColor& color) {
    // A simple drawn glyph per kind: a shop front, a cup, a star.
    painter.save();
    painter.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // Insets the tile by a quarter on each side: a 44-pixel tile leaves a 22 by 22 box in its
    // middle. The shapes below are fractions of that box and scale with the tile.
    const QRectF g = tile.adjusted(tile.width() / 4, tile.height() / 4, -tile.width() / 4, -tile.height() / 4);
    switch (kind) {
        case LocationKind::restaurant: {
            painter.drawRoundedRect(QRectF(g.left(), g.top() + g.height() * 0.25, g.width() * 0.75, g.height() * 0.6),
                                    3, 3);
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
            // o'clock. Starting at -90 and sweeping 180 degrees draws the right half of the
            // ellipse, which is the cup's handle.
            painter.drawArc(
                QRectF(g.left() + g.width() * 0.62, g.top() + g.height() * 0.35, g.width() * 0.35, g.height() * 0.35),
                -90 * 16, 180 * 16);
            painter.drawLine(QPointF(g.left(), g.bottom()), QPointF(g.right(), g.bottom()));
            break;
        }
        case LocationKind::service: {
            QPainterPath star;
            const QPointF c = g.center();
            // Ten corners, 36 degrees apart, alternate between the outer and the inner radius, 11
            // and about 4.9 in a 22-pixel box. The first lies at 90 degrees, straight up; the sine
            // is subtracted because y grows downwards.
            for (int i = 0; i < 10; ++i) {
                const double r = (i % 2 == 0) ? g.width() / 2 : g.width() / 4.5;
                const double a = M_PI / 2 + i * M_PI / 5;
                const QPointF p(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
                i == 0 ? star.moveTo(p) : star.lineTo(p);
            }
            star.closeSubpath();
            painter.drawPath(star);
            break;
        }
        case LocationKind::shop:
        case LocationKind::other: {
            // The front takes the lower 65 percent of the box. Two roof lines meet at the top
            // centre and overhang the walls by 2 pixels, and the door stands on the bottom edge.
            painter.drawRect(QRectF(g.left(), g.top() + g.height() * 0.35, g.width(), g.height() * 0.65));
            painter.drawLine(QPointF(g.left() - 2, g.top() + g.height() * 0.35), QPointF(g.center().x(), g.top()));
            painter.drawLine(QPointF(g.center().x(), g.top()), QPointF(g.right() + 2, g.top() + g.height() * 0.35));
            painter.drawRect(QRectF(g.center().x() - g.width() * 0.12, g.top() + g.height() * 0.65, g.width() * 0.24,
                                    g.height() * 0.35));
            break;
        }
    }
    painter.restore();
}

}  // namespace

// Spaces around the code are ignored, so " 2 " is a restaurant. An empty or unknown code counts as
// a shop, so every location gets a glyph, a colour and a label.
LocationKind locationKindOf(const QString& typeCode) {
    const QString code = typeCode.trimmed();
    if (code == QLatin1String("2")) return LocationKind::restaurant;
    if (code == QLatin1String("3")) return LocationKind::service;
    if (code == QLatin1String("4")) return LocationKind::other;
    return LocationKind::shop;
}

QColor locationKindAccent(LocationKind kind) {
    switch (kind) {
        case LocationKind::restaurant:
            return QColor(0xF9, 0x73, 0x16);
        case LocationKind::service:
            return QColor(0xEC, 0x48, 0x99);
        case LocationKind::shop:
        case LocationKind::other:
            break;
    }
    // Shop and other share this green, which is also the answer for a value the switch does not
    // name.
    return QColor(0x10, 0xB9, 0x81);
}

// paintEvent() uses this text only when the location brings no type name of its own.
QString locationKindLabel(LocationKind kind) {
    switch (kind) {
        case LocationKind::restaurant:
            return pickText(QStringLiteral("Nhà hàng, cafe"), QStringLiteral("Restaurant, cafe"),
                            QStringLiteral("Restaurant, café"));
        case LocationKind::service:
            return pickText(QStringLiteral("Dịch vụ, chăm sóc"), QStringLiteral("Services, personal care"),
                            QStringLiteral("Services, soins"));
        case LocationKind::other:
            return pickText(QStringLiteral("Loại hình khác"), QStringLiteral("Other business type"),
                            QStringLiteral("Autre type d'activité"));
        case LocationKind::shop:
            break;
    }
    return pickText(QStringLiteral("Cửa hàng, siêu thị"), QStringLiteral("Shop, supermarket"),
                    QStringLiteral("Boutique, supermarché"));
}

// Lowering comes first because the table knows no capitals: "Đà Nẵng" becomes "đà nẵng" and then
// "da nang". Characters without an entry, such as digits and plain letters, stay as they are.
QString foldLocationSearch(const QString& text) {
    QString folded = text.toLower();
    const auto& table = foldTable();
    for (QChar& c : folded) {
        const auto it = table.constFind(c);
        if (it != table.constEnd()) c = *it;
    }
    return folded;
}

// A blank query matches every location. Otherwise the whole query must occur as one piece in the
// name, a space and the address. For "Chợ Lớn" at "12 Lê Lợi" the text is "cho lon 12 le loi", so
// "lon 12" matches across the joint but "loi cho" does not.
bool locationMatches(const LocationInfo& location, const QString& query) {
    const QString key = foldLocationSearch(query.trimmed());
    if (key.isEmpty()) return true;
    const QString haystack = location.locationName + QLatin1Char(' ') + location.address.value_or(QString());
    return foldLocationSearch(haystack).contains(key);
}

// The gradient runs from a quarter of the width at the top to three quarters at the bottom, which
// slants the shine; in a box 32 wide that is from x = 8 to x = 24. The points are absolute
// coordinates, so each shape needs a gradient made from its own box.
QLinearGradient metallicGradient(const QRectF& box) {
    QLinearGradient gradient(QPointF(box.left() + box.width() / 4, box.top()),
                             QPointF(box.left() + box.width() * 3 / 4, box.bottom()));
    gradient.setColorAt(0.0, QColor(0xB8, 0xB8, 0xB8));
    gradient.setColorAt(0.38, QColor(0xE8, 0xE8, 0xE8));
    gradient.setColorAt(0.52, Qt::white);
    gradient.setColorAt(0.68, QColor(0xD8, 0xD8, 0xD8));
    gradient.setColorAt(1.0, QColor(0xA8, 0xA8, 0xA8));
    return gradient;
}

LocationCard::LocationCard(LocationInfo location, bool lastUsed, QWidget* parent)
    : KitAbstractButton(parent), _location(std::move(location)), _lastUsed(lastUsed) {
    setObjectName(QStringLiteral("LocationCard"));
    // Reads the member, since the parameter has already been moved from.
    setAccessibleName(_location.locationName);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(200);
    setMaximumWidth(340);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The flag only matters in paintEvent(), so each change of it must be followed by update() to
// become visible.
void LocationCard::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    KitAbstractButton::enterEvent(event);
}

void LocationCard::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    KitAbstractButton::leaveEvent(event);
}

// Each layer covers the one before, so the order of the steps matters: frame, face, focus ring,
// icon tile, pills, texts, arrow badge and finally the veil of a disabled card.
void LocationCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Hover and keyboard focus light up the frame and the badge alike, while the lighter face
    // further down follows hover alone. A disabled card is never lit.
    const bool lit = isEnabled() && (_hovered || hasFocus());
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath frame;
    frame.addRoundedRect(outer, 12, 12);
    if (_lastUsed) {
        painter.fillPath(frame, metallicGradient(outer));
    } else {
        painter.fillPath(frame, lit ? QColor(0xBD, 0xBD, 0xBD) : QColor(0x3D, 0x3D, 0x3D));
    }
    // The face is 2 pixels smaller on each side than the filled frame, and what remains visible of
    // the frame is the border. The radius drops from 12 to 10 by the same 2 pixels, which keeps
    // the border even around the corners.
    const QRectF inner = outer.adjusted(2, 2, -2, -2);
    QPainterPath face;
    face.addRoundedRect(inner, 10, 10);
    painter.fillPath(face, _hovered && isEnabled() ? QColor(0x2B, 0x2B, 0x2B) : QColor(0x23, 0x23, 0x23));
    if (hasFocus()) {
        painter.setPen(QPen(QColor(0xF9, 0xD1, 0x34), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(outer, 12, 12);
    }

    const LocationKind kind = locationKindOf(_location.locationType);
    const QColor accent = locationKindAccent(kind);
    const QRectF tile(inner.left() + 16, inner.top() + 16, 44, 44);
    QColor fill = accent;
    fill.setAlphaF(0.14);
    QColor border = accent;
    border.setAlphaF(0.40);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    // The radius comes to 11 for the 44-pixel tile, the proportion of 16 to 64.
    painter.drawRoundedRect(tile, 16 * 44 / 64.0, 16 * 44 / 64.0);
    drawKindGlyph(painter, tile, kind, accent);

    // The pills are laid out from the right edge inwards. On a card 340 wide this starts at 321; a
    // default pill 70 wide covers 251 to 321 and moves the edge to 243, leaving a gap of 8 before
    // the last-used pill. Without a default pill, the last-used one takes the right edge itself.
    qreal pillRight = inner.right() - 16;
    if (_location.isDefault) {
        const QString text =
            pickText(QStringLiteral("Mặc định"), QStringLiteral("Default"), QStringLiteral("Par défaut"));
        // The text must be measured in the font that drawPill() sets, or the pill would not fit
        // it. The extra 20 pixels are 10 of padding at each end.
        const qreal w = QFontMetricsF(kitFont(12, QFont::DemiBold)).horizontalAdvance(text) + 20;
        drawPill(painter, QRectF(pillRight - w, tile.top() + 10, w, 24), text, false);
        pillRight -= w + 8;
    }
    if (_lastUsed) {
        const QString text =
            pickText(QStringLiteral("Lần trước"), QStringLiteral("Last used"), QStringLiteral("Dernier choix"));
        const qreal w = QFontMetricsF(kitFont(12, QFont::DemiBold)).horizontalAdvance(text) + 20;
        drawPill(painter, QRectF(pillRight - w, tile.top() + 10, w, 24), text, true);
    }

    const qreal left = inner.left() + 16;
    const qreal width = inner.width() - 32;
    painter.setPen(Qt::white);
    painter.setFont(kitFont(17, QFont::DemiBold));
    drawElidedText(painter, QRectF(left, tile.bottom() + 12, width, 26), Qt::AlignLeft, _location.locationName);
    const QString address = _location.address.value_or(QString()).trimmed();
    painter.setPen(QColor(0xAD, 0xAD, 0xAD));
    painter.setFont(kitFont(13));
    const QRectF addressBox(left, tile.bottom() + 40, width, 38);
    // Taken after setFont(), so the wrapping is measured in the font that draws the address.
    const QFontMetricsF metrics(painter.font());
    QString shown = address.isEmpty() ? QStringLiteral("—") : address;
    if (metrics.boundingRect(addressBox, Qt::TextWordWrap, shown).height() > addressBox.height()) {
        // Cuts one character at a time until the rest fits the box together with the ellipsis,
        // which is why the ellipsis is part of the measurement. The loop stops at one character,
        // so it ends even if nothing fits.
        while (shown.size() > 1 &&
               metrics.boundingRect(addressBox, Qt::TextWordWrap, shown + QStringLiteral("…")).height() >
                   addressBox.height()) {
            shown.chop(1);
        }
        shown += QStringLiteral("…");
    }
    painter.drawText(addressBox, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shown);

    const QString typeName = _location.locationTypeName.value_or(QString()).trimmed();
    painter.setPen(accent.lighter(120));
    painter.setFont(kitFont(12, QFont::Medium));
    // The 44 pixels kept free are the 32 of the badge and a gap of 12, so a long type name is
    // elided before it reaches the arrow.
    drawElidedText(painter, QRectF(left, inner.bottom() - 38, width - 44, 24), Qt::AlignLeft,
                   typeName.isEmpty() ? locationKindLabel(kind) : typeName);
    const QRectF badge(inner.right() - 16 - 32, inner.bottom() - 42, 32, 32);
    QPainterPath badgePath;
    badgePath.addEllipse(badge);
    painter.fillPath(badgePath, lit ? QBrush(metallicGradient(badge)) : QBrush(QColor(0x3D, 0x3D, 0x3D)));
    painter.setPen(QPen(lit ? QColor(0x10, 0x10, 0x10) : Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = badge.center();
    painter.drawLine(QPointF(c.x() - 6, c.y()), QPointF(c.x() + 6, c.y()));
    painter.drawLine(QPointF(c.x() + 1, c.y() - 5), QPointF(c.x() + 6, c.y()));
    painter.drawLine(QPointF(c.x() + 1, c.y() + 5), QPointF(c.x() + 6, c.y()));
    // Comes last so that the translucent dark layer dims texts, pills and badge together. It fills
    // the frame's path and thus keeps the rounded corners.
    if (!isEnabled()) {
        painter.fillPath(frame, QColor(0x15, 0x15, 0x15, 0x60));
    }
}

// Has the same height, maximum width and size policy as LocationCard, so a layout gives both the
// same room and does not jump when one replaces the other.
SkeletonCard::SkeletonCard(QWidget* parent) : QWidget(parent) {
    setFixedHeight(200);
    setMaximumWidth(340);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SkeletonCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x23, 0x23, 0x23));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    painter.setBrush(QColor(0x30, 0x30, 0x30));
    // The blocks stand roughly where the card draws its icon tile, name, address and type. The
    // bars are fractions of the width, on a card 340 wide 204, 272 and 136 pixels, so they shrink
    // with it.
    painter.drawRoundedRect(QRectF(18, 18, 44, 44), 11, 11);
    painter.drawRoundedRect(QRectF(18, 80, width() * 0.6, 18), 4, 4);
    painter.drawRoundedRect(QRectF(18, 108, width() * 0.8, 12), 4, 4);
    painter.drawRoundedRect(QRectF(18, 160, width() * 0.4, 12), 4, 4);
}

}  // namespace vyk
