#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include "domain/gateway/pos_identity.h"
#include "domain/gateway/save_result.h"

namespace vyk {

/// Work sessions on the server. Back ends without server sessions make no
/// call and report SaveResult::success().
class PosSessionGateway {
public:
    virtual ~PosSessionGateway() = default;

    virtual QCoro::Task<SaveResult> startSession(PosIdentity identity, QString openingAmount) = 0;
    /// A session the server no longer knows counts as finished.
    virtual QCoro::Task<SaveResult> finishSession(PosIdentity identity, QString amount) = 0;
};

}  // namespace vyk
