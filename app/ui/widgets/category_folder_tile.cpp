#include "ui/widgets/category_folder_tile.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include "l10n/app_localizations.h"
#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_text.h"

namespace vyk {

namespace {

QFont folderTileNameFont() { return kitFont(13, QFont::DemiBold); }

}  // namespace

int categoryFolderNameHeight() { return QFontMetrics(folderTileNameFont()).lineSpacing() * 2 + 6; }

void paintCategoryFolderTile(QPainter& p, const QRectF& tile, const QString& name, bool focused) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal nameHeight = categoryFolderNameHeight();
    const QRectF card(tile.left() + 4, tile.top() + 4, tile.width() - 8, tile.height() - nameHeight - 8);
    QLinearGradient fill(card.topLeft(), card.bottomLeft());
    fill.setColorAt(0, QColor(0xD8, 0xD8, 0xD8));
    fill.setColorAt(1, QColor(0xA8, 0xA8, 0xA8));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(card, 10, 10);
    // The folder, near the card's bottom edge.
    const qreal fw = qMin(card.width() * 0.5, card.height() * 0.6);
    const QRectF folder(card.center().x() - fw / 2, card.bottom() - fw * 0.8 - 6, fw, fw * 0.8);
    p.setBrush(QColor(0xF2, 0xB7, 0x3A));
    QPainterPath back;
    back.addRoundedRect(QRectF(folder.left(), folder.top(), folder.width() * 0.45, folder.height() * 0.3), 3, 3);
    back.addRoundedRect(QRectF(folder.left(), folder.top() + folder.height() * 0.15, folder.width(),
                               folder.height() * 0.85),
                        4, 4);
    p.drawPath(back.simplified());
    p.setBrush(QColor(0xF9, 0xD1, 0x34));
    p.drawRoundedRect(QRectF(folder.left(), folder.top() + folder.height() * 0.32, folder.width(), folder.height() * 0.68),
                      4, 4);
    const QFont font = folderTileNameFont();
    p.setFont(font);
    p.setPen(QColor(0xF0, 0xF0, 0xF0));
    const QString upper = QLocale(appL10n().localeName()).toUpper(name);
    const QStringList lines = kitTwoLines(upper, font, tile.width() - 8);
    const qreal lineHeight = QFontMetrics(font).lineSpacing();
    for (int i = 0; i < lines.size(); ++i) {
        p.drawText(QRectF(tile.left() + 4, card.bottom() + 4 + i * lineHeight, tile.width() - 8, lineHeight),
                   Qt::AlignHCenter | Qt::AlignVCenter, lines[i]);
    }
    if (focused) drawFocusRing(p, tile.adjusted(1, 1, -1, -1), 10);
    p.restore();
}

}  // namespace vyk
