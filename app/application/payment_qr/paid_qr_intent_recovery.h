#pragma once

// What a start does with the paid-intent journal an earlier run left: an
// intent stored with its invoice but never claimed is claimed now; an intent
// the money came in by but no invoice was stored for is an error for the
// store to follow up, written to the log.
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

#include "domain/date_time.h"

namespace vyk {

class PaidQrIntentJournal;
class ProviderContainer;

struct PaidQrRecoveryServices {
    std::shared_ptr<PaidQrIntentJournal> journal;
    /// Binds the intent to the invoice; true when claimed.
    std::function<QCoro::Task<bool>(QString intentId, QString invoiceId)> claim;
    /// Entries recorded from this moment on belong to the running sale.
    DateTime startedAt;
};

struct PaidQrRecovery {
    int claimed = 0;
    /// Committed but the claim failed again: kept for the next start.
    int kept = 0;
    /// Paid without a stored invoice: logged as errors and dropped.
    int orphaned = 0;
};

/// Goes through the journal's older entries once. Never throws.
QCoro::Task<PaidQrRecovery> recoverPaidQrIntents(PaidQrRecoveryServices services);

/// The same over the application's database and QR gateway, started without
/// waiting; the first signed-in session of a run calls it.
void startPaidQrRecovery(ProviderContainer& container);

}  // namespace vyk
