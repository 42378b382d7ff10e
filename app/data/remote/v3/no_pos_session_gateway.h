#pragma once

#include "domain/gateway/pos_session_gateway.h"

namespace vyk {

/// The work-session gateway of the back ends without server shifts: every
/// call succeeds at once without a request, so queued openings and closings
/// are marked done.
class NoPosSessionGateway : public PosSessionGateway {
public:
    QCoro::Task<SaveResult> startSession(PosIdentity identity, QString openingAmount) override;
    QCoro::Task<SaveResult> finishSession(PosIdentity identity, QString amount) override;
};

}  // namespace vyk
