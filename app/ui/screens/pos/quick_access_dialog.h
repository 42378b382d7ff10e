#pragma once

#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

#include "application/sale/quick_access_groups.h"

class QWidget;

namespace vyk {

/// The "Quick access" dialog: the titled groups side by side, wrapping, each
/// entry a 180 × 40 kit button (greyed and inert when disabled); the arrow
/// keys move between the tiles. Completes with the chosen entry's action once
/// the dialog has closed, or nothing.
QCoro::Task<std::optional<QuickAccessAction>> showQuickAccessDialog(QWidget* context,
                                                                    std::vector<QuickAccessGroup> groups);

/// The dialog's body, for tests that look at it without opening it.
QWidget* makeQuickAccessBody(const std::vector<QuickAccessGroup>& groups,
                             std::function<void(QuickAccessAction)> choose);

}  // namespace vyk
