#pragma once

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace vyk {

/// Paints a product tile's picture (scaled to fit whole, or the empty frame)
/// with the caption band over its bottom edge. Views paint tiles with it
/// directly, without a widget per product; `textScale` is the sale text scale.
void paintProductTile(QPainter& painter, const QRectF& box, const QString& image, const QString& caption,
                      double textScale);

/// Paints a picture covering `box` (cropped to its proportions); false when
/// there is none, so the caller shows its fallback.
bool paintProductPhoto(QPainter& painter, const QRectF& box, const QString& image);

/// Paints a tile's name row: 5 px above, the name centred on at most two
/// lines with an ellipsis, white 14 px under `textScale`.
void paintProductTileName(QPainter& painter, const QRectF& box, const QString& name, double textScale);

/// Base of the tile widgets: redraws when its picture arrives or the open
/// product image store changes.
class ProductPictureWidget : public QWidget {
    Q_OBJECT
public:
    explicit ProductPictureWidget(const QString& image, QWidget* parent = nullptr);
    const QString& image() const { return _image; }

protected:
    virtual void pictureChanged() { update(); }

private:
    QString _image;
};

/// A product tile: picture and price band.
class ProductTileImage : public ProductPictureWidget {
    Q_OBJECT
public:
    ProductTileImage(const QString& image, const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _caption;
};

/// A dish tile's picture filling its box, or the fallback without one.
class ProductPhoto : public ProductPictureWidget {
    Q_OBJECT
public:
    ProductPhoto(const QString& image, QWidget* fallback, QWidget* parent = nullptr);
    QWidget* fallback() const { return _fallback; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void pictureChanged() override;

private:
    QPointer<QWidget> _fallback;
};

/// The two-line name row under a tile.
class ProductTileName : public QWidget {
    Q_OBJECT
public:
    explicit ProductTileName(const QString& name, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _name;
};

}  // namespace vyk
