#include "ui/widgets/product_tile.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "data/images/product_image_store.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/product_image_cache.h"
#include "ui/widgets/sale_text_scale.h"

namespace vyk {

namespace {
QSize deviceSize(const QPainter& painter, const QRectF& box) {
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    return QSize(qCeil(box.width() * dpr), qCeil(box.height() * dpr));
}

void paintEmptyFrame(QPainter& painter, const QRectF& box) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(0xFF8C8C8C), 1));
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.restore();
}
}  // namespace

void paintProductTile(QPainter& painter, const QRectF& box, const QString& image, const QString& caption,
                      double textScale) {
    const QPixmap picture = ProductImageCache::instance().picture(image, deviceSize(painter, box));
    if (picture.isNull()) {
        paintEmptyFrame(painter, box);
    } else {
        const QSizeF shown = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.left() + (box.width() - shown.width()) / 2,
                            box.top() + (box.height() - shown.height()) / 2, shown.width(), shown.height());
        painter.drawPixmap(target, picture, QRectF(picture.rect()));
    }
    const QFont font = kitFont(14 * textScale, QFont::Medium);
    const qreal bandHeight = qMax<qreal>(20, std::ceil(QFontMetricsF(font).height() + 4));
    const QRectF band(box.left(), box.bottom() - bandHeight, box.width(), bandHeight);
    painter.fillRect(band, QColor(0, 0, 0, 128));
    painter.setFont(font);
    painter.setPen(Qt::white);
    drawTabularText(painter, band.adjusted(4, 0, -4, 0), Qt::AlignHCenter, caption);
}

bool paintProductPhoto(QPainter& painter, const QRectF& box, const QString& image) {
    const QPixmap picture = ProductImageCache::instance().picture(image, deviceSize(painter, box), true);
    if (picture.isNull()) return false;
    // Cover: crop the middle of the picture to the box's proportions.
    const QSizeF source = box.size().scaled(QSizeF(picture.size()), Qt::KeepAspectRatio);
    const QRectF from((picture.width() - source.width()) / 2, (picture.height() - source.height()) / 2, source.width(),
                      source.height());
    painter.drawPixmap(box, picture, from);
    return true;
}

void paintProductTileName(QPainter& painter, const QRectF& box, const QString& name, double textScale) {
    const QFont font = kitFont(14 * textScale);
    const QRectF area = box.adjusted(4, 5, -4, 0);
    QTextLayout layout(name, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < 2; line = layout.createLine()) {
        line.setLineWidth(area.width());
        lines << line;
    }
    layout.endLayout();
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QFontMetricsF metrics(font);
    qreal y = area.top();
    for (int i = 0; i < lines.size(); ++i) {
        QString text = name.mid(lines[i].textStart(), lines[i].textLength()).trimmed();
        if (i == 1 && lines[i].textStart() + lines[i].textLength() < name.size())
            text = metrics.elidedText(name.mid(lines[i].textStart()).trimmed(), Qt::ElideRight, area.width());
        painter.drawText(QRectF(area.left(), y, area.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop, text);
        y += metrics.height();
    }
}

ProductPictureWidget::ProductPictureWidget(const QString& image, QWidget* parent) : QWidget(parent), _image(image) {
    if (ProductImageCache::isHttpUrl(_image)) {
        // Only the tile that asked redraws when its address settles.
        connect(&ProductImageCache::instance(), &ProductImageCache::addressSettled, this, [this](const QString& url) {
            if (url == _image) pictureChanged();
        });
        if (ProductImageStore* store = ProductImageStore::open())
            connect(store, &ProductImageStore::changed, this, [this] { pictureChanged(); });
    }
}

ProductTileImage::ProductTileImage(const QString& image, const QString& caption, QWidget* parent)
    : ProductPictureWidget(image, parent), _caption(caption) {
    setMinimumSize(60, 60);
}

void ProductTileImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintProductTile(painter, QRectF(rect()), image(), _caption, saleTextScaler(this));
}

ProductPhoto::ProductPhoto(const QString& image, QWidget* fallback, QWidget* parent)
    : ProductPictureWidget(image, parent), _fallback(fallback) {
    if (_fallback) _fallback->setParent(this);
    pictureChanged();
}

void ProductPhoto::pictureChanged() {
    if (_fallback) {
        const QSize pixels = (size().isEmpty() ? QSize(64, 64) : size()) * devicePixelRatioF();
        const bool has = !image().isEmpty() && !ProductImageCache::instance().picture(image(), pixels, true).isNull();
        _fallback->setVisible(!has);
    }
    update();
}

void ProductPhoto::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_fallback) _fallback->setGeometry(rect());
    pictureChanged();
}

void ProductPhoto::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintProductPhoto(painter, QRectF(rect()), image());
}

ProductTileName::ProductTileName(const QString& name, QWidget* parent) : QWidget(parent), _name(name) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(productTileNameRowHeight(this)));
}

QSize ProductTileName::sizeHint() const {
    return QSize(120, int(productTileNameRowHeight(this)));
}

void ProductTileName::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintProductTileName(painter, QRectF(rect()), _name, saleTextScaler(this));
}

}  // namespace vyk
