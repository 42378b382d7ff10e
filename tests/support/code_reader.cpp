#include "support/code_reader.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace vyk::test {

bool codeReaderAvailable() {
    return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty();
}

QStringList readCodes(const QImage& image, CodeKinds kinds) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("codes.png"));
    // A white border gives every code its quiet zone whatever the layout.
    QImage framed(image.width() + 80, image.height() + 80, QImage::Format_RGB32);
    framed.fill(Qt::white);
    {
        QPainter painter(&framed);
        painter.drawImage(40, 40, image);
    }
    // Written at zlib's fastest level (Qt's quality 89): the picture only
    // goes to zbarimg, and a day of receipts reads some 150 of them.
    framed.save(path, "PNG", 89);
    QProcess zbar;
    QStringList arguments{QStringLiteral("--quiet"), QStringLiteral("-Sdisable"), QStringLiteral("-Scode128.enable")};
    if (kinds == CodeKinds::qrAndCode128) arguments << QStringLiteral("-Sqrcode.enable");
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
