/*
 * Checks the widget that shows a customer's custom field values after a leading text. Providers
 * are overridden with a temporary database, a switched-on feature and a fixed rule bundle; the
 * document is then set on the widget, and its lines, full text and tooltip are read back.
 */
#include "ui/widgets/invoice_rules/customer_fields_text.h"

#include <QTemporaryDir>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/invoice_rule_providers.h"
#include "application/providers/shell_providers.h"
#include "application/without_back_end.h"
#include "data/local/pos_database.h"
#include "sale_dialogs/rule_gate_fixtures.h"
#include "ui/widgets/kit_text.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

TEST(CustomerFieldsTextView, TheDocumentsValuesBesideTheCustomer) {
    // Declared before the database and the container, so the directory is removed last, after both
    // have let go of the file in it.
    QTemporaryDir dir;
    auto database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("fields.sqlite")));
    ProviderContainer container(test::withoutDocumentBackEnd({
        databaseProvider.overrideWithValue(database),
        invoiceRulesFeatureProvider.overrideWith([](const Ref&) {
            auto feature = std::make_unique<FeatureSwitchNotifier>();
            // Switched on before it is handed over, since customer lines are empty while the
            // feature is off.
            feature->set(true);
            return feature;
        }),
        invoiceRuleBundleProvider.overrideWith(
            [](const Ref&) { return std::make_unique<InvoiceRuleBundleNotifier>(test::deliveryAndGift()); }),
    }));
    CustomerFieldsText view(container, {kitFont(13), QColor(0xAD, 0xAD, 0xAD), kitFont(14, QFont::DemiBold), Qt::white});
    view.resize(420, 24);
    SaleDocument document;
    document.customerId = QStringLiteral("c7");
    document.customerFields = {{QStringLiteral("birthday"), QStringLiteral("1990-04-30")}};
    view.setLeadingText(QStringLiteral("Nguyễn Quốc Hà"));
    view.setDocument(document);
    test::pump();
    EXPECT_EQ(view.lines(), QStringList{QStringLiteral("Ngày sinh: 30/04/1990")});
    // Two spaces part the leading text from the field lines, while the tooltip holds the field
    // lines alone.
    EXPECT_EQ(view.fullText(), QStringLiteral("Nguyễn Quốc Hà  Ngày sinh: 30/04/1990"));
    EXPECT_EQ(view.toolTip(), QStringLiteral("Ngày sinh: 30/04/1990"));

    // The walk-in customer shows the leading text alone.
    document.isDefaultCustomer = true;
    view.setDocument(document);
    EXPECT_TRUE(view.lines().isEmpty());
    EXPECT_EQ(view.fullText(), QStringLiteral("Nguyễn Quốc Hà"));
    // With neither leading text nor field lines left, the widget hides itself.
    view.setLeadingText(std::nullopt);
    EXPECT_TRUE(view.isHidden());
}

}  // namespace
}  // namespace vyk
