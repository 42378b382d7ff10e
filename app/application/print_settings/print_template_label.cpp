/*
 * Builds the visible text of a template drop-down item and the string that identifies the
 * drop-down's state, both from the paper size and the choices passed in; neither function keeps
 * state.
 */
#include "application/print_settings/print_template_label.h"

#include <QStringList>

#include "core/print_template_choice.h"
#include "hardware/printer/printer_settings.h"
#include "l10n/app_localizations.h"

namespace vyk {

QString printTemplateChoiceLabel(const AppLocalizations& l, PaperSize paper, const PrintTemplateChoice& choice) {
    const QString prefix = paperLabel(paper);
    if (choice.isDesign()) {
        return prefix + l.pick(QStringLiteral("-Thiết kế"), QStringLiteral("-Design"), QStringLiteral("-Modèle"));
    }
    if (isSheet(paper)) {
        return prefix + l.pick(QStringLiteral("-Hóa đơn bán lẻ"), QStringLiteral("-Retail receipt"),
                               QStringLiteral("-Reçu au détail"));
    }
    // A paper that is neither a sheet nor k80 shows its label alone, whichever built-in template
    // the choice holds.
    if (paper != PaperSize::k80) return prefix;
    // Dereferences templ without a check: a choice for which isDesign() is false must hold a
    // template.
    switch (*choice.templ) {
        case ReceiptTemplate::large:
            return prefix +
                   l.pick(QStringLiteral("-Chữ lớn"), QStringLiteral("-Large font"), QStringLiteral("-Police grande"));
        case ReceiptTemplate::compact:
            return prefix + l.pick(QStringLiteral("-1 dòng"), QStringLiteral("-1 line"), QStringLiteral("-1 ligne"));
        // Leaves the switch for the "2 lines" text below.
        case ReceiptTemplate::standard:
            break;
    }
    return prefix + l.pick(QStringLiteral("-2 dòng"), QStringLiteral("-2 lines"), QStringLiteral("-2 lignes"));
}

QString printTemplateDropdownKey(PaperSize paper, const PrintTemplateChoice& chosen,
                                 const QList<PrintTemplateChoice>& offered) {
    QStringList texts;
    for (const PrintTemplateChoice& choice : offered) texts << choice.text();
    // The offered choices are joined in list order, so the same choices reordered give a different
    // key.
    return enumName(paper) + QLatin1Char('|') + chosen.text() + QLatin1Char('|') + texts.join(QLatin1Char(','));
}

}  // namespace vyk
