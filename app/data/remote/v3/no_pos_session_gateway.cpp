/*
 * Both calls complete without suspending and report a plain success; neither argument is read and
 * nothing is logged.
 */
#include "data/remote/v3/no_pos_session_gateway.h"

namespace vyk {

QCoro::Task<SaveResult> NoPosSessionGateway::startSession(PosIdentity, QString) {
    co_return SaveResult{.ok = true, .retriable = true};
}

QCoro::Task<SaveResult> NoPosSessionGateway::finishSession(PosIdentity, QString) {
    co_return SaveResult{.ok = true, .retriable = true};
}

}  // namespace vyk
