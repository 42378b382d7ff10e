#pragma once

#include <QString>
#include <optional>

#include "application/container/async_cell.h"
#include "domain/params/loaded_system_params.h"
#include "domain/shift/work_session.h"

namespace vyk {

/// What the work-shift gate shows around a sale screen.
struct WorkSessionGateDecision {
    enum class View { loading, child, startShift };
    View view = View::loading;
    QString error{};  ///< for startShift: the failed read of the current shift

    bool operator==(const WorkSessionGateDecision&) const = default;
};

/// The sale screen unless the store requires shifts (parameters loaded, pro
/// mode and the start-shift switch on) and none is open.
WorkSessionGateDecision decideWorkSessionGate(const AsyncState<LoadedSystemParams>& params,
                                              const AsyncState<std::optional<WorkSession>>& shift);

}  // namespace vyk
