/*
 * Turns a template into the list of rows the editor canvas lays out, where push order is screen
 * order. Two helpers add the label and dock rows and skip names the template has no line for. The
 * barcode, logo and item rows are pushed directly, so they appear for every template. A hidden
 * line still gets its row, only with `checked` false.
 */
#include "application/receipt_designer/designer_canvas_rows.h"

#include "application/receipt_designer/designer_rules.h"

namespace vyk {

std::vector<DesignerCanvasRow> designerCanvasRows(const TemplateBill& bill, TemplateType type, bool restaurant) {
    std::vector<DesignerCanvasRow> rows;
    // Makes no type test, unlike `dock`: designerRowShown accepts all four names passed here.
    const auto label = [&](const char* name, bool multiline, int indent = 0) {
        const QString n = QString::fromLatin1(name);
        if (!bill.line(n)) return;
        rows.push_back(DesignerCanvasRow{.kind = DesignerRowKind::label,
                                         .name = n,
                                         .leftIndent = indent,
                                         .multiline = multiline,
                                         .highlight = true,
                                         .checked = bill.isVisible(n)});
    };
    // A row is dropped when its line is missing or the type rejects it. An order, for example,
    // loses TableName, CheckInDate and ChangeAmount but keeps PayAmount.
    const auto dock = [&](const char* name, int indent, int labelWidth, bool valueRight) {
        const QString n = QString::fromLatin1(name);
        if (!bill.line(n) || !designerRowShown(n, type, restaurant)) return;
        rows.push_back(DesignerCanvasRow{.kind = DesignerRowKind::dock,
                                         .name = n,
                                         .leftIndent = indent,
                                         .labelWidth = labelWidth,
                                         .valueRight = valueRight,
                                         .checked = bill.isVisible(n)});
    };
    const auto textOf = [&bill](const char* name) {
        const std::optional<TemplateLine> line = bill.line(QString::fromLatin1(name));
        return line ? line->text : QString();
    };

    label("Welcome", true);
    rows.push_back(DesignerCanvasRow{.kind = DesignerRowKind::imageBox,
                                     .name = QStringLiteral("Barcode"),
                                     .checked = bill.isVisible(u"Barcode"),
                                     .text = textOf("Barcode")});
    rows.push_back(DesignerCanvasRow{.kind = DesignerRowKind::logo,
                                     .name = QStringLiteral("Logo"),
                                     .checked = bill.isVisible(u"Logo"),
                                     .text = textOf("Logo")});
    // Indents of 81 and 80 start the store rows beyond the width of the 80-wide logo placeholder.
    label("LocationName", false, 81);
    for (const char* name : {"LocationAddress", "LocationPhone", "LocationHotline"}) dock(name, 80, 80, false);
    label("Title", false);
    for (const char* name : {"CustomerCode", "CustomerName", "CustomerCategory", "CustomerAddress", "CustomerPhone",
                             "InvoiceDate", "InvoiceUser", "InvoiceCode", "TableName", "CheckInDate"}) {
        dock(name, 0, 80, false);
    }
    // The row as a whole has no check box; its cells carry their own.
    DesignerCanvasRow items{.kind = DesignerRowKind::items, .name = QStringLiteral("ProductName"), .hasCheck = false};
    items.checked = bill.isVisible(u"ProductName");
    // The third value is `hasCheck`, so only the product name goes without a box. The fixed widths
    // add up to 80 + 69 + 60 + 80 = 289, and Quantity gets the rest of the strip.
    items.items = {
        {QStringLiteral("ProductName"), 80, false, bill.isVisible(u"ProductName")},
        {QStringLiteral("Quantity"), 0, true, bill.isVisible(u"Quantity")},
        {QStringLiteral("Price"), 69, true, bill.isVisible(u"Price")},
        {QStringLiteral("ReductionDisplay"), 60, true, bill.isVisible(u"ReductionDisplay")},
        {QStringLiteral("DetailAmount"), 80, true, bill.isVisible(u"DetailAmount")},
    };
    rows.push_back(std::move(items));
    // ConvertedAmount keeps its place in the order but gets no row, as designerRowShown rejects it
    // for every type. With all ten lines present, an invoice shows nine of them and a temporary
    // bill seven.
    for (const char* name : {"TotalQuantity", "ProductAmount", "ReductionAmount", "InvoiceReduction", "SurchargeAmount",
                             "TaxAmount", "Amount", "ConvertedAmount", "PayAmount", "ChangeAmount"}) {
        dock(name, 79, 120, true);
    }
    dock("Note", 0, 80, false);
    label("Footer", true);
    return rows;
}

}  // namespace vyk
