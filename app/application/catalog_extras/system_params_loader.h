#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "application/container/async_cell.h"
#include "application/container/cell.h"
#include "domain/params/loaded_system_params.h"

namespace vyk {

class ProviderContainer;

/// When, and for which store, the store parameters were last loaded. Ages are
/// measured on a monotonic clock, so a wall clock set back cannot keep an old
/// load fresh.
class SystemParamsFetchClock {
public:
    /// Milliseconds on a clock that never goes back.
    using Monotonic = std::function<std::int64_t()>;

    /// Without a clock, the process's steady clock.
    explicit SystemParamsFetchClock(Monotonic now = {});

    /// A load for `locationId` starts now.
    void stamp(const QString& locationId);
    /// The last load was for `locationId` and started less than `maxAge` ago.
    bool isFresh(const QString& locationId, std::chrono::milliseconds maxAge) const;

private:
    Monotonic _now;
    std::optional<QString> _locationId;
    std::optional<std::int64_t> _startedAt;
};

/// The fetch clock of the container's life (tests override it with their clock).
extern const Cell<std::shared_ptr<SystemParamsFetchClock>> systemParamsFetchClockProvider;

/// The signed-in store's parameters: from the server, else the copy stored
/// under "systemParams.cache.<locationId>", else the defaults; signed out, the
/// defaults. Reloaded when the session or the gateway changes; every load
/// applies its number format to money texts. Never fails.
extern const AsyncCell<LoadedSystemParams> systemParamsProvider;

/// The parameters loaded so far (a reload keeps the previous ones), or none.
std::optional<SystemParams> loadedSystemParams(const AsyncState<LoadedSystemParams>& state);
/// The parameters loaded so far, or the defaults.
const SystemParams& paramsOrDefaults(const AsyncState<LoadedSystemParams>& state);

/// The parameters for a sale decision: the loaded ones when the last load was
/// for the session's store and younger than `maxAge` (zero: always reload);
/// else a reload waited for at most 3 s, falling back to what is loaded.
QCoro::Task<std::optional<SystemParams>> refreshSystemParamsForSale(
    ProviderContainer& container, std::chrono::milliseconds maxAge = std::chrono::milliseconds::zero());
/// How long a sale waits for that reload: 3 s (tests shorten it).
extern const Cell<std::chrono::milliseconds> systemParamsSaleWaitProvider;

/// Copies an invoice print makes: the loaded parameters' count, 1 without any.
std::int64_t invoiceCopies(ProviderContainer& container);

}  // namespace vyk
