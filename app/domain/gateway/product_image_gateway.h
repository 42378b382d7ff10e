#pragma once

#include <map>
#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include "domain/gateway/pos_identity.h"
#include "domain/json_fwd.h"

namespace vyk {

/// Product pictures.
class ProductImageGateway {
public:
    virtual ~ProductImageGateway() = default;

    /// Product id → picture version; nullopt when the server has none to offer.
    virtual QCoro::Task<std::optional<std::map<QString, QString>>> listProductImageVersions(PosIdentity identity) = 0;
    virtual QCoro::Task<std::optional<QByteArray>> downloadProductImage(QString imageUrl) = 0;
    /// Reads a reply body of listProductImageVersions.
    virtual std::optional<std::map<QString, QString>> parseVersions(const Json& body) const = 0;
};

}  // namespace vyk
