// A search field destroyed with the cursor in it: its line loses the focus
// while it goes, and that must not reach a field already half torn down.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include "kit_test_support.h"
#include "ui/widgets/product_search_field.h"

namespace vyk {
namespace {

TEST(ProductSearchFieldTeardown, AFocusedFieldWithItsListShownGoesCleanly) {
    QWidget window;
    window.resize(800, 600);
    auto* layout = new QVBoxLayout(&window);
    std::vector<Product> products;
    for (int i = 0; i < 5; ++i) {
        Product p;
        p.productId = QString::number(i);
        p.productCode = QStringLiteral("SP0000%1").arg(i);
        p.productName = QStringLiteral("Bia lon %1").arg(i);
        products.push_back(p);
    }
    ProductSearchFieldOptions options;
    options.products = ProductSearchIndex(products);
    auto* holder = new QWidget(&window);
    auto* inner = new QVBoxLayout(holder);
    auto* field = new ProductSearchField(options, holder);
    inner->addWidget(field);
    layout->addWidget(holder);
    window.show();
    test::pump();
    field->lineEdit()->setFocus();
    test::typeText(field->lineEdit(), QStringLiteral("bia"));
    test::pump();
    ASSERT_EQ(QApplication::focusWidget(), field->lineEdit());
    delete holder;  // the screen goes with the cursor still in the field
    test::pump();
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace vyk
