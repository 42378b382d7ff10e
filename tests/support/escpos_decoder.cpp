/*
 * Walks the byte stream with one index and keeps the alignment, the height and the unfinished text
 * as state between commands. A line feed turns the gathered text into a line stamped with that
 * state, and most other commands are logged as events. Text bytes go back to Unicode through a
 * table made by running the encoder itself, so the two cannot drift apart. Raster bands are
 * collected on the way and painted into one image at the end. The first unknown or cut command
 * stops the walk, and what was decoded before it is still returned.
 */
#include "support/escpos_decoder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>

#include "hardware/printer/escpos_builder.h"

namespace vyk::test {

namespace {

/// Byte sequences of the printer's Vietnamese code table back to Unicode,
/// built from the encoder itself.
struct CodeTable {
    QHash<QByteArray, QChar> pairs;  // base byte + tone byte
    QHash<uchar, QChar> singles;

    // Code units are tried in ascending order and the first to yield a byte sequence keeps it, so
    // the lowest one wins where several encode alike. The bound 0x2000 takes in the precomposed
    // Vietnamese letters at U+1EA0 to U+1EF9.
    CodeTable() {
        for (char16_t unit = 1; unit < 0x2000; ++unit) {
            const QByteArray bytes = EscPosBuilder::_encodeVietnamese(QString(QChar(unit)));
            if (bytes.size() == 1 && !singles.contains(static_cast<uchar>(bytes[0]))) {
                singles.insert(static_cast<uchar>(bytes[0]), QChar(unit));
            } else if (bytes.size() == 2 && !pairs.contains(bytes)) {
                pairs.insert(bytes, QChar(unit));
            }
        }
        // Plain bytes keep their own meaning first.
        for (int byte = 32; byte < 127; ++byte) singles.insert(static_cast<uchar>(byte), QChar(byte));
    }
};

const CodeTable& codeTable() {
    // Built on the first call and then shared, as filling it runs the encoder over 8191
    // characters.
    static const CodeTable table;
    return table;
}

// A match only makes a pair possible: the decoder must also find both bytes in `pairs`, or it
// reads the first one alone.
bool isToneByte(uchar byte) {
    return byte == 204 || byte == 203 || byte == 222 || byte == 206 || byte == 217;
}

}  // namespace

QStringList DecodedEscPos::textLines() const {
    QStringList result;
    for (const DecodedTextLine& line : lines) result << line.text;
    return result;
}

QStringList DecodedEscPos::grid(int columns) const {
    QStringList rows;
    for (const DecodedTextLine& line : lines) {
        QString text = line.text;
        // A line longer than `columns` gets no padding and is not cut. With 32 columns a centred
        // text of 5 characters has 27 free, so 13 spaces go in front.
        const qsizetype free = std::max<qsizetype>(0, columns - text.size());
        if (line.align == 1) text = QString(free / 2, u' ') + text;
        if (line.align == 2) text = QString(free, u' ') + text;
        rows << text;
        if (line.tall) rows << QString();
    }
    return rows;
}

DecodedEscPos decodeEscPos(const QByteArray& bytes) {
    DecodedEscPos out;
    int align = 0;
    bool tall = false;
    QString current;
    bool textRun = false;
    QList<QImage> bands;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    // Checks that `count` bytes from the start of the command are there, and records the error if
    // not. It has to come before any read past the command's first byte.
    const auto need = [&](qsizetype count) {
        if (i + count <= size) return true;
        out.error = QStringLiteral("command cut short at byte %1").arg(i);
        return false;
    };
    // Makes the next text byte log a new "text" event. `current` is kept, so text on both sides of
    // a command still joins into one line.
    const auto endText = [&] { textRun = false; };

    // `i` stands on the first byte not yet consumed; each branch moves it past a whole command or
    // ends the walk.
    while (i < size && out.error.isEmpty()) {
        const uchar byte = data[i];
        if (byte == 10) {
            // The line takes the alignment and height in force at the line feed, not those at its
            // first character.
            out.lines.append({current, align, tall});
            current.clear();
            out.events << QStringLiteral("lf");
            endText();
            ++i;
        } else if (byte == 27) {
            if (!need(2)) break;
            const uchar command = data[i + 1];
            endText();
            if (command == 64) {
                out.events << QStringLiteral("init");
                align = 0;
                tall = false;
                i += 2;
            } else if (command == 116 && need(3)) {
                out.events << QStringLiteral("codetable %1").arg(data[i + 2]);
                i += 3;
            } else if (command == 97 && need(3)) {
                // Kept as received; grid() pads for 1 and 2 only, so other values come out at the
                // left.
                align = data[i + 2];
                out.events << QStringLiteral("align %1").arg(align);
                i += 3;
            } else if (command == 105) {
                out.events << QStringLiteral("cut");
                ++out.cuts;
                i += 2;
            } else if (command == 112 && need(5)) {
                out.events << QStringLiteral("drawer");
                ++out.drawerKicks;
                i += 5;
            } else if (command == 66 && need(4)) {
                out.events << QStringLiteral("buzzer");
                i += 4;
            } else if (out.error.isEmpty()) {
                // A known command that was cut short also falls through to here, and its message
                // must not be replaced by this one.
                out.error = QStringLiteral("unknown ESC %1 at byte %2").arg(command).arg(i);
            }
        } else if (byte == 29) {
            if (!need(2)) break;
            const uchar command = data[i + 1];
            endText();
            if (command == 33 && need(3)) {
                // The low four bits hold the height factor less one, the high four the width. 0x11
                // is tall, while 0x10 is only wide and is not.
                tall = (data[i + 2] & 0x0F) != 0;
                out.events << QStringLiteral("size %1").arg(data[i + 2]);
                i += 3;
            } else if (command == 118 && need(8)) {
                // Both sizes are little-endian, and the width counts bytes of 8 dots. 72 bytes by
                // 255 rows is a 576x255 band, 18368 bytes long with its 8-byte header.
                const int bytesPerRow = data[i + 4] | (data[i + 5] << 8);
                const int rows = data[i + 6] | (data[i + 7] << 8);
                if (!need(8 + static_cast<qsizetype>(bytesPerRow) * rows)) break;
                QImage band(bytesPerRow * 8, rows, QImage::Format_Mono);
                band.setColor(0, qRgb(255, 255, 255));
                band.setColor(1, qRgb(0, 0, 0));
                for (int y = 0; y < rows; ++y) {
                    // Copied row by row because QImage pads scan lines to 4 bytes: a row of 9
                    // bytes takes 12 in the image.
                    memcpy(band.scanLine(y), data + i + 8 + static_cast<qsizetype>(y) * bytesPerRow, bytesPerRow);
                }
                bands << band;
                out.events << QStringLiteral("raster %1x%2").arg(bytesPerRow * 8).arg(rows);
                i += 8 + static_cast<qsizetype>(bytesPerRow) * rows;
            } else if (command == 40 && need(5) && data[i + 2] == 107) {
                // The length counts what follows its own two bytes. For the data function that is
                // three bytes and then the payload, so "HELLO" gives 8 and the payload is length -
                // 3 = 5.
                const int length = data[i + 3] | (data[i + 4] << 8);
                if (!need(5 + length) || length < 2) break;
                const uchar function = data[i + 6];
                if (function == 67) {
                    // Setting the module size starts a new code; the data and print functions
                    // below then act on the last one in the list.
                    out.qrCodes.append({QByteArray(), data[i + 7], false});
                } else if (function == 80) {
                    if (out.qrCodes.isEmpty()) out.qrCodes.append(DecodedQr{});
                    out.qrCodes.last().payload = QByteArray(reinterpret_cast<const char*>(data + i + 8), length - 3);
                } else if (function == 81) {
                    if (!out.qrCodes.isEmpty()) out.qrCodes.last().printed = true;
                    out.events << QStringLiteral("qr");
                }
                i += 5 + length;
            } else if (out.error.isEmpty()) {
                out.error = QStringLiteral("unknown GS %1 at byte %2").arg(command).arg(i);
            }
        } else {
            const CodeTable& table = codeTable();
            if (i + 1 < size && isToneByte(data[i + 1])) {
                const QByteArray pair(reinterpret_cast<const char*>(data + i), 2);
                if (auto found = table.pairs.constFind(pair); found != table.pairs.constEnd()) {
                    current.append(*found);
                    i += 2;
                    if (!textRun) out.events << QStringLiteral("text");
                    textRun = true;
                    continue;
                }
            }
            // A byte the encoder never yields alone becomes the character of the same number, so
            // it stays visible in the text.
            current.append(table.singles.value(byte, QChar(byte)));
            if (!textRun) out.events << QStringLiteral("text");
            textRun = true;
            ++i;
        }
    }
    // Text without a closing line feed still counts as a line.
    if (!current.isEmpty()) out.lines.append({current, align, tall});

    if (!bands.isEmpty()) {
        int width = 0;
        int height = 0;
        for (const QImage& band : bands) {
            // The widest band sets the width; narrower ones sit at the left with white beside
            // them.
            width = std::max(width, band.width());
            height += band.height();
        }
        out.raster = QImage(width, height, QImage::Format_RGB32);
        out.raster.fill(Qt::white);
        QPainter painter(&out.raster);
        int y = 0;
        for (const QImage& band : bands) {
            painter.drawImage(0, y, band);
            y += band.height();
        }
    }
    return out;
}

QString saveReceiptPng(const QImage& image, const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/../receipts"));
    dir.mkpath(QStringLiteral("."));
    const QString path = dir.absoluteFilePath(name + QStringLiteral(".png"));
    QFileInfo(path).dir().mkpath(QStringLiteral("."));  // names may carry a folder
    image.save(path, "PNG");
    return path;
}

QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace vyk::test
