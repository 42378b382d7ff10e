/*
 * Supplies the wording for opening, closing and reporting a shift. Each function hands pickText
 * its variants in the order Vietnamese, English, French, and a swapped pair would compile without
 * complaint. Nothing is cached here, so the choice is made again at each call. Several texts are
 * only the first half of a message: they end in a space, and the caller appends an amount or an
 * error.
 */
#include "application/shift/shift_texts.h"

#include "l10n/app_localizations.h"

namespace vyk {

// clang-format off
QString ShiftTexts::store() { return pickText(QStringLiteral("Cửa hàng"), QStringLiteral("Store"), QStringLiteral("Magasin")); }
QString ShiftTexts::logOut() { return pickText(QStringLiteral("Đăng xuất"), QStringLiteral("Log out"), QStringLiteral("Se déconnecter")); }
QString ShiftTexts::beginTitle() { return pickText(QStringLiteral("Bắt đầu phiên bán hàng"), QStringLiteral("Begin Session"), QStringLiteral("Commencer la session")); }
// Tells the cashier what the amount is for: it is the starting point against which the drawer is
// checked at the end of the shift.
QString ShiftTexts::beginExplanation() {
    return pickText(QStringLiteral("Nhập tiền mặt giao ca để bắt đầu bán hàng — mốc này dùng để đối soát két khi kết ca."),
                    QStringLiteral("Enter the opening cash to start selling — it is the baseline for reconciling the drawer at the end of the shift."),
                    QStringLiteral("Saisissez le fonds de caisse initial pour commencer à vendre — c’est la référence pour contrôler la caisse en fin de session."));
}
// Carries its own colon, unlike rowEmployee(), which labels a summary row.
QString ShiftTexts::employee() { return pickText(QStringLiteral("Nhân viên:"), QStringLiteral("Employee:"), QStringLiteral("Employé:")); }
QString ShiftTexts::dateAndTime() { return pickText(QStringLiteral("Ngày giờ:"), QStringLiteral("Date and time:"), QStringLiteral("Date et heure:")); }
// The currency sign is part of the wording in all three languages, as in openDialogField() and
// countedField(), so a change of currency means editing the three together.
QString ShiftTexts::openingAmountLabel() { return pickText(QStringLiteral("Tiền giao ca (đ)"), QStringLiteral("Initial Takeover (đ)"), QStringLiteral("Reprise initiale (đ)")); }
QString ShiftTexts::begin() { return pickText(QStringLiteral("Bắt đầu phiên"), QStringLiteral("Begin"), QStringLiteral("Commencer")); }
// A prefix: keep the trailing space, or the detail will run into the colon.
QString ShiftTexts::readFailed() { return pickText(QStringLiteral("Không đọc được phiên: "), QStringLiteral("Could not read the session: "), QStringLiteral("Impossible de lire la session : ")); }
// Also a prefix, and openFailedPlain() builds on it, so rewording it changes both messages.
QString ShiftTexts::openFailed() { return pickText(QStringLiteral("Không mở được phiên: "), QStringLiteral("Could not open the session: "), QStringLiteral("Impossible d’ouvrir la session : ")); }

// The complete form of openFailed(), for use where there is no error detail to append. The second
// part starts in lower case because it continues after the colon: "Could not open the session: the
// shift could not be saved on this terminal."
QString ShiftTexts::openFailedPlain() {
    return openFailed() +
           pickText(QStringLiteral("chưa lưu được ca trên máy này. Hãy thử lại; nếu vẫn lỗi, hãy liên hệ hỗ trợ."),
                    QStringLiteral("the shift could not be saved on this terminal. Try again; if it keeps failing, contact support."),
                    QStringLiteral("le poste n’a pas pu être enregistré sur ce terminal. Réessayez ; si l’erreur persiste, contactez l’assistance."));
}

QString ShiftTexts::noSessionTitle() { return pickText(QStringLiteral("Chưa mở phiên làm việc"), QStringLiteral("No work session open"), QStringLiteral("Aucune session de travail ouverte")); }
// Covers both a shift that has ended and one that was never opened, so the wording must stay true
// for either. It also gives the rule behind the prompt: revenue has to belong to a shift.
QString ShiftTexts::noSessionBody() {
    return pickText(QStringLiteral("Ca bán hàng đã kết thúc hoặc chưa được mở. Hãy mở phiên để tiếp tục bán hàng — doanh thu phải nằm trong một ca để đối soát két."),
                    QStringLiteral("The shift has ended or has not been opened yet. Open a session to keep selling — revenue must belong to a shift so the drawer can be reconciled."),
                    QStringLiteral("Le poste est terminé ou n’a pas encore été ouvert. Ouvrez une session pour continuer à vendre — le chiffre d’affaires doit appartenir à un poste pour pouvoir contrôler la caisse."));
}
// Closes a window, not a shift; the wording for ending the shift is in endSession().
QString ShiftTexts::close() { return pickText(QStringLiteral("Đóng"), QStringLiteral("Close"), QStringLiteral("Fermer")); }
QString ShiftTexts::openSession() { return pickText(QStringLiteral("Mở phiên"), QStringLiteral("Open session"), QStringLiteral("Ouvrir la session")); }
QString ShiftTexts::openDialogTitle() { return pickText(QStringLiteral("Mở phiên làm việc"), QStringLiteral("Open work session"), QStringLiteral("Ouvrir la session de travail")); }
QString ShiftTexts::openDialogField() { return pickText(QStringLiteral("Tiền mặt đầu ca (đ)"), QStringLiteral("Opening cash (đ)"), QStringLiteral("Fonds de caisse (đ)")); }
QString ShiftTexts::cancel() { return pickText(QStringLiteral("Hủy"), QStringLiteral("Cancel"), QStringLiteral("Annuler")); }
// Kept apart from invalidNumberClose(): the Vietnamese is the same, but the English and French
// differ, so merging the two would change what users read.
QString ShiftTexts::invalidNumberOpen() { return pickText(QStringLiteral("Số không hợp lệ"), QStringLiteral("Invalid Number"), QStringLiteral("Nombre invalid")); }
// Ends in a space so that the opening amount can follow directly.
QString ShiftTexts::sessionOpened() { return pickText(QStringLiteral("Đã mở phiên — tiền đầu ca "), QStringLiteral("Session opened — opening cash "), QStringLiteral("Session ouverte — fonds de caisse ")); }
// Speaks of opening and closing alike, so one text serves both refusals.
QString ShiftTexts::permissionDenied() {
    return pickText(QStringLiteral("Bạn không có quyền mở/kết phiên — cần quản lý đăng nhập."),
                    QStringLiteral("You are not authorized to open or close a session — a manager must sign in."),
                    QStringLiteral("Vous n’êtes pas autorisé à ouvrir ou clôturer une session — un responsable doit se connecter."));
}

// CloseSessionState::finish() shows this in two cases: no shift is open when the button is
// pressed, or the controller's close returns false.
QString ShiftTexts::notStarted() { return pickText(QStringLiteral("Phiên chưa bắt đầu"), QStringLiteral("Session not started"), QStringLiteral("Session n'a pas commencé")); }
QString ShiftTexts::information() { return pickText(QStringLiteral("Thông báo"), QStringLiteral("Information"), QStringLiteral("Information")); }
QString ShiftTexts::endTitle() { return pickText(QStringLiteral("Kết thúc phiên bán hàng"), QStringLiteral("End Session"), QStringLiteral("Terminer la session")); }
// From here to rowOrders() the texts label the rows of CloseSessionState::rows(). They stand in
// the same order, but the order on screen is set there, and moving a line here changes nothing.
QString ShiftTexts::rowEmployee() { return pickText(QStringLiteral("Nhân viên"), QStringLiteral("Employee"), QStringLiteral("Employé")); }
// The Vietnamese equals that of begin(), while the English and French differ, so a search for the
// Vietnamese words finds both.
QString ShiftTexts::rowStart() { return pickText(QStringLiteral("Bắt đầu phiên"), QStringLiteral("Session start"), QStringLiteral("Début de session")); }
QString ShiftTexts::rowEnd() { return pickText(QStringLiteral("Kết thúc phiên"), QStringLiteral("Session end"), QStringLiteral("Fin de session")); }
// A heading, like headDetails(): its row has no value.
QString ShiftTexts::headSummary() { return pickText(QStringLiteral("Tổng kết"), QStringLiteral("Summary"), QStringLiteral("Résumé")); }
QString ShiftTexts::rowInitialTakeover() { return pickText(QStringLiteral("Tiền giao ca"), QStringLiteral("Initial takeover"), QStringLiteral("Reprise initiale")); }
QString ShiftTexts::rowSaleAmount() { return pickText(QStringLiteral("Doanh số"), QStringLiteral("Sale amount"), QStringLiteral("Chiffre d’affaires")); }
// Labels the expected cash worked out by the session summary, not the counted amount.
QString ShiftTexts::rowPosBalance() { return pickText(QStringLiteral("Số dư két"), QStringLiteral("Pos balance"), QStringLiteral("Solde de caisse")); }
// Labels the cash as typed so far, which reads as zero while the field is empty.
QString ShiftTexts::rowHandover() { return pickText(QStringLiteral("Bàn giao"), QStringLiteral("Handover amount"), QStringLiteral("Somme remise")); }
// One label serves a surplus and a shortage, so the wording must not favour either.
QString ShiftTexts::rowDifference() { return pickText(QStringLiteral("Chênh lệch"), QStringLiteral("Difference"), QStringLiteral("Différence")); }
QString ShiftTexts::headDetails() { return pickText(QStringLiteral("Chi tiết"), QStringLiteral("Details"), QStringLiteral("Détails")); }
QString ShiftTexts::rowCash() { return pickText(QStringLiteral("Tiền mặt"), QStringLiteral("Cash"), QStringLiteral("Espèces")); }
QString ShiftTexts::rowBank() { return pickText(QStringLiteral("Chuyển khoản"), QStringLiteral("Bank transfer"), QStringLiteral("Virement bancaire")); }
QString ShiftTexts::rowDiscount() { return pickText(QStringLiteral("Chiết khấu"), QStringLiteral("Discount"), QStringLiteral("Réduction")); }
QString ShiftTexts::rowPrepaid() { return pickText(QStringLiteral("Trả trước"), QStringLiteral("Prepaid"), QStringLiteral("Prépayé")); }
QString ShiftTexts::rowPoints() { return pickText(QStringLiteral("Điểm"), QStringLiteral("Points"), QStringLiteral("Points")); }
QString ShiftTexts::rowDeposits() { return pickText(QStringLiteral("Khách hàng đặt cọc"), QStringLiteral("Customer deposit"), QStringLiteral("Dépôt de client")); }
QString ShiftTexts::rowReturns() { return pickText(QStringLiteral("Khách hàng trả lại"), QStringLiteral("Get Back From Customer"), QStringLiteral("Retourner par client")); }
QString ShiftTexts::rowDebt() { return pickText(QStringLiteral("Khách hàng nợ"), QStringLiteral("Customer debt"), QStringLiteral("Créance client")); }
// The one figure below the headings that is a plain count; its value is not formatted as money.
QString ShiftTexts::rowOrders() { return pickText(QStringLiteral("Số đơn"), QStringLiteral("Orders"), QStringLiteral("Commandes")); }
QString ShiftTexts::countedField() { return pickText(QStringLiteral("Tiền mặt đếm thực tế (đ)"), QStringLiteral("Counted cash (đ)"), QStringLiteral("Espèces comptées (đ)")); }
// Shown for a field of blanks too, because the text is trimmed before the check.
QString ShiftTexts::cashEmpty() { return pickText(QStringLiteral("Chưa điền tiền mặt"), QStringLiteral("Cash is empty"), QStringLiteral("Rentrez liquide")); }
// Covers text that cannot be read as money as well as a negative amount, so it should not name
// just one of the two.
QString ShiftTexts::invalidNumberClose() { return pickText(QStringLiteral("Số không hợp lệ"), QStringLiteral("Invalid number format"), QStringLiteral("Numéro invalide")); }
// A prefix to which finish() adds the exception's text; an error reading "disk full" gives "Could
// not end the shift: disk full".
QString ShiftTexts::closeFailed() { return pickText(QStringLiteral("Không kết được ca: "), QStringLiteral("Could not end the shift: "), QStringLiteral("Impossible de clôturer le poste: ")); }
QString ShiftTexts::endSession() { return pickText(QStringLiteral("Kết phiên"), QStringLiteral("End session"), QStringLiteral("Clôturer la session")); }
QString ShiftTexts::endSessionPrint() { return pickText(QStringLiteral("Kết phiên + In"), QStringLiteral("End Session + Print"), QStringLiteral("Fin session + imprimer")); }

// Shown by printSessionReport() when there are no settings or the thermal printer is not
// configured. It names the place to put this right, so it must follow any renaming of the Settings
// page.
QString ShiftTexts::noPrinter() {
    return pickText(QStringLiteral("Chưa cấu hình máy in. Vào Cài đặt để chọn IP hoặc máy in."),
                    QStringLiteral("No printer configured. Go to Settings to pick an IP or a printer."),
                    QStringLiteral("Aucune imprimante configurée. Allez dans Paramètres pour choisir une adresse IP ou une imprimante."));
}
// Shared by the sheet and the thermal path, so it mentions neither paper nor printer type.
QString ShiftTexts::reportPrinted() { return pickText(QStringLiteral("Đã in phiếu kết ca"), QStringLiteral("Shift report printed"), QStringLiteral("Bon de clôture imprimé")); }
// A prefix completed with the text from printFailureText(); a cancelled sheet print does not use
// it.
QString ShiftTexts::printError() { return pickText(QStringLiteral("Lỗi in: "), QStringLiteral("Print error: "), QStringLiteral("Erreur d’impression: ")); }
// clang-format on

}  // namespace vyk
