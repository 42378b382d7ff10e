/*
 * Each reader writes the bytes it is given to a fresh temporary folder, runs one poppler program
 * on that file, and turns the program's output into Qt values. The folder lives as long as the
 * reader's own local variable, so nothing but the rendered page copies outlives a call. Failure
 * shows as an empty result, not as an error.
 */
#include "support/pdf_tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace vyk::test {

namespace {

/// Runs a tool with an argument vector (never a shell), bounded in time.
QByteArray run(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(QStandardPaths::findExecutable(tool), arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(2000);
        // A tool that could not be started also ends up here, since waitForFinished() is false for
        // it too.
        return {};
    }
    return process.readAllStandardOutput();
}

QString writeTemp(const QTemporaryDir& dir, const QByteArray& pdf) {
    const QString path = dir.filePath(QStringLiteral("document.pdf"));
    // Closed, and so flushed, on return, before the caller starts a tool on the path.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(pdf);
    return path;
}

}  // namespace

bool pdfToolsAvailable() {
    for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return false;
    }
    return true;
}

PdfInfo pdfInfo(const QByteArray& pdf) {
    QTemporaryDir dir;
    const QString output = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {writeTemp(dir, pdf)}));
    PdfInfo info;
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(output);
    if (pages.hasMatch()) info.pages = pages.captured(1).toInt();
    // "Page size: 595.28 x 841.89 pts (A4)" gives QSizeF(595.28, 841.89); without a match the size
    // stays unset.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(output);
    if (size.hasMatch()) info.pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return info;
}

QString pdfText(const QByteArray& pdf, bool layout) {
    QTemporaryDir dir;
    QStringList arguments;
    if (layout) arguments << QStringLiteral("-layout");
    // The final "-" sends the text to standard output, where run() collects it.
    arguments << QStringLiteral("-enc") << QStringLiteral("UTF-8") << writeTemp(dir, pdf) << QStringLiteral("-");
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), arguments));
}

QList<QImage> pdfPages(const QByteArray& pdf, const QString& name, int dpi) {
    QTemporaryDir dir;
    const QString path = writeTemp(dir, pdf);
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), path,
                                     dir.filePath(QStringLiteral("page"))});
    QDir out(QCoreApplication::applicationDirPath() + QStringLiteral("/../documents"));
    out.mkpath(QStringLiteral("."));
    QList<QImage> pages;
    // pdftoppm pads page numbers to one width ("page-01" to "page-10"), so name order is page
    // order.
    QStringList files = QDir(dir.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        QImage image(dir.filePath(file));
        pages.append(image);
        // The page is already appended, so size() numbers the saved files from 1.
        image.save(
            out.absoluteFilePath(name + QStringLiteral("-") + QString::number(pages.size()) + QStringLiteral(".png")));
    }
    return pages;
}

}  // namespace vyk::test
