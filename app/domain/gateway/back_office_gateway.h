#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

namespace vyk {

class BackOfficeGateway {
public:
    virtual ~BackOfficeGateway() = default;

    /// A one-time address of the web back office; a refusal is BackOfficeUrlRefused.
    virtual QCoro::Task<std::optional<QString>> backOfficeUrl(QString locationId) = 0;
};

}  // namespace vyk
