#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

#include "application/customer_picker/customer_picker_state.h"
#include "domain/observable.h"

class QWidget;

namespace vyk {

class ProviderContainer;

/// Opens the customer editor with a starting name; the saved customer, or
/// none when it was closed.
using CustomerEditorOpener =
    std::function<QCoro::Task<std::optional<Customer>>(QWidget* context, std::optional<QString> initialName)>;

/// What the picker dialog reads: the state's sources, when the terminal's
/// customers change, and the editor behind "Add new" (disabled without one).
struct CustomerPickerServices {
    CustomerPickerSources sources{};
    /// The active customers' index now and after every change of customers.
    Observable<CustomerSearchIndex> customersChanged{};
    CustomerEditorOpener addNew{};

    /// The kept index of the customer repository, its categories for the
    /// session's location and the master-data lookup.
    static CustomerPickerServices fromContainer(ProviderContainer& container, CustomerEditorOpener addNew = {});
};

/// Finds the sale's customer: typed search over the terminal's customers and
/// the server, Up/Down and Enter, "Walk-in customer", "Add new". Completes
/// with the choice, or none when closed.
QCoro::Task<std::optional<CurrentSale::CustomerChoice>> showCustomerPicker(QWidget* context,
                                                                           CustomerPickerServices services);

/// The picker over the application's customers, as a screen wires it into
/// its invoice-rule gate host.
std::function<QCoro::Task<std::optional<CurrentSale::CustomerChoice>>(QWidget* context)> customerPickerOf(
    ProviderContainer& container, CustomerEditorOpener addNew = {});

}  // namespace vyk
