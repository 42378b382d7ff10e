/*
 * Asks for a guest count in a small dialog and hands it back as an optional number. The builder
 * makes the field and two buttons inside the route; closing the route with a value ends the wait
 * in showGuestsDialog(), while dismissing it gives no value. Callers must therefore tell 0, a
 * confirmed empty field, from an empty optional.
 */
#include "ui/screens/restaurant/guests_dialog.h"

#include <QRegularExpressionValidator>

#include "l10n/app_localizations.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_form_row.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

std::int64_t guestsDialogValue(const QString& text) {
    bool ok = false;
    // " 12 " gives 12; empty text or a number too large for 64 bits leaves `ok` false and gives 0.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

QCoro::Task<std::optional<std::int64_t>> showGuestsDialog(QWidget* context, std::int64_t current) {
    auto builder = [current](V1DialogRoute& route) -> QWidget* {
        // A count below 1 starts as an empty field. The rule admits up to six digits, so 999999 is
        // the largest typed count, and it also admits no digits at all.
        auto* field = new V1TextInput(V1TextInputOptions{
            .text = current >= 1 ? QString::number(current) : QString(),
            .hint = {},
            .validator = {},
            .inputRule = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}"))),
            .maxLines = 1,
            .maxLength = std::nullopt,
            .autofocus = true,
            .onSubmitted = [&route](const QString& text) { route.close(guestsDialogValue(text)); }});
        field->setObjectName(QStringLiteral("guests-field"));
        auto* row = new V1FormRow(pickText("Số khách của bàn", "Guests at this table", "Nombre de convives à cette table"),
                                  field, false, 150, 0);
        row->setMinimumWidth(340);
        auto* cancel = new V1Button(pickText("Hủy", "Cancel", "Annuler"), [&route] { route.dismiss(); });
        // Reads the field when pressed, through the same conversion as Enter, so both answer
        // alike.
        auto* save = new V1Button(pickText("Lưu", "Save", "Sauvegarder"),
                                  [&route, field] { route.close(guestsDialogValue(field->text())); });
        save->setObjectName(QStringLiteral("guests-save"));
        return makeV1AlertDialog(route, V1AlertOptions{.title = pickText("Số khách", "Num. guest", "Nombre de client"),
                                                       .content = row,
                                                       .actions = {cancel, save}});
    };
    co_return co_await showV1Dialog<std::int64_t>(context, builder);
}

}  // namespace vyk
