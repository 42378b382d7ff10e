#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "core/kitchen_printer_config.h"

class QWidget;

namespace vyk {

/// Edits a copy of one kitchen printer; the edited entry when saved, none
/// when cancelled or closed. Nothing is stored here.
QCoro::Task<std::optional<KitchenPrinterConfig>> showKitchenPrinterDialog(QWidget* context, KitchenPrinterConfig entry);

}  // namespace vyk
