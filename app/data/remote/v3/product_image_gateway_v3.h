#pragma once

#include <memory>

#include "domain/gateway/product_image_gateway.h"

namespace vyk {

class HttpClient;

/// Picture versions of a store's products and the download of one picture.
/// Only http(s) addresses are fetched; the bearer token goes only to the
/// API's own origin (the client's rule); a picture over 16 MiB is refused.
class ProductImageGatewayV3 : public ProductImageGateway {
public:
    static constexpr qsizetype kMaxPictureBytes = 16 * 1024 * 1024;

    explicit ProductImageGatewayV3(std::shared_ptr<HttpClient> client);

    QCoro::Task<std::optional<std::map<QString, QString>>> listProductImageVersions(PosIdentity identity) override;
    /// The bytes; none for a 404, an empty body or another scheme. A picture
    /// over the cap fails with ProductPictureTooLarge (with a warning). Other
    /// failures propagate.
    QCoro::Task<std::optional<QByteArray>> downloadProductImage(QString imageUrl) override;
    std::optional<std::map<QString, QString>> parseVersions(const Json& body) const override;

private:
    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
