/*
 * Chooses the words and the visibility of two status strips, one for a refused session and one for
 * the master-data download. The session side pairs a plain test for the strip with an edge test
 * for the dialog, so the strip can stay up while the dialog opens once. The download side turns
 * one progress snapshot into a complete banner value and keeps no state between calls. Texts go to
 * pickText in the order Vietnamese, English, French, and are functions, so the pick is made at
 * each call.
 */
#include "application/status/banner_texts.h"

#include "l10n/app_localizations.h"

namespace vyk {

// clang-format off
QString SessionBannerTexts::strip() {
    return pickText(QStringLiteral("Phiên đăng nhập đã hết hạn — đơn bán mới chưa lên được máy chủ"),
                    QStringLiteral("Sign-in session expired — new sales are not reaching the server"),
                    QStringLiteral("Session expirée — les nouvelles ventes n'atteignent pas le serveur"));
}
QString SessionBannerTexts::signInAgain() { return pickText(QStringLiteral("Đăng nhập lại"), QStringLiteral("Sign in again"), QStringLiteral("Se reconnecter")); }
QString SessionBannerTexts::dialogTitle() { return pickText(QStringLiteral("Phiên đăng nhập đã hết hạn"), QStringLiteral("Sign-in session expired"), QStringLiteral("Session expirée")); }
QString SessionBannerTexts::dialogParagraph1() {
    return pickText(QStringLiteral("Máy vẫn bán được, nhưng đơn và hoá đơn mới đang nằm chờ trên máy, chưa lên máy chủ. Hãy đăng nhập lại để đồng bộ."),
                    QStringLiteral("You can keep selling, but new orders and invoices are waiting on this device and have not reached the server. Sign in again to sync."),
                    QStringLiteral("Vous pouvez continuer à vendre, mais les nouvelles commandes et factures attendent sur cet appareil sans atteindre le serveur. Reconnectez-vous pour synchroniser."));
}
QString SessionBannerTexts::dialogParagraph2() {
    return pickText(QStringLiteral("Chứng từ đã lưu không bị mất — chúng tự lên ngay sau khi đăng nhập lại bằng đúng tài khoản này."),
                    QStringLiteral("Saved documents are not lost — they upload right after you sign in again with this same account."),
                    QStringLiteral("Les documents enregistrés ne sont pas perdus — ils sont envoyés dès que vous vous reconnectez avec ce même compte."));
}
QString SessionBannerTexts::later() { return pickText(QStringLiteral("Để sau"), QStringLiteral("Later"), QStringLiteral("Plus tard")); }
QString SessionBannerTexts::cartWarning() {
    return pickText(QStringLiteral("Giỏ hàng đang có sản phẩm chưa thanh toán sẽ mất khi đăng nhập lại. Tiếp tục?"),
                    QStringLiteral("The current sale has unpaid items that will be lost when you sign in again. Continue?"),
                    QStringLiteral("La vente en cours contient des articles non payés qui seront perdus à la reconnexion. Continuer ?"));
}
// clang-format on

bool sessionBannerShown(bool signedIn, bool rejected) {
    return signedIn && rejected;
}

bool SessionRejectedEdge::shouldOpenDialog(bool rejected, bool signedIn) {
    // The old value must be read before _was is overwritten. While signed in, the inputs true,
    // true, false, true give true, false, false, true: the false in between arms the dialog again,
    // so callers must report that change too.
    const bool turnedOn = rejected && !_was;
    _was = rejected;
    // The flag is already stored whatever signedIn is, so a refusal first seen while signed out
    // uses up its edge.
    return turnedOn && signedIn;
}

QString syncProgressLabel(const SyncProgress& progress) {
    const auto counted = [&](const QString& head) {
        QString text = head + QString::number(progress.done);
        // A total below 1 is treated as no total, and the slash is left out: done 40 reads
        // "Loading products 40" with total 0 and "Loading products 40/200" with total 200.
        if (progress.total >= 1) text += QLatin1Char('/') + QString::number(progress.total);
        return text;
    };
    switch (progress.stage) {
        case SyncStage::products:
            return counted(pickText(QStringLiteral("Đang tải hàng hoá "), QStringLiteral("Loading products "),
                                    QStringLiteral("Chargement des produits ")));
        case SyncStage::customers:
            return counted(pickText(QStringLiteral("Đang tải khách hàng "), QStringLiteral("Loading customers "),
                                    QStringLiteral("Chargement des clients ")));
        default:
            break;
    }
    return pickText(QStringLiteral("Đang tải khuyến mãi, nhóm khách, bàn…"),
                    QStringLiteral("Loading promotions, customer groups, tables…"),
                    QStringLiteral("Chargement des promotions, groupes de clients, tables…"));
}

SyncBannerContent syncBannerContent(const SyncProgress& progress) {
    SyncBannerContent content;
    // The error is tested first and returns at once, so it shows even when the load no longer
    // runs, and it carries no fraction.
    if (progress.error) {
        content.shown = true;
        content.failed = true;
        content.text = pickText(QStringLiteral("Tải dữ liệu chưa xong: "), QStringLiteral("Data load unfinished: "),
                                QStringLiteral("Chargement des données inachevé : ")) +
                       *progress.error;
        content.retryLabel = pickText(QStringLiteral("Tải lại"), QStringLiteral("Retry"), QStringLiteral("Réessayer"));
        return content;
    }
    // A download that fits in one page stays silent: with pageSize 100, a total of 100 shows
    // nothing and 101 shows the strip. A page size of 0 also shows nothing, however large the
    // total.
    if (progress.running && progress.pageSize > 0 && progress.total > progress.pageSize) {
        content.shown = true;
        content.text = syncProgressLabel(progress);
        content.fraction = progress.fraction();
    }
    return content;
}

}  // namespace vyk
