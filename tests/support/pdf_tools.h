#pragma once

// Reads PDFs back with poppler's command-line tools (not ours): page count
// and size, the text, and the pages as images for a scanner or a reviewer.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

namespace vyk::test {

struct PdfInfo {
    int pages = 0;
    QSizeF pageSize;  ///< of the first page, in points
};

/// True when pdfinfo, pdftotext and pdftoppm are installed.
bool pdfToolsAvailable();
/// pdfinfo's page count and size; zero pages when the bytes are not a PDF.
PdfInfo pdfInfo(const QByteArray& pdf);
/// pdftotext of every page (with -layout when asked).
QString pdfText(const QByteArray& pdf, bool layout = false);
/// The pages rendered at `dpi`, also saved as build/<preset>/documents/<name>-<n>.png.
QList<QImage> pdfPages(const QByteArray& pdf, const QString& name, int dpi = 100);

}  // namespace vyk::test
