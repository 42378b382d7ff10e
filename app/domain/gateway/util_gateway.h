#pragma once

#include <QCoro/QCoroTask>

namespace vyk {

class UtilGateway {
public:
    virtual ~UtilGateway() = default;

    /// Whether the server answered.
    virtual QCoro::Task<bool> ping() = 0;
};

}  // namespace vyk
