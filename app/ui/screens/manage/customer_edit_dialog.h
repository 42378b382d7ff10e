#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "application/manage/customer_edit_state.h"

class QWidget;

namespace vyk {

class ProviderContainer;
class V1DialogRoute;

/// The customer dialog's panel over its state; `store` writes the customer.
/// Closes with the saved Customer.
QWidget* makeCustomerEditDialog(V1DialogRoute& route, std::shared_ptr<CustomerEditState> state,
                                CustomerEditState::StoreCustomer store);

/// Opens the dialog (nothing: a new customer); the saved customer is stored,
/// then pushed to the server when uploads exist. The saved customer, or
/// nothing when closed without saving.
QCoro::Task<std::optional<Customer>> showCustomerEditDialog(QWidget* context, ProviderContainer& container,
                                                            std::optional<Customer> existing = std::nullopt,
                                                            std::optional<QString> initialGroup = std::nullopt,
                                                            std::optional<QString> initialName = std::nullopt);

}  // namespace vyk
