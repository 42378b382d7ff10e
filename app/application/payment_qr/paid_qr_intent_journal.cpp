/*
 * Stores paid bank-transfer intents as rows of one local table and reads them back for recovery.
 * An entry passes through record(), then markCommitted() with its invoice, then remove(). An entry
 * that still has no invoice id therefore stands for money whose sale was not stored.
 */
#include "application/payment_qr/paid_qr_intent_journal.h"

#include "data/local/pos_database.h"
#include "data/local/result_row.h"
#include "data/local/sql_value.h"

namespace vyk {

PaidQrIntentJournal::PaidQrIntentJournal(std::shared_ptr<db::PosDatabase> database) : _database(std::move(database)) {}

// REPLACE deletes the row with the same unique key and inserts a new one. The statement leaves out
// committed_invoice_id, so recording an intent again also resets what markCommitted() had set to
// the column's default.
void PaidQrIntentJournal::record(const PaidQrIntent& intent, const DateTime& at) {
    const auto& table = _database->paidQrIntents();
    _database->execute(QStringLiteral("INSERT OR REPLACE INTO \"%1\" (intent_id, document_id, reference, amount, "
                                      "recorded_at) VALUES (?, ?, ?, ?, ?)")
                           .arg(table.sqlName()),
                       {db::SqlValue(intent.intentId), db::SqlValue(intent.documentId), db::SqlValue(intent.reference),
                        db::SqlValue(intent.amount), db::toSqlValue(db::ColumnKind::DateTime, at)});
}

void PaidQrIntentJournal::markCommitted(const QString& intentId, const QString& invoiceId) {
    const auto& table = _database->paidQrIntents();
    _database->execute(
        QStringLiteral("UPDATE \"%1\" SET committed_invoice_id = ? WHERE intent_id = ?").arg(table.sqlName()),
        {db::SqlValue(invoiceId), db::SqlValue(intentId)});
}

void PaidQrIntentJournal::remove(const QString& intentId) {
    const auto& table = _database->paidQrIntents();
    _database->execute(QStringLiteral("DELETE FROM \"%1\" WHERE intent_id = ?").arg(table.sqlName()),
                       {db::SqlValue(intentId)});
}

std::vector<PaidQrIntentEntry> PaidQrIntentJournal::entries() {
    const auto& table = _database->paidQrIntents();
    std::vector<PaidQrIntentEntry> result;
    // The intent id breaks ties, so entries recorded at the same time come back in a fixed order.
    const auto rows = _database->rawSelect(
        QStringLiteral("SELECT * FROM \"%1\" ORDER BY recorded_at, intent_id").arg(table.sqlName()));
    for (const db::ResultRow& row : rows) {
        PaidQrIntentEntry entry;
        entry.intent.intentId = row.text(u"intent_id").value_or(QString());
        entry.intent.documentId = row.text(u"document_id").value_or(QString());
        entry.intent.reference = row.text(u"reference").value_or(QString());
        entry.intent.amount = row.integer(u"amount").value_or(0);
        const auto stamp = db::fromSqlValue(db::ColumnKind::DateTime, row.value(u"recorded_at"));
        // A stamp that does not read as a DateTime leaves recordedAt at its default instead of
        // failing the whole read.
        if (const auto* at = std::get_if<DateTime>(&stamp)) entry.recordedAt = *at;
        // Stays optional, unlike the text fields above: recovery takes none as an orphaned
        // payment, while even an empty string would count as committed.
        entry.committedInvoiceId = row.text(u"committed_invoice_id");
        result.push_back(std::move(entry));
    }
    return result;
}

}  // namespace vyk
