#pragma once

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "application/booking/book_table_state.h"
#include "ui/widgets/customer_picker_dialog.h"

class QWidget;

namespace vyk {

class GuardHost;
class ProviderContainer;

/// What the booking form asks of its caller besides the state's services.
struct BookTableFormHooks {
    std::function<QCoro::Task<std::optional<PickedCustomer>>(QWidget* context)> pickCustomer;
    /// A new customer, or none; nothing when adding is not allowed.
    std::function<QCoro::Task<std::optional<PickedCustomer>>(QWidget* context)> addCustomer;
};

/// The booking form in a kit dialog; true once a booking was saved and
/// queued (its confirmation is then shown as a snack bar on `context`).
QCoro::Task<bool> showBookTableForm(QWidget* context, BookTableState::Services services, BookTableFormHooks hooks);

/// The customer openers a sale screen lends the booking form, as its row
/// of the binding table holds them: the picker with its "Add new", and the
/// customer editor behind "Add customer".
struct BookTableCustomers {
    std::function<QCoro::Task<std::optional<PickedCustomer>>(QWidget* context)> pick{};
    CustomerEditorOpener add{};
};

/// Books a table for later: refused without the selling right, else the
/// form over the application's session, customers and upload queue. Without
/// `customers.pick` the form opens the terminal's picker, whose "Add new"
/// is `customers.add` behind the right to manage customers; without
/// `customers.add` "Add customer" only checks that right.
QCoro::Task<bool> showBookTableDialog(QWidget* context, ProviderContainer& container, GuardHost& host,
                                      BookTableCustomers customers);
/// With the terminal's own picker (an overload, not a default argument:
/// g++ 12 destroys an aggregate built in the caller's co_await twice).
QCoro::Task<bool> showBookTableDialog(QWidget* context, ProviderContainer& container, GuardHost& host);

}  // namespace vyk
