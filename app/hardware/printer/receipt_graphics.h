#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "hardware/printer/receipt_block.h"

namespace vyk {

/// An image fitted inside a box (scaled up or down, aspect kept), centred.
class ReceiptImage final : public ReceiptBlock {
public:
    ReceiptImage(QImage image, QSize box);
    int heightFor(int width) const override;
    void paint(QPainter& painter, const QRect& rect) const override;

private:
    QSize fittedSize(int width) const;

    QImage _image;
    QSize _box;
};

/// A QR code of ASCII data as a square of `side` pixels without a quiet
/// zone, centred. Modules snap to whole pixels so every edge is sharp.
class ReceiptQr final : public ReceiptBlock {
public:
    ReceiptQr(QByteArray data, int side);
    int heightFor(int) const override { return _side; }
    void paint(QPainter& painter, const QRect& rect) const override;

private:
    QByteArray _data;
    int _side;
};

/// A text as Code 128 bars in a box, centred. Bars are whole pixels wide
/// (the widest module that fits) so a scanner reads them off thermal paper;
/// text Code 128 cannot carry gets the fallback pattern, logged.
class ReceiptBarcode final : public ReceiptBlock {
public:
    ReceiptBarcode(QString text, QSize box) : _text(std::move(text)), _box(box) {}
    int heightFor(int) const override { return _box.height(); }
    void paint(QPainter& painter, const QRect& rect) const override;

private:
    QString _text;
    QSize _box;
};

}  // namespace vyk
