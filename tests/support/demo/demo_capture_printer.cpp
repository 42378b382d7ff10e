#include "support/demo/demo_capture_printer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QBuffer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "support/escpos_decoder.h"
#include "support/tcp_capture_server.h"
#include "support/event_waits.h"

namespace vyk::test {

DemoCapturePrinter::DemoCapturePrinter(const QString& folder, quint16 port, const QHostAddress& address,
                                       const QString& filePrefix)
    : _folder(folder),
      _address(address),
      _filePrefix(filePrefix),
      _server(std::make_unique<TcpCaptureServer>(address, port)) {
    QDir().mkpath(_folder);
    _server->setJobHandler([this](const QByteArray& bytes) { saveJob(bytes); });
}

DemoCapturePrinter::~DemoCapturePrinter() = default;

bool DemoCapturePrinter::isListening() const {
    return _server->isListening();
}

quint16 DemoCapturePrinter::port() const {
    return _server->port();
}

QString DemoCapturePrinter::address() const {
    return QStringLiteral("%1:%2").arg(_address.toString()).arg(port());
}

namespace {

// One stretch of paper: a line of text, or rows of the raster.
struct PaperPiece {
    int line = -1;  // index into the decoded lines, or -1 for raster rows
    int rasterTop = 0;
    int rasterRows = 0;
};

// The job's text lines and raster bands in the order the printer met them,
// so a feed after a picture comes out below it. A decoding made by hand
// (no events) has its text above its raster.
std::vector<PaperPiece> paperPieces(const DecodedEscPos& decoded) {
    std::vector<PaperPiece> pieces;
    int line = 0;
    int rasterTop = 0;
    if (!decoded.events.isEmpty()) {
        for (const QString& event : decoded.events) {
            if (event == QLatin1String("lf") && line < decoded.lines.size()) {
                pieces.push_back({line++, 0, 0});
            } else if (event.startsWith(QLatin1String("raster "))) {
                const int rows = event.mid(event.indexOf(u'x') + 1).toInt();
                pieces.push_back({-1, rasterTop, rows});
                rasterTop += rows;
            }
        }
    }
    // Text after the last feed, or every line of a hand-made decoding.
    std::vector<PaperPiece> rest;
    for (; line < decoded.lines.size(); ++line) rest.push_back({line, 0, 0});
    if (decoded.events.isEmpty()) {
        if (!decoded.raster.isNull()) rest.push_back({-1, 0, decoded.raster.height()});
        return rest;
    }
    pieces.insert(pieces.end(), rest.begin(), rest.end());
    return pieces;
}

}  // namespace

QImage DemoCapturePrinter::paperImage(const DecodedEscPos& decoded) {
    const bool hasText = !decoded.lines.isEmpty();
    const int width = decoded.raster.isNull() ? 576 : decoded.raster.width();
    constexpr int kColumns = 48;
    QFont font;
    int lineHeight = 0;
    // Text needs a font, and fonts need a GUI application (the program
    // makes one; a core-only caller gets the raster alone).
    const bool canDrawText = hasText && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (canDrawText) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(width / kColumns * 2 - 2);
        lineHeight = QFontMetrics(font).lineSpacing();
    }
    const std::vector<PaperPiece> pieces = paperPieces(decoded);
    const auto pieceHeight = [&](const PaperPiece& piece) {
        if (piece.line < 0) return piece.rasterRows;
        if (!canDrawText) return 0;
        return lineHeight * (decoded.lines[piece.line].tall ? 2 : 1);
    };
    int height = 0;
    for (const PaperPiece& piece : pieces) height += pieceHeight(piece);
    if (height == 0) return {};
    QImage paper(width, height, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.setFont(font);
    painter.setPen(Qt::black);
    int y = 0;
    for (const PaperPiece& piece : pieces) {
        if (piece.line < 0) {
            painter.drawImage(QPoint(0, y), decoded.raster, QRect(0, piece.rasterTop, width, piece.rasterRows));
        } else if (canDrawText) {
            const DecodedTextLine& line = decoded.lines[piece.line];
            QString text = line.text;
            const qsizetype free = std::max<qsizetype>(0, kColumns - text.size());
            if (line.align == 1) text = QString(free / 2, u' ') + text;
            if (line.align == 2) text = QString(free, u' ') + text;
            painter.drawText(QRect(4, y, width - 8, lineHeight), Qt::AlignLeft, text);
        }
        y += pieceHeight(piece);
    }
    return paper;
}

void DemoCapturePrinter::saveJob(const QByteArray& bytes) {
    const DecodedEscPos decoded = decodeEscPos(bytes);
    const QImage paper = paperImage(decoded);
    const QString path = QDir(_folder).absoluteFilePath(
        QStringLiteral("%1-%2.png").arg(_filePrefix).arg(_saved.size() + 1, 3, 10, QLatin1Char('0')));
    QByteArray png;
    if (!paper.isNull()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        paper.save(&buffer, "PNG");
    }
    // Written whole or not at all: a viewer never opens half a PNG.
    QSaveFile file(path);
    if (png.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
        std::fprintf(stderr, "capture printer: job of %lld bytes not saved (%s)\n", static_cast<long long>(bytes.size()),
                     qPrintable(decoded.error.isEmpty() ? QStringLiteral("nothing printed") : decoded.error));
        return;
    }
    _saved << path;
    std::printf("capture printer: %s\n", qPrintable(path));
    std::fflush(stdout);
}

bool waitUntilSaved(const DemoCapturePrinter& printer, int count, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (printer.savedFiles().size() < count && !deadline.hasExpired()) {
        vyk::test::processEventsWaiting(20);
    }
    return printer.savedFiles().size() >= count;
}

}  // namespace vyk::test
