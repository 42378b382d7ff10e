#pragma once

// What a printed sale shows besides the document's own fields: the seller's
// name as the staff list knows it, the member's point balance, and the A4/A5
// invoice's texts and payment QR.
#include <QCoro/QCoroTask>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "application/sale/print_report.h"
#include "core/pos_settings.h"
#include "core/session.h"
#include "domain/catalog/staff_user.h"
#include "domain/params/system_params.h"
#include "hardware/printer/pdf_invoice.h"

class QPageLayout;

namespace vyk {

struct SaleDocument;

struct SalespersonSources {
    std::optional<Session> session;
    /// The settled staff list (empty while it loads).
    std::function<std::vector<StaffUser>()> currentStaff;
    /// Waits for the staff list's load; may throw.
    std::function<QCoro::Task<std::vector<StaffUser>>()> loadStaff;
};

/// The seller name a receipt prints, or none. A name set earlier (other than
/// the signed-in user name) stays; otherwise the seller id or the signed-in
/// user is looked up in the staff list, so the receipt shows the staff
/// member's full name. Sets `updUser` and `invoiceFullName` on the way. A
/// failing staff load leaves the session's names (logged).
QCoro::Task<std::optional<QString>> ensureSalesperson(SalespersonSources sources, SaleDocument& document);

/// The member's points before this document (after its payment), or throws.
using MemberPointsBefore = std::function<QCoro::Task<std::int64_t>(QString customerId, QString documentId)>;

/// Fills `memberCurrentPoints` for a named customer that has none yet. A
/// failure leaves it unset (logged).
QCoro::Task<void> ensureMemberLoyaltyBalance(MemberPointsBefore before, SaleDocument& document);

/// The A4/A5 QR's transfer note: the code (or id) with everything but
/// letters, digits and blanks dropped.
QString sheetQrReference(const SaleDocument& document);

/// The A4/A5 invoice's payment QR: none for a deposit slip, without the
/// store's bank BIN and account, or when it cannot be built.
std::optional<QString> sheetPaymentQr(const std::optional<SystemParams>& params, const SaleDocument& document,
                                      bool depositSlip);

/// The page of an A4 or A5 sheet with 20 mm margins; none for roll paper.
std::optional<QPageLayout> sheetPageFormat(PaperSize paper);

/// Everything an A4/A5 invoice prints besides the document.
struct SheetInvoiceFacts {
    PosSettings settings{};
    std::optional<Session> session;
    std::optional<SystemParams> params;
    /// The store phone resolved for prints; none: the configured one.
    std::optional<QString> phone;
    int copies = 1;
    bool depositSlip = false;
    bool provisional = false;
    bool printLoyalty = false;
};

PdfInvoiceOptions sheetInvoiceOptions(const SheetInvoiceFacts& facts, const SaleDocument& document);

/// Sends a PDF to the sheet printer the settings name; throws on failure.
using SheetPdfPrint =
    std::function<QCoro::Task<void>(PosSettings settings, std::function<QByteArray(const QPageLayout&)> layout,
                                    QPageLayout format, QString jobName)>;

/// Prints the document as an A4/A5 invoice: `notReady` on roll paper,
/// `printed` ("Invoice <code> printed", the provisional or order-slip text),
/// or `failed` with "Print error: <error>" (logged).
QCoro::Task<PrintReport> printSheetInvoice(SheetPdfPrint print, SheetInvoiceFacts facts, SaleDocument document);

}  // namespace vyk
