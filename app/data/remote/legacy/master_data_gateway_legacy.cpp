// The catalogue downloads of the legacy service: categories, products with
// their default images, promotion programs.
#include "data/remote/legacy/master_data_gateway_legacy.h"

#include <QPointer>

#include "data/remote/http_client.h"
#include "data/remote/legacy/legacy_date_stamps.h"
#include "data/remote/legacy/legacy_record.h"
#include "data/remote/legacy/qj_xml.h"
#include "data/remote/path_segment.h"
#include "domain/exception_text.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk {

using legacy::dec;
using legacy::firstOf;
using legacy::idOf;
using legacy::textOr;
using legacy::textOrAbsent;

namespace {


/// Amounts of a promotion, read trimmed: " 500000 " is 500000, not zero (a
/// zero minimum would apply the promotion to every order).
Decimal promotionAmount(const QjXmlNode& element, const QString& name) {
    // A missing element and one that is not a number both end as a zero amount.
    return Decimal::tryParse(QjXml::text(element, name).value_or(QString()).trimmed()).value_or(Decimal());
}

}  // namespace

// The path has no leading slash and no trailing one, so callers append parts that begin with "/".
// Account "A1" gives main/accounts/A1.
QString legacyAccountPrefix(const QString& accountId) {
    return QStringLiteral("main/accounts/") + pathSegment(accountId);
}

// Also the base of the maintenance gateway's paths, so a change here moves those requests too.
// Account "A1" with location "5" gives main/accounts/A1/locations/5.
QString legacyStorePrefix(const PosIdentity& identity) {
    return legacyAccountPrefix(identity.accountId) + QStringLiteral("/locations/") + pathSegment(identity.locationId);
}

MasterDataGatewayLegacy::MasterDataGatewayLegacy(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

// Fetches a reply as text. Path and query are taken by value, as the coroutine may outlive the
// caller's temporaries, and errors thrown by send() pass through to the caller.
QCoro::Task<QString> MasterDataGatewayLegacy::_getText(QString path, QList<std::pair<QString, QString>> query,
                                                       bool json) {
    HttpRequest request;
    request.method = "GET";
    request.path = path;
    request.query = std::move(query);
    request.replyType = HttpReplyType::text;
    // The flag affects this header alone; the reply is returned as text either way, and decoding
    // it is up to the caller.
    if (json) request.headers.set("Accept", "application/json");
    // Holds the client alive in the coroutine frame while the request is running.
    auto client = _client;
    const HttpResponse response = co_await client->send(std::move(request));
    co_return response.bodyText();
}

std::vector<MasterDataGatewayLegacy::CategoryRow> MasterDataGatewayLegacy::_categoryRows(const QString& reply,
                                                                                         const QString& idElement) {
    std::vector<CategoryRow> rows;
    const QString trimmed = reply.trimmed();
    // A reply that does not begin with "<" counts as no categories rather than as an error, so the
    // XML parser is not run on plain text or JSON.
    if (trimmed.isEmpty() || !trimmed.startsWith(QLatin1Char('<'))) return rows;
    const QjXmlNode document = QjXml::parse(trimmed);
    const QjXmlNode* root = document.firstElement();
    if (!root) return rows;
    // Merges a missing element with a blank one: both give an empty text, which is what the name
    // test below relies on.
    const auto trimmedText = [](const QjXmlNode& element, const QString& name) {
        return QjXml::text(element, name).value_or(QString()).trimmed();
    };
    for (const QjXmlNode* element : root->elements()) {
        QString name = trimmedText(*element, QStringLiteral("CategoryName"));
        // Rows without a usable name are dropped. A missing id or parent does not drop a row; it
        // is kept as an empty text.
        if (name.isEmpty()) continue;
        rows.push_back(
            CategoryRow{.id = trimmedText(*element, idElement),
                        .parent = trimmedText(*element, QStringLiteral("ParentId")),
                        .name = std::move(name),
                        .status = QjXml::text(*element, QStringLiteral("DispStatus")).value_or(QStringLiteral("1"))});
    }
    return rows;
}

QCoro::Task<std::vector<ProductCategory>> MasterDataGatewayLegacy::getProductCategories(PosIdentity identity) {
    const QString path = legacyStorePrefix(identity) + QStringLiteral("/productCategories");
    const QString reply = co_await _getText(path);
    std::vector<ProductCategory> categories;
    // The rows belong to the temporary vector this loop runs over, and the reference is not const,
    // so their texts can be moved out instead of copied. No row is filtered by status; that is
    // left to the caller.
    for (CategoryRow& row : _categoryRows(reply, QStringLiteral("ProductCategoryId"))) {
        categories.push_back(ProductCategory{.id = std::move(row.id),
                                             .parent = std::move(row.parent),
                                             .name = std::move(row.name),
                                             .status = std::move(row.status)});
    }
    co_return categories;
}

Product MasterDataGatewayLegacy::_productFromMap(const Json& record) {
    const auto at = [&record](std::string_view key) { return _ci(record, key); };
    // Fields that use textOrAbsent keep "not sent" apart from "sent empty"; the others replace a
    // missing value by "", "1" or zero. costPrice, barcode, note, locationId and units are not
    // taken from the record, and imageData is filled later by _attachImages.
    return Product{.productId = idOf(at("ProductId")),
                   .productCode = textOr(at("ProductCode"), QString()),
                   .productName = textOr(at("ProductName"), QString()),
                   .productType = textOr(at("ProductType"), QStringLiteral("1")),
                   .price = dec(at("Price")),
                   .priceBigSale = dec(firstOf(record, {"PriceBigSale", "Price"})),
                   .wholesalePrice = dec(at("WholesalePrice")),
                   .defaultProductUnitId = idOf(at("DefaultProductUnitId")),
                   .unitName = textOrAbsent(at("UnitName")),
                   .defaultProductCategoryId = idOf(at("DefaultProductCategoryId")),
                   .categoryName = textOrAbsent(at("CategoryName")),
                   .manufactureId = idOf(at("ManufactureId")),
                   .manufactureName = textOrAbsent(at("ManufactureName")),
                   .defaultTaxCategoryId = idOf(at("DefaultTaxCategoryId")),
                   .taxPercent = dec(at("TaxPercent")),
                   .costPrice = Decimal(),
                   .barcode = std::nullopt,
                   .note = std::nullopt,
                   .imageData = std::nullopt,
                   .locationId = std::nullopt,
                   .productMaterialOption = textOrAbsent(at("ProductMaterialOption")),
                   .productBalanceOption = textOrAbsent(at("ProductBalanceOption")),
                   .dispStatus = textOr(at("DispStatus"), QStringLiteral("1")),
                   .shortDescription = textOrAbsent(at("ShortDescription")),
                   .units = std::nullopt};
}

// Downloads the products changed since a date, maps them and adds their images before the page is
// returned. Errors from the product request or from decoding it reach the caller, whereas image
// errors are logged and cost only the images.
QCoro::Task<ProductPage> MasterDataGatewayLegacy::getProductsByUpdateDate(PosIdentity identity,
                                                                          std::optional<DateTime> changedSince,
                                                                          std::int64_t page) {
    // The service has no paging: page 0 holds everything.
    if (page > 0) co_return ProductPage{.products = {}, .total = 0, .fetched = 0, .serverTime = std::nullopt};
    const QString path = legacyStorePrefix(identity) + QStringLiteral("/products/byDate");
    const DateTime since = changedSince.value_or(*DateTime::local(2000, 1, 1));
    QList<std::pair<QString, QString>> query{{QStringLiteral("date"), _yyyymmddhhmmss(since)}};
    const QString reply = co_await _getText(path, query, true);
    std::vector<Product> products;
    {
        // The inner scope releases the decoded records before the image downloads start; otherwise
        // they would sit in the coroutine frame through all of those requests.
        const std::vector<Json> records = _listOfMaps(reply);
        products.reserve(records.size());
        for (const Json& record : records) products.push_back(_productFromMap(record));
    }
    // The vector is moved in and handed back, so the products are not copied on the way.
    products = co_await _attachImages(identity, std::move(products));
    // Must be taken before the return below, where the vector is moved into the page before the
    // counts are filled in.
    const auto count = static_cast<std::int64_t>(products.size());
    // A reply that read nothing gives no count: a blank answer never lets the
    // pull remove the catalogue.
    co_return ProductPage{
        .products = std::move(products), .total = count > 0 ? count : -1, .fetched = count, .serverTime = std::nullopt};
}

// Asks once which products have a picture, then loads those pictures one after another. Product
// order and number stay unchanged, and a product whose picture fails keeps an empty imageData.
QCoro::Task<std::vector<Product>> MasterDataGatewayLegacy::_attachImages(PosIdentity identity,
                                                                         std::vector<Product> products) {
    if (products.empty()) co_return products;
    const QSet<QString> withImages = co_await _productIdsWithImages(identity);
    // An empty set can mean that no product has an image or that the id list could not be loaded;
    // in both cases the products go back without pictures.
    if (withImages.isEmpty()) co_return products;
    for (Product& product : products) {
        if (!withImages.contains(product.productId)) continue;
        std::optional<QString> image = co_await _productImageBase64(identity, product.productId);
        if (image) product.imageData = std::move(image);
    }
    co_return products;
}

// Understands two reply forms, a JSON array and a comma-separated text. Failures are logged and
// give an empty set, so the product download goes on without images.
QCoro::Task<QSet<QString>> MasterDataGatewayLegacy::_productIdsWithImages(PosIdentity identity) {
    QSet<QString> ids;
    try {
        const QString path = legacyStorePrefix(identity) + QStringLiteral("/products/haveImage");
        const QString reply = (co_await _getText(path)).trimmed();
        if (reply.isEmpty()) co_return ids;
        if (reply.startsWith(QLatin1Char('['))) {
            const std::optional<Json> decoded = json::parse(reply);
            // Caught by the handler at the end of this same function, so it becomes a log line and
            // an empty set, not an error for the caller.
            if (!decoded) throw std::runtime_error("image id list is not JSON");
            if (!decoded->is_array()) co_return ids;
            for (const Json& element : *decoded) {
                // An element may be the id itself or an object holding it: ["12", {"ProductId":
                // "7"}] gives 12 and 7. A null element or a missing ProductId gives an empty id,
                // which is dropped below.
                const QString id = element.is_object() ? idOf(_ci(element, "ProductId")) : idOf(&element);
                if (!id.isEmpty()) ids.insert(id);
            }
            co_return ids;
        }
        // Handles a list such as "3, 5,,8", with or without quotes: the quotes go first, each
        // piece is trimmed and empty pieces are skipped, leaving 3, 5 and 8.
        QString plain = reply;
        plain.remove(QLatin1Char('"'));
        for (const QString& piece : plain.split(QLatin1Char(','))) {
            const QString id = piece.trimmed();
            if (!id.isEmpty()) ids.insert(id);
        }
    } catch (...) {
        log::warn(log::tag::http, QStringLiteral("id list load failed"), exceptionText(std::current_exception()));
        // Drops ids collected before the failure, so the result is either the complete list or
        // nothing.
        ids.clear();
    }
    co_return ids;
}

// Returns the picture as Base64 text, or nothing if it is empty or cannot be loaded. Errors stop
// here, so one bad picture does not end the loop in _attachImages.
QCoro::Task<std::optional<QString>> MasterDataGatewayLegacy::_productImageBase64(PosIdentity identity,
                                                                                 QString productId) {
    std::optional<QString> image;
    try {
        HttpRequest request;
        request.method = "GET";
        request.path =
            legacyStorePrefix(identity) + QStringLiteral("/products/") + pathSegment(productId) + "/defaultImage";
        // Streamed with a cap: an oversized picture never fills the memory.
        auto bytes = std::make_shared<QByteArray>();
        // The buffer and this flag are shared pointers because the callback travels with the
        // request moved into the client, while this coroutine reads both after the await.
        auto tooBig = std::make_shared<bool>(false);
        request.onData = [bytes, tooBig](QByteArrayView chunk) {
            // Tested before appending, so the buffer filled here stays within the limit; a picture
            // of exactly kMaxImageBytes is accepted.
            if (bytes->size() + chunk.size() > kMaxImageBytes) {
                *tooBig = true;
                return false;
            }
            bytes->append(chunk);
            return true;
        };
        request.replyType = HttpReplyType::bytes;
        auto client = _client;
        HttpOutcome outcome = co_await client->sendCatching(std::move(request));
        // Comes before the failure test, because refusing a chunk may itself be reported as a
        // failed request; this way the log names the size as the cause.
        if (*tooBig) throw std::runtime_error("default image larger than 16 MiB");
        if (outcome.failure) throw *outcome.failure;
        // Covers a response whose data was delivered in one piece and did not pass through the
        // callback.
        if (outcome.response && bytes->isEmpty()) bytes->append(outcome.response->bytes);
        // An empty body leaves the result unset, so the product does not end up with an empty
        // image text.
        if (!bytes->isEmpty()) image = QString::fromLatin1(bytes->toBase64());
    } catch (...) {
        log::warn(log::tag::http, QStringLiteral("product image load failed"), exceptionText(std::current_exception()));
        image.reset();
    }
    co_return image;
}

QCoro::Task<std::vector<PromotionProgram>> MasterDataGatewayLegacy::getPromotionPrograms(PosIdentity identity) {
    const QString path = legacyStorePrefix(identity) + QStringLiteral("/promotionPrograms");
    const QString reply = co_await _getText(path);
    std::vector<PromotionProgram> programs;
    if (reply.isEmpty()) co_return programs;
    const QjXmlNode document = QjXml::parse(reply);
    const QjXmlNode* root = document.firstElement();
    if (!root) co_return programs;
    // For fields that need a text in any case. The name and the two id lists below skip this
    // helper and stay absent when their element is missing.
    const auto text = [](const QjXmlNode& element, const char* name, const QString& fallback) {
        return QjXml::text(element, QString::fromLatin1(name)).value_or(fallback);
    };
    // Each child of the root becomes a program, without a check of its dates or its id. Dates and
    // times are passed on as raw text, so validating them is left to the code that uses them.
    for (const QjXmlNode* element : root->elements()) {
        programs.push_back(
            PromotionProgram{.promotionId = text(*element, "PromotionProgramId", QString()).trimmed(),
                             .promotionName = QjXml::text(*element, QStringLiteral("PromotionName")),
                             .discountType = text(*element, "DiscountType", QStringLiteral("0")),
                             .objectType = text(*element, "ObjectType", QStringLiteral("0")),
                             .objectIds = QjXml::text(*element, QStringLiteral("ObjectIds")),
                             .detailIds = QjXml::text(*element, QStringLiteral("DetailIds")),
                             .beginDate = text(*element, "BeginDate", QString()),
                             .endDate = text(*element, "EndDate", QString()),
                             .beginTime = text(*element, "BeginTime", QString()),
                             .endTime = text(*element, "EndTime", QString()),
                             .buyMinimumAmount = promotionAmount(*element, QStringLiteral("BuyMinimumAmount")),
                             .discountAmount = promotionAmount(*element, QStringLiteral("DiscountAmount")),
                             .discountPercent = promotionAmount(*element, QStringLiteral("DiscountPercent"))});
    }
    co_return programs;
}

// Sends no request: the result is empty whatever ids are asked for, so an empty list does not
// prove that the products are gone.
QCoro::Task<std::vector<Product>> MasterDataGatewayLegacy::getProductsByIds(PosIdentity, QStringList) {
    co_return std::vector<Product>{};
}

// Answers "not found" for each barcode without asking the service.
QCoro::Task<std::optional<QString>> MasterDataGatewayLegacy::findProductIdByUnitBarcode(PosIdentity, QString) {
    co_return std::nullopt;
}

// Sends no request either; the search text is ignored and the list is empty.
QCoro::Task<std::vector<Customer>> MasterDataGatewayLegacy::searchCustomers(PosIdentity, QString) {
    co_return std::vector<Customer>{};
}

}  // namespace vyk
