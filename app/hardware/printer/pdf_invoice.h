#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <optional>

#include "core/receipt_template_config.h"

namespace vyk {

class AppLocalizations;
struct SaleDocument;
struct SaleLine;
class DateTime;
struct PdfTheme;

/// What an invoice PDF prints besides the document; all optional but the
/// store name.
struct PdfInvoiceOptions {
    std::optional<QString> storeAddress;
    std::optional<QString> hotline;
    /// The device's receipt switches and texts; none: the default layout.
    std::optional<ReceiptTemplateConfig> layout;
    std::optional<QString> storePhone;
    std::optional<QString> storeFooter;
    QString storeName;
    std::optional<QString> title;
    int copies = 1;  ///< below 1 prints one
    std::optional<QString> customerAddress;
    std::optional<QString> customerPhone;
    bool depositSlip = false;
    std::optional<QByteArray> logoBytes;
    bool printLoyalty = false;
    bool provisional = false;
    std::optional<QString> qrData;
};

/// A sale document as an A4 or A5 PDF: sales invoice, provisional bill or
/// deposit slip, in the current interface language.
class PdfInvoice {
public:
    /// The PDF bytes; copies follow one another, each from a new page.
    static QByteArray build(const SaleDocument& document, const QPageLayout& format, const PdfInvoiceOptions& options);
    /// The same pages painted into images, `pixelsPerPoint` pixels per point.
    static QList<QImage> buildPages(const SaleDocument& document, const QPageLayout& format,
                                    const PdfInvoiceOptions& options, double pixelsPerPoint);

    /// "Ghi chú: " / "Note: " and the trimmed invoice note; none when empty.
    static std::optional<QString> invoiceNoteText(const SaleDocument& document, const AppLocalizations& l);
    /// The trimmed line note; none when empty or the stored "<null>".
    static std::optional<QString> lineNoteOf(const SaleLine& line);
    /// The override when given (even empty), else the document's address; trimmed.
    static QString customerAddressOf(const SaleDocument& document, const std::optional<QString>& addressOverride);
    /// The fonts every PDF of the system shares, registered once per process.
    static const PdfTheme& _loadTheme();
    /// d/m/y h:m:s, two digits each but the year.
    static QString _fmtDate(const DateTime& value);
};

}  // namespace vyk
