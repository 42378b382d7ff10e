/*
 * Builds the wording of the table layout screen, with no state of its own. The translated
 * functions hand pickText three candidates in the fixed order Vietnamese, English, French, so a
 * new text must keep that order or it shows in the wrong language. Texts with a name or a number
 * fill it in after the language is picked, or build it into each candidate. The four prompt labels
 * at the end bypass pickText.
 */
#include "application/table_layout/table_layout_texts.h"

#include "l10n/app_localizations.h"

namespace vyk::table_layout_text {

QString title() {
    return pickText(QStringLiteral("Sửa sơ đồ bàn"), QStringLiteral("Edit table layout"),
                    QStringLiteral("Modifier disposition de table"));
}
QString addArea() {
    return pickText(QStringLiteral("Thêm khu vực"), QStringLiteral("Add Area"), QStringLiteral("Ajouter espace"));
}
QString noArea() {
    return pickText(QStringLiteral("Chưa có khu vực nào."), QStringLiteral("No area yet."),
                    QStringLiteral("Aucun espace pour l'instant."));
}
QString editArea() {
    return pickText(QStringLiteral("Sửa khu vực"), QStringLiteral("Edit Area"), QStringLiteral("Modifier espace"));
}
QString addTable() {
    return pickText(QStringLiteral("Thêm bàn"), QStringLiteral("Add table"), QStringLiteral("Ajouter table"));
}
QString editTable() {
    return pickText(QStringLiteral("Sửa bàn"), QStringLiteral("Edit table"), QStringLiteral("Modifier table"));
}
// The number is formatted once and put before the word in each language, so 4 gives "4 chỗ", "4
// seats" or "4 places".
QString seats(qint64 count) {
    const QString n = QString::number(count);
    return pickText(n + QStringLiteral(" chỗ"), n + QStringLiteral(" seats"), n + QStringLiteral(" places"));
}
QString tableOccupied() {
    return pickText(QStringLiteral("Bàn đang có khách — không thể xóa."),
                    QStringLiteral("The table is occupied — it cannot be deleted."),
                    QStringLiteral("La table est occupée — elle ne peut pas être supprimée."));
}
// Each translation must hold one %1, because the name is filled in after the choice. The name A1
// gives: Delete table "A1"?
QString deleteTableQuestion(const QString& name) {
    return pickText(QStringLiteral("Xóa bàn \"%1\"?"), QStringLiteral("Delete table \"%1\"?"),
                    QStringLiteral("Supprimer la table « %1 » ?"))
        .arg(name);
}
QString areaHasPendingOrder() {
    return pickText(QStringLiteral("Khu vực có hóa đơn chưa thanh toán"), QStringLiteral("Area has pending order"),
                    QStringLiteral("Espace ayant les factures en attente"));
}
// The name goes into the first sentence before the second is appended, so an area name that itself
// contains %1 is not overwritten by the table count.
QString deleteAreaQuestion(const QString& name, qint64 tables) {
    QString question = pickText(QStringLiteral("Xóa khu vực \"%1\"?"), QStringLiteral("Delete area \"%1\"?"),
                                QStringLiteral("Supprimer l’espace « %1 » ?"))
                           .arg(name);
    // Zero or a negative count leaves the question at its first sentence, with no line break.
    if (tables >= 1) {
        // Here arg applies to the picked sentence alone, not to the whole question. A count of 3
        // adds the line "3 tables in the area will be deleted too."
        question += QLatin1Char('\n') + pickText(QStringLiteral("%1 bàn trong khu vực cũng sẽ bị xóa."),
                                                 QStringLiteral("%1 tables in the area will be deleted too."),
                                                 QStringLiteral("%1 tables de l'espace seront également supprimées."))
                                            .arg(tables);
    }
    return question;
}
QString confirmTitle() {
    return pickText(QStringLiteral("Xác nhận"), QStringLiteral("Confirm"), QStringLiteral("Confirmer"));
}
QString deleteButton() {
    return pickText(QStringLiteral("Xóa"), QStringLiteral("Delete"), QStringLiteral("Supprimer"));
}
QString cancelButton() {
    return pickText(QStringLiteral("Hủy"), QStringLiteral("Cancel"), QStringLiteral("Annuler"));
}
// The detail is appended, not passed through arg, so percent signs in it stay as they are.
QString error(const QString& error) {
    return pickText(QStringLiteral("Lỗi: "), QStringLiteral("Error: "), QStringLiteral("Erreur: ")) + error;
}
// The prompts' labels are English in every language, as the editor has always
// shown them.
QString areaNameLabel() {
    return QStringLiteral("Area name");
}
QString tableNameLabel() {
    return QStringLiteral("Table name");
}
QString seatsLabel() {
    return QStringLiteral("Seats");
}
QString saveButton() {
    return QStringLiteral("Save");
}

}  // namespace vyk::table_layout_text
