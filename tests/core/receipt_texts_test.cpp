/*
 * Pins which texts and which template a receipt ends up with when several sources offer one. A
 * text typed by the user wins over the one passed in by the caller, and a built-in text gives way
 * to both. For templates, the paper size limits the choices, and a stored design counts only if it
 * can be read and fits the paper.
 */
#include <gtest/gtest.h>

#include "core/pos_settings.h"
#include "core/print_template_choice.h"
#include "core/receipt_texts.h"
#include "core/template_bill.h"

namespace vyk {
namespace {

TEST(ReceiptTexts, TitleFooterAndHotline) {
    // The default title is the built-in one and counts as not typed, so a title from the caller
    // replaces it. An empty title from the caller leaves it standing.
    ReceiptTemplateConfig config;
    EXPECT_EQ(ReceiptTexts::title(config, QStringLiteral(" Hóa đơn ")), "Hóa đơn") << "built-in title yields";
    EXPECT_EQ(ReceiptTexts::title(config, QString()), "HÓA ĐƠN BÁN LẺ");
    config.title = QStringLiteral(" Phiếu thu ");
    EXPECT_EQ(ReceiptTexts::title(config, QStringLiteral("Hóa đơn")), "Phiếu thu");

    ReceiptTemplateConfig footer;
    EXPECT_EQ(ReceiptTexts::footer(footer, QStringLiteral("Bye")), "Bye");
    EXPECT_EQ(ReceiptTexts::footer(footer, QString()), "Cảm ơn quý khách!");
    footer.footer = QStringLiteral("Hẹn gặp lại");
    EXPECT_EQ(ReceiptTexts::footer(footer, QStringLiteral("Bye")), "Hẹn gặp lại");
    footer.showFooter = false;
    EXPECT_EQ(ReceiptTexts::footer(footer, QStringLiteral("Bye")), "");
    // With the third argument false, neither the hidden footer nor the typed text plays a part:
    // "Bye" passes through, and an empty text stays empty instead of becoming the built-in thanks.
    EXPECT_EQ(ReceiptTexts::footer(footer, QStringLiteral("Bye"), false), "Bye");
    EXPECT_EQ(ReceiptTexts::footer(footer, QString(), false), "");

    EXPECT_EQ(ReceiptTexts::orderTitle(QStringLiteral(" Phiếu order "), QStringLiteral("ORDER")), "Phiếu order");
    // The built-in invoice title is no title for an order, so the caller's text is used, with its
    // spaces kept. A typed title is trimmed.
    EXPECT_EQ(ReceiptTexts::orderTitle(QStringLiteral("HÓA ĐƠN BÁN LẺ"), QStringLiteral(" ORDER ")), " ORDER ");
    EXPECT_EQ(ReceiptTexts::orderTitle(std::nullopt, QStringLiteral("ORDER")), "ORDER");

    // The hotline is dropped if it equals the store phone after trimming, as the receipt would
    // show the same number twice.
    EXPECT_FALSE(receiptHotlineLine(QStringLiteral("1900 1234"), QStringLiteral(" 1900 1234 ")));
    EXPECT_FALSE(receiptHotlineLine(QStringLiteral("  "), std::nullopt));
    EXPECT_EQ(receiptHotlineLine(QStringLiteral(" 1900 1234 "), QStringLiteral("0909")), "1900 1234");
}

TEST(PrintTemplateChoices, ListsAndSelection) {
    // A choice without a template stands for the design, as its text() shows further down.
    const PrintTemplateChoice design{};
    const PrintTemplateChoice standard{ReceiptTemplate::standard};
    const auto k58 = printTemplateChoices(PaperSize::k58, true);
    EXPECT_EQ(k58, (QList<PrintTemplateChoice>{design, standard}));
    // k58 offers no large template, so the stored choice falls back to standard. On k80 below, the
    // list has no design, so asking for the design gives the stored template.
    EXPECT_EQ(selectedPrintTemplateChoice(k58, ReceiptTemplate::large, false), standard);
    EXPECT_EQ(selectedPrintTemplateChoice(k58, ReceiptTemplate::large, true), design);
    const auto k80 = printTemplateChoices(PaperSize::k80, false);
    ASSERT_EQ(k80.size(), 3);
    EXPECT_EQ(selectedPrintTemplateChoice(k80, ReceiptTemplate::large, true).text(), "large");
    EXPECT_EQ(design.text(), "design");
    EXPECT_EQ(printTemplateChoices(PaperSize::a4, false), QList<PrintTemplateChoice>{standard});
}

TEST(PrintTemplateChoices, DesignMustMatchTheRoll) {
    PosSettings settings;
    settings.designedTemplates.insert(QStringLiteral("Invoice"),
                                      QStringLiteral("<TemplateBill><PaperSize>K58</PaperSize></TemplateBill>"));
    settings.designedTemplates.insert(QStringLiteral("Order"), QStringLiteral("<Bill/>"));
    EXPECT_TRUE(hasDesignFor(settings, TemplateType::invoice, PaperSize::k58));
    EXPECT_FALSE(hasDesignFor(settings, TemplateType::invoice, PaperSize::k80));
    EXPECT_FALSE(hasDesignFor(settings, TemplateType::invoice, PaperSize::a4));
    EXPECT_FALSE(hasDesignFor(settings, TemplateType::order, PaperSize::k80)) << "unreadable counts as none";
    EXPECT_FALSE(hasDesignFor(settings, TemplateType::temporary, PaperSize::k58));

    settings.useDesignedOrder = false;
    // Names no paper size and still counts as a design. Only the order switch, turned off above,
    // keeps it from being selected, while the invoice has a switch of its own.
    settings.designedTemplates.insert(QStringLiteral("Temporary"), QStringLiteral("<TemplateBill/>"));
    EXPECT_TRUE(settings.designedTemplate(TemplateType::temporary));
    EXPECT_FALSE(settings.selectedDesignedTemplate(TemplateType::temporary)) << "follows the order switch";
    EXPECT_TRUE(settings.selectedDesignedTemplate(TemplateType::invoice));
}

}  // namespace
}  // namespace vyk
