/*
 * Asks for the invoice's note in a modal form and hands the text back to the awaiting caller. The
 * builder makes the field and the two buttons, and the buttons end the route with or without a
 * text.
 */
#include "ui/widgets/cart/invoice_note_dialog.h"

#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

// Takes the note by value because a coroutine may outlive its caller's string once it suspends.
QCoro::Task<std::optional<QString>> showInvoiceNoteDialog(QWidget* context, QString current) {
    const AppLocalizations& l10n = appL10n();
    auto builder = [current, &l10n](V1DialogRoute& route) -> QWidget* {
        auto* field = new V1TextInput(V1TextInputOptions{
            .text = current,
            .hint = l10n.pick(QStringLiteral("Nhập ghi chú..."), QStringLiteral("Enter a note..."),
                              QStringLiteral("Saisissez une note...")),
            .maxLines = 3,
            .autofocus = true});
        field->setMinimumWidth(348);
        // Dismisses without a value, so what was typed is dropped.
        auto* cancel = new V1Button(l10n.pick(QStringLiteral("Hủy"), QStringLiteral("Cancel"), QStringLiteral("Annuler")),
                                    [&route] { route.dismiss(); });
        // Passes the text as it stands, neither trimmed nor checked. An emptied field is still a
        // text, which lets a user clear the note.
        auto* save = new V1Button(l10n.pick(QStringLiteral("Lưu"), QStringLiteral("Save"), QStringLiteral("Enregistrer")),
                                  [&route, field] { route.close(field->text()); });
        return makeV1AlertDialog(
            route, V1AlertOptions{.title = l10n.pick(QStringLiteral("Ghi chú hóa đơn"), QStringLiteral("Invoice note"),
                                                     QStringLiteral("Note de facture")),
                                  .content = field,
                                  .actions = {cancel, save}});
    };
    co_return co_await showV1Dialog<QString>(context, builder);
}

}  // namespace vyk
