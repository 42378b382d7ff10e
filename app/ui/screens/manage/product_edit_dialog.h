#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "application/manage/product_edit_state.h"

class QWidget;

namespace vyk {

class ProviderContainer;

class GuardHost;

/// How the product dialog saves: on the server when a write gateway exists,
/// else locally; and whether a changed price may be saved (the guard itself
/// explains a refusal through the host it is given).
struct ProductEditSaving {
    std::function<QCoro::Task<ManageSaveOutcome>(std::shared_ptr<ProductEditState>)> save;
    std::function<bool(GuardHost&)> mayEditPrice;
};

class V1DialogRoute;

/// The product dialog's panel over its state. Closes with true after a save.
QWidget* makeProductEditDialog(V1DialogRoute& route, std::shared_ptr<ProductEditState> state, ProductEditSaving saving);

/// Opens the product dialog (nothing: a new record): the product as stored
/// after a save, nothing when closed without one.
QCoro::Task<std::optional<Product>> showProductEditorFor(QWidget* context, ProviderContainer& container,
                                                         std::optional<Product> existing = std::nullopt,
                                                         std::optional<QString> initialCategory = std::nullopt,
                                                         bool service = false);

/// Opens the product dialog (nothing: a new record). True after a save, false
/// otherwise; after a save the catalogue list is reloaded.
QCoro::Task<bool> showProductEditDialog(QWidget* context, ProviderContainer& container,
                                        std::optional<Product> existing = std::nullopt,
                                        std::optional<QString> initialCategory = std::nullopt, bool service = false);

}  // namespace vyk
