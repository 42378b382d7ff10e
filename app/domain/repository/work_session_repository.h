#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "domain/decimal.h"
#include "domain/observable.h"
#include "domain/shift/work_session.h"

namespace vyk {

/// The cashier's shifts on this device.
class WorkSessionRepository {
public:
    virtual ~WorkSessionRepository() = default;

    /// The open session of the location.
    virtual std::optional<WorkSession> current(const QString& locationId) = 0;
    /// The open session of the location now and after every committed change.
    virtual Observable<std::optional<WorkSession>> watchCurrent(const QString& locationId) = 0;
    /// Stores a new session and gives it back as stored.
    virtual WorkSession open(const WorkSession& session) = 0;
    /// Closes a session with the counted cash; the number of rows changed (0 or 1).
    virtual std::int64_t close(const QString& sessionId, const Decimal& countedCash,
                               const std::optional<QString>& note) = 0;
};

}  // namespace vyk
