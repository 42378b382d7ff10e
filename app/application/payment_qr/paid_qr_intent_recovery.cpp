/*
 * Settles the journal entries that an earlier run left behind. startPaidQrRecovery() gathers the
 * database, the start time and a claim callback, then launches recoverPaidQrIntents() without
 * waiting for it. That coroutine handles entries one after another: no invoice id means log and
 * drop, an invoice id means claim and then remove. A failure on one entry is counted as kept and
 * does not stop the rest.
 */
#include "application/payment_qr/paid_qr_intent_recovery.h"

#include "application/container/provider_container.h"
#include "application/payment_qr/paid_qr_intent_journal.h"
#include "application/payment_qr/payment_qr_services.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "domain/exception_text.h"
#include "domain/log.h"

namespace vyk {

QCoro::Task<PaidQrRecovery> recoverPaidQrIntents(PaidQrRecoveryServices services) {
    PaidQrRecovery result;
    std::vector<PaidQrIntentEntry> entries;
    try {
        entries = services.journal->entries();
    } catch (...) {
        log::error(QStringLiteral("qr"), QStringLiteral("paid intent journal unreadable"),
                   exceptionText(std::current_exception()));
        co_return result;
    }
    for (const PaidQrIntentEntry& entry : entries) {
        // Strictly older entries only: with a start at 10:00:00, one from 09:59:59 is handled,
        // while one stamped 10:00:00 is skipped and appears in no counter.
        if (!(entry.recordedAt < services.startedAt)) continue;
        const PaidQrIntent& intent = entry.intent;
        try {
            if (!entry.committedInvoiceId) {
                // The money came in but the process ended before the invoice
                // was stored: only the store can sort this out.
                log::error(QStringLiteral("qr"),
                           QStringLiteral("paid transfer without a stored invoice intent=%1 document=%2 reference=%3 "
                                          "amount=%4 paid at %5")
                               .arg(intent.intentId, intent.documentId, intent.reference)
                               .arg(intent.amount)
                               .arg(entry.recordedAt.toIso8601()));
                // Removed only after the error is logged, because the log line is then the sole
                // trace of the payment. If the removal throws, the entry counts as kept and is
                // reported again at the next start.
                services.journal->remove(intent.intentId);
                ++result.orphaned;
                continue;
            }
            // With no claim callback set, the entry is kept, just as after a failed claim.
            const bool claimed = services.claim ? co_await services.claim(intent.intentId, *entry.committedInvoiceId)
                                                : false;
            if (claimed) {
                // If this throws after a successful claim, the entry stays and the next start
                // repeats the claim, which claimWithRetry() accepts when the store answers that it
                // is already claimed.
                services.journal->remove(intent.intentId);
                ++result.claimed;
                log::info(QStringLiteral("qr"), QStringLiteral("claim %1 for invoice %2 made after a restart")
                                                    .arg(intent.intentId, *entry.committedInvoiceId));
            } else {
                ++result.kept;
            }
        } catch (...) {
            ++result.kept;
            log::warn(QStringLiteral("qr"), QStringLiteral("paid intent recovery failed ") + intent.intentId,
                      exceptionText(std::current_exception()));
        }
    }
    co_return result;
}

void startPaidQrRecovery(ProviderContainer& container) {
    std::shared_ptr<db::PosDatabase> database;
    try {
        database = container.read(databaseProvider);
    } catch (...) {
        log::warn(QStringLiteral("qr"), QStringLiteral("paid intent recovery skipped"),
                  exceptionText(std::current_exception()));
        return;
    }
    if (!database) return;
    PaidQrRecoveryServices services;
    services.journal = std::make_shared<PaidQrIntentJournal>(database);
    services.startedAt = DateTime::now();
    ProviderContainer* c = &container;
    // The gateway is read at each claim, so a journal without committed entries never asks for it.
    // A failed read returns false, which keeps the entry.
    services.claim = [c](QString intentId, QString invoiceId) -> QCoro::Task<bool> {
        std::shared_ptr<PaymentQrGateway> gateway;
        try {
            gateway = c->read(paymentQrGatewayProvider);
        } catch (...) {
            log::warn(QStringLiteral("qr"), QStringLiteral("claim %1 attempt 1 failed").arg(intentId),
                      exceptionText(std::current_exception()));
            co_return false;
        }
        co_return co_await claimWithRetry(std::move(gateway), intentId, invoiceId);
    };
    // The services travel as a parameter, which lives in the coroutine frame; a capture would die
    // with the temporary lambda at the end of this statement.
    [](PaidQrRecoveryServices held) -> QCoro::Task<> { co_await recoverPaidQrIntents(std::move(held)); }(
        std::move(services));
}

}  // namespace vyk
