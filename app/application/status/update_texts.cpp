/*
 * Turns the state of an app update into the words and buttons the cashier gets in the banner, the
 * dialog and the sign-in prompt. The functions compute their result from the AppUpdateState passed
 * in; only UpdatePromptMemory keeps something between calls. updateWorthOffering is the shared
 * gate of the banner and the prompt, while updateDialogContent does not ask it and works from the
 * release, the verdict and the phase. Wording is handed to pickText in the order Vietnamese,
 * English, French, and values such as a version or a size are joined on outside it.
 */
#include "application/status/update_texts.h"

#include "l10n/app_localizations.h"

namespace vyk {

// clang-format off
QString UpdateTexts::bannerButton() { return pickText(QStringLiteral("Cập nhật"), QStringLiteral("Update"), QStringLiteral("Mettre à jour")); }
QString UpdateTexts::dialogTitle() { return pickText(QStringLiteral("Có phiên bản mới"), QStringLiteral("New version available"), QStringLiteral("Nouvelle version disponible")); }
// The prefixes carry their own trailing space because the version is appended directly, and the
// French one also has the space before its colon.
QString UpdateTexts::releaseLine(const QString& display) { return pickText(QStringLiteral("Phiên bản mới: "), QStringLiteral("New version: "), QStringLiteral("Nouvelle version : ")) + display; }
QString UpdateTexts::installedLine(const QString& display) { return pickText(QStringLiteral("Đang dùng: "), QStringLiteral("Installed: "), QStringLiteral("Installée : ")) + display; }
QString UpdateTexts::requiredNote() {
    return pickText(QStringLiteral("Bản này không còn dùng được với máy chủ. Phải cập nhật để tiếp tục."),
                    QStringLiteral("This version no longer works with the server. Update to continue."),
                    QStringLiteral("Cette version ne fonctionne plus avec le serveur. Mettez à jour pour continuer."));
}
QString UpdateTexts::installerNote() {
    return pickText(QStringLiteral("Ứng dụng sẽ đóng để cài đặt rồi tự mở lại."),
                    QStringLiteral("The app will close to install and reopen automatically."),
                    QStringLiteral("L'application se fermera pour l'installation puis se rouvrira automatiquement."));
}
// The unit is picked apart from the verb because French writes Mo. For 1572864 of 10485760 bytes
// the English line reads "Downloading 1.5 / 10.0 MB".
QString UpdateTexts::downloadLine(qint64 received, qint64 total) {
    return pickText(QStringLiteral("Đang tải "), QStringLiteral("Downloading "), QStringLiteral("Téléchargement ")) +
           updateMegabytes(received) + QStringLiteral(" / ") + updateMegabytes(total) +
           pickText(QStringLiteral(" MB"), QStringLiteral(" MB"), QStringLiteral(" Mo"));
}
QString UpdateTexts::cancel() { return pickText(QStringLiteral("Hủy"), QStringLiteral("Cancel"), QStringLiteral("Annuler")); }
QString UpdateTexts::verifying() { return pickText(QStringLiteral("Đang kiểm tra bộ cài…"), QStringLiteral("Verifying installer…"), QStringLiteral("Vérification de l'installateur…")); }
QString UpdateTexts::launching() {
    return pickText(QStringLiteral("Đang mở bộ cài, chờ Windows hỏi quyền…"),
                    QStringLiteral("Starting the installer, Windows will ask for permission…"),
                    QStringLiteral("Lancement de l'installateur, Windows va demander l'autorisation…"));
}
QString UpdateTexts::retry() { return pickText(QStringLiteral("Thử lại"), QStringLiteral("Retry"), QStringLiteral("Réessayer")); }
QString UpdateTexts::later() { return pickText(QStringLiteral("Để sau"), QStringLiteral("Later"), QStringLiteral("Plus tard")); }
QString UpdateTexts::updateNow() { return pickText(QStringLiteral("Cập nhật ngay"), QStringLiteral("Update now"), QStringLiteral("Mettre à jour")); }
QString UpdateTexts::openStore() { return pickText(QStringLiteral("Mở cửa hàng ứng dụng"), QStringLiteral("Open app store"), QStringLiteral("Ouvrir la boutique")); }
QString UpdateTexts::cartWarning() {
    return pickText(QStringLiteral("Giỏ hàng đang có sản phẩm chưa thanh toán sẽ mất khi cập nhật. Tiếp tục?"),
                    QStringLiteral("The current sale has unpaid items that will be lost when updating. Continue?"),
                    QStringLiteral("La vente en cours contient des articles non payés qui seront perdus lors de la mise à jour. Continuer ?"));
}
QString SignInUpdateTexts::requiredLine() { return pickText(QStringLiteral("Phải cập nhật ứng dụng trước khi đăng nhập."), QStringLiteral("Update the app before signing in."), QStringLiteral("Mettez à jour l'application avant de vous connecter.")); }
// Borrows the dialog's label, so both places keep the same wording when it changes.
QString SignInUpdateTexts::updateNow() { return UpdateTexts::updateNow(); }
// clang-format on

QString updateErrorText(UpdateError error, const std::optional<QString>& detail) {
    // There is no default branch, so a compiler that warns about unhandled enum values can point
    // out a newly added error. A value without a case falls through to the empty string at the
    // end.
    switch (error) {
        case UpdateError::network:
            return pickText(QStringLiteral("Không kết nối được máy chủ. Kiểm tra mạng rồi thử lại."),
                            QStringLiteral("Could not reach the server. Check your connection and try again."),
                            QStringLiteral("Serveur injoignable. Vérifiez la connexion et réessayez."));
        case UpdateError::manifestInvalid:
            return pickText(QStringLiteral("Thông tin phiên bản trên máy chủ không hợp lệ."),
                            QStringLiteral("The version information on the server is invalid."),
                            QStringLiteral("Les informations de version sur le serveur sont invalides."));
        case UpdateError::downloadFailed:
            return pickText(QStringLiteral("Tải bộ cài bị gián đoạn. Bấm Thử lại để tải lại từ đầu."),
                            QStringLiteral("The download was interrupted. Press Retry to download again."),
                            QStringLiteral("Le téléchargement a été interrompu. Appuyez sur Réessayer."));
        case UpdateError::checksumMismatch:
            return pickText(
                QStringLiteral("Bộ cài tải về không khớp bản công bố, đã xoá. Thử lại sau."),
                QStringLiteral("The downloaded installer does not match the published one and was deleted. Try again later."),
                QStringLiteral("L'installateur téléchargé ne correspond pas à la version publiée et a été supprimé. Réessayez plus tard."));
        case UpdateError::uacDeclined:
            return pickText(QStringLiteral("Bạn đã huỷ cấp quyền cài đặt. Bấm Thử lại khi sẵn sàng."),
                            QStringLiteral("You declined the permission prompt. Press Retry when ready."),
                            QStringLiteral("Vous avez refusé l'autorisation. Appuyez sur Réessayer quand vous êtes prêt."));
        case UpdateError::launchFailed:
            // This is the one case that uses the detail. Without a detail the text simply ends
            // after the colon.
            return pickText(QStringLiteral("Không mở được bộ cài: "), QStringLiteral("Could not start the installer: "),
                            QStringLiteral("Impossible de lancer l'installateur : ")) +
                   detail.value_or(QString());
        case UpdateError::storeOpenFailed:
            return pickText(QStringLiteral("Không mở được cửa hàng ứng dụng."), QStringLiteral("Could not open the app store."),
                            QStringLiteral("Impossible d'ouvrir la boutique."));
    }
    return QString();
}

QString updateMegabytes(qint64 bytes) {
    // The cast to double comes before the division so that the fraction survives: 1572864 /
    // 1048576 gives "1.5". QString::number formats in the C locale, so the decimal sign is a point
    // in French and Vietnamese too.
    return QString::number(double(bytes) / 1048576.0, 'f', 1);
}

bool updateWorthOffering(const AppUpdateState& state) {
    // Callers rely on this test: updateBannerContent and UpdatePromptMemory::shouldPrompt read
    // state.release without checking it again once this function has returned true.
    if (!state.release) return false;
    // Snoozing silences only the available phase; a required one is offered regardless. Phases
    // such as downloading or failed give false, so the banner disappears while the dialog is
    // working through an update.
    return (state.phase == UpdatePhase::available && !state.snoozed) || state.phase == UpdatePhase::required;
}

UpdateBannerContent updateBannerContent(const AppUpdateState& state, bool signedIn) {
    UpdateBannerContent content;
    // The default content has shown set to false, so returning it untouched means no banner.
    if (!signedIn || !updateWorthOffering(state)) return content;
    content.shown = true;
    // The gate above looks at the phase, but the wording follows the verdict. An available phase
    // with a required verdict therefore gets the required text.
    content.required = state.verdict == UpdateVerdict::required;
    const QString display = state.release->display();
    // With "2.4.0" as the display, the English text is "Update to 2.4.0 is required before the
    // next sign-in" or "New version 2.4.0 available". Vietnamese needs no words after the version
    // in the second form, hence the empty string there.
    content.text = content.required
                       ? pickText(QStringLiteral("Phải cập nhật lên "), QStringLiteral("Update to "),
                                  QStringLiteral("Mise à jour vers ")) +
                             display +
                             pickText(QStringLiteral(" trước lần đăng nhập sau"),
                                      QStringLiteral(" is required before the next sign-in"),
                                      QStringLiteral(" obligatoire avant la prochaine connexion"))
                       : pickText(QStringLiteral("Có phiên bản mới "), QStringLiteral("New version "),
                                  QStringLiteral("Nouvelle version ")) +
                             display + pickText(QString(), QStringLiteral(" available"), QStringLiteral(" disponible"));
    return content;
}

bool updateDialogBlocking(const AppUpdateState& state, bool signedIn) {
    // A required update blocks only before sign-in. Someone already signed in can close the dialog
    // and carry on, which matches the banner's wording about the next sign-in.
    return !signedIn && state.verdict == UpdateVerdict::required;
}

UpdateDialogContent updateDialogContent(const AppUpdateState& state, const QString& installedDisplay) {
    UpdateDialogContent content;
    const bool required = state.verdict == UpdateVerdict::required;
    // A release with a file is installed by the app itself; one without a file sends the user to
    // the store. This flag later decides both the installer note and the primary label.
    content.installs = state.release && state.release->file.has_value();
    // Without a release the version lines and the notes stay unset, which can coincide with a
    // failed phase that still needs its error text below.
    if (state.release) {
        content.releaseLine = UpdateTexts::releaseLine(state.release->display());
        content.installedLine = UpdateTexts::installedLine(installedDisplay);
        if (!state.release->notes.isEmpty()) content.notes = state.release->notes;
    }
    // At most one of the two notes is set. The required note wins even when the update would also
    // run an installer.
    if (required) {
        content.requiredNote = UpdateTexts::requiredNote();
    } else if (content.installs) {
        content.installerNote = UpdateTexts::installerNote();
    }
    content.primaryLabel = content.installs ? UpdateTexts::updateNow() : UpdateTexts::openStore();
    // The button flags all start as false and each phase switches on just those it allows, so a
    // new phase with its own case shows no button until it sets one.
    switch (state.phase) {
        case UpdatePhase::downloading:
            content.extra = UpdateDialogContent::Extra::progress;
            content.progress = state.progress();
            content.extraText = UpdateTexts::downloadLine(state.receivedBytes, state.totalBytes);
            content.cancel = true;
            break;
        // Verifying and launching set no button flag at all: cancelling is possible during the
        // download but not after it.
        case UpdatePhase::verifying:
            content.extra = UpdateDialogContent::Extra::verifying;
            content.extraText = UpdateTexts::verifying();
            break;
        case UpdatePhase::launching:
            content.extra = UpdateDialogContent::Extra::launching;
            content.extraText = UpdateTexts::launching();
            break;
        case UpdatePhase::failed:
            content.extra = UpdateDialogContent::Extra::error;
            // A failed phase that carries no error is reported as a network failure, so the dialog
            // has a text beside its Retry button.
            content.extraText = updateErrorText(state.error.value_or(UpdateError::network), state.errorDetail);
            content.retry = true;
            content.later = !required;
            break;
        // The remaining phases, available and required among them, show the primary button. Later
        // is held back when the verdict is required.
        default:
            content.primary = true;
            content.later = !required;
            break;
    }
    return content;
}

bool UpdatePromptMemory::shouldPrompt(const AppUpdateState& state) {
    // Leaving here does not touch the memory, so a pass through downloading or a snooze does not
    // make the same release prompt again afterwards.
    if (!updateWorthOffering(state)) return false;
    const qint64 build = state.release->build;
    const bool required = state.verdict == UpdateVerdict::required;
    // Both the build and its required flag must match to stay quiet. Build 120 as optional prompts
    // once, then not again; when it turns required it prompts once more. Only the latest pair is
    // held, so going to 121 and back to 120 would prompt again.
    if (_promptedBuild == build && _promptedRequired == required) return false;
    // Stored before the caller has opened anything: a true result counts as shown, so call this
    // only when the dialog can really open.
    _promptedBuild = build;
    _promptedRequired = required;
    return true;
}

}  // namespace vyk
