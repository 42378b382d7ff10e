#pragma once

// Reads ESC/POS bytes back as a printer would: raster bands become one
// image, text commands a grid of lines with their alignment and size, and
// every other command an event, so tests can say what would come out.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace vyk::test {

struct DecodedTextLine {
    QString text;
    int align = 0;  ///< 0 left, 1 centre, 2 right (ESC a)
    bool tall = false;
};

struct DecodedQr {
    QByteArray payload;
    int moduleSize = 0;
    bool printed = false;
};

struct DecodedEscPos {
    /// Commands in order: "init", "codetable 94", "align 1", "size 1", "lf",
    /// "raster 576x255", "qr", "cut", "drawer", "buzzer"; text runs as "text".
    QStringList events;
    /// Raster bands stacked top to bottom (white where no dot); null when none.
    QImage raster;
    /// Text as printed, one entry per LF, in the printer's character set
    /// decoded back to Unicode.
    QList<DecodedTextLine> lines;
    QList<DecodedQr> qrCodes;
    int cuts = 0;
    int drawerKicks = 0;
    /// Bytes the decoder did not understand, or a command cut short; empty when clean.
    QString error;

    /// The text lines alone.
    QStringList textLines() const;
    /// The text laid out as on paper: each line aligned in `columns` characters
    /// (a tall line takes two rows, its second row "").
    QStringList grid(int columns) const;
};

DecodedEscPos decodeEscPos(const QByteArray& bytes);

/// Saves an image under build/<preset>/receipts/<name>.png for review and
/// returns the path.
QString saveReceiptPng(const QImage& image, const QString& name);

/// The image as PNG bytes (logos handed to the printing code).
QByteArray pngBytes(const QImage& image);

}  // namespace vyk::test
