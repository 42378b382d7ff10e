/*
 * Paints the table, dish and catalog tiles and the browse rows from model roles. Table and dish
 * tiles go in two steps: a look struct collects the roles, key focus and animation state, then a
 * draw function works from that struct alone. A settled look is painted through TilePictureCache
 * under a text key, while one in motion is drawn directly. Anything new that a draw function reads
 * must therefore go into both the look and its key, or an old picture stays on screen. Catalog
 * tiles and rows have no such step and draw straight from the index.
 */
#include "ui/screens/restaurant/restaurant_tile_delegates.h"

#include "ui/screens/restaurant/tile_animations.h"
#include "ui/screens/restaurant/tile_picture_cache.h"

#include <QFontMetrics>
#include <QPainter>
#include <QAbstractScrollArea>
#include <QPainterPath>
#include <cmath>

#include "application/restaurant/restaurant_browse_rules.h"
#include "application/restaurant/restaurant_list_models.h"
#include "application/restaurant/restaurant_tile_models.h"
#include "ui/widgets/category_folder_tile.h"
#include "ui/widgets/kit_browse_icons.h"
#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_icons.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/painted_text_probe.h"
#include "ui/widgets/product_image_cache.h"

namespace vyk {

namespace {

// ARGB like the other QRgb values here, with the alpha in the top byte. The glow round a selected
// table uses the same yellow at alpha 60.
constexpr QRgb kTileAccent = 0xFFF9D134;

// Border widths come in halves of a pixel; the picture key counts on that when it doubles them.
struct TileColours {
    QRgb fill;
    QRgb border;
    qreal borderWidth;
};

// The status comes from an integer in the model, so a value outside the enum is possible in
// principle and gets the colours of a free table.
TileColours tileColoursOf(TableTileStatus status) {
    switch (status) {
        case TableTileStatus::free: return {0xFF151515, 0x1FFFFFFF, 1};
        case TableTileStatus::busy: return {0xFF4A2421, 0xFF8C3B32, 1.5};
        case TableTileStatus::printed: return {0xFF1E3F28, 0xFF3C7A4F, 1.5};
        case TableTileStatus::reserved: return {0xFF483B12, 0xFF8C7424, 1.5};
    }
    return {0xFF151515, 0x1FFFFFFF, 1};
}

/// The tile's box: the grid gives the tile's own box, less a pixel for the border.
QRectF tileBoxIn(const QStyleOptionViewItem& option) { return QRectF(option.rect).adjusted(1, 1, -1, -1); }

/// What a tile draws past its box (a glow, a focus ring), as the grid allows for it.
constexpr int kTilePictureOverhang = 4;

/// The viewport the tiles are painted on, in the painter's coordinates.
QRect tileViewRect(const QStyleOptionViewItem& option) {
    // An empty rectangle when the option carries no scroll area.
    const auto* view = qobject_cast<const QAbstractScrollArea*>(option.widget);
    return view ? view->viewport()->rect() : QRect();
}

// The item state alone is not enough: the view must hold the keyboard focus too, so the ring goes
// when focus moves to another widget.
bool hasKeyFocusOn(const QStyleOptionViewItem& option) {
    return (option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus();
}

/// Figures of the tiles: digits of one width, so a running time or an amount
/// does not shift as it changes.
QFont tileFontWithTabularDigits(qreal size, QFont::Weight weight) { return kitFiguresFont(size, weight); }

// Measures with the painter's current font, so callers set font and pen first. The text is centred
// vertically here, and align adds only the horizontal side.
void drawElidedLine(QPainter* p, const QRectF& box, const QString& text, Qt::Alignment align) {
    const QFontMetricsF metrics(p->font());
    const QString shown = metrics.elidedText(text, Qt::ElideRight, box.width());
    reportElidedText(*p, box, text, shown);
    p->drawText(box, align | Qt::AlignVCenter, shown);
}

}  // namespace

// ---- tables ----

QSize TableTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return option.rect.isEmpty() ? QSize(112, 76) : option.rect.size();
}

namespace {

/// What a table tile shows, its animation already applied.
struct TableTileLook {
    TableTileStatus status = TableTileStatus::free;
    bool selected = false;
    bool focused = false;
    TileColours colours{};
    /// The colours are those of the tile's state, not a blend on its way there.
    bool steady = true;
    QString name{};
    // This and the third line stay empty for a free table, which shows its name alone.
    QString second{};
    QString third{};
    bool thirdBright = false;
};

// Reads the roles, then replaces the status colours with blended ones if the view has animations.
// Without them the plain colours stand and the look counts as steady.
TableTileLook tableTileLookOf(const QStyleOptionViewItem& option, const QModelIndex& index) {
    TableTileLook look;
    look.status = TableTileStatus(index.data(TableTilesModel::StatusRole).toInt());
    look.selected = index.data(TableTilesModel::SelectedRole).toBool();
    look.focused = hasKeyFocusOn(option);
    look.colours = tileColoursOf(look.status);
    // Only a free table changes its fill when selected; the others keep their status fill and show
    // the selection by frame and glow.
    if (look.selected && look.status == TableTileStatus::free) look.colours.fill = 0xFF2A2614;
    // A change of status or selection blends the colours over 200 ms.
    if (const TileAnimations* animations = TileAnimations::of(option.widget)) {
        const QString id = index.data(TableTilesModel::IdRole).toString();
        // Packs status and selection into one number that the lambda below unpacks: a selected
        // table of status value 2 gives 5, and 5 / 2 = 2, 5 % 2 = 1 give both back.
        const int state = int(look.status) * 2 + (look.selected ? 1 : 0);
        const auto lookColours = [](int state) {
            TileColours c = tileColoursOf(TableTileStatus(state / 2));
            if (state % 2 == 1 && state / 2 == int(TableTileStatus::free)) c.fill = 0xFF2A2614;
            // Here the frame's yellow is part of the state, so a table that is deselected fades
            // from yellow to its status border.
            if (state % 2 == 1) c.border = kTileAccent;
            return c;
        };
        animations->painted(id, state, option.rect);
        const TileColours settled = lookColours(state);
        look.colours.fill = animations->blended(id, state, [&](int state) { return lookColours(state).fill; });
        const QRgb border = animations->blended(id, state, [&](int state) { return lookColours(state).border; });
        // A selected tile is framed in the accent colour whatever this field holds, so its blended
        // border is used only for the steady test.
        if (!look.selected) look.colours.border = border;
        // Both colours must have arrived; a look still on its way must not be stored as the
        // picture of the final state.
        look.steady = look.colours.fill == settled.fill && border == settled.border;
    }
    look.name = index.data(Qt::DisplayRole).toString();
    if (look.status != TableTileStatus::free) {
        look.second = index.data(TableTilesModel::SecondRole).toString();
        look.third = index.data(TableTilesModel::ThirdRole).toString();
        look.thirdBright =
            look.status != TableTileStatus::reserved && index.data(TableTilesModel::ThirdBrightRole).toBool();
    }
    return look;
}

/// Everything the tile's picture depends on besides its size and ground.
QString tableTilePictureKey(const TableTileLook& look) {
    QString key = QStringLiteral("table");
    // One bit for each flag: selected with a bright third line gives 1 + 4 = 5.
    const quint64 flags = quint64(look.selected) | quint64(look.focused) << 1 | quint64(look.thirdBright) << 2;
    // The width is doubled because the cast drops fractions: 1 and 1.5 become 2 and 3 and not both
    // 1.
    for (const quint64 figure : {quint64(look.status), flags, quint64(look.colours.fill), quint64(look.colours.border),
                                 quint64(look.colours.borderWidth * 2)})
        key += u'|' + QString::number(figure, 16);
    // The control character keeps the texts apart, so "1" and "23" do not make the same key as
    // "12" and "3".
    for (const QString* text : {&look.name, &look.second, &look.third}) key += QChar(0x1F) + *text;
    return key;
}

// Paints from back to front: glow, framed card, up to three lines of text, focus ring. It takes
// nothing from the model, so the same look and size give the same picture.
void drawTableTile(QPainter* p, const QRect& rect, const TableTileLook& look) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect).adjusted(1, 1, -1, -1);
    if (look.selected) {
        // A soft glow under the yellow frame.
        p->setPen(QPen(QColor(0xF9, 0xD1, 0x34, 60), 6));
        // The 6 px pen runs 1 px inside the box, so the glow reaches 2 px past the box and 1 px
        // past the tile, within kTilePictureOverhang.
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(box.adjusted(1, 1, -1, -1), 10, 10);
    }
    const qreal border = look.selected ? 2.5 : look.colours.borderWidth;
    p->setPen(QPen(QColor::fromRgba(look.selected ? kTileAccent : look.colours.border), border));
    p->setBrush(QColor::fromRgba(look.colours.fill));
    // A pen is centred on its path. Moving the path in by half the width, 1.25 for a selected
    // tile, puts the outer edge on the box.
    p->drawRoundedRect(box.adjusted(border / 2, border / 2, -border / 2, -border / 2), 10, 10);

    const QRectF inner = box.adjusted(8, 6, -8, -6);
    QFont nameFont = kitFont(15, QFont::DemiBold);
    // A tile 112 wide leaves 94 for the name. One that needs 117.5 at 15 px is set at 12 px, while
    // one that needs 188 would come to 7, stops at 11 and is then cut with an ellipsis.
    const qreal natural = QFontMetricsF(nameFont).horizontalAdvance(look.name);
    // One line, scaled down to fit the width (to a readable floor, then cut).
    if (natural > inner.width() && natural > 0)
        nameFont.setPixelSize(std::max(11, int(std::floor(15 * inner.width() / natural))));
    p->setFont(nameFont);
    const QString shownName = QFontMetricsF(nameFont).elidedText(look.name, Qt::ElideRight, inner.width());
    reportElidedText(*p, inner, look.name, shownName);
    const bool bright = look.status != TableTileStatus::free || look.selected;
    p->setPen(bright ? QColor(Qt::white) : QColor(0x9E, 0x9E, 0x9E));
    // Thirds of the inner height, 62 / 3 or about 20.7 for a 76 px tile. The name keeps the top
    // third even on a free table, so names line up across tiles.
    const qreal line = inner.height() / 3;
    p->drawText(QRectF(inner.left(), inner.top(), inner.width(), line), Qt::AlignLeft | Qt::AlignVCenter, shownName);
    if (look.status != TableTileStatus::free) {
        p->setFont(tileFontWithTabularDigits(13, QFont::DemiBold));
        p->setPen(Qt::white);
        drawElidedLine(p, QRectF(inner.left(), inner.top() + line, inner.width(), line), look.second, Qt::AlignLeft);
        p->setFont(tileFontWithTabularDigits(12, QFont::Normal));
        p->setPen(look.thirdBright ? QColor(Qt::white) : QColor::fromRgba(0xBFFFFFFF));
        drawElidedLine(p, QRectF(inner.left(), inner.top() + 2 * line, inner.width(), line), look.third,
                       Qt::AlignLeft);
    }
    // Grows the box by the pixel it lost, so the ring follows the tile's own edge.
    if (look.focused) drawFocusRing(*p, box.adjusted(-1, -1, 1, 1), 11);
    p->restore();
}

}  // namespace

void TableTileDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const TableTileLook look = tableTileLookOf(option, index);
    const auto draw = [&](QPainter& painter) { drawTableTile(&painter, option.rect, look); };
    // Each frame of a blend has its own colours and so its own key; caching them would store
    // pictures that are hardly used again.
    if (!look.steady) {
        draw(*p);
        return;
    }
    TilePictureCache::paint(*p, option.rect, kTilePictureOverhang, tileViewRect(option), tableTilePictureKey(look),
                            draw);
}

// ---- dishes ----

DishTileDelegate::DishTileDelegate(bool compact, QObject* parent) : QStyledItemDelegate(parent), _compact(compact) {}

// Picture band, gap, two name lines, gap, price and bottom margin: 38 + 6 + 36 + 4 + 18 + 8 = 110
// compact, 136 otherwise. drawDishTile lays the parts out with the same figures, so change both
// together.
int DishTileDelegate::extent(bool compact) {
    const qreal image = compact ? 38 : 64;
    const qreal name = std::ceil(14 * 1.25) * 2;
    const qreal price = std::ceil(15 * 1.2);
    return int(std::ceil(image + 6 + name + 4 + price + 8));
}

QSize DishTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return option.rect.isEmpty() ? QSize(140, extent(_compact)) : option.rect.size();
}

namespace {

/// What a dish tile shows, its animation already applied.
struct DishTileLook {
    // The text of the badge. When it is not empty the tile is lit, so no separate flag is read
    // from the model.
    QString ordered{};
    bool lit = false;
    bool focused = false;
    QRgb fill = 0;
    QRgb border = 0;
    qreal scale = 1.0;
    /// Neither pressed nor on its way between lit and unlit.
    bool steady = true;
    QString name{};
    QString price{};
    bool priceZero = false;
    QPixmap picture{};
    qreal dpr = 1.0;
};

// Takes an int because it is also handed to the animations, which ask for the colour of state 0 or
// 1.
QRgb dishTileFill(int lit) { return lit ? 0xFF232325 : 0xFF1C1C1E; }
QRgb dishTileBorder(int lit) { return lit ? 0x8CFFFFFF : 0x14FFFFFF; }

// Needs the painter only for the pixel ratio of its device, which decides how large a picture to
// ask for.
DishTileLook dishTileLookOf(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index, bool compact) {
    DishTileLook look;
    look.ordered = index.data(DishTilesModel::OrderedRole).toString();
    look.lit = !look.ordered.isEmpty();
    look.focused = hasKeyFocusOn(option);
    look.fill = dishTileFill(look.lit);
    look.border = dishTileBorder(look.lit);
    if (const TileAnimations* animations = TileAnimations::of(option.widget)) {
        // Pressed, the tile shrinks a little; lit or unlit, its colours blend.
        look.scale = animations->pressScale(index);
        const QString id = index.data(DishTilesModel::IdRole).toString();
        animations->painted(id, look.lit ? 1 : 0, option.rect);
        look.fill = animations->blended(id, look.lit ? 1 : 0, dishTileFill);
        look.border = animations->blended(id, look.lit ? 1 : 0, dishTileBorder);
        // A pressed tile is never steady, which is why the scale can be left out of the picture
        // key.
        look.steady =
            look.scale == 1.0 && look.fill == dishTileFill(look.lit) && look.border == dishTileBorder(look.lit);
    }
    look.name = index.data(Qt::DisplayRole).toString();
    look.price = index.data(DishTilesModel::PriceTextRole).toString();
    look.priceZero = index.data(DishTilesModel::PriceZeroRole).toBool();
    look.dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    const QString imageData = index.data(DishTilesModel::ImageDataRole).toString();
    const QRectF box = tileBoxIn(option);
    // The band's size in logical pixels, multiplied by the ratio for the request: a tile 140 wide
    // has a band of 138 x 64, asked for as 276 x 128 at a ratio of 2.
    const QSizeF image(box.width(), compact ? 38 : 64);
    if (!imageData.isEmpty()) look.picture = ProductImageCache::instance().picture(imageData, (image * look.dpr).toSize(), true);
    return look;
}

/// Everything the tile's picture depends on besides its size and ground.
QString dishTilePictureKey(const DishTileLook& look, bool compact) {
    QString key = QStringLiteral("dish");
    const quint64 flags = quint64(look.focused) | quint64(look.priceZero) << 1 | quint64(compact) << 2;
    // The pixmap's cache key differs from picture to picture, so a tile first drawn with the bowl
    // icon is drawn anew once it has an image. The ratio is kept to two decimals, 1.25 as 125.
    for (const quint64 figure : {flags, quint64(look.fill), quint64(look.border), quint64(look.picture.cacheKey()),
                                 quint64(look.dpr * 100)})
        key += u'|' + QString::number(figure, 16);
    for (const QString* text : {&look.ordered, &look.name, &look.price}) key += QChar(0x1F) + *text;
    return key;
}

void drawDishTile(QPainter* p, const QRect& rect, const DishTileLook& look, bool compact) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect).adjusted(1, 1, -1, -1);
    // Scaling works from the origin, so the box's centre is moved there and back; otherwise a
    // pressed tile would slide as well as shrink.
    if (look.scale != 1.0) {
        p->translate(box.center());
        p->scale(look.scale, look.scale);
        p->translate(-box.center());
    }
    p->setPen(QPen(QColor::fromRgba(look.border), look.lit ? 1.5 : 1));
    p->setBrush(QColor::fromRgba(look.fill));
    p->drawRoundedRect(box, 12, 12);
    const qreal imageHeight = compact ? 38 : 64;
    const QRectF image(box.left(), box.top(), box.width(), imageHeight);
    QPainterPath clip;
    clip.addRoundedRect(box, 12, 12);
    // Rounds the top corners of the picture band, which is filled as a plain rectangle.
    p->setClipPath(clip);
    p->fillRect(image, QColor(0x2C, 0x2C, 0x2E));
    const qreal dpr = look.dpr;
    if (!look.picture.isNull()) {
        // The picture covers the band whatever its own size, cropped to it.
        const QSizeF shown = QSizeF(look.picture.size()).scaled(image.size(), Qt::KeepAspectRatioByExpanding);
        p->save();
        // Intersecting keeps the rounded corners; replacing the clip would bring the square ones
        // back.
        p->setClipRect(image, Qt::IntersectClip);
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        // Centred, so what is cut off is shared by both sides: a square picture in a 138 x 64 band
        // is drawn 138 x 138 and loses 37 at the top and 37 at the bottom.
        p->drawPixmap(QRectF(image.center().x() - shown.width() / 2, image.center().y() - shown.height() / 2,
                             shown.width(), shown.height()),
                      look.picture, QRectF(look.picture.rect()));
        p->restore();
    } else {
        const qreal side = imageHeight * 0.7;
        const QPixmap bowl = kitIcon(kProductIconAsset, QSize(int(side), int(side)), dpr);
        p->setOpacity(0.45);
        p->drawPixmap(QPointF(image.center().x() - side / 2, image.center().y() - side / 2), bowl);
        p->setOpacity(1);
    }
    // The focus ring lies outside the rounded box and would be cut by the clip.
    p->setClipping(false);
    if (look.lit) {
        QFont badge = tileFontWithTabularDigits(13, QFont::Bold);
        p->setFont(badge);
        // Text 9 wide would give 21, so the minimum of 24 makes a circle with the radius of 12;
        // text 30 wide gives a pill of 42.
        const qreal width = std::max<qreal>(24, QFontMetricsF(badge).horizontalAdvance(look.ordered) + 12);
        const QRectF pill(image.right() - 5 - width, image.top() + 5, width, 24);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0xF2, 0xF2, 0xF2));
        p->drawRoundedRect(pill, 12, 12);
        p->setPen(QColor(0x1C, 0x1C, 0x1E));
        p->drawText(pill, Qt::AlignCenter, look.ordered);
    }
    const QRectF text = box.adjusted(10, imageHeight + 6, -10, -8);
    QFont nameFont = kitFont(14, QFont::Medium);
    p->setFont(nameFont);
    p->setPen(QColor(0xF2, 0xF2, 0xF2));
    const qreal nameHeight = std::ceil(14 * 1.25) * 2;
    const QString& name = look.name;
    const QFontMetricsF metrics(nameFont);
    // Two lines at most, the second cut with an ellipsis.
    QString first = name, second;
    if (metrics.horizontalAdvance(name) > text.width()) {
        // Shortens the name until it fits, then goes back to the last space. If 12 characters of
        // "Grilled chicken rice" fit, the space at 7 splits it into "Grilled" and "chicken rice".
        // A first word that is too long by itself is split between letters.
        int cut = name.size();
        while (cut > 0 && metrics.horizontalAdvance(name.left(cut)) > text.width()) --cut;
        const int space = name.left(cut).lastIndexOf(QLatin1Char(' '));
        if (space > 0) cut = space;
        first = name.left(cut);
        second = metrics.elidedText(name.mid(cut).trimmed(), Qt::ElideRight, text.width());
        reportElidedText(*p, text, name, second);
    }
    p->drawText(QRectF(text.left(), text.top(), text.width(), nameHeight / 2), Qt::AlignLeft | Qt::AlignVCenter,
                metrics.elidedText(first, Qt::ElideRight, text.width()));
    // A short name leaves this half blank, so the price stands at the same height on each tile.
    if (!second.isEmpty())
        p->drawText(QRectF(text.left(), text.top() + nameHeight / 2, text.width(), nameHeight / 2),
                    Qt::AlignLeft | Qt::AlignVCenter, second);
    p->setFont(tileFontWithTabularDigits(15, QFont::Bold));
    p->setPen(look.priceZero ? QColor(0x6E, 0x6E, 0x73) : QColor(0xD4, 0xD4, 0xD4));
    drawElidedLine(p, QRectF(text.left(), text.top() + nameHeight + 4, text.width(), std::ceil(15 * 1.2)), look.price,
                   Qt::AlignLeft);
    if (look.focused) drawFocusRing(*p, box.adjusted(-1, -1, 1, 1), 13);
    p->restore();
}

}  // namespace

void DishTileDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const DishTileLook look = dishTileLookOf(p, option, index, _compact);
    const auto draw = [&](QPainter& painter) { drawDishTile(&painter, option.rect, look, _compact); };
    // While pressed or changing colour the tile is drawn directly; the key has no place for the
    // scale.
    if (!look.steady) {
        draw(*p);
        return;
    }
    TilePictureCache::paint(*p, option.rect, kTilePictureOverhang, tileViewRect(option),
                            dishTilePictureKey(look, _compact), draw);
}

// ---- products tab ----

int CatalogTileDelegate::extent() { return 90 + categoryFolderNameHeight(); }

QSize CatalogTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return option.rect.isEmpty() ? QSize(140, extent()) : option.rect.size();
}

// Folders go to the shared folder painter and return early, before this painter state is saved. A
// product gets a card with its picture or an icon, a price band over the card's foot and the name
// below.
void CatalogTileDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRectF box = tileBoxIn(option);
    const bool focused = hasKeyFocusOn(option);
    if (index.data(CatalogTilesModel::FolderRole).toBool()) {
        paintCategoryFolderTile(*p, box, index.data(CatalogTilesModel::ImageDataRole).isNull()
                                              ? index.data(Qt::DisplayRole).toString()
                                              : index.data(Qt::DisplayRole).toString(),
                                focused);
        return;
    }
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const qreal nameHeight = categoryFolderNameHeight();
    // Inset 4 px on three sides, with the name's height and 4 px more kept free below.
    const QRectF card(box.left() + 4, box.top() + 4, box.width() - 8, box.height() - nameHeight - 8);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0x2C, 0x2C, 0x2E));
    p->drawRoundedRect(card, 10, 10);
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    const QString imageData = index.data(CatalogTilesModel::ImageDataRole).toString();
    QPixmap picture;
    if (!imageData.isEmpty())
        picture = ProductImageCache::instance().picture(imageData, (card.size() * dpr).toSize(), false);
    if (!picture.isNull()) {
        // The picture was asked for in device pixels; the ratio makes 200 x 160 at 2 draw as 100 x
        // 80. It is set on this local copy, so other holders of the pixmap are not affected.
        picture.setDevicePixelRatio(dpr);
        const QSizeF shown = QSizeF(picture.size()) / dpr;
        p->drawPixmap(QPointF(card.center().x() - shown.width() / 2, card.center().y() - shown.height() / 2), picture);
    } else {
        const qreal side = std::min(card.width(), card.height()) * 0.5;
        p->setOpacity(0.45);
        // Raised 6 px from the centre, as the price band covers the foot of the card.
        p->drawPixmap(QPointF(card.center().x() - side / 2, card.center().y() - side / 2 - 6),
                      kitIcon(kProductIconAsset, QSize(int(side), int(side)), dpr));
        p->setOpacity(1);
    }
    // The price on a dark band at the card's foot.
    const QRectF band(card.left(), card.bottom() - 22, card.width(), 22);
    // No outline is drawn because the pen is still off from the card above.
    p->setBrush(QColor(0, 0, 0, 150));
    p->drawRect(band);
    p->setFont(tileFontWithTabularDigits(13, QFont::Bold));
    p->setPen(QColor(0xF9, 0xD1, 0x34));
    drawElidedLine(p, band.adjusted(6, 0, -6, 0), index.data(CatalogTilesModel::PriceTextRole).toString(),
                   Qt::AlignHCenter);
    p->setFont(kitFont(13, QFont::Medium));
    p->setPen(QColor(0xF0, 0xF0, 0xF0));
    const QString name = index.data(Qt::DisplayRole).toString();
    const QRectF nameBox(box.left() + 4, card.bottom() + 4, box.width() - 8, nameHeight - 4);
    // Cuts the name to the length of two lines less 12 px, since wrapping at words leaves some of
    // the first line unused: a tile 140 wide gives 130 x 2 - 12 = 248.
    const QString shownName = QFontMetricsF(p->font()).elidedText(name, Qt::ElideRight, (box.width() - 8) * 2 - 12);
    reportElidedText(*p, nameBox, name, shownName);
    p->drawText(nameBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, shownName);
    if (focused) drawFocusRing(*p, box.adjusted(1, 1, -1, -1), 10);
    p->restore();
}

// ---- rows ----

BrowseRowDelegate::BrowseRowDelegate(Kind kind, QObject* parent) : QStyledItemDelegate(parent), _kind(kind) {}

QSize BrowseRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), _kind == Kind::product ? 64 : 56);
}

// In a row 300 wide and 64 high from the origin the mark starts at 251, 14, because right() is 299
// and not 300.
QRect BrowseRowDelegate::addMarkRect(const QRect& row) {
    return QRect(row.right() - 48, row.top() + (row.height() - 36) / 2, 36, 36);
}

// Works inwards from both ends: the icon moves left on, the add mark and the price move right
// back, and the text gets what remains between them.
void BrowseRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const bool focused = hasKeyFocusOn(option);
    if (option.state & QStyle::State_MouseOver) p->fillRect(row, QColor(255, 255, 255, 10));
    p->setPen(QColor(255, 255, 255, 28));
    p->drawLine(row.bottomLeft(), row.bottomRight());
    int left = row.left() + 14;
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    if (_kind != Kind::product) {
        const QString icon = _kind == Kind::group ? kFolderIconAsset : kPersonIconAsset;
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0x3A, 0x3A, 0x3C));
        p->drawEllipse(QRectF(left, row.center().y() - 17, 34, 34));
        p->drawPixmap(QPointF(left + 7, row.center().y() - 10), kitIcon(icon, QSize(20, 20), dpr));
        // Past the 34 px circle and a 12 px gap.
        left += 46;
    }
    int right = row.right() - 14;
    if (_kind == Kind::product) {
        const QRect mark = addMarkRect(row);
        p->drawPixmap(mark.adjusted(4, 4, -4, -4).topLeft(), kitIcon(kAddCircleIconAsset, QSize(28, 28), dpr));
        right = mark.left() - 10;
        p->setFont(tileFontWithTabularDigits(15, QFont::Bold));
        p->setPen(QColor(0xD4, 0xD4, 0xD4));
        const QString price = index.data(ProductRowsModel::PriceTextRole).toString();
        // The price is measured before the name and is never shortened; the name gives way
        // instead. The 4 px extra keep its edges from being cut.
        const int priceWidth = QFontMetrics(p->font()).horizontalAdvance(price) + 4;
        p->drawText(QRect(right - priceWidth, row.top(), priceWidth, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                    price);
        // With a row 400 wide the mark starts at 351 and right at 341; a price width of 60 and the
        // gap of 12 leave 269, so the text runs from 14 to 269.
        right -= priceWidth + 12;
    }
    // The minimum of 10 keeps the width positive when a long price fills a narrow row.
    const QRectF text(left, row.top() + 6, std::max(10, right - left), row.height() - 12);
    const bool twoLines = _kind != Kind::group;
    p->setFont(kitFont(15, QFont::DemiBold));
    p->setPen(QColor(0xF2, 0xF2, 0xF2));
    drawElidedLine(p, QRectF(text.left(), text.top(), text.width(), twoLines ? text.height() / 2 : text.height()),
                   index.data(Qt::DisplayRole).toString(), Qt::AlignLeft);
    if (twoLines) {
        p->setFont(kitFont(12));
        QString sub = _kind == Kind::product ? index.data(ProductRowsModel::CategoryRole).toString()
                                             : index.data(CustomerRowsModel::SubtitleRole).toString();
        QRectF subBox(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2);
        p->setPen(QColor(0x9E, 0x9E, 0x9E));
        if (_kind == Kind::product) {
            const QString stock = index.data(ProductRowsModel::StockTextRole).toString();
            const QFontMetricsF metrics(p->font());
            // The category takes its own width but at most 60 percent, so the stock keeps its
            // place: of 255 px it gets up to 153, and 90 remain after the 12 px gap.
            const qreal subWidth = std::min(subBox.width() * 0.6, metrics.horizontalAdvance(sub) + 2);
            drawElidedLine(p, QRectF(subBox.left(), subBox.top(), subWidth, subBox.height()), sub, Qt::AlignLeft);
            if (!stock.isEmpty()) {
                p->setPen(index.data(ProductRowsModel::StockLowRole).toBool() ? QColor(0x9F, 0x3B, 0x19)
                                                                                : QColor(255, 255, 255, 150));
                drawElidedLine(p, QRectF(subBox.left() + subWidth + 12, subBox.top(), subBox.width() - subWidth - 12,
                                         subBox.height()),
                               stock, Qt::AlignLeft);
            }
        } else {
            drawElidedLine(p, subBox, sub, Qt::AlignLeft);
        }
    }
    // Drawn inside the row, so it does not run over the neighbouring rows.
    if (focused) drawFocusRing(*p, QRectF(row).adjusted(2, 2, -2, -2), 6);
    p->restore();
}

}  // namespace vyk
