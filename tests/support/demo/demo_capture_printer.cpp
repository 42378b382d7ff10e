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
#include <cstdio>

#include "support/escpos_decoder.h"
#include "support/tcp_capture_server.h"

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

QImage DemoCapturePrinter::paperImage(const DecodedEscPos& decoded) {
    const QStringList rows = decoded.grid(48);
    const bool hasText = !decoded.lines.isEmpty();
    const int width = decoded.raster.isNull() ? 576 : decoded.raster.width();
    int textHeight = 0;
    QFont font;
    // Text needs a font, and fonts need a GUI application (the program
    // makes one; a core-only caller gets the raster alone).
    const bool canDrawText = hasText && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (canDrawText) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(width / 48 * 2 - 2);
        textHeight = QFontMetrics(font).lineSpacing() * static_cast<int>(rows.size()) + 8;
    }
    const int height = textHeight + (decoded.raster.isNull() ? 0 : decoded.raster.height());
    if (height == 0) return {};
    QImage paper(width, height, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    if (canDrawText) {
        painter.setFont(font);
        painter.setPen(Qt::black);
        const int lineHeight = QFontMetrics(font).lineSpacing();
        for (int row = 0; row < rows.size(); ++row) {
            painter.drawText(QRect(4, 4 + row * lineHeight, width - 8, lineHeight), Qt::AlignLeft, rows[row]);
        }
    }
    if (!decoded.raster.isNull()) painter.drawImage(0, textHeight, decoded.raster);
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
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return printer.savedFiles().size() >= count;
}

}  // namespace vyk::test
