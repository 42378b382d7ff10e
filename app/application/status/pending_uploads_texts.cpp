/*
 * Words the unsent-documents screen: the fixed labels, the title and subtitle of a row, and the
 * message after a manual sync. A subtitle joins kind, amount and state, plus the retry time when
 * one lies ahead. Which state is worded depends on a fixed order of tests, both for a row and for
 * a push result, so reordering them changes what the user is told. The functions keep no state,
 * and the current time is passed in by the caller.
 */
#include "application/status/pending_uploads_texts.h"

#include "application/providers/pending_sync_provider.h"
#include "core/money_format.h"
#include "core/sync_error_message.h"
#include "data/local/sync_queue.h"
#include "data/sync/sync_push_result.h"
#include "l10n/app_localizations.h"

namespace vyk {
namespace {

const QString kPendingPartJoin = QStringLiteral("  •  ");

QString pendingKindLabel(const QString& syncType) {
    const QString order = pickText(QStringLiteral("Đơn hàng"), QStringLiteral("Order"), QStringLiteral("Commande"));
    const QString invoice = pickText(QStringLiteral("Hóa đơn"), QStringLiteral("Invoice"), QStringLiteral("Facture"));
    const QString dot = QStringLiteral(" · ");
    if (syncType == SyncType::kOrder) return order;
    if (syncType == SyncType::kOrderCancel)
        return order + dot +
               pickText(QStringLiteral("Hủy đơn"), QStringLiteral("Cancel order"), QStringLiteral("Annuler la commande"));
    if (syncType == SyncType::kInvoiceDelete)
        return invoice + dot + pickText(QStringLiteral("Xóa"), QStringLiteral("Delete"), QStringLiteral("Supprimer"));
    // Every sync type not matched above is labelled as an invoice.
    return invoice;
}

// The names are set in the middle of the sentence, since the words after them differ by language.
// One name or a comma-separated list both fit: "Waiting for An, Binh to sign in on this device to
// send".
QString heldForText(const QString& names) {
    return pickText(QStringLiteral("Chờ "), QStringLiteral("Waiting for "),
                    QStringLiteral("En attente de la connexion de ")) +
           names +
           pickText(QStringLiteral(" đăng nhập lại trên máy này để gửi"),
                    QStringLiteral(" to sign in on this device to send"),
                    QStringLiteral(" sur cet appareil pour l'envoi"));
}

QString pendingStateText(const PendingSyncDoc& doc) {
    const QString attempts = QString::number(doc.attempts);
    // Failure is tested first, so a failed row reports its error even when it is also held for
    // someone. With 3 attempts it begins "FAILED (3 attempts): ".
    if (pendingRowFailed(doc))
        return pickText(QStringLiteral("LỖI ("), QStringLiteral("FAILED ("), QStringLiteral("ÉCHEC (")) + attempts +
               pickText(QStringLiteral(" lần): "), QStringLiteral(" attempts): "), QStringLiteral(" tentatives) : ")) +
               syncErrorMessage(doc.lastError);
    // A held row names who has to sign in and leaves out its last error, as the wait ends with
    // that sign-in and not with another attempt.
    if (doc.heldFor) return heldForText(*doc.heldFor);
    // A row still waiting after an unsuccessful attempt shows the attempt count and the error; a
    // missing or empty error falls through to the plain "Pending".
    if (doc.lastError && !doc.lastError->isEmpty())
        return pickText(QStringLiteral("Chờ gửi ("), QStringLiteral("Pending ("), QStringLiteral("En attente (")) +
               attempts +
               pickText(QStringLiteral(" lần): "), QStringLiteral(" attempts): "), QStringLiteral(" tentatives) : ")) +
               syncErrorMessage(doc.lastError);
    return pickText(QStringLiteral("Chờ gửi"), QStringLiteral("Pending"), QStringLiteral("En attente"));
}

}  // namespace

// clang-format off
QString PendingUploadsTexts::title() { return pickText(QStringLiteral("Chưa đồng bộ (local)"), QStringLiteral("Not synced (local)"), QStringLiteral("Non synchronisé (local)")); }
QString PendingUploadsTexts::syncNow() { return pickText(QStringLiteral("Đồng bộ ngay"), QStringLiteral("Sync now"), QStringLiteral("Synchroniser maintenant")); }
QString PendingUploadsTexts::emptyList() {
    return pickText(QStringLiteral("Tất cả hóa đơn/đơn hàng đã được đồng bộ lên máy chủ. ✓"),
                    QStringLiteral("All invoices/orders have been synced to the server. ✓"),
                    QStringLiteral("Toutes les factures et commandes ont été synchronisées avec le serveur. ✓"));
}
QString PendingUploadsTexts::errorPrefix() { return pickText(QStringLiteral("Lỗi: "), QStringLiteral("Error: "), QStringLiteral("Erreur: ")); }
// The count is put in front in all three languages, so only the words after it are translated.
QString PendingUploadsTexts::header(std::int64_t waiting) {
    return QString::number(waiting) + pickText(QStringLiteral(" chứng từ chưa đồng bộ lên máy chủ"),
                                               QStringLiteral(" document(s) not yet synced to the server"),
                                               QStringLiteral(" document(s) non synchronisé(s) avec le serveur"));
}
// The number sits at a different place in each language, hence a %1 placeholder instead of joining
// pieces.
QString PendingUploadsTexts::showingOldest(int listed) {
    const QString n = QString::number(listed);
    return pickText(QStringLiteral("Đang hiện %1 chứng từ cũ nhất").arg(n), QStringLiteral("Showing the oldest %1").arg(n),
                    QStringLiteral("Affichage des %1 plus anciens").arg(n));
}
// clang-format on

bool pendingRowFailed(const PendingSyncDoc& doc) {
    return doc.status == SyncStatus::kFailed;
}

// Has to cover the same types that pendingKindLabel() labels as orders, cancellations included, or
// a row's kind flag and its label would disagree.
bool pendingRowIsOrder(const PendingSyncDoc& doc) {
    return doc.syncType == SyncType::kOrder || doc.syncType == SyncType::kOrderCancel;
}

QString pendingRowTitle(const PendingSyncDoc& doc) {
    // A document without a code, or with an empty one, is still identifiable by its sync type and
    // entity id, joined by a blank.
    if (doc.code && !doc.code->isEmpty()) return *doc.code;
    return doc.syncType + QLatin1Char(' ') + doc.entityId;
}

QString pendingRowSubtitle(const PendingSyncDoc& doc, const DateTime& now) {
    QStringList parts{pendingKindLabel(doc.syncType), fmtMoney(doc.amount) + QStringLiteral(" đ"),
                      pendingStateText(doc)};
    // The retry time is added only when it is strictly later than now; a time already reached is
    // left out. Held rows skip it because they wait for a sign-in, not for the clock. The time is
    // converted to local before it is printed as, for example, "auto-retry at 14:05:30".
    if (doc.nextAttemptAt && !doc.heldFor && *doc.nextAttemptAt > now)
        parts << pickText(QStringLiteral("tự thử lại lúc "), QStringLiteral("auto-retry at "),
                          QStringLiteral("nouvel essai auto à ")) +
                     doc.nextAttemptAt->toLocal().toQDateTime().toString(QStringLiteral("HH:mm:ss"));
    return parts.join(kPendingPartJoin);
}

QStringList pendingHeldNames(const PendingSyncList& list) {
    QStringList names;
    for (const PendingSyncDoc& doc : list.docs) {
        // Keeps each name once, in the order of first appearance: rows held for An, Binh, An give
        // An, Binh. Rows that are not held add nothing.
        if (doc.heldFor && !names.contains(*doc.heldFor)) names << *doc.heldFor;
    }
    return names;
}

QString syncNowResultText(const SyncPushResult& result, const QStringList& heldNames) {
    // The flags are tested from here down and the first one set decides the text. The counts are
    // reached only when none is set, so a push that ended offline or needing a sign-in does not
    // report how many documents it sent.
    if (result.busy)
        return pickText(QStringLiteral("Đang có một đợt đồng bộ khác chạy — vui lòng chờ hoàn tất"),
                        QStringLiteral("Another sync is already running — please wait for it to finish"),
                        QStringLiteral("Une autre synchronisation est en cours — veuillez patienter"));
    if (result.idle) {
        // An idle push can still leave rows in the list that are held for other people. Naming
        // them avoids saying that nothing is waiting while the screen shows rows.
        if (!heldNames.isEmpty()) return heldForText(heldNames.join(QStringLiteral(", ")));
        return pickText(QStringLiteral("Không có dữ liệu chờ đồng bộ"), QStringLiteral("Nothing is waiting to be synced"),
                        QStringLiteral("Aucune donnée en attente de synchronisation"));
    }
    if (result.authRequired)
        return pickText(QStringLiteral("Phiên đăng nhập đã hết hạn — đăng nhập lại để đồng bộ"),
                        QStringLiteral("Your sign-in session has expired — sign in again to sync"),
                        QStringLiteral("Votre session a expiré — reconnectez-vous pour synchroniser"));
    if (result.offline)
        return pickText(QStringLiteral("Mất kết nối máy chủ — thử lại sau"),
                        QStringLiteral("Lost the connection to the server — try again later"),
                        QStringLiteral("Connexion au serveur perdue — réessayez plus tard"));
    QString text = pickText(QStringLiteral("Đã đồng bộ "), QStringLiteral("Synced "), QStringLiteral("Synchronisé ")) +
                   QString::number(result.pushed) +
                   pickText(QStringLiteral(" • lỗi "), QStringLiteral(" • failed "), QStringLiteral(" • en erreur ")) +
                   QString::number(result.failed);
    // Re-issued codes are mentioned only when there are some. With 3 pushed, 1 failed and 2
    // requeued the text is "Synced 3 • failed 1 • 2 code(s) re-issued"; with 0 requeued it ends
    // after "failed 1".
    if (result.requeued > 0) {
        const QString n = QString::number(result.requeued);
        text += QStringLiteral(" • ") + pickText(QStringLiteral("cấp lại mã ") + n, n + QStringLiteral(" code(s) re-issued"),
                                                 n + QStringLiteral(" code(s) réattribué(s)"));
    }
    return text;
}

// Shares its prefix with the list's load error, so both kinds of failure read alike.
QString syncNowErrorText(const QString& error) {
    return PendingUploadsTexts::errorPrefix() + error;
}

}  // namespace vyk
