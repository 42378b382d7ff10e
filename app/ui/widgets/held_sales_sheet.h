#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace vyk {

class ProviderContainer;
class SaleScreenHost;

/// Opens the sheet of paused invoices over `context`'s window and completes
/// when it closes. The list follows the visible held sales (not the cart's
/// own invoice) while open. A tap, Enter or Space on a row closes the sheet
/// and resumes that invoice; its cross (or the Delete key) deletes it through
/// the sale completion, which asks first, and the sheet stays open. Both run
/// on behalf of `host`.
QCoro::Task<void> showHeldSalesSheet(QWidget* context, ProviderContainer& container, SaleScreenHost& host);

}  // namespace vyk
