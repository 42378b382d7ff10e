/*
 * Decides which receipt lines a template type may show and brings a template into the form it is
 * saved in. designerRowShown holds the type rules: applyTemplateType hides lines by it, and the
 * canvas leaves rows out by it. Saving rebuilds the template from the catalogue, and the stored
 * form also takes that result through XML and back.
 */
#include "application/receipt_designer/designer_rules.h"

#include <QSet>

namespace vyk {

const QStringList& designerFontFamilies() {
    static const QStringList families = {
        QStringLiteral("Arial"),         QStringLiteral("Century"),         QStringLiteral("Century Gothic"),
        QStringLiteral("Comic Sans MS"), QStringLiteral("Courier New"),     QStringLiteral("Segoe UI"),
        QStringLiteral("Tahoma"),        QStringLiteral("Times New Roman"), QStringLiteral("Trebuchet MS"),
        QStringLiteral("Verdana"),
    };
    return families;
}

TemplateBill designerSaveBill(const TemplateBill& bill) {
    TemplateBill out;
    out.templateName.reset();
    out.numberFormat.reset();
    out.paperSize = bill.paperSize;
    out.fontFamily = bill.fontFamily;
    out.numberLine = bill.numberLine;
    // Gives each section an entry first, so one that receives no line is still present.
    for (TemplateSection section : kTemplateSections) out.sections[section] = {};
    for (const auto& [section, catalogue] : TemplateBill::defaultLines()) {
        TemplateLine taken = catalogue;
        if (const std::optional<TemplateLine> own = bill.line(catalogue.name)) {
            taken = *own;
        } else {
            // A line the template lacks is added hidden, so saving does not make it appear on
            // receipts.
            taken.visible = false;
        }
        TemplateLine line = taken;
        // The rest of the line comes from the template, but Name and Field return to the
        // catalogue's. Lines under names outside the catalogue are dropped, because the loop never
        // visits them.
        line.name = catalogue.name;
        line.field = catalogue.field;
        out.sections[section].append(line);
    }
    return out;
}

TemplateBill designerStoredForm(const TemplateBill& bill) {
    return TemplateBill::parse(designerSaveBill(bill).toXml());
}

// Unlisted names are accepted, so true does not mean that the line exists.
bool designerRowShown(const QString& name, TemplateType type, bool restaurant) {
    if (name == u"TableName" || name == u"CheckInDate") {
        if (type == TemplateType::temporary) return true;
        if (type == TemplateType::order) return false;
        return restaurant;
    }
    if (name == u"PayAmount") return type != TemplateType::temporary;
    if (name == u"ChangeAmount") return type == TemplateType::invoice;
    if (name == u"ConvertedAmount") return false;
    return true;
}

// Works one way: ChangeAmount hidden by a switch to order stays hidden after switching back to
// invoice.
TemplateBill applyTemplateType(const TemplateBill& bill, TemplateType type, bool restaurant) {
    return bill.mapLines([type, restaurant](const TemplateLine& line) {
        if (!line.visible || designerRowShown(line.name, type, restaurant)) return line;
        TemplateLine hidden = line;
        hidden.visible = false;
        return hidden;
    });
}

// On K58 paper two visible columns already force 2 lines. On other paper, Price, ReductionDisplay
// and DetailAmount without Quantity give 2 and a choice, while Quantity with two of them gives a
// fixed 1.
NumberLineRule numberLineRule(const TemplateBill& bill) {
    int n = 0;
    for (const char* name : {"Quantity", "Price", "ReductionDisplay", "DetailAmount"}) {
        if (bill.isVisible(QString::fromLatin1(name))) ++n;
    }
    const bool quantity = bill.isVisible(u"Quantity");
    if (bill.isK58()) return NumberLineRule{n > 1 ? 2 : 1, false};
    if (n == 4 || (n == 3 && !quantity)) return NumberLineRule{2, true};
    return NumberLineRule{1, false};
}

}  // namespace vyk
