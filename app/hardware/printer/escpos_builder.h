#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <initializer_list>

namespace vyk {

/// Appends ESC/POS commands to one byte buffer, in call order. Every document
/// starts with the initialisation sequence (ESC @, code table 94). Nothing of
/// alignment or size is tracked: callers switch them with the raw sequences.
class EscPosBuilder {
public:
    EscPosBuilder();

    /// The text in the printer's Vietnamese code table; no line feed.
    EscPosBuilder& text(const QString& text);
    /// `text` (when not empty), then LF.
    EscPosBuilder& line(const QString& text = {});
    /// Left text, spaces to fill `width` characters (at least one), right text, LF.
    /// Lengths count UTF-16 code units of the text before encoding.
    EscPosBuilder& row(const QString& left, const QString& right, int width);
    /// `count` line feeds; nothing for 0 or less.
    EscPosBuilder& feed(int count = 1);
    /// Five line feeds, then ESC i.
    EscPosBuilder& cut();
    /// Cash-drawer kick (ESC p 0 50 250).
    EscPosBuilder& openDrawer();
    EscPosBuilder& buzzer();
    /// A packed 1-bit raster (rows of (width + 7) / 8 bytes, MSB leftmost,
    /// 1 = black) as GS v 0 bands of at most 255 rows. A raster shorter than
    /// `heightRows` announces is padded with white rows: the printer reads
    /// exactly what the header announces, so missing bytes would swallow the
    /// commands that follow.
    EscPosBuilder& imageRaster(QByteArrayView raster, int widthDots, int heightRows);
    /// Model 2 QR, module size `moduleSize`, level M, of an ASCII payload.
    EscPosBuilder& qrCode(const QString& payload, int moduleSize);

    /// Raw sequences of the text documents.
    EscPosBuilder& alignLeft() { return _add({27, 97, 0}); }
    EscPosBuilder& alignCenter() { return _add({27, 97, 1}); }
    EscPosBuilder& sizeNormal() { return _add({29, 33, 0}); }
    /// Double height, normal width; close with sizeNormal().
    EscPosBuilder& sizeTall() { return _add({29, 33, 1}); }

    /// Appends bytes unchanged.
    EscPosBuilder& _add(std::initializer_list<std::uint8_t> bytes);

    /// A copy of the bytes so far; the builder can go on.
    QByteArray build() const { return _bytes; }

    /// The printer's Vietnamese encoding: toned letters as base byte + tone
    /// byte, the table's letters and punctuation replaced, other code units up
    /// to 255 unchanged, everything else dropped.
    static QByteArray _encodeVietnamese(const QString& text);

private:
    QByteArray _bytes;
};

}  // namespace vyk
