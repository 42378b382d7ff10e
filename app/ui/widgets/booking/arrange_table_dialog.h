#pragma once

#include <optional>
#include <utility>

#include <QCoro/QCoroTask>

#include "application/booking/arrange_table_state.h"

class QWidget;

namespace vyk {

class ProviderContainer;

/// The table picker: the chosen free table with its area's name, or nothing.
QCoro::Task<std::optional<std::pair<DiningTable, std::optional<QString>>>> showBookingTablePicker(
    QWidget* context, TablePickState pick);

/// The arranging dialog over the given services: true once a booking was
/// given a table (the dialog then closes by itself).
QCoro::Task<bool> showArrangeTableForm(QWidget* context, ArrangeTableState::Services services);

/// The arranging dialog over the session's store.
QCoro::Task<bool> showArrangeTableDialog(QWidget* context, ProviderContainer& container);

}  // namespace vyk
