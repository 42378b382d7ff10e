#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "application/manage/promotion_edit_state.h"

class QWidget;

namespace vyk {

class ProviderContainer;
class V1DialogRoute;

/// The promotion dialog's panel over its state; `store` writes the program.
/// Closes with true after a save.
QWidget* makePromotionEditDialog(V1DialogRoute& route, std::shared_ptr<PromotionEditState> state,
                                 PromotionEditState::StoreProgram store);

/// Opens the dialog for `existing` (nothing: a new program) and stores what
/// is saved as this terminal's own. True after a save, false on Cancel,
/// nothing when closed otherwise.
QCoro::Task<std::optional<bool>> showPromotionEditDialog(QWidget* context, ProviderContainer& container,
                                                         std::optional<PromotionProgram> existing);

}  // namespace vyk
