#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <memory>
#include <vector>

#include "hardware/printer/pdf_blocks.h"

namespace vyk {

/// PDF page sizes in points as printed on paper.
inline constexpr double kA4WidthPt = 595.28;
inline constexpr double kA4HeightPt = 841.89;
inline constexpr double kA5WidthPt = 419.53;
inline constexpr double kA5HeightPt = 595.28;
/// Pages at most this wide (A5 plus one point) get the compact layout.
inline constexpr double kCompactMaxWidthPt = 420.5275590551181;

/// The A4 or A5 portrait format with zero margins (the builds set their own).
QPageLayout pdfPageFormat(bool a5);
/// The requested width of a format in points.
double pdfFormatWidth(const QPageLayout& format);
/// True when a format is laid out compact.
bool isCompactPdfFormat(const QPageLayout& format);

/// The PDF theme every document shares: the bundled Roboto faces, registered
/// once per process, and the default text size.
struct PdfTheme {
    double defaultSize = 10;

    /// Registers the faces on first use; later calls only return the theme.
    static const PdfTheme& load();
};

/// A PDF being written: blocks flow down the page, and a block that does not
/// fit below the last one starts a new page (a block taller than a whole page
/// is drawn from the top and cut at the bottom edge). Tables add one block
/// per row so that breaks fall between rows.
class PdfDocument {
public:
    /// The format's page size and the given margins (top/bottom, sides), at
    /// 72 dpi: one painter unit is one point.
    PdfDocument(const QPageLayout& format, double marginY, double marginX);
    /// The same pages painted into images instead (`pixelsPerPoint` pixels
    /// per point, white paper), so a preview shows exactly what prints.
    PdfDocument(const QPageLayout& format, double marginY, double marginX, double pixelsPerPoint);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    /// The width blocks are laid out at.
    double contentWidth() const;
    /// Adds one block below the last.
    void add(const PdfBlockPtr& block);
    void add(const std::vector<PdfBlockPtr>& blocks);
    /// Starts a new page (copies start on their own page); nothing when the
    /// current page is still empty.
    void newPage();
    /// Finishes the document and returns its bytes (empty for images).
    QByteArray finish();
    /// Finishes an image document and returns its pages (none for a PDF).
    QList<QImage> finishPages();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vyk
