#pragma once

// The sale screens' print steps: the receipt after payment, the cart's bill,
// the restaurant's receipts and provisional bills, and the order slip.
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "application/pay/receipt_extras.h"
#include "application/sale/payment_outcome.h"
#include "application/sale/print_report.h"

namespace vyk {

class ProviderContainer;
struct SaleDocument;

/// The seller from the staff list, which is waited for when not loaded yet.
SalespersonSources salespersonSourcesOf(ProviderContainer& container);

/// The message after a paid sale, none when nothing printed.
QCoro::Task<std::optional<QString>> printAfterPaymentIfNeeded(ProviderContainer& container,
                                                              std::optional<ReceiptChoice> choice, SaleDocument& paid);

/// The receipt of a paid sale, or a provisional bill: on the receipt
/// printer, or as the A4/A5 PDF on sheet paper.
QCoro::Task<PrintReport> printThermalReceiptReport(ProviderContainer& container, SaleDocument document,
                                                   bool provisional = false);

/// The bill of a document (code given first when it has none).
QCoro::Task<PrintReport> printCartInvoice(ProviderContainer& container, SaleDocument& document);

/// A table's receipt after payment.
QCoro::Task<PrintReport> printTableReceipt(ProviderContainer& container, SaleDocument invoice);
/// A table's provisional bill.
QCoro::Task<PrintReport> printTableProvisionalBill(ProviderContainer& container, SaleDocument order);

/// The order slip; none when nothing was attempted, else the message.
QCoro::Task<std::optional<QString>> printOrderDepositSlip(ProviderContainer& container, SaleDocument& document,
                                                          bool explicitPrint);

}  // namespace vyk
