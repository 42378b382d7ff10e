#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "application/pay/dialogs/bank_qr_flow.h"
#include "domain/date_time.h"

namespace vyk {

namespace db {
class PosDatabase;
}

/// One row of the journal.
struct PaidQrIntentEntry {
    PaidQrIntent intent;
    DateTime recordedAt;
    /// The invoice stored with this intent; none while no invoice holds it.
    std::optional<QString> committedInvoiceId;
};

/// The bank-transfer intents the money came in by, kept in the local
/// database from the moment the dialog knows until the invoice has claimed
/// them, so a paid transfer survives a crash between the dialog and the save.
class PaidQrIntentJournal {
public:
    explicit PaidQrIntentJournal(std::shared_ptr<db::PosDatabase> database);

    /// Writes the entry at once (an entry for the same intent is replaced).
    /// Throws the database's error.
    void record(const PaidQrIntent& intent, const DateTime& at = DateTime::now());
    /// Notes that `invoiceId` was stored with the intent. Called inside the
    /// transaction that stores the invoice, so both are written or neither.
    /// Nothing when the intent has no entry. Throws the database's error.
    void markCommitted(const QString& intentId, const QString& invoiceId);
    /// Drops the entry of an intent; nothing when there is none.
    void remove(const QString& intentId);
    /// Every entry, oldest first.
    std::vector<PaidQrIntentEntry> entries();

private:
    std::shared_ptr<db::PosDatabase> _database;
};

}  // namespace vyk
