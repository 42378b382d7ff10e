#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "application/restaurant/restaurant_host.h"

class QWidget;

namespace vyk {

/// The table picker: area tabs ("ALL" first) over a grid of the selectable
/// tables (occupied ones light with a yellow name, the chosen one framed in
/// green); the confirm button answers the chosen table. Arrows move in the
/// grid, Enter or Space chooses, Escape closes.
QCoro::Task<std::optional<DiningTable>> showTablePickerDialog(QWidget* context, TablePickRequest request);

}  // namespace vyk
