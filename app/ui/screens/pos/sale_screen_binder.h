#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <vector>

#include "application/sale/gear_menu_entries.h"
#include "application/sale/quick_access_groups.h"

class QWidget;

namespace vyk {

/// Installs the binding table of the sale screens: for each screen kind
/// (normal, tile, restaurant) the customer picker with its "Add new", the
/// line fields and note tags of the line dialogs, the return's customer
/// check and the Return action. Run once at start.
void installSaleScreenBindings();

/// A sale screen's gear button: pops `entries` under `anchor` and runs the
/// chosen value, unless `screen` went while the menu was open.
QCoro::Task<void> openSaleGearMenu(QWidget* screen, QWidget* anchor, std::vector<GearMenuEntry> entries,
                                   std::function<QCoro::Task<void>(QString)> run);

/// A sale screen's quick access: shows `groups` over `screen` and runs the
/// chosen action, unless `screen` went while the dialog was open.
QCoro::Task<void> openSaleQuickAccess(QWidget* screen, std::vector<QuickAccessGroup> groups,
                                      std::function<QCoro::Task<void>(QuickAccessAction)> run);

}  // namespace vyk
