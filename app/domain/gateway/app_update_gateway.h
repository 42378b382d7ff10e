#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

namespace vyk {

class AppUpdateGateway {
public:
    virtual ~AppUpdateGateway() = default;

    /// Where the release manifest is fetched; nullopt when the back end offers none.
    virtual QCoro::Task<std::optional<QString>> manifestUrl() = 0;
};

}  // namespace vyk
