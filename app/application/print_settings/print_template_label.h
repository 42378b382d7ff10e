#pragma once

#include <QString>

#include "core/pos_settings_enums.h"

namespace vyk {

class AppLocalizations;
struct PrintTemplateChoice;

/// The text of one template drop-down item: the paper in capitals and what
/// the choice prints on it ("K80-2 lines", "A5-Retail receipt", "K58").
QString printTemplateChoiceLabel(const AppLocalizations& l, PaperSize paper, const PrintTemplateChoice& choice);

/// The drop-down's identity: paper name, chosen and offered choices. A new
/// key starts the field afresh from the chosen choice.
QString printTemplateDropdownKey(PaperSize paper, const PrintTemplateChoice& chosen,
                                 const QList<PrintTemplateChoice>& offered);

}  // namespace vyk
