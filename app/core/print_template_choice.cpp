/*
 * Works out which receipt layouts a paper size offers and which entry to show as selected.
 * printTemplateChoices builds the list, hasDesignFor can supply its design flag, and
 * selectedPrintTemplateChoice then picks from that list. An entry without a layout stands for the
 * designed template throughout.
 */
#include "core/print_template_choice.h"

#include "core/pos_settings.h"
#include "core/template_bill.h"

namespace vyk {

QString PrintTemplateChoice::text() const {
    return templ ? enumName(*templ) : QStringLiteral("design");
}

QList<PrintTemplateChoice> printTemplateChoices(PaperSize paper, bool hasDesign) {
    QList<PrintTemplateChoice> choices;
    if (hasDesign) choices.append(PrintTemplateChoice{});
    choices.append(PrintTemplateChoice{ReceiptTemplate::standard});
    if (paper == PaperSize::k80) {
        choices.append(PrintTemplateChoice{ReceiptTemplate::compact});
        choices.append(PrintTemplateChoice{ReceiptTemplate::large});
    }
    return choices;
}

PrintTemplateChoice selectedPrintTemplateChoice(const QList<PrintTemplateChoice>& choices, ReceiptTemplate stored,
                                                bool useDesigned) {
    const PrintTemplateChoice design{};
    if (useDesigned && choices.contains(design)) return design;
    const PrintTemplateChoice storedChoice{stored};
    if (choices.contains(storedChoice)) return storedChoice;
    // Reached when the stored layout is not offered: a stored compact with the 58 mm list gives
    // standard, the only built-in entry there.
    for (const PrintTemplateChoice& choice : choices)
        if (!choice.isDesign()) return choice;
    return PrintTemplateChoice{ReceiptTemplate::standard};
}

bool hasDesignFor(const PosSettings& settings, TemplateType type, PaperSize paper) {
    if (paper != PaperSize::k58 && paper != PaperSize::k80) return false;
    const std::optional<TemplateBill> design = settings.designedTemplate(type);
    if (!design) return false;
    return design->paperSize == (paper == PaperSize::k58 ? QLatin1String("K58") : QLatin1String("K80"));
}

}  // namespace vyk
