#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/pos_settings_enums.h"

namespace vyk {

struct PosSettings;
enum class TemplateType;

/// One entry of a template list: a built-in layout, or none for the designed template.
struct PrintTemplateChoice {
    std::optional<ReceiptTemplate> templ;

    bool isDesign() const { return !templ.has_value(); }
    /// The layout's name, or "design".
    QString text() const;
    bool operator==(const PrintTemplateChoice&) const = default;
};

/// The designed choice first when one exists; then standard, compact, large on
/// an 80 mm roll, only standard on anything else.
QList<PrintTemplateChoice> printTemplateChoices(PaperSize paper, bool hasDesign);
/// The choice to show as selected.
PrintTemplateChoice selectedPrintTemplateChoice(const QList<PrintTemplateChoice>& choices, ReceiptTemplate stored,
                                                bool useDesigned);
/// A readable designed template of the type exists for this roll.
bool hasDesignFor(const PosSettings& settings, TemplateType type, PaperSize paper);

}  // namespace vyk
