/*
 * Words the outcome of a failed save or delete for the user in one of three languages, and stops a
 * write early when the server cannot be reached. Each text function gives its Vietnamese, English
 * and French forms to pick and then fills the placeholders; the noun for %1 comes from the caller,
 * and word() supplies such nouns. requireOnline pings through the util gateway and throws the
 * offline text when that fails.
 */
#include "data/remote/maintenance_texts.h"

#include "domain/errors/maintenance_exception.h"
#include "domain/gateway/util_gateway.h"
#include "l10n/app_localizations.h"

namespace vyk::maintenance_texts {

namespace {

// The literals are UTF-8 bytes, so they need fromUtf8; a Latin-1 conversion would garble the
// accented letters.
QString pick(const AppLocalizations& texts, const char* vi, const char* en, const char* fr) {
    return texts.pick(QString::fromUtf8(vi), QString::fromUtf8(en), QString::fromUtf8(fr));
}

}  // namespace

QString word(const AppLocalizations& texts, Entity entity) {
    switch (entity) {
        case Entity::area:
            return pick(texts, "khu vực", "area", "espace");
        case Entity::table:
            return pick(texts, "bàn", "table", "table");
        case Entity::favouriteList:
            return pick(texts, "danh sách ưa thích", "favourites list", "liste de favoris");
        case Entity::invoiceTemplate:
            // Leaves the switch for the return below, which also gives a value outside the enum a
            // word, so every path returns a text.
            break;
    }
    return pick(texts, "mẫu hóa đơn", "invoice template", "modèle de facture");
}

QString emptyCode(const AppLocalizations& texts) {
    return pick(texts, "rỗng", "empty", "vide");
}

QString offline(const AppLocalizations& texts) {
    return pick(
        texts, "Thiết bị đang offline — cần kết nối mạng để lưu thay đổi.",
        "This device is offline — a network connection is required to save changes.",
        "Cet appareil est hors ligne — une connexion réseau est nécessaire pour enregistrer les modifications.");
}

QString saveHttp(const AppLocalizations& texts, const QString& word, int status) {
    // Both values go into a single arg call, so a "%2" inside word stays as it is; chained calls
    // would replace it. For "table" and 500 the English text reads "Could not save table (HTTP
    // 500)."
    return pick(texts, "Lưu %1 thất bại (HTTP %2).", "Could not save %1 (HTTP %2).",
                "Échec de l’enregistrement (%1, HTTP %2).")
        .arg(word, QString::number(status));
}

QString saveRefused(const AppLocalizations& texts, const QString& word, const QString& code) {
    // The code is inserted as given, and an empty one would read "(code: )"; emptyCode has a word
    // to pass instead.
    return pick(texts, "Máy chủ từ chối lưu %1 (mã: %2).", "The server refused to save %1 (code: %2).",
                "Le serveur a refusé l’enregistrement (%1, code: %2).")
        .arg(word, code);
}

QString saveConnectionLost(const AppLocalizations& texts, const QString& word) {
    return pick(texts, "Mất kết nối khi lưu %1.", "Connection lost while saving %1.",
                "Connexion perdue lors de l’enregistrement (%1).")
        .arg(word);
}

QString deleteHttp(const AppLocalizations& texts, const QString& word, int status) {
    return pick(texts, "Xóa %1 thất bại (HTTP %2).", "Could not delete %1 (HTTP %2).",
                "Échec de la suppression (%1, HTTP %2).")
        .arg(word, QString::number(status));
}

QString deleteRefused(const AppLocalizations& texts, const QString& word, const QString& code) {
    return pick(texts, "Máy chủ từ chối xóa %1 (mã: %2).", "The server refused to delete %1 (code: %2).",
                "Le serveur a refusé de supprimer %1 (code : %2).")
        .arg(word, code);
}

QString deleteConnectionLost(const AppLocalizations& texts, const QString& word) {
    return pick(texts, "Mất kết nối khi xóa %1.", "Connection lost while deleting %1.",
                "Connexion perdue lors de la suppression (%1).")
        .arg(word);
}

// util is taken by value, so the coroutine owns a share of it during the wait; texts is a plain
// reference and must outlive the task.
QCoro::Task<void> requireOnline(std::shared_ptr<UtilGateway> util, const AppLocalizations& texts) {
    bool online = false;
    try {
        // A null gateway counts as offline, and && then skips the ping.
        online = util && co_await util->ping();
    } catch (...) {
        // A ping that throws is treated like one that answers false, so both end in the same
        // exception below.
        online = false;
    }
    if (!online) throw MaintenanceException(offline(texts));
}

}  // namespace vyk::maintenance_texts
