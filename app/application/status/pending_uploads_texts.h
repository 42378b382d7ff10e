#pragma once

#include <QString>
#include <QStringList>

#include "domain/date_time.h"

namespace vyk {

struct PendingSyncDoc;
struct PendingSyncList;
struct SyncPushResult;

/// The user texts of the pending-uploads screen, in the current language.
struct PendingUploadsTexts {
    static QString title();
    static QString syncNow();
    static QString emptyList();
    static QString errorPrefix();
    /// The header: the count of every waiting row and what it means.
    static QString header(std::int64_t waiting);
    /// The last line when more rows wait than are listed.
    static QString showingOldest(int listed);
};

/// The row is "FAILED" (red icons, failed text).
bool pendingRowFailed(const PendingSyncDoc& doc);
/// "Order" and "OrderCancel" carry the order icon; every other kind the receipt.
bool pendingRowIsOrder(const PendingSyncDoc& doc);
/// The document code; without one the kind, a blank and the entity id.
QString pendingRowTitle(const PendingSyncDoc& doc);
/// Kind, amount, state and, for a later retry of the user's own row, its time,
/// joined by "  •  ".
QString pendingRowSubtitle(const PendingSyncDoc& doc, const DateTime& now);

/// The distinct names the listed rows wait for, in list order.
QStringList pendingHeldNames(const PendingSyncList& list);
/// The snack bar after "Sync now".
QString syncNowResultText(const SyncPushResult& result, const QStringList& heldNames);
/// The snack bar when the push itself failed: "Error: " and the text.
QString syncNowErrorText(const QString& error);

}  // namespace vyk
