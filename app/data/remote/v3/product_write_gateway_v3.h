#pragma once

#include <memory>

#include "domain/gateway/product_write_gateway.h"
#include "domain/json_fwd.h"

namespace vyk {

class AppLocalizations;
class HttpClient;
struct HttpRequest;

/// Products created and edited at the counter, on the current JSON API. The
/// unit, group and manufacturer typed by name are found or created; a picture
/// is uploaded after the save; the stored product is read back. Every refusal
/// is a ProductWriteException with a finished sentence in the language
/// current when the gateway was made.
class ProductWriteGatewayV3 : public ProductWriteGateway {
public:
    /// The references resolved by name.
    enum class Ref { unit, category, manufacture };

    ProductWriteGatewayV3(std::shared_ptr<HttpClient> client, const AppLocalizations& texts);

    QCoro::Task<Product> createProduct(PosIdentity identity, ProductDraft draft) override;
    QCoro::Task<Product> updateProduct(PosIdentity identity, QString productId, ProductDraft draft) override;

    /// The user's sentence for a refused reply (code table first, then 403, then code, then status).
    QString _reject(int status, const Json& body) const;

private:
    QString text(const char* vi, const char* en, const char* fr) const;
    QString refusedText(const QString& code) const;
    QString _scope(const PosIdentity& identity) const;
    QCoro::Task<Json> _send(HttpRequest request);
    QCoro::Task<Json> _getProduct(QString scope, QString productId);
    QCoro::Task<QString> _refId(QString scope, Ref ref, QString name);
    QCoro::Task<std::optional<QString>> _searchRef(QString scope, Ref ref, QString name);
    QCoro::Task<void> _uploadImage(QString scope, QString productId, const ProductDraft& draft);
    QCoro::Task<void> _overlay(Json& body, QString scope, const ProductDraft& draft);

    std::shared_ptr<HttpClient> _client;
    const AppLocalizations& _texts;
};

}  // namespace vyk
