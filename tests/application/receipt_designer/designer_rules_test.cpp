/*
 * Checks the receipt designer's rules as plain functions, without a screen: what a save keeps,
 * which rows belong to a template type, how many lines an item takes, the rows of the canvas and
 * the sample data. The tests build a TemplateBill by hand or from a default, pass it through a
 * rule and look at the result, while the input bill stays as it was. Visibility is settled in
 * several places, by applyTemplateType, designerRowShown and designerCanvasRows, and one test
 * checks that they agree.
 */
#include <gtest/gtest.h>

#include "application/receipt_designer/designer_canvas_rows.h"
#include "application/receipt_designer/designer_rules.h"
#include "application/receipt_designer/designer_sample.h"
#include "support/test_languages.h"

namespace vyk {
namespace {

// Sets the name and the visibility; the other fields keep the defaults of TemplateLine, so a test
// states just what matters to it.
TemplateLine designerRulesLine(const QString& name, bool visible = true) {
    TemplateLine line;
    line.name = name;
    line.visible = visible;
    return line;
}

/// A template with only the four item columns, some hidden.
TemplateBill designerRulesItems(const QString& paper, bool q, bool p, bool r, bool a) {
    // The sections other than detail are left out, so a rule called with this bill can depend on
    // the paper and the four flags alone.
    TemplateBill bill;
    bill.paperSize = paper;
    bill.sections[TemplateSection::detail] = {
        designerRulesLine(QStringLiteral("Quantity"), q), designerRulesLine(QStringLiteral("Price"), p),
        designerRulesLine(QStringLiteral("ReductionDisplay"), r), designerRulesLine(QStringLiteral("DetailAmount"), a)};
    return bill;
}

TEST(DesignerRulesTest, SaveBillHoldsExactlyTheCatalogue) {
    TemplateBill bill;
    bill.templateName = QStringLiteral("Mine");
    bill.numberFormat = QStringLiteral("#,##0");
    bill.numberLine = 3;
    bill.fontFamily = QStringLiteral("Tahoma");
    // Deliberately wrong in two ways: the line is put in the header although its place is the
    // summary, and its field is not the catalogue's. The save has to move it and restore the
    // field, but keep its text and size.
    TemplateLine amount = designerRulesLine(QStringLiteral("Amount"));
    amount.field = QStringLiteral("Other");
    amount.text = QStringLiteral("Total:");
    amount.bold = false;
    amount.fontSize = 13;
    TemplateLine first = designerRulesLine(QStringLiteral("Footer"));
    first.text = QStringLiteral("first");
    TemplateLine second = first;
    second.text = QStringLiteral("second");
    bill.sections[TemplateSection::header] = {amount};
    // Stranger is not in the catalogue and has to disappear. Of the two Footer lines the first one
    // wins.
    bill.sections[TemplateSection::footer] = {designerRulesLine(QStringLiteral("Stranger")), first, second};

    const TemplateBill saved = designerSaveBill(bill);
    // The template name and the number format are dropped, while the number of lines and the font
    // below are kept.
    EXPECT_FALSE(saved.templateName);
    EXPECT_FALSE(saved.numberFormat);
    EXPECT_EQ(saved.numberLine, 3);
    EXPECT_EQ(saved.fontFamily, QStringLiteral("Tahoma"));
    // Indexed by the numeric value of the section, so the order has to follow the TemplateSection
    // enum. The eight sizes add up to 35 lines, whatever the bill held before.
    const int counts[] = {1, 1, 5, 11, 5, 10, 1, 1};
    for (TemplateSection section : kTemplateSections) {
        EXPECT_EQ(saved.section(section).size(), counts[static_cast<int>(section)]);
    }
    ASSERT_EQ(saved.section(TemplateSection::footer).size(), 1);
    EXPECT_EQ(saved.section(TemplateSection::footer)[0].text, QStringLiteral("first"));
    const QList<TemplateLine> summary = saved.section(TemplateSection::summary);
    EXPECT_EQ(summary[5].name, QStringLiteral("TaxAmount"));
    EXPECT_EQ(summary[6].name, QStringLiteral("Amount"));
    EXPECT_EQ(summary[6].field, QStringLiteral("AmountValue"));
    EXPECT_EQ(summary[6].text, QStringLiteral("Total:"));
    EXPECT_EQ(summary[6].fontSize, 13);
    // Amount must not remain in the header as well; what may stand there is the header's own
    // Title.
    EXPECT_TRUE(saved.section(TemplateSection::header).isEmpty() ||
                saved.section(TemplateSection::header)[0].name == u"Title");
    // Note was missing from the bill. The save adds it hidden, with its own field name and default
    // style, so a stored template has the full set of lines.
    const TemplateLine note = *saved.line(QStringLiteral("Note"));
    EXPECT_FALSE(note.visible);
    EXPECT_EQ(note.field, QStringLiteral("NoteValue"));
    EXPECT_EQ(note.horizontalAlignment, QStringLiteral("Left"));
    EXPECT_FALSE(note.bold);
    EXPECT_EQ(note.fontSize, 10);
    // An unset optional is left out of the XML altogether, not written as an empty element.
    EXPECT_FALSE(saved.toXml().contains(QStringLiteral("TemplateName")));
}

TEST(DesignerRulesTest, StoredFormFoldsLineBreaks) {
    // Normalizing an empty bill fills in the lines, without which there would be no Welcome to
    // dereference.
    TemplateBill bill = TemplateBill{}.normalized();
    TemplateLine welcome = *bill.line(QStringLiteral("Welcome"));
    welcome.text = QStringLiteral("Xin chào\nquý khách");
    const TemplateBill stored = designerStoredForm(bill.withLine(welcome));
    // The line break turns into a single blank; the words themselves stay as typed.
    EXPECT_EQ(stored.line(QStringLiteral("Welcome"))->text, QStringLiteral("Xin chào quý khách"));
}

TEST(DesignerRulesTest, RowsShownAndHiddenByType) {
    struct Case {
        TemplateType type;
        bool restaurant;
        // The lines expected to be hidden when the template started with everything visible.
        QStringList hidden;
    };
    const Case cases[] = {
        {TemplateType::order, false, {"TableName", "CheckInDate", "ChangeAmount", "ConvertedAmount"}},
        {TemplateType::temporary, false, {"PayAmount", "ChangeAmount", "ConvertedAmount"}},
        {TemplateType::invoice, false, {"TableName", "CheckInDate", "ConvertedAmount"}},
        {TemplateType::invoice, true, {"ConvertedAmount"}},
    };
    // Everything is switched on first, so a line that is hidden afterwards was hidden by
    // applyTemplateType.
    const TemplateBill all = TemplateBill{}.normalized().mapLines([](TemplateLine line) {
        line.visible = true;
        return line;
    });
    for (const Case& c : cases) {
        const TemplateBill applied = applyTemplateType(all, c.type, c.restaurant);
        QStringList hidden;
        for (const TemplateLine& line : applied.lines()) {
            if (!line.visible) hidden << line.name;
            // The question asked for a single name has to give the same answer as the change made
            // to the whole template.
            EXPECT_EQ(designerRowShown(line.name, c.type, c.restaurant), !c.hidden.contains(line.name)) << line.name.toStdString();
        }
        QStringList expected = c.hidden;
        // The template lists its lines in its own order and the cases in another, so both lists
        // are sorted before they are compared.
        expected.sort();
        hidden.sort();
        EXPECT_EQ(hidden, expected);
        // Canvas rows exist only for shown lines.
        QStringList rowNames;
        for (const DesignerCanvasRow& row : designerCanvasRows(applied, c.type, c.restaurant)) rowNames << row.name;
        for (const QString& name : c.hidden) EXPECT_FALSE(rowNames.contains(name)) << name.toStdString();
    }
    // Only hides: a hidden line stays hidden, and nothing is shown.
    TemplateBill partly = all.withLine(designerRulesLine(QStringLiteral("Note"), false));
    // A restaurant's invoice would show Note, yet the user's choice to hide it survives.
    EXPECT_FALSE(applyTemplateType(partly, TemplateType::invoice, true).isVisible(u"Note"));
    TemplateBill missing;
    // A bill without sections comes back with all eight, so callers need not check for missing
    // ones.
    EXPECT_EQ(applyTemplateType(missing, TemplateType::invoice, false).sections.size(), 8u);
}

TEST(DesignerRulesTest, NumberLineFollowsVisibleColumns) {
    struct Case {
        const char* paper;
        bool q, p, r, a;
        NumberLineRule rule;
    };
    // On K80 two lines remain when Quantity is hidden, but hiding Price, or both ReductionDisplay
    // and DetailAmount, gives one. With just Quantity and Price, K58 takes two lines where K80
    // takes one. The paper name is compared by case: "k58" gets the K80 result for the same
    // columns.
    const Case cases[] = {
        {"K80", true, true, true, true, {2, true}},   {"K80", false, true, true, true, {2, true}},
        {"K80", true, false, true, true, {1, false}}, {"K80", true, true, false, false, {1, false}},
        {"K58", true, true, false, false, {2, false}}, {"K58", true, false, false, false, {1, false}},
        {"k58", true, true, false, false, {1, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numberLineRule(designerRulesItems(QLatin1String(c.paper), c.q, c.p, c.r, c.a)), c.rule)
            << c.paper << c.q << c.p << c.r << c.a;
    }
}

TEST(DesignerRulesTest, CanvasRowsInOrderWithIndentsAndChecks) {
    TemplateBill bill = loadDefaultTemplate(TemplateType::invoice, QStringLiteral("K80"), QStringLiteral("en"));
    bill = applyTemplateType(bill, TemplateType::invoice, false);
    // The lambda is run on the spot: it takes a copy of the Barcode line, empties and hides it,
    // and withLine puts the copy in its place.
    bill = bill.withLine([&] {
        TemplateLine barcode = *bill.line(QStringLiteral("Barcode"));
        barcode.text = QString();
        barcode.visible = false;
        return barcode;
    }());
    const std::vector<DesignerCanvasRow> rows = designerCanvasRows(bill, TemplateType::invoice, false);
    QStringList names;
    for (const DesignerCanvasRow& row : rows) names << row.name;
    // Barcode still has its row although it is hidden. A line the user switched off stays on the
    // canvas, so that it can be switched on again; a line the type does not use has no row.
    EXPECT_EQ(names.mid(0, 8), (QStringList{"Welcome", "Barcode", "Logo", "LocationName", "LocationAddress",
                                             "LocationPhone", "LocationHotline", "Title"}));
    EXPECT_EQ(names.last(), QStringLiteral("Footer"));
    EXPECT_TRUE(rows[0].multiline);
    EXPECT_EQ(rows[1].kind, DesignerRowKind::imageBox);
    EXPECT_EQ(rows[1].text, QString());  // an empty dark bar
    EXPECT_FALSE(rows[1].checked);
    // The indent is set per row: these two rows stand next to each other and still differ by one.
    EXPECT_EQ(rows[3].leftIndent, 81);
    EXPECT_EQ(rows[4].leftIndent, 80);
    // The item table is a single row of its own kind. It has no check box, and its columns are
    // entries inside it.
    const auto items = std::find_if(rows.begin(), rows.end(), [](auto& r) { return r.kind == DesignerRowKind::items; });
    ASSERT_NE(items, rows.end());
    EXPECT_FALSE(items->hasCheck);
    EXPECT_EQ(items->items.size(), 5u);
    const auto amount = std::find_if(rows.begin(), rows.end(), [](auto& r) { return r.name == u"Amount"; });
    // Stops the test here when the row is missing, because the iterator is dereferenced below.
    ASSERT_NE(amount, rows.end());
    EXPECT_EQ(amount->leftIndent, 79);
    EXPECT_EQ(amount->labelWidth, 120);
    EXPECT_TRUE(amount->valueRight);
}

TEST(DesignerRulesTest, PreviewValuesAndSample) {
    // The values are placeholders in angle brackets, keyed by line name and worded for the
    // language passed in.
    const QMap<QString, QString> fr = designerPreviewValues(test::fr());
    EXPECT_EQ(fr.value(QStringLiteral("InvoiceUser")), QStringLiteral("<staff>"));
    EXPECT_EQ(fr.value(QStringLiteral("Note")), QStringLiteral("<note>"));
    EXPECT_EQ(fr.value(QStringLiteral("LocationHotline")), QStringLiteral("<hotline>"));
    EXPECT_EQ(designerPreviewValues(test::vi()).value(QStringLiteral("TaxAmount")), QStringLiteral("<VAT>"));
    EXPECT_EQ(designerPreviewValues(test::en()).value(QStringLiteral("InvoiceDate")), QStringLiteral("<datetime>"));
    EXPECT_EQ(designerPreviewValues(test::en()).size(), 24);

    // A fixed time keeps the expected values independent of when the test is run.
    const DateTime now = *DateTime::local(2026, 12, 15, 9, 30);
    // With true the document is made for printing: it takes the given time and the given name,
    // with the blanks at its ends removed.
    const SaleDocument printed = designerSampleDocument(true, now, QStringLiteral("  Minh Anh "));
    EXPECT_EQ(printed.updDttm, now);
    EXPECT_EQ(printed.invoiceFullName, QStringLiteral("Minh Anh"));
    // 3900 seconds are 65 minutes, so a print at 9:30 shows a check-in at 8:25.
    EXPECT_EQ(printed.checkinDate, now.addSeconds(-3900));
    // Without a name the sample cashier is used, so the printed line is not empty.
    EXPECT_EQ(designerSampleDocument(true, now, QString()).invoiceFullName, QStringLiteral("Thu Ngân"));
    const SaleDocument preview = designerSampleDocument(false, now, QStringLiteral("Minh Anh"));
    // With false both arguments are ignored in favour of a fixed time and cashier, so the preview
    // does not change with the clock or the user.
    EXPECT_EQ(preview.updDttm, designerPreviewTime());
    EXPECT_EQ(preview.invoiceFullName, QStringLiteral("Thu Ngân"));
    EXPECT_EQ(preview.code, QStringLiteral("BL.000001"));
    EXPECT_EQ(preview.details.size(), 2u);
}

}  // namespace
}  // namespace vyk
