/*
 * Holds the wording of the counter lock and picks one language per call. The functions keep no
 * state: each hands pickText its Vietnamese, English and French form, in that order, and returns
 * the one chosen. The three arguments have the same type, so swapping two still compiles but shows
 * the wrong language. A returned string is finished text, so a caller that stores it keeps the old
 * language until it asks again. Functions given a number, time, code or name build it into all
 * three forms before the choice.
 */
#include "application/counter/counter_lock_texts.h"

#include <QDateTime>

#include "l10n/app_localizations.h"

namespace vyk::counter_text {

QString openCounter() {
    return pickText(QStringLiteral("Mở quầy"), QStringLiteral("Open counter"), QStringLiteral("Ouvrir la caisse"));
}

QString switchPerson() {
    return pickText(QStringLiteral("Đổi người đứng quầy"), QStringLiteral("Switch person at counter"),
                    QStringLiteral("Changer de personne en caisse"));
}

// The short form of switchPerson; rewording one calls for the same change in the other.
QString switchPersonButton() {
    return pickText(QStringLiteral("Đổi người"), QStringLiteral("Switch person"),
                    QStringLiteral("Changer de personne"));
}

QString setNewPin() {
    return pickText(QStringLiteral("Đặt PIN mới"), QStringLiteral("Set a new PIN"),
                    QStringLiteral("Définir un nouveau PIN"));
}

// The PIN length is written out as 4 here and again in pinUnavailable and tempPinPrompt, in each
// language. No constant feeds these texts, so another length means editing all three functions.
QString enterPrompt() {
    return pickText(QStringLiteral("Nhập mã PIN 4 số hoặc quẹt thẻ nhân viên"),
                    QStringLiteral("Enter your 4-digit PIN or swipe your staff card"),
                    QStringLiteral("Saisissez votre PIN à 4 chiffres ou passez votre carte"));
}

// Says that PINs and cards still work, so it is true only while staff data is stored on the
// device. offlineNoData is the wording for a device without it.
QString offlineBanner() {
    return pickText(
        QStringLiteral("Mất mạng: POS nhận mã PIN và thẻ theo dữ liệu nhân viên đã có trên máy."),
        QStringLiteral("Offline: POS accepts PINs and cards using the staff data already on this device."),
        QStringLiteral("Hors ligne : la caisse accepte les codes PIN et les cartes selon les données du personnel déjà "
                       "sur l'appareil."));
}

QString orderKept() {
    return pickText(QStringLiteral("Đơn đang lập giữ nguyên"), QStringLiteral("The current order is kept"),
                    QStringLiteral("La commande en cours est conservée"));
}

// Joins a line count and an amount, so the spaces at both ends are part of the text: 3 and 45
// become "3 items · 45".
QString itemsSeparator() {
    return pickText(QStringLiteral(" món · "), QStringLiteral(" items · "), QStringLiteral(" articles · "));
}

// Ends in a space because the operator's name is appended directly. sellerOnInvoice has the same
// shape.
QString atCounter() {
    return pickText(QStringLiteral("Đang đứng quầy: "), QStringLiteral("At the counter: "), QStringLiteral("En caisse : "));
}

QString clear() { return pickText(QStringLiteral("Xoá"), QStringLiteral("Clear"), QStringLiteral("Effacer")); }

QString forgotPin() {
    return pickText(QStringLiteral("Quên PIN"), QStringLiteral("Forgot PIN"), QStringLiteral("PIN oublié"));
}

QString passwordLogin() {
    return pickText(QStringLiteral("Đăng nhập bằng mật khẩu"), QStringLiteral("Sign in with password"),
                    QStringLiteral("Se connecter avec le mot de passe"));
}

// Takes `now` as a parameter instead of reading a clock, so the same two times give the same
// choice of wording.
QString pinLocked(const DateTime& lockedUntil, const DateTime& now) {
    // Six minutes in microseconds, 360,000,000, the unit of the difference below. It leaves a
    // minute of slack above the five-minute lock.
    constexpr std::int64_t kNamedEndAfterMicros = std::int64_t(6) * 60 * 1000000;
    // With now at 12:00, a lock until 12:05 gives 300,000,000 and falls through to the fixed text,
    // while one until 12:20 gives 1,200,000,000 and names its end. The comparison is strict, so
    // exactly six minutes falls through too, as does a lock that has already ended, whose
    // difference is negative.
    if (lockedUntil.microsecondsSince(now) > kNamedEndAfterMicros) {
        // Converted to the device's time zone, so the user can compare it with a local clock. Only
        // the time is kept: a lock that runs past midnight until ten past reads 00:10, without a
        // date.
        const QString at = lockedUntil.toQDateTime().toLocalTime().toString(QStringLiteral("HH:mm"));
        // Each form needs its own %1; a translation without it would lose the time in that
        // language alone.
        return pickText(QStringLiteral("Máy đã khoá nhập PIN đến %1. Quản lý đã được báo.").arg(at),
                        QStringLiteral("PIN entry is locked until %1. The manager has been notified.").arg(at),
                        QStringLiteral("La saisie du PIN est bloquée jusqu'à %1. Le responsable a été prévenu.").arg(at));
    }
    // The 5 is fixed wording, not computed from lockedUntil. counterPinWrong names the same five
    // minutes, so a different basic lock length means changing both texts and the limit above.
    return pickText(QStringLiteral("Máy đã khoá nhập PIN 5 phút. Quản lý đã được báo."),
                    QStringLiteral("PIN entry is locked for 5 minutes. The manager has been notified."),
                    QStringLiteral("La saisie du PIN est bloquée 5 minutes. Le responsable a été prévenu."));
}

// Prints the count exactly as passed, with no range check, so the caller decides what is sensible
// to show: 3 gives "Wrong PIN. 3 attempts left before PIN entry is locked for 5 minutes."
QString counterPinWrong(int remaining) {
    const QString n = QString::number(remaining);
    return pickText(QStringLiteral("Mã PIN không đúng. Còn ") + n +
                        QStringLiteral(" lần thử trước khi máy khoá nhập PIN 5 phút."),
                    QStringLiteral("Wrong PIN. ") + n +
                        QStringLiteral(" attempts left before PIN entry is locked for 5 minutes."),
                    QStringLiteral("PIN incorrect. Encore ") + n +
                        QStringLiteral(" essais avant le blocage du PIN pendant 5 minutes."));
}

QString cardUnassigned() {
    return pickText(QStringLiteral("Thẻ chưa gán cho nhân viên nào của cửa hàng này."),
                    QStringLiteral("This card is not assigned to any staff of this store."),
                    QStringLiteral("Cette carte n'est attribuée à aucun employé de ce magasin."));
}

// The code is joined with +, not arg, so a percent sign inside it is shown unchanged.
QString counterRejected(const QString& code) {
    return pickText(QStringLiteral("Không mở được quầy (") + code + QStringLiteral("). Gọi quản lý để kiểm tra cấu hình."),
                    QStringLiteral("Could not open the counter (") + code +
                        QStringLiteral("). Ask the manager to check the settings."),
                    QStringLiteral("Impossible d'ouvrir la caisse (") + code +
                        QStringLiteral("). Demandez au responsable de vérifier la configuration."));
}

QString pinUnavailable() {
    return pickText(QStringLiteral("PIN này không dùng được. Chọn 4 số khác."),
                    QStringLiteral("This PIN cannot be used. Choose 4 other digits."),
                    QStringLiteral("Ce PIN ne peut pas être utilisé. Choisissez 4 autres chiffres."));
}

// Fits the case where newPinConfirmed is false, which compares the exact text: 1234 followed by
// 1243 does not match.
QString entriesDiffer() {
    return pickText(QStringLiteral("Hai lần nhập không khớp. Nhập lại PIN mới."),
                    QStringLiteral("The two entries do not match. Enter the new PIN again."),
                    QStringLiteral("Les deux saisies ne correspondent pas. Saisissez à nouveau le nouveau PIN."));
}

// Tells the user to start over from the temporary PIN, so it suits a flow that goes back to the
// enter phase, not one that keeps the new PIN already typed.
QString newPinNeedsNetwork() {
    return pickText(QStringLiteral("Cần có mạng để đặt PIN mới. Kết nối mạng rồi nhập lại PIN tạm."),
                    QStringLiteral("A network connection is needed to set a new PIN. Connect, then enter the temporary "
                                   "PIN again."),
                    QStringLiteral("Une connexion est nécessaire pour définir un nouveau PIN. Connectez-vous puis "
                                   "ressaisissez le PIN temporaire."));
}

QString offlineNoData() {
    return pickText(QStringLiteral("Mất mạng và máy chưa có dữ liệu nhân viên. Kết nối mạng để mở quầy."),
                    QStringLiteral("Offline and this device has no staff data yet. Connect to open the counter."),
                    QStringLiteral("Hors ligne et l'appareil n'a pas encore les données du personnel. Connectez-vous "
                                   "pour ouvrir la caisse."));
}

// States that the notice has gone out, so it may be shown only after that succeeded; notifyFailed
// is its counterpart.
QString managerNotified() {
    return pickText(QStringLiteral("Đã báo quản lý. Quản lý đặt lại PIN trên Back Office rồi đọc PIN tạm cho bạn."),
                    QStringLiteral("The manager has been notified. The manager resets your PIN in Back Office and "
                                   "tells you the temporary PIN."),
                    QStringLiteral("Le responsable a été prévenu. Il réinitialise votre PIN dans le Back Office et vous "
                                   "donne le PIN temporaire."));
}

QString notifyFailed() {
    return pickText(QStringLiteral("Chưa báo được quản lý. Thử lại sau."),
                    QStringLiteral("Could not notify the manager. Try again later."),
                    QStringLiteral("Impossible de prévenir le responsable. Réessayez plus tard."));
}

// The name sits inside the sentence and is inserted as given; an empty one gets no substitute.
QString counterWelcome(const QString& name) {
    return pickText(QStringLiteral("Chào ") + name + QStringLiteral(", quầy đã mở"),
                    QStringLiteral("Hello ") + name + QStringLiteral(", the counter is open"),
                    QStringLiteral("Bonjour ") + name + QStringLiteral(", la caisse est ouverte"));
}

QString counterSwitched(const QString& name) {
    return pickText(QStringLiteral("Đã đổi người đứng quầy sang ") + name,
                    QStringLiteral("Switched the person at the counter to ") + name,
                    QStringLiteral("La personne en caisse est maintenant ") + name);
}

QString chooseYourName() {
    return pickText(QStringLiteral("Chọn tên của bạn"), QStringLiteral("Choose your name"),
                    QStringLiteral("Choisissez votre nom"));
}

QString cancel() { return pickText(QStringLiteral("Hủy"), QStringLiteral("Cancel"), QStringLiteral("Annuler")); }

QString notifyManager() {
    return pickText(QStringLiteral("Báo quản lý"), QStringLiteral("Notify manager"),
                    QStringLiteral("Prévenir le responsable"));
}

// Starts in lower case and has no full stop, as confirmPinPrompt does. setNewPinPrompt returns
// either of the two to the same caller, so keep their shape alike.
QString tempPinPrompt() {
    return pickText(QStringLiteral("bạn đang dùng PIN tạm, hãy đặt PIN mới 4 số"),
                    QStringLiteral("you are using a temporary PIN, set a new 4-digit PIN"),
                    QStringLiteral("vous utilisez un PIN temporaire, définissez un nouveau PIN à 4 chiffres"));
}

QString confirmPinPrompt() {
    return pickText(QStringLiteral("nhập lại PIN mới để xác nhận"), QStringLiteral("enter the new PIN again to confirm"),
                    QStringLiteral("saisissez à nouveau le nouveau PIN pour confirmer"));
}

QString sellerOnInvoice() {
    return pickText(QStringLiteral("Người bán trên hoá đơn: "), QStringLiteral("Seller on invoice: "),
                    QStringLiteral("Vendeur sur la facture : "));
}

}  // namespace vyk::counter_text
