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

/// Books a table for later: refused without the selling right, else the
/// form over the application's session, customers and upload queue.
/// `addCustomer` is the customer editor behind "Add customer" (none: the
/// button only checks the right).
QCoro::Task<bool> showBookTableDialog(QWidget* context, ProviderContainer& container, GuardHost& host,
                                      CustomerEditorOpener addCustomer = {});

}  // namespace vyk
