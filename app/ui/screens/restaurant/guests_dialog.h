#pragma once

#include <QCoro/QCoroTask>
#include <cstdint>
#include <optional>

class QWidget;

namespace vyk {

/// "Num. guest": one numeric field, focused at once, holding the current
/// count when it is 1 or more. "Save" or Enter answers the typed whole number
/// (0 when empty or unreadable); "Cancel", the close button or Escape none.
QCoro::Task<std::optional<std::int64_t>> showGuestsDialog(QWidget* context, std::int64_t current);

/// The field's text as the dialog answers it.
std::int64_t guestsDialogValue(const QString& text);

}  // namespace vyk
