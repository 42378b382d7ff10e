#pragma once

// Working the manage screens' forms of a running application by keys: the
// page the router shows, a dialog's text field, retyping it, saving, and the
// product as the terminal stored it.
#include <gtest/gtest.h>

#include <QString>
#include <optional>
#include <vector>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "domain/repository/product_repository.h"
#include "support/demo/demo_store.h"
#include "ui/app_root.h"
#include "ui/app_router.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_form_row.h"
#include "ui/widgets/v1_text_input.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {

/// The router's current page once it is a shown `Page` (null, with a
/// failure naming the path, when it never is).
template <typename Page>
Page* waitForPage(AppRoot& root) {
    Page* page = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        page = qobject_cast<Page*>(root.router()->currentPage());
        return page && page->isVisible();
    })) << root.router()->currentPath().toStdString();
    return page;
}

/// The open dialog's field `name` (a V1TextInput), once shown.
inline V1TextInput* shownTextInput(QWidget* window, const QString& name) {
    V1TextInput* field = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        field = window->findChild<V1TextInput*>(name);
        return field && field->isVisible();
    })) << name.toStdString();
    return field;
}

/// Replaces the text of `field` by typing, as a cashier would.
inline void retype(V1TextInput* field, const QString& text) {
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    press(field->lineEdit(), Qt::Key_Backspace);
    typeText(field->lineEdit(), text);
}

/// Focuses the open form's Save button and presses Space.
inline void saveFormByKeys(QWidget* window) {
    V1FormActions* actions = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        actions = window->findChild<V1FormActions*>();
        return actions && actions->isVisible();
    }));
    actions->saveButton()->setFocus();
    press(actions->saveButton(), Qt::Key_Space);
}

/// True once no shown text field `name` is left (its dialog closed).
inline bool waitTextInputGone(QWidget* window, const QString& name) {
    return waitUntil([&] {
        auto* open = window->findChild<V1TextInput*>(name);
        return !open || !open->isVisible();
    });
}

/// The product `id` as stored for the minimart, hidden ones too.
inline std::optional<Product> storedMinimartProduct(ProviderContainer& container, const QString& id) {
    std::optional<Product> found;
    auto watch = container.read(productRepositoryProvider)->watchAll(DemoStore::kMinimartId).subscribe(
        [&](const std::vector<Product>& products) {
            for (const Product& p : products)
                if (p.productId == id) found = p;
        });
    return found;
}

}  // namespace vyk::test
