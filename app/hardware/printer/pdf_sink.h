#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace vyk {

/// Produces the PDF bytes of a document for a page format.
using PdfLayoutCallback = std::function<QByteArray(const QPageLayout&)>;

/// One installed printer: its name and its identifier (a queue name here).
struct InstalledPrinter {
    QString name;
    QString id;
};

/// A direct print in flight, shared between the caller and the worker that
/// talks to the print system, so a late job can still be cancelled.
struct DirectPrintJob {
    std::atomic<int> jobId{0};  ///< the print system's job, 0 until created
    std::atomic<bool> cancelRequested{false};
};

/// The platform's PDF printing: the print dialog, direct printing on a named
/// printer, and the installed printers.
class PluginPdfSink {
public:
    virtual ~PluginPdfSink() = default;

    /// Lets the user pick a printer (or a file) for the document; completes
    /// when the dialog is done.
    virtual QCoro::Task<> printWithDialog(PdfLayoutCallback layout, QPageLayout format, QString documentName) = 0;
    /// Prints without a dialog; completes when the print system has the whole
    /// document. Throws with the print system's reason.
    virtual QCoro::Task<> printDirect(PdfLayoutCallback layout, QPageLayout format, QString documentName,
                                      QString printer, std::shared_ptr<DirectPrintJob> job) = 0;
    /// Cancels a direct print that is taking too long; false when the job
    /// may still print.
    virtual QCoro::Task<bool> cancelDirect(QString printer, std::shared_ptr<DirectPrintJob> job) = 0;
    /// Throws when the list cannot be read.
    virtual QCoro::Task<QList<InstalledPrinter>> installedPrinters() = 0;
};

}  // namespace vyk
