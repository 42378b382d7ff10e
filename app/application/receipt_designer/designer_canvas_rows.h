#pragma once

#include <QString>
#include <vector>

#include "core/template_bill.h"

namespace vyk {

/// What a canvas row of the designer shows.
enum class DesignerRowKind {
    label,       ///< one label box across the row
    imageBox,    ///< a dark placeholder bar (the barcode)
    logo,        ///< the 80 × 80 logo placeholder
    dock,        ///< a label box and the line's placeholder value
    items,       ///< the item columns
};

/// One item column of the items row.
struct DesignerItemCell {
    QString name{};
    int width = 0;  ///< the cell's width; 0 = what is left (Quantity)
    bool hasCheck = true;
    bool checked = true;
    bool operator==(const DesignerItemCell&) const = default;
};

/// One row of the editor canvas, as data the screen lays out.
struct DesignerCanvasRow {
    DesignerRowKind kind = DesignerRowKind::label;
    QString name{};       ///< the line's Name ("ProductName" for the items row)
    int leftIndent = 0;   ///< from the strip's inner left edge
    bool multiline = false;
    bool highlight = false;  ///< the label box turns grey when its line is selected
    int labelWidth = 80;     ///< docks: the label box's width
    bool valueRight = false; ///< docks: the placeholder right-aligned
    bool hasCheck = true;
    bool checked = false;  ///< the line is visible
    QString text{};        ///< placeholder boxes: the text shown
    std::vector<DesignerItemCell> items{};
};

/// The canvas rows of a template, top to bottom; lines that make no sense
/// for the type (designerRowShown) have no row.
std::vector<DesignerCanvasRow> designerCanvasRows(const TemplateBill& bill, TemplateType type, bool restaurant);

}  // namespace vyk
