/*
 * Builds the booking dialogs' messages, with the wording passed to pickText() in the order
 * Vietnamese, English, French. Fixed texts are returned as they are, messages with values fill
 * numbered placeholders, and failure messages append the error to a prefix. A text is made when
 * its function is called, so one already stored in a state object keeps its language. The
 * functions share no state and can be called in any order.
 */
#include "application/booking/booking_texts.h"

#include "core/permissions.h"
#include "l10n/app_localizations.h"

namespace vyk::booking_text {

QString bookTable() {
    return pickText(QStringLiteral("Đặt bàn"), QStringLiteral("Book table"), QStringLiteral("Réserver une table"));
}
QString saving() {
    return pickText(QStringLiteral("Đang lưu..."), QStringLiteral("Saving..."), QStringLiteral("Enregistrement..."));
}
QString noCustomerSelected() {
    return pickText(QStringLiteral("Chưa chọn khách hàng"), QStringLiteral("No customer selected"),
                    QStringLiteral("Aucun client sélectionné"));
}
// The refusal book() gives when no customer is picked; noCustomerSelected() is the shorter wording
// without the booking.
QString noCustomerForBooking() {
    return pickText(QStringLiteral("Chưa chọn khách hàng đặt bàn."), QStringLiteral("No customer selected for the booking."),
                    QStringLiteral("Aucun client sélectionné pour la réservation."));
}
// States the lower limit that book() checks with guests() < 1; a field that does not read as a
// number counts as 0 and gets this text too.
QString guestsAtLeastOne() {
    return pickText(QStringLiteral("Số khách phải từ 1 trở lên."), QStringLiteral("The number of guests must be at least 1."),
                    QStringLiteral("Le nombre de convives doit être d’au moins 1."));
}
QString timeInPast() {
    return pickText(QStringLiteral("Giờ đặt bàn không được ở quá khứ."),
                    QStringLiteral("The booking time cannot be in the past."),
                    QStringLiteral("L’heure de réservation ne peut pas être dans le passé."));
}
// The error is appended rather than filled in, so a percent sign inside it is not taken for a
// placeholder. The space that ends each prefix separates the two parts.
QString couldNotSave(const QString& error) {
    return pickText(QStringLiteral("Không lưu được lần đặt bàn: "), QStringLiteral("Could not save the booking: "),
                    QStringLiteral("Impossible d'enregistrer la réservation : ")) +
           error;
}
// The values are filled in by one arg() call, so a customer name containing "%3" is not expanded
// again. That form takes strings, hence the conversion of the number. With code "A7", customer
// "Lan" and 4 guests the English text begins "Table booked: A7 for Lan — 4 guests". A translation
// may reorder the placeholders but must keep all four.
QString tableBooked(const QString& code, const QString& customer, qint64 guests, const QString& when) {
    return pickText(QStringLiteral("Đã đặt bàn %1 cho %2 — %3 khách, %4"),
                    QStringLiteral("Table booked: %1 for %2 — %3 guests, %4"),
                    QStringLiteral("Table réservée : %1 pour %2 — %3 convives, %4"))
        .arg(code, customer, QString::number(guests), when);
}
// Stands in for the name in the confirmation when the picked customer has none; a booking with no
// customer at all is refused before that.
QString walkInCustomer() {
    return pickText(QStringLiteral("Khách lẻ"), QStringLiteral("Walk-in customer"), QStringLiteral("Client de passage"));
}
QString notAllowedToBook() {
    return pickText(QStringLiteral("Bạn không có quyền đặt bàn."), QStringLiteral("You are not authorized to book a table."),
                    QStringLiteral("Vous n'êtes pas autorisé à réserver une table."));
}
// Passes on the shared refusal, so a change of wording belongs in addCustomerRefusal().
QString notAllowedToAddCustomer() {
    return addCustomerRefusal();
}

QString arrangeTable() {
    return pickText(QStringLiteral("Xếp bàn"), QStringLiteral("Arrange table"), QStringLiteral("Arranger les tables"));
}
QString noneWaiting() {
    return pickText(QStringLiteral("Không có lần đặt bàn nào chờ xếp trong khoảng ngày này."),
                    QStringLiteral("No booking is waiting to be arranged in this date range."),
                    QStringLiteral("Aucune réservation en attente dans cette plage de dates."));
}
// Shown in place of the list through listError(), whereas the arranging and cancelling failures go
// to actionError().
QString couldNotRead(const QString& error) {
    return pickText(QStringLiteral("Không đọc được danh sách đặt bàn: "), QStringLiteral("Could not read the booking list: "),
                    QStringLiteral("Impossible de lire la liste des réservations : ")) +
           error;
}
// Used by both openPicker() and arrange(), since the selection is checked again when the table is
// given.
QString chooseToArrange() {
    return pickText(QStringLiteral("Bạn chưa chọn đơn đặt bàn cần xếp."), QStringLiteral("Please choose a booking to arrange."),
                    QStringLiteral("Veuillez choisir une réservation à arranger."));
}
QString chooseToCancel() {
    return pickText(QStringLiteral("Bạn chưa chọn đơn đặt bàn cần huỷ."), QStringLiteral("Please choose a booking to cancel."),
                    QStringLiteral("Veuillez choisir une réservation à annuler."));
}
// Said when no table is free in the whole store list, in which case openPicker() returns no
// picker.
QString noFreeTable() {
    return pickText(QStringLiteral("Không còn bàn trống để xếp."), QStringLiteral("No free table left to arrange."),
                    QStringLiteral("Plus aucune table libre à arranger."));
}
// Speaks of one area only; other areas may still have free tables.
QString noFreeTableInArea() {
    return pickText(QStringLiteral("Khu vực này không còn bàn trống"), QStringLiteral("No free table left in this area"),
                    QStringLiteral("Plus aucune table libre dans cet espace"));
}
QString arranged(const QString& label, const QString& table) {
    return pickText(QStringLiteral("Đã xếp đơn %1 vào %2"), QStringLiteral("Booking %1 arranged at %2"),
                    QStringLiteral("Réservation %1 arrangée à %2"))
        .arg(label, table);
}
QString cancelBookingTitle() {
    return pickText(QStringLiteral("Huỷ đặt bàn"), QStringLiteral("Cancel booking"), QStringLiteral("Annuler la réservation"));
}
// An unnamed customer gets a question of its own, so the sentence does not end in an empty name:
// label "A7" gives "Cancel booking A7?", and with "Lan" it gives "Cancel booking A7 for Lan?".
QString cancelQuestion(const QString& label, const QString& customer) {
    if (customer.isEmpty()) {
        return pickText(QStringLiteral("Huỷ lần đặt %1?"), QStringLiteral("Cancel booking %1?"),
                        QStringLiteral("Annuler la réservation %1 ?"))
            .arg(label);
    }
    return pickText(QStringLiteral("Huỷ lần đặt %1 của %2?"), QStringLiteral("Cancel booking %1 for %2?"),
                    QStringLiteral("Annuler la réservation %1 de %2 ?"))
        .arg(label, customer);
}
// The label is the code, or the id of a booking without one, as labelOf() gives it.
QString cancelled(const QString& label) {
    return pickText(QStringLiteral("Đã huỷ lần đặt %1"), QStringLiteral("Booking %1 cancelled"),
                    QStringLiteral("Réservation %1 annulée"))
        .arg(label);
}
QString couldNotArrange(const QString& error) {
    return pickText(QStringLiteral("Không xếp được bàn: "), QStringLiteral("Could not arrange the booking: "),
                    QStringLiteral("Impossible d'arranger la réservation : ")) +
           error;
}
QString couldNotCancel(const QString& error) {
    return pickText(QStringLiteral("Không huỷ được lần đặt bàn: "), QStringLiteral("Could not cancel the booking: "),
                    QStringLiteral("Impossible d'annuler la réservation : ")) +
           error;
}

}  // namespace vyk::booking_text
