#include "support/code_reader.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace vyk::test {

bool codeReaderAvailable() {
    return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty();
}

namespace {

/// The image as a binary PGM (grey levels, uncompressed): zbarimg reads
/// only the grey of a picture, and a receipt's worth of PNG took longer to
/// write than zbarimg took to read it.
bool writeGreyMap(const QImage& image, const QString& path) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QStringLiteral("P5\n%1 %2\n255\n").arg(grey.width()).arg(grey.height()).toLatin1());
    for (int y = 0; y < grey.height(); ++y)
        file.write(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    return file.error() == QFileDevice::NoError;
}

}  // namespace

QStringList readCodes(const QImage& image, CodeKinds kinds) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("codes.pgm"));
    // A white border gives every code its quiet zone whatever the layout.
    QImage framed(image.width() + 80, image.height() + 80, QImage::Format_RGB32);
    framed.fill(Qt::white);
    {
        QPainter painter(&framed);
        painter.drawImage(40, 40, image);
    }
    if (!writeGreyMap(framed, path)) return {};
    QProcess zbar;
    QStringList arguments{QStringLiteral("--quiet"), QStringLiteral("-Sdisable"), QStringLiteral("-Scode128.enable")};
    if (kinds == CodeKinds::qrAndCode128) arguments << QStringLiteral("-Sqrcode.enable");
    // Bar codes alone are read along rows, as a scanner's line crosses
    // upright bars: the pass down the columns would only find them turned
    // on their side.
    if (kinds == CodeKinds::code128Only) arguments << QStringLiteral("-Sx-density=0");
    zbar.start(QStandardPaths::findExecutable(QStringLiteral("zbarimg")), arguments << path);
    if (!zbar.waitForFinished(20000)) {
        zbar.kill();
        zbar.waitForFinished(2000);
        return {};
    }
    QStringList codes;
    const QString output = QString::fromUtf8(zbar.readAllStandardOutput());
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) codes << line;
    return codes;
}

}  // namespace vyk::test
