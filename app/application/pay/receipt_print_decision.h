#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "application/sale/payment_outcome.h"
#include "domain/sale/sale_document.h"
#include "l10n/app_localizations.h"

namespace vyk {

/// What is known when a paid sale's receipt is decided.
struct ReceiptPrintFacts {
    /// The payment dialog's choice; none when paid without the dialog.
    std::optional<ReceiptChoice> printChoice;
    bool settingsLoaded = false;
    bool printAfterPayment = false;
    bool autoPrintOnQrPaid = false;
    /// Paid by a dynamic bank-transfer QR (its intent is still held).
    bool paidByDynamicQr = false;
    bool sheetPaper = false;
    bool receiptPrinterConfigured = false;
};

enum class ReceiptPrintRoute {
    skip,              ///< nothing prints, nothing is said
    settingsNotLoaded, ///< nothing prints; "Printer settings not loaded yet"
    sheet,             ///< the cart bill on A4/A5
    thermal,           ///< the receipt on the receipt printer
};

/// Whether and where the receipt of a paid sale prints. "No print" in the
/// dialog overrides the setting but not the paid-QR rule.
ReceiptPrintRoute receiptPrintRoute(const ReceiptPrintFacts& facts);

struct PosSettings;

/// The facts from the device settings (null while they load), the dialog's
/// choice and the paid sale.
ReceiptPrintFacts receiptPrintFacts(const PosSettings* settings, std::optional<ReceiptChoice> choice,
                                    const SaleDocument& paid);

/// "Printer settings not loaded yet" in `language`.
QString printerSettingsNotLoadedText(AppLanguage language);

/// Runs one print step: its message, or none when it printed nothing; a step
/// that throws becomes "Print error: <error>" (logged as "<label> failed").
QCoro::Task<std::optional<QString>> runPrintStep(std::function<QCoro::Task<std::optional<QString>>()> step,
                                                 AppLanguage language, QString label);

}  // namespace vyk
