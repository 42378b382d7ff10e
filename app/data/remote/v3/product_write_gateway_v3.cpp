/*
 * Creates and updates products on the server, together with the units, categories and makers they
 * refer to by name. Both paths first settle the store scope, resolve names to ids through _refId,
 * send the product, upload its picture and then read the product back for the result. All requests
 * go through _send, which returns the reply's "data" or throws a ProductWriteException with a text
 * in the user's language. A failed picture upload is only logged, since the product itself is
 * already stored.
 */
#include "data/remote/v3/product_write_gateway_v3.h"

#include "data/remote/http_client.h"
#include "data/remote/path_segment.h"
#include "data/remote/v3/master_data_gateway_v3.h"
#include "data/remote/v3/v3_reply.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/errors/product_write_exception.h"
#include "domain/json.h"
#include "domain/log.h"
#include "l10n/app_localizations.h"

namespace vyk {

using namespace v3;

namespace {


// Where one kind of reference lives: "path" takes the create request, and with "/search" added it
// takes the look-up. The pointers refer to string literals, so a copy stays valid across a
// co_await.
struct RefInfo {
    const char* path;
    const char* nameKey;
    const char* idKey;
};

// The last kind breaks out to the final return, so each path through the function returns a value.
RefInfo infoOf(ProductWriteGatewayV3::Ref ref) {
    switch (ref) {
        case ProductWriteGatewayV3::Ref::unit:
            return {"catalog/product-unit", "unit_name", "product_unit_id"};
        case ProductWriteGatewayV3::Ref::category:
            return {"catalog/product-category", "category_name", "product_category_id"};
        case ProductWriteGatewayV3::Ref::manufacture:
            break;
    }
    return {"catalog/manufacture", "manufacture_name", "manufacture_id"};
}

// Amounts travel as text. The fallback replaces only a missing value; a value of zero is sent as
// it is.
std::string decimalText(const std::optional<Decimal>& value, const std::string& fallback = "0") {
    return value ? value->toString().toStdString() : fallback;
}

// The keys copied from the stored product into an update, in this order.
constexpr const char* kCopiedKeys[] = {"product_type",
                                       "product_code",
                                       "product_name",
                                       "description",
                                       "short_description",
                                       "manufacture_id",
                                       "default_product_unit_id",
                                       "default_product_category_id",
                                       "default_tax_category_id",
                                       "wholesale_price",
                                       "average_price",
                                       "price",
                                       "price_big_sale",
                                       "tax_percent",
                                       "max_stock_qty",
                                       "min_stock_qty",
                                       "product_material_option",
                                       "product_balance_option",
                                       "sell_negative_option",
                                       "wholesale_price_option",
                                       "include_tax_option",
                                       "disp_status"};

}  // namespace

ProductWriteGatewayV3::ProductWriteGatewayV3(std::shared_ptr<HttpClient> client, const AppLocalizations& texts)
    : _client(std::move(client)), _texts(texts) {}

// The argument order is Vietnamese, English, French, the order in which pick receives them.
// Swapping two arguments still compiles and shows the wrong language.
QString ProductWriteGatewayV3::text(const char* vi, const char* en, const char* fr) const {
    return _texts.pick(QString::fromUtf8(vi), QString::fromUtf8(en), QString::fromUtf8(fr));
}

QString ProductWriteGatewayV3::refusedText(const QString& code) const {
    return text("Máy chủ từ chối lưu hàng hoá (mã: %1).", "The server refused to save the product (code: %1).",
                "Le serveur a refusé d'enregistrer l'article (code : %1).")
        .arg(code);
}

// Chooses the text for a refusal, from the most specific to the least: a known code, a missing
// permission, any other code, and last the bare HTTP status. A 403 with
// "error_product_edit_not_allowed" gets the text about editing, a 403 without a code the general
// permission text, and a 500 without a code "HTTP 500". It only returns the text; the callers
// throw it.
QString ProductWriteGatewayV3::_reject(int status, const Json& body) const {
    const QString code = body.is_object() ? str(json::member(body, "message")).trimmed() : QString();
    // The columns run code, English, Vietnamese, French, while text() takes Vietnamese first. The
    // call in the loop below puts them in its order, so new rows must keep this column order.
    static const struct {
        const char* code;
        const char* en;
        const char* vi;
        const char* fr;
    } table[] = {
        {"error_product_edit_not_allowed", "You are not allowed to edit products", "Bạn không có quyền sửa hàng hoá",
         "Vous n'êtes pas autorisé à modifier les articles"},
        {"error_product_price_edit_not_allowed", "You are not allowed to change selling prices",
         "Bạn không có quyền sửa giá bán", "Vous n'êtes pas autorisé à modifier les prix de vente"},
        {"error_product_name_exists", "This product name already exists.", "Tên sản phẩm đã tồn tại.",
         "Ce nom d'article existe déjà."},
        {"error_product_code_exists", "This product code already exists", "Mã sản phẩm đã tồn tại",
         "Ce code article existe déjà"},
        {"error_product_code_barcode_exists", "This product code is already in use", "Mã sản phẩm đã được sử dụng",
         "Ce code article est déjà utilisé"},
        {"error_product_unit_invalid", "Invalid unit of measure", "Đơn vị tính không hợp lệ",
         "Unité de mesure invalide"},
        {"error_product_category_invalid", "Please choose a product group", "Bạn chưa chọn nhóm sản phẩm",
         "Veuillez choisir un groupe d'articles"},
        {"error_product_not_found", "This product does not exist on the server.",
         "Sản phẩm không tồn tại trên máy chủ.", "Cet article n'existe pas sur le serveur."},
    };
    for (const auto& row : table)
        if (code == QLatin1String(row.code)) return text(row.vi, row.en, row.fr);
    // Placed after the table so that a 403 with a known code keeps its own text.
    if (status == 403 || code == u"error_permission_denied")
        return text("Bạn không có quyền thực hiện thao tác này", "You are not allowed to perform this action",
                    "Vous n'êtes pas autorisé à effectuer cette action");
    if (!code.isEmpty()) return refusedText(code);
    return text("Máy chủ không lưu được hàng hoá (HTTP %1).", "The server could not save the product (HTTP %1).",
                "Le serveur n'a pas pu enregistrer l'article (HTTP %1).")
        .arg(status);
}

// Each save starts here, so one without a store fails before anything is sent.
QString ProductWriteGatewayV3::_scope(const PosIdentity& identity) const {
    const QString scope = storeScopeOf(identity.locationId);
    if (scope.isEmpty()) {
        log::warn(log::tag::product, QStringLiteral("product save without store"));
        throw ProductWriteException(refusedText(QStringLiteral("locationId")), false);
    }
    return scope;
}

// Separates three endings. Without a reply the exception's flag is true, the only place here that
// sets it; an HTTP error and a delivered reply that reports no success both set it to false and
// take their text from _reject.
QCoro::Task<Json> ProductWriteGatewayV3::_send(HttpRequest request) {
    auto client = _client;
    HttpOutcome outcome = co_await client->sendCatching(std::move(request));
    std::optional<HttpResponse> response = std::move(outcome.response);
    std::optional<HttpError> failure = std::move(outcome.failure);
    if (failure) {
        // A failure without a response means the server's decision is unknown or was never made,
        // so there is no body for _reject to read.
        if (!failure->response()) {
            log::warn(log::tag::product, QStringLiteral("product save offline"), QString::fromUtf8(failure->what()));
            throw ProductWriteException(
                text("Không kết nối được máy chủ nên chưa lưu hàng hoá. Kiểm tra mạng rồi bấm Lưu lại.",
                     "Cannot reach the server, so the product was not saved. Check the connection and press Save "
                     "again.",
                     "Serveur injoignable : l'article n'a pas été enregistré. Vérifiez la connexion puis enregistrez "
                     "à nouveau."),
                true);
        }
        log::warn(log::tag::product, QStringLiteral("product save HTTP ") + QString::number(failure->statusCode()),
                  QString::fromUtf8(failure->what()));
        throw ProductWriteException(_reject(failure->statusCode(), failure->response()->data()), false);
    }
    const Json& body = response->data();
    if (succeeded(body)) co_return json::member(body, "data");
    log::warn(log::tag::product, QStringLiteral("product save rejected: ") +
                        (body.is_object() ? messageOf(body) : QString::number(response->statusCode)));
    throw ProductWriteException(_reject(response->statusCode, body), false);
}

QCoro::Task<Json> ProductWriteGatewayV3::_getProduct(QString scope, QString productId) {
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("product/") + pathSegment(productId);
    request.query = {{QStringLiteral("locationId"), scope}};
    const Json data = co_await _send(std::move(request));
    // An empty object is treated like a missing product. In an update this stops the save before a
    // body is built from nothing.
    if (!data.is_object() || data.empty())
        throw ProductWriteException(
            text("Sản phẩm không tồn tại trên máy chủ.", "This product does not exist on the server.",
                 "Cet article n'existe pas sur le serveur."),
            false);
    co_return data;
}

// Looks up the id of a named entry, or of the default entry when the name is empty. The name must
// already be trimmed, because the row's name is trimmed before the comparison and this one is not.
QCoro::Task<std::optional<QString>> ProductWriteGatewayV3::_searchRef(QString scope, Ref ref, QString name) {
    const RefInfo info = infoOf(ref);
    Json filter = Json::object();
    // Unit searches are limited to the same unit_type that _refId gives to units it creates, so a
    // new unit can be found again.
    if (ref == Ref::unit) filter["unit_type"]["equal"] = "1";
    if (name.isEmpty())
        filter["is_default"]["equal"] = "1";
    else
        filter[info.nameKey]["equal"] = name.toStdString();
    Json body = Json::object();
    body["locationId"] = scope.toStdString();
    body["params"]["filter"] = std::move(filter);
    // Only the first page of 20 rows is read, which the exact filter on the name or the default
    // flag keeps sufficient for a single entry.
    body["params"]["paging"] = {{"pageSize", 20}, {"pageNumber", 1}};
    HttpRequest request;
    request.method = "POST";
    request.path = QString::fromLatin1(info.path) + QStringLiteral("/search");
    request.body = HttpBody::json(std::move(body));
    const Json data = co_await _send(std::move(request));
    if (!data.is_array()) co_return std::nullopt;
    for (const Json& row : data) {
        if (!row.is_object()) continue;
        const QString id = str(json::member(row, info.idKey)).trimmed();
        // A row without an id is useless to the caller, so the search goes on to the next one.
        if (id.isEmpty()) continue;
        // Names match without regard to case, Vietnamese letters included.
        if (name.isEmpty() || str(json::member(row, info.nameKey)).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            co_return id;
    }
    co_return std::nullopt;
}

// Resolves a name to an id in up to three steps: search, create when nothing was found, then
// search again if the create reply has no id. For example a new unit name "box" is searched,
// posted, and its id taken from the reply. Searching first keeps repeated saves from creating the
// same entry twice.
QCoro::Task<QString> ProductWriteGatewayV3::_refId(QString scope, Ref ref, QString name) {
    const QString wanted = name.trimmed();
    const RefInfo info = infoOf(ref);
    if (auto found = co_await _searchRef(scope, ref, wanted)) co_return *found;
    // An empty name asked for the default entry, and a nameless entry cannot be created, so a
    // missing default ends here. The status 0 and the small body are made up locally to reuse the
    // texts in _reject. Makers do not come this way: both callers use "0" for a blank maker.
    if (wanted.isEmpty()) {
        if (ref == Ref::unit)
            throw ProductWriteException(_reject(0, Json{{"message", "error_product_unit_invalid"}}), false);
        throw ProductWriteException(_reject(0, Json{{"message", "error_product_category_invalid"}}), false);
    }
    Json body = Json::object();
    body["locationId"] = scope.toStdString();
    body[info.nameKey] = wanted.toStdString();
    if (ref == Ref::unit) body["unit_type"] = "1";
    if (ref == Ref::category) {
        // New categories are created with parent "0" and an empty description.
        body["parent_id"] = "0";
        body["description"] = "";
    }
    HttpRequest request;
    request.method = "POST";
    request.path = QString::fromLatin1(info.path);
    request.body = HttpBody::json(std::move(body));
    const Json created = co_await _send(std::move(request));
    const QString id = str(json::member(created, info.idKey)).trimmed();
    if (created.is_object() && !id.isEmpty()) co_return id;
    // Reached only when the server accepted the create but gave no id, since a refusal has already
    // thrown in _send.
    if (auto found = co_await _searchRef(scope, ref, wanted)) co_return *found;
    throw ProductWriteException(refusedText(QString::fromLatin1(info.idKey)), false);
}

// Takes the draft by reference across a suspension, so the caller must keep it alive until the
// task ends; both callers await it at once. A missing or empty picture sends nothing and leaves
// the stored one alone.
QCoro::Task<void> ProductWriteGatewayV3::_uploadImage(QString scope, QString productId, const ProductDraft& draft) {
    if (!draft.image || draft.image->isEmpty()) co_return;
    MultipartForm form;
    // The store goes both into the form and into the query.
    form.addField(QStringLiteral("locationId"), scope);
    form.addFile(QStringLiteral("image"), *draft.image, QStringLiteral("product.jpg"), "image/jpeg");
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("product/update-image/") + pathSegment(productId);
    request.query = {{QStringLiteral("locationId"), scope}};
    request.body = HttpBody::form(form);
    try {
        co_await _send(std::move(request));
    } catch (const ProductWriteException& error) {
        // The product is saved; only its picture is missing.
        log::warn(log::tag::product, QStringLiteral("product image upload failed"), error.message());
    }
}

// References are resolved before the product is posted, because its body needs their ids. A unit,
// category or maker created on the way remains on the server even if the product is then refused.
QCoro::Task<Product> ProductWriteGatewayV3::createProduct(PosIdentity identity, ProductDraft draft) {
    const QString scope = _scope(identity);
    const QString type = draft.productType.value_or(QStringLiteral("1"));
    Json body = Json::object();
    body["product_type"] = type.toStdString();
    body["product_code"] = draft.productCode.value_or(QString()).toStdString();
    body["product_name"] = draft.productName.value_or(QString()).toStdString();
    body["price"] = decimalText(draft.price);
    // Without a big-sale price the normal price is used: a price of 5 alone sends 5 for both, and
    // with neither set both are "0".
    body["price_big_sale"] = decimalText(draft.priceBigSale, decimalText(draft.price));
    body["wholesale_price"] = decimalText(draft.wholesalePrice);
    body["average_price"] = decimalText(draft.averagePrice);
    body["description"] = draft.description.value_or(QString()).toStdString();
    // No co_await inside a conditional expression: g++ 12 miscompiles it.
    const QString unitName = draft.unitName.value_or(QString()).trimmed();
    QString unitId = QStringLiteral("0");
    // Type "3" without a unit name keeps "0" as its unit. Any other type with a blank name gets
    // the default unit, or fails if there is none.
    if (type != u"3" || !unitName.isEmpty()) unitId = co_await _refId(scope, Ref::unit, unitName);
    body["default_product_unit_id"] = unitId.toStdString();
    // A category is resolved for each new product; a blank name selects the default one.
    const QString categoryId = co_await _refId(scope, Ref::category, draft.categoryName.value_or(QString()));
    body["default_product_category_id"] = categoryId.toStdString();
    const QString maker = draft.manufactureName.value_or(QString()).trimmed();
    QString makerId = QStringLiteral("0");
    if (!maker.isEmpty()) makerId = co_await _refId(scope, Ref::manufacture, maker);
    body["manufacture_id"] = makerId.toStdString();
    body["locationId"] = scope.toStdString();

    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("product");
    request.body = HttpBody::json(std::move(body));
    const Json created = co_await _send(std::move(request));
    const QString productId = str(json::member(created, "product_id")).trimmed();
    if (productId.isEmpty()) throw ProductWriteException(refusedText(QStringLiteral("product_id")), false);
    // Needs the id from the create reply, so the picture can only follow the product.
    co_await _uploadImage(scope, productId, draft);
    // Starts as the create reply and is replaced by the full record if the re-read works. Letting
    // that error escape would report a failed save for a product that already exists, and saving
    // again would post it a second time.
    Json stored = created;
    try {
        stored = co_await _getProduct(scope, productId);
    } catch (const ProductWriteException& error) {
        log::warn(log::tag::product, QStringLiteral("product created, re-read failed"), error.message());
    }
    co_return MasterDataGatewayV3::_productOf(stored, _client->baseUrl(), identity.locationId);
}

// Writes only the fields the draft sets over the copied values in body; a field without a value
// keeps what the server had, while a set but empty text replaces it. Both body and draft are
// references used after suspensions, so the caller must keep them alive until the task ends.
QCoro::Task<void> ProductWriteGatewayV3::_overlay(Json& body, QString scope, const ProductDraft& draft) {
    // The two helpers capture by reference but never suspend, so they use the locals only while
    // this coroutine is running.
    const auto setText = [&](const char* key, const std::optional<QString>& value) {
        if (value) body[key] = value->toStdString();
    };
    const auto setDecimal = [&](const char* key, const std::optional<Decimal>& value) {
        if (value) body[key] = value->toString().toStdString();
    };
    setText("product_code", draft.productCode);
    setText("product_name", draft.productName);
    setText("product_type", draft.productType);
    setDecimal("price", draft.price);
    setDecimal("price_big_sale", draft.priceBigSale);
    setDecimal("wholesale_price", draft.wholesalePrice);
    setDecimal("average_price", draft.averagePrice);
    setText("description", draft.description);
    setText("disp_status", draft.dispStatus);
    // A unit name that is set but blank selects the default unit, as _refId does for any empty
    // name; the category below behaves the same.
    if (draft.unitName) {
        const QString unitId = co_await _refId(scope, Ref::unit, *draft.unitName);
        body["default_product_unit_id"] = unitId.toStdString();
    }
    if (draft.categoryName) {
        const QString categoryId = co_await _refId(scope, Ref::category, *draft.categoryName);
        body["default_product_category_id"] = categoryId.toStdString();
    }
    // Three cases: no value keeps the stored maker, a blank name clears it to "0", and any other
    // name is resolved or created.
    if (draft.manufactureName) {
        const QString maker = draft.manufactureName->trimmed();
        QString makerId = QStringLiteral("0");
        if (!maker.isEmpty()) makerId = co_await _refId(scope, Ref::manufacture, maker);
        body["manufacture_id"] = makerId.toStdString();
    }
}

// Reads the stored product, copies the listed keys, lays the draft over them and sends the result
// with PUT. The order matters: copying after the overlay would undo the user's changes. As in a
// create, references are resolved before the product is sent.
QCoro::Task<Product> ProductWriteGatewayV3::updateProduct(PosIdentity identity, QString productId, ProductDraft draft) {
    const QString scope = _scope(identity);
    const Json current = co_await _getProduct(scope, productId);
    Json body = Json::object();
    // Keys the stored product lacks are left out, not sent as null. A field outside this list
    // reaches the server only if the code below adds it.
    for (const char* key : kCopiedKeys)
        if (current.contains(key)) body[key] = current[key];
    // The printer is read as a nested object but written as a flat "printer_id", so it cannot be
    // copied with the keys above. Without an id the key is omitted.
    const QString printerId = str(json::member(json::member(current, "printer"), "printer_id")).trimmed();
    if (!printerId.isEmpty()) body["printer_id"] = printerId.toStdString();
    co_await _overlay(body, scope, draft);
    body["locationId"] = scope.toStdString();

    HttpRequest request;
    request.method = "PUT";
    request.path = QStringLiteral("product/") + pathSegment(productId);
    request.body = HttpBody::json(std::move(body));
    // The returned data is ignored; the result comes from the re-read below.
    co_await _send(std::move(request));
    co_await _uploadImage(scope, productId, draft);
    // Read after the upload, so the result can reflect the new picture as well. Unlike in
    // createProduct, an error here reaches the caller, as no reply was kept to fall back on.
    const Json stored = co_await _getProduct(scope, productId);
    co_return MasterDataGatewayV3::_productOf(stored, _client->baseUrl(), identity.locationId);
}

}  // namespace vyk
