#pragma once

#include <QString>
#include <QStringList>

#include "core/template_bill.h"

namespace vyk {

/// The font families the designer offers, in its combo's order.
const QStringList& designerFontFamilies();

/// The catalogue form of a template: exactly the 35 catalogue lines, in
/// catalogue order and sections (a missing one added hidden, with the
/// catalogue's Field), with the template's paper, font and lines per item and
/// no name or number format.
TemplateBill designerSaveBill(const TemplateBill& bill);

/// The template as it will be stored: designerSaveBill written to XML and read
/// back, so line breaks the writer folds into blanks are folded here too.
TemplateBill designerStoredForm(const TemplateBill& bill);

/// Whether a catalogue line makes sense for a template type at all.
bool designerRowShown(const QString& name, TemplateType type, bool restaurant);

/// Hides the visible lines designerRowShown rejects; shows none. Every
/// section is present in the result.
TemplateBill applyTemplateType(const TemplateBill& bill, TemplateType type, bool restaurant);

/// Lines per item row and whether the user may choose between 1 and 2.
struct NumberLineRule {
    int lines = 1;
    bool choosable = false;
    bool operator==(const NumberLineRule&) const = default;
};
NumberLineRule numberLineRule(const TemplateBill& bill);

}  // namespace vyk
