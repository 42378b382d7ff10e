/*
 * Returns the restaurant screen's messages, questions and button labels as finished text. Each
 * function hands pickText the Vietnamese, English and French wording, in that order, and then
 * fills the placeholders of whichever one came back. The three wordings of a message must
 * therefore use the same %1, %2 and %3 with the same meaning. No function keeps its result, so a
 * caller that stores a string keeps the language it was made in.
 */
#include "application/restaurant/restaurant_texts.h"

#include "l10n/app_localizations.h"

namespace vyk::restaurant_texts {

// Says the table is paid and offers no retry, unlike the messages about a changed order.
QString paidElsewhere() {
    return pickText("Bàn này đã được thanh toán ở máy khác.", "This table has already been paid on another terminal.",
                    "Cette table a déjà été encaissée sur un autre poste.");
}
// States that the reload has already happened, so it fits only after the latest order is on
// screen.
QString reloadedLatest() {
    return pickText("Đơn của bàn vừa được máy khác cập nhật — đã tải lại bản mới nhất.",
                    "Another terminal just updated this table's order — reloaded the latest version.",
                    "Un autre poste vient de modifier la commande de cette table — dernière version rechargée.");
}
// Asks for the action to be repeated and names the other table, as the conflict is not on the one
// being shown.
QString otherTableChanged(const QString& table) {
    return pickText("Bàn %1 vừa được máy khác thay đổi — hãy thử lại.",
                    "Table %1 was just changed on another terminal — please try again.",
                    "La table %1 vient d'être modifiée sur un autre poste — réessayez.")
        .arg(table);
}
// Speaks only of the dishes added last: the user has to compare the table with what was meant and
// enter the missing ones again.
QString editsNotSavedOn(const QString& table) {
    return pickText("Bàn %1 vừa được máy khác thay đổi — các món thêm sau cùng ở bàn này chưa được lưu: hãy kiểm tra "
                    "bàn và thêm lại.",
                    "Table %1 was changed on another terminal — the dishes added there last were not saved: check the "
                    "table and add them again.",
                    "La table %1 a été modifiée sur un autre poste — les derniers plats ajoutés n'ont pas été "
                    "enregistrés : vérifiez la table et ajoutez-les à nouveau.")
        .arg(table);
}
// The outcome is unknown here, so the text claims neither success nor failure. Using
// paymentNotSaved() for a missing answer would invite the cashier to take the money twice.
QString paymentUnanswered() {
    return pickText("Máy chủ LAN không trả lời — hoá đơn có thể đã được lưu. Hãy kiểm tra lại bàn trước khi thu tiền "
                    "lần nữa.",
                    "The serving terminal did not answer — the payment may have been saved. Check this table before "
                    "taking the payment again.",
                    "Le poste serveur n'a pas répondu — le paiement a peut-être été enregistré. Vérifiez cette table "
                    "avant d'encaisser à nouveau.");
}
// The host is put in as given; it tells the user which configured server to look at.
QString lanUnreachable(const QString& host) {
    return pickText(
               "Không kết nối được máy chủ LAN %1. Kiểm tra máy chủ đã bật và cùng mạng, hoặc xem lại Cấu hình "
               "đồng bộ.",
               "Cannot reach LAN server %1. Make sure it is on and on the same network, or check the sync "
               "configuration.",
               "Impossible de joindre le serveur LAN %1. Vérifiez qu'il est allumé et sur le même réseau, ou "
               "revoyez la configuration de synchronisation.")
        .arg(host);
}
// Describes an order that is still waiting to be saved, not one that was refused; the advice is to
// check the connection.
QString notSavedYet() {
    return pickText("Đơn của bàn chưa lưu được — kiểm tra kết nối rồi thử lại.",
                    "This table's order is not saved yet — check the connection and try again.",
                    "La commande de cette table n'est pas encore enregistrée — vérifiez la connexion et réessayez.");
}
// Ends by promising that nothing was changed, so it fits only where the write was turned down as a
// whole.
QString servingTerminalOutdated() {
    return pickText(
        "Máy chủ LAN đang chạy phiên bản cũ nên chưa làm được việc này — hãy cập nhật máy chủ LAN rồi thử lại. "
        "Chưa có gì thay đổi.",
        "The serving terminal runs an older version and cannot do this — update the serving terminal, then try "
        "again. Nothing was changed.",
        "Le poste serveur utilise une version plus ancienne et ne peut pas le faire — mettez à jour le poste "
        "serveur, puis réessayez. Rien n'a été modifié.");
}
// The error goes in last and unaltered, after the advice, so a long technical text does not hide
// what to do. The wording also promises that the tables are as they were.
QString tablesNotChanged(const QString& error) {
    return pickText("Chưa đổi được bàn — hãy thử lại: %1", "The tables were not changed — please try again: %1",
                    "Les tables n'ont pas été modifiées — réessayez : %1")
        .arg(error);
}
// Promises an unchanged cart, so it may be shown only when the invoice is known not to be stored
// and the cart was left alone.
QString paymentNotSaved(const QString& error) {
    return pickText("Chưa lưu được hoá đơn — giỏ hàng vẫn giữ nguyên, hãy thử lại: %1",
                    "The invoice was not saved — the cart is unchanged, please try again: %1",
                    "La facture n'a pas été enregistrée — le panier est inchangé, réessayez : %1")
        .arg(error);
}
// Heading for orderNotCancelled(), which supplies the order code and the reason.
QString orderNotCancelledTitle() {
    return pickText("Không hủy được đơn trên máy chủ", "Order not cancelled on the server",
                    "Commande non annulée sur le serveur");
}
// Both values go into one arg() call, which replaces in a single pass. Chained calls would search
// the inserted code again, so a code containing "%2" would swallow the reason. For code A7 and
// reason "closed" the English text is "Order A7: closed".
QString orderNotCancelled(const QString& code, const QString& reason) {
    return pickText("Đơn %1: %2", "Order %1: %2", "Commande %1 : %2").arg(code, reason);
}
QString settingsNotLoaded() {
    return pickText("Chưa tải cấu hình — thử lại sau vài giây", "Settings not loaded yet — try again in a few seconds",
                    "Configuration non chargée — réessayez dans quelques secondes");
}
QString nothingToSend() {
    return pickText("Không có món mới để gửi bếp", "No new item to send to the kitchen",
                    "Aucun nouveau plat à envoyer en cuisine");
}
// Wording for a single ticket; sentTickets() is phrased in the plural and carries the count.
QString ticketSent() {
    return pickText("Đã gửi phiếu bếp", "Kitchen ticket sent", "Bon de cuisine envoyé");
}
QString sentTickets(int n) {
    return pickText("Đã gửi %1 phiếu bếp", "Sent %1 kitchen tickets", "%1 bons de cuisine envoyés").arg(n);
}
// For when no ticket went out; sentWithErrors() covers a partly successful round.
QString couldNotSend(const QString& failures) {
    return pickText("Không gửi được: %1", "Could not send: %1", "Envoi impossible : %1").arg(failures);
}
// The number is filled in first because digits cannot contain a placeholder. In the opposite
// order, a "%1" inside the failure text would be taken for the count. With n = 2 and failures
// "Bar" the English text is "Sent 2 tickets, errors: Bar".
QString sentWithErrors(int n, const QString& failures) {
    return pickText("Gửi %1 phiếu, lỗi: %2", "Sent %1 tickets, errors: %2", "%1 bons envoyés, erreurs : %2")
        .arg(n)
        .arg(failures);
}
// Counts changes, not tickets: these have no printer to go to and are not printed.
QString notAssigned(int n) {
    return pickText("%1 thay đổi chưa gán máy in bar/bếp nên không in",
                    "%1 change(s) not assigned to any bar/kitchen printer, not printed",
                    "%1 modification(s) sans imprimante bar/cuisine assignée, non imprimée(s)")
        .arg(n);
}
// Unlike notAssigned(), these changes do have a printer; they wait because it is switched off on
// this terminal.
QString heldForDisabled(int n) {
    return pickText("%1 thay đổi chờ máy in đang tắt ở máy này", "%1 change(s) wait for printers switched off here",
                    "%1 modification(s) en attente d'imprimantes désactivées sur ce poste")
        .arg(n);
}
// The general refusal; voidNeedsManager() is the one for voiding an order and adds who has to sign
// in.
QString notAuthorized() {
    return pickText("Bạn không có quyền thực hiện nghiệp vụ này.", "You are not authorized to complete this action.",
                    "Vous n'êtes pas autorisé à effectuer cette action.");
}
// The amount is what is still owed, not the invoice total: 500 due with 300 collected should be
// passed as 200. The caller formats it.
QString walkInLoan(const QString& amount) {
    return pickText("Khách lẻ không được ghi nợ — hoá đơn còn nợ %1. Chọn khách hàng cụ thể hoặc thu đủ tiền.",
                    "A walk-in customer cannot buy on credit — %1 is still owed. Choose a named customer or collect "
                    "the full amount.",
                    "Un client de passage ne peut pas acheter à crédit — reste dû %1. Choisissez un client nommé ou "
                    "encaissez le montant total.")
        .arg(amount);
}
QString paid(const QString& amount) {
    return pickText("Đã thanh toán %1", "Paid %1", "Payé %1").arg(amount);
}
// For one part of a split bill, so the amount is that share and not the table's total.
QString paidShare(const QString& amount) {
    return pickText("Đã thanh toán phần %1", "Paid the share %1", "Part payée %1").arg(amount);
}
QString nothingOrdered() {
    return pickText("Bàn chưa gọi món", "Nothing ordered at this table", "Aucun plat commandé à cette table");
}
// A question, answered by the labels no() and cancelOrder().
QString cancelTitle() {
    return pickText("Hủy đơn của bàn này?", "Cancel this table's order?", "Annuler la commande de cette table ?");
}
QString no() {
    return pickText("Không", "No", "Non");
}
QString cancelOrder() {
    return pickText("Hủy đơn", "Cancel order", "Annuler la commande");
}
// Tells that the order still stands and can be cancelled again, with the reason at the end.
QString cancelNotStored(const QString& reason) {
    return pickText("Chưa hủy được đơn — hãy thử lại: %1", "The order was not cancelled — please try again: %1",
                    "La commande n'a pas été annulée — réessayez : %1")
        .arg(reason);
}
QString voidNeedsManager() {
    return pickText("Bạn không có quyền hủy đơn — cần quản lý đăng nhập.",
                    "You are not authorized to void an order — a manager must sign in.",
                    "Vous n'êtes pas autorisé à annuler une commande — un responsable doit se connecter.");
}
QString pickItemsToSplit() {
    return pickText("Chọn món để chia", "Pick the items to split", "Choisir les plats à partager");
}
// Goes with pickItemsToSplit(). English uses the same word as splitMove(), but Vietnamese and
// French do not, so the two functions cannot be merged.
QString split() {
    return pickText("Chia", "Split", "Partager");
}
QString pickItemsToMove() {
    return pickText("Chọn món tách sang bàn mới", "Pick the items to move to the new table",
                    "Choisir les plats à déplacer vers la nouvelle table");
}
// Goes with pickItemsToMove(), where the chosen dishes leave for another table.
QString splitMove() {
    return pickText("Tách", "Split", "Séparer");
}
QString noSuitableTable() {
    return pickText("Không có bàn phù hợp", "No suitable table", "Aucune table convenable");
}
QString changeToTable() {
    return pickText("Chuyển sang bàn", "Change to table", "Changer de table");
}
// Means moving to another table, not money handed back.
QString change() {
    return pickText("Chuyển", "Change", "Changer");
}
// The name is appended rather than filled in, so each wording must end with a space and with the
// place where the name belongs.
QString movedTo(const QString& table) {
    return pickText("Đã chuyển sang bàn ", "Moved to table ", "Déplacé vers la table ") + table;
}
QString tableTaken(const QString& table) {
    return pickText("Bàn %1 đã có đơn khác", "Table %1 already has another order",
                    "La table %1 a déjà une autre commande")
        .arg(table);
}
// Sets the direction of a join: the other table's order comes into the table being shown. joined()
// reports it the same way round.
QString whichTableToJoin() {
    return pickText("Gộp đơn của bàn nào vào đây?", "Which table's order should be joined here?",
                    "Quelle commande joindre à cette table ?");
}
QString join() {
    return pickText("Gộp", "Join", "Joindre");
}
QString noOrderToJoin(const QString& table) {
    return pickText("Bàn %1 không có đơn để gộp", "Table %1 has no order to join",
                    "La table %1 n'a aucune commande à joindre")
        .arg(table);
}
// The table is the one that received the order, and the money counts there, so nothing is left for
// the user to settle.
QString transferKeptJoined(const QString& amount, const QString& table) {
    return pickText(
               "Đã nhận chuyển khoản %1, nhưng bàn này vừa được gộp vào bàn %2: khoản này tính vào thanh toán "
               "của bàn đó.",
               "The transfer of %1 was received, but this table was just joined into table %2: it goes with "
               "that table's payment.",
               "Le virement de %1 a été reçu, mais cette table vient d'être jointe à la table %2 : il compte "
               "dans l'encaissement de cette table.")
        .arg(amount, table);
}
// Differs from transferKeptJoined() in its outcome: the receiving table already keeps a transfer,
// so this amount has to be settled by hand.
QString transferNotKeptJoined(const QString& amount, const QString& table) {
    return pickText(
               "Đã nhận chuyển khoản %1, nhưng bàn này vừa được gộp vào bàn %2, bàn đó đã giữ một khoản chuyển "
               "khoản khác — hãy xử lý khoản này thủ công.",
               "The transfer of %1 was received, but this table was just joined into table %2, which already "
               "keeps another transfer — settle it by hand.",
               "Le virement de %1 a été reçu, mais cette table vient d'être jointe à la table %2, qui garde déjà "
               "un autre virement — réglez-le à la main.")
        .arg(amount, table);
}

QString transferForGoneOrder(const QString& amount) {
    return pickText(
               "Đã nhận chuyển khoản %1, nhưng đơn của bàn này không còn mở ở bàn nào — hãy xử lý khoản này "
               "thủ công.",
               "The transfer of %1 was received, but this table's order is no longer open at any table — "
               "settle it by hand.",
               "Le virement de %1 a été reçu, mais la commande de cette table n'est plus ouverte sur aucune "
               "table — réglez-le à la main.")
        .arg(amount);
}
// The first value opens the sentence, so it can be a whole message such as the one paid() returns:
// "Paid 500" and "200" give "Paid 500 — including the transfer received of 200". Inside the body
// the parameter hides the function of the same name.
QString paidWithTransfer(const QString& paid, const QString& transfer) {
    return pickText("%1 — gồm chuyển khoản đã nhận %2", "%1 — including the transfer received of %2",
                    "%1 — dont le virement reçu de %2")
        .arg(paid, transfer);
}
// All three values go into one arg() call, so a percent sign in one of them cannot shift the
// others. The change is the amount to hand back.
QString paidWithTransferAndChange(const QString& paid, const QString& transfer, const QString& change) {
    return pickText("%1 — gồm chuyển khoản đã nhận %2; trả lại khách %3 tiền thừa",
                    "%1 — including the transfer received of %2; give back %3 in change",
                    "%1 — dont le virement reçu de %2 ; rendez %3 de monnaie")
        .arg(paid, transfer, change);
}
// The way out it names is to pay one table first, which leaves a single transfer for the join.
QString joinKeepsTwoTransfers(const QString& table) {
    return pickText("Bàn %1 và bàn này đều giữ một khoản chuyển khoản đã nhận — hãy thanh toán một bàn trước khi gộp.",
                    "Table %1 and this table each keep a transfer received — pay one of them before joining them.",
                    "La table %1 et cette table gardent chacune un virement reçu — encaissez l'une d'elles avant de "
                    "les joindre.")
        .arg(table);
}
QString joined(const QString& table) {
    return pickText("Đã gộp bàn %1 vào bàn này", "Table %1 joined into this one", "Table %1 jointe à celle-ci")
        .arg(table);
}
QString splitToTable() {
    return pickText("Tách sang bàn", "Split to table", "Séparer vers la table");
}
// Appends the name as movedTo() does, so the trailing spaces are needed here too.
QString splitTo(const QString& table) {
    return pickText("Đã tách sang bàn ", "Split to table ", "Séparé vers la table ") + table;
}

}  // namespace vyk::restaurant_texts
