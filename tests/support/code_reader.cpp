#include "support/code_reader.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace vyk::test {

bool codeReaderAvailable() {
    return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty();
}

QStringList readCodes(const QImage& image) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("codes.png"));
    // A white border gives every code its quiet zone whatever the layout.
    QImage framed(image.width() + 80, image.height() + 80, QImage::Format_RGB32);
    framed.fill(Qt::white);
    {
        QPainter painter(&framed);
        painter.drawImage(40, 40, image);
    }
    framed.save(path, "PNG");
    QProcess zbar;
    zbar.start(QStandardPaths::findExecutable(QStringLiteral("zbarimg")),
               {QStringLiteral("--quiet"), QStringLiteral("-Sdisable"), QStringLiteral("-Sqrcode.enable"),
                QStringLiteral("-Scode128.enable"), path});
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
