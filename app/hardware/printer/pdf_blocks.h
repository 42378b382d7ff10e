#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <Qt>
#include <memory>
#include <vector>

class QFont;
class QPainter;
class QRectF;

namespace vyk {

/// How PDF text looks, in points (one painter unit is one point).
struct PdfTextStyle {
    double size = 10;
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;

    PdfTextStyle withSize(double value) const {
        PdfTextStyle copy = *this;
        copy.size = value;
        return copy;
    }
    PdfTextStyle withBold(bool value = true) const {
        PdfTextStyle copy = *this;
        copy.bold = value;
        return copy;
    }
    PdfTextStyle withColor(QColor value) const {
        PdfTextStyle copy = *this;
        copy.color = value;
        return copy;
    }
    /// The document family (Roboto) at this size, weight and slant.
    QFont font() const;
};

/// One piece of a PDF page: measured at a width with the painter that will
/// draw it (its device decides the font metrics), then painted into a
/// rectangle of that width. Blocks never break across pages.
class PdfBlock {
public:
    virtual ~PdfBlock() = default;
    virtual double heightFor(QPainter& painter, double width) const = 0;
    virtual void paint(QPainter& painter, const QRectF& rect) const = 0;
};

using PdfBlockPtr = std::shared_ptr<const PdfBlock>;

/// A run of text in its own style; runs of one PdfText flow on together.
struct PdfSpan {
    QString text;
    PdfTextStyle style;
};

/// Text wrapped at word boundaries over as many lines as it needs.
class PdfText final : public PdfBlock {
public:
    PdfText(QString text, PdfTextStyle style = {}, Qt::Alignment align = Qt::AlignLeft);
    PdfText(QList<PdfSpan> spans, Qt::Alignment align = Qt::AlignLeft);
    ~PdfText() override;

    double heightFor(QPainter& painter, double width) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    struct Laid;
    const Laid& laidOut(QPainter& painter, double width) const;

    QList<PdfSpan> _spans;
    Qt::Alignment _align;
    mutable std::unique_ptr<Laid> _laid;  // the layout of the last width asked
};

/// Blank space of a fixed height.
class PdfSpace final : public PdfBlock {
public:
    explicit PdfSpace(double height) : _height(height) {}
    double heightFor(QPainter&, double) const override { return _height; }
    void paint(QPainter&, const QRectF&) const override {}

private:
    double _height;
};

/// Blocks one under the other, kept together on one page.
class PdfColumn final : public PdfBlock {
public:
    explicit PdfColumn(std::vector<PdfBlockPtr> children = {}) : _children(std::move(children)) {}
    PdfColumn& add(PdfBlockPtr child);

    double heightFor(QPainter& painter, double width) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    std::vector<PdfBlockPtr> _children;
};

/// Blocks side by side, top-aligned: fixed widths first, the rest shared in
/// proportion to the weights, `gap` points between cells.
class PdfRow final : public PdfBlock {
public:
    struct Cell {
        PdfBlockPtr block;       ///< null: blank
        double weight = 1;       ///< share of the width left after fixed cells
        double fixedWidth = -1;  ///< 0 or more: exactly this many points
    };
    static Cell weighted(PdfBlockPtr block, double weight = 1) { return Cell{std::move(block), weight, -1}; }
    static Cell fixed(double width, PdfBlockPtr block) { return Cell{std::move(block), 0, width}; }

    explicit PdfRow(std::vector<Cell> cells, double gap = 0) : _cells(std::move(cells)), _gap(gap) {}

    double heightFor(QPainter& painter, double width) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    std::vector<double> widthsFor(double width) const;

    std::vector<Cell> _cells;
    double _gap;
};

/// Which sides of a box carry a line.
struct PdfBoxSides {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
};

/// Padding around a block, with frame lines on some of its sides.
class PdfBox final : public PdfBlock {
public:
    using Sides = PdfBoxSides;
    PdfBox(PdfBlockPtr child, double padX, double padY, Sides lines = Sides(), double lineWidth = 0.5,
           QColor lineColor = QColor(0x9E, 0x9E, 0x9E));

    double heightFor(QPainter& painter, double width) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    PdfBlockPtr _child;
    double _padX;
    double _padY;
    Sides _lines;
    double _lineWidth;
    QColor _lineColor;
};

/// The columns and lines shared by the rows of one table.
struct PdfTableGrid {
    std::vector<double> weights;      ///< relative widths; fixed ones below win
    std::vector<double> fixedWidths;  ///< per column, below 0: weighted
    double padX = 4;
    double padY = 3;
    double lineWidth = 1;
    QColor lineColor = QColor(0x9E, 0x9E, 0x9E);
};

/// One row of a framed table: cells of relative widths, each with its insets,
/// a grid line around and between them, an optional background. Every row is
/// its own block so a page break can fall between rows.
class PdfTableRow final : public PdfBlock {
public:
    using Grid = PdfTableGrid;
    PdfTableRow(std::shared_ptr<const Grid> grid, std::vector<PdfBlockPtr> cells, QColor background = Qt::transparent);

    double heightFor(QPainter& painter, double width) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    std::vector<double> widthsFor(double width) const;

    std::shared_ptr<const Grid> _grid;
    std::vector<PdfBlockPtr> _cells;
    QColor _background;
};

/// An image fitted whole (aspect kept) into a box, centred.
class PdfImage final : public PdfBlock {
public:
    PdfImage(QImage image, double boxWidth, double boxHeight);
    double heightFor(QPainter& painter, double width) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    QSizeF fitted(double width) const;

    QImage _image;
    double _boxWidth;
    double _boxHeight;
};

/// A QR code of the bytes as vector squares, `side` points, centred.
class PdfQr final : public PdfBlock {
public:
    PdfQr(QByteArray data, double side) : _data(std::move(data)), _side(side) {}
    double heightFor(QPainter&, double) const override { return _side; }
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    QByteArray _data;
    double _side;
};

/// A text as Code 128 vector bars filling a box, centred, no human-readable line.
class PdfBarcode final : public PdfBlock {
public:
    PdfBarcode(QString text, double boxWidth, double boxHeight)
        : _text(std::move(text)), _boxWidth(boxWidth), _boxHeight(boxHeight) {}
    double heightFor(QPainter&, double) const override { return _boxHeight; }
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    QString _text;
    double _boxWidth;
    double _boxHeight;
};

}  // namespace vyk
