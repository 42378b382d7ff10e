#pragma once

#include <QImage>
#include <QString>
#include <Qt>
#include <memory>
#include <optional>
#include <vector>

#include "hardware/printer/receipt_block.h"

class QFont;
class QPaintDevice;

namespace vyk {

/// The bundled family that stands in for a template's font family: serif
/// families print in DejaVu Serif, "Courier New" in DejaVu Sans Mono, every
/// other family in Inter. Never what the machine happens to have installed.
QString designedFontFamily(const QString& templateFamily);

/// The device designed receipts are measured and painted at: 72 dots per
/// inch, so a point is a pixel and the screen's DPI never changes a receipt.
const QPaintDevice* designedTextDevice();

/// How one designed line looks, in receipt pixels (sizes may be fractional).
struct DesignedTextStyle {
    QString family = QStringLiteral("Inter");  ///< a bundled family
    double pixelSize = 23;
    bool semiBold = false;
    bool italic = false;
    bool underline = false;
    /// AlignLeft, AlignHCenter, AlignRight or AlignJustify.
    Qt::Alignment align = Qt::AlignLeft;

    DesignedTextStyle aligned(Qt::Alignment value) const {
        DesignedTextStyle copy = *this;
        copy.align = value;
        return copy;
    }
    /// The font at designedTextDevice()'s resolution.
    QFont font() const;
};

/// Text in black wrapped to the width (line breaks kept), aligned or justified.
class DesignedParagraph final : public ReceiptBlock {
public:
    DesignedParagraph(QString text, DesignedTextStyle style);
    ~DesignedParagraph() override;

    int heightFor(int width) const override;
    void paint(QPainter& painter, const QRect& rect) const override;

    const QString& text() const { return _text; }
    const DesignedTextStyle& style() const { return _style; }

private:
    struct Laid;
    const Laid& laidOut(int width) const;

    QString _text;
    DesignedTextStyle _style;
    mutable std::unique_ptr<Laid> _laid;  // the layout of the last width asked
};

/// One cell of a designed table: how many columns it spans and what it holds.
struct DesignedCell {
    int span = 1;
    ReceiptBlockPtr content;
};
using DesignedTableRow = std::vector<DesignedCell>;

/// Rows of cells on weighted columns. Cells are placed from column 0 and
/// span whole columns; a cell that starts past the last column is dropped
/// with all after it; a cell whose box has no width stays empty. Contents sit
/// inside an inner margin on all four sides; a row is as tall as its
/// tallest cell, cells aligned at their tops.
class DesignedTable final : public ReceiptBlock {
public:
    /// A placed cell: its index in the row and its box's edges in pixels.
    struct Box {
        std::size_t cell = 0;
        double left = 0;
        double right = 0;
    };

    DesignedTable(std::vector<double> weights, std::vector<DesignedTableRow> rows, double padding = 0);

    /// b₀ = 0, bₖ = width × (w₀ + … + wₖ₋₁) ÷ Σw; all 0 when Σw is 0.
    static std::vector<double> boundaries(const std::vector<double>& weights, double width);
    /// The boxes of a row of cells with these spans.
    static std::vector<Box> placeRow(const std::vector<int>& spans, const std::vector<double>& bounds);

    int heightFor(int width) const override;
    void paint(QPainter& painter, const QRect& rect) const override;

    const std::vector<double>& weights() const { return _weights; }
    const std::vector<DesignedTableRow>& rows() const { return _rows; }
    double padding() const { return _padding; }

private:
    std::vector<Box> boxesOf(const DesignedTableRow& row, int width) const;
    int rowHeight(const DesignedTableRow& row, int width) const;

    std::vector<double> _weights;
    std::vector<DesignedTableRow> _rows;
    double _padding;
};

/// The store logo in a square at the left: an image fitted inside, else a
/// framed label (designer preview), else blank paper.
class DesignedLogo final : public ReceiptBlock {
public:
    DesignedLogo(std::optional<QImage> image, std::optional<QString> framedLabel, double side);

    int heightFor(int width) const override;
    void paint(QPainter& painter, const QRect& rect) const override;

    bool hasImage() const { return _image.has_value(); }
    bool isFramed() const { return _label.has_value(); }

private:
    std::optional<QImage> _image;
    std::optional<QString> _label;
    double _side;
};

}  // namespace vyk
