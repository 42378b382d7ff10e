#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace vyk {

/// The invoice-note dialog: a field of up to 3 lines holding the current
/// note, focused at once. "Save" answers the text as typed (possibly empty),
/// "Cancel" or a close answers nothing.
QCoro::Task<std::optional<QString>> showInvoiceNoteDialog(QWidget* context, QString current);

}  // namespace vyk
