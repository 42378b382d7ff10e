#include "data/remote/modern/master_data_gateway_json.h"

#include "data/remote/http_client.h"
#include "data/remote/modern/modern_reply.h"
#include "data/remote/path_segment.h"
#include "domain/errors/prepaid_card_lookup_exception.h"
#include "domain/exception_text.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk {

using namespace modern;

namespace {

const QString kShown = QStringLiteral("1");
const QString kZero = QStringLiteral("0");

/// The service's date form: ISO 8601 with milliseconds, "Z" only for UTC.
QString isoDate(const std::optional<DateTime>& since) {
    // No date asks for everything: the service has no "all" form of its own.
    const DateTime value = since.value_or(*DateTime::local(2000, 1, 1));
    return value.toIso8601();
}

/// Every element of a list reply, each of which must be an object, read by `read`.
template <typename T>
std::vector<T> recordsOf(const Json& reply, std::string_view what, T (*read)(const Json&)) {
    std::vector<T> records;
    for (const Json& row : arrayOf(reply, what)) records.push_back(read(requireObject(row, what)));
    return records;
}

ProductPrinter printerOf(const Json& row) {
    ProductPrinter printer;
    printer.printerId = recordId(at(row, "printerId"));
    printer.productId = recordId(at(row, "productId"));
    printer.printerName = optTextOr(row, "printerName", QString());
    printer.ipAddress = optText(row, "ipAddress");
    printer.paperSize = optText(row, "paperSize");
    printer.dispStatus = textForm(at(row, "dispStatus"), kShown);
    return printer;
}

Area areaOf(const Json& row) {
    Area area;
    area.areaId = recordId(at(row, "areaId"));
    area.areaName = optTextOr(row, "areaName", QString());
    area.dispStatus = textForm(at(row, "dispStatus"), kShown);
    return area;
}

DiningTable tableOf(const Json& row) {
    DiningTable table;
    table.tableId = recordId(at(row, "tableId"));
    table.areaId = recordId(at(row, "areaId"));
    table.tableName = optTextOr(row, "tableName", QString());
    table.capacity = optWhole(row, "capacity").value_or(0);
    table.dispStatus = textForm(at(row, "dispStatus"), kShown);
    return table;
}

void warnFailed(const char* message) {
    log::warn(log::tag::http, QString::fromLatin1(message), exceptionText(std::current_exception()));
}

}  // namespace

MasterDataGatewayJson::MasterDataGatewayJson(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

QString MasterDataGatewayJson::storePrefix(const PosIdentity& identity) {
    return QStringLiteral("main/accounts/") + pathSegment(identity.accountId) + QStringLiteral("/locations/") +
           pathSegment(identity.locationId);
}

QCoro::Task<std::shared_ptr<const Json>> MasterDataGatewayJson::fetch(QString path) {
    return fetch(std::move(path), QList<std::pair<QString, QString>>());
}

QCoro::Task<std::shared_ptr<const Json>> MasterDataGatewayJson::fetch(QString path,
                                                                      QList<std::pair<QString, QString>> query) {
    auto client = _client;
    const HttpResponse response = co_await client->get(path, query);
    if (response.json) co_return response.json;
    co_return std::make_shared<const Json>();
}

// ---- Records ----

Product MasterDataGatewayJson::productFromJson(const Json& object) {
    requireObject(object, "product");
    Product product;
    product.productId = recordId(at(object, "productId"));
    product.productCode = optTextOr(object, "productCode", QString());
    product.productName = optTextOr(object, "productName", QString());
    product.productType = textForm(at(object, "productType"), kShown);
    product.price = amount(at(object, "price"));
    product.priceBigSale = amount(first(object, {"priceBigSale", "price"}));
    product.wholesalePrice = amount(at(object, "wholesalePrice"));
    product.defaultProductUnitId = recordId(at(object, "defaultProductUnitId"));
    product.unitName = optText(object, "unitName");
    product.defaultProductCategoryId = recordId(at(object, "defaultProductCategoryId"));
    product.categoryName = optText(object, "categoryName");
    product.defaultTaxCategoryId = recordId(at(object, "defaultTaxCategoryId"));
    product.taxPercent = amount(at(object, "taxPercent"));
    return product;
}

PromotionProgram MasterDataGatewayJson::promotionFromJson(const Json& object) {
    requireObject(object, "promotion");
    PromotionProgram program;
    program.promotionId = recordId(at(object, "promotionId"));
    program.promotionName = optText(object, "promotionName");
    program.discountType = textForm(at(object, "discountType"), kZero);
    program.objectType = textForm(at(object, "objectType"), kZero);
    program.objectIds = optText(object, "objectIds");
    program.detailIds = optText(object, "detailIds");
    program.beginDate = optTextOr(object, "beginDate", QString());
    program.endDate = optTextOr(object, "endDate", QString());
    program.beginTime = optTextOr(object, "beginTime", QString());
    program.endTime = optTextOr(object, "endTime", QString());
    // Amounts are trimmed: " 500000 " is a minimum, not a zero that would
    // apply the promotion to every order.
    program.buyMinimumAmount = amount(at(object, "buyMinimumAmount"));
    program.discountAmount = amount(at(object, "discountAmount"));
    program.discountPercent = amount(at(object, "discountPercent"));
    return program;
}

Customer MasterDataGatewayJson::customerFromJson(const Json& object) {
    requireObject(object, "customer");
    Customer customer;
    customer.customerId = recordId(at(object, "customerId"));
    customer.customerCode = optText(object, "customerCode");
    customer.customerName = optTextOr(object, "customerName", QString());
    customer.customerPhone = optText(object, "customerPhone");
    customer.address = optText(object, "address");
    customer.customerCategoryId = recordId(at(object, "customerCategoryId"));
    customer.dispStatus = textForm(at(object, "dispStatus"), kShown);
    const Json& isDefault = at(object, "isDefault");
    customer.isDefault = (isDefault.is_boolean() && isDefault.get<bool>()) || textForm(isDefault) == kShown;
    customer.isWholesale = false;
    return customer;
}

// ---- Catalogue ----

QCoro::Task<std::vector<ProductCategory>> MasterDataGatewayJson::getProductCategories(PosIdentity identity) {
    const QString path = storePrefix(identity) + QStringLiteral("/productCategories");
    const auto reply = co_await fetch(path);
    std::vector<ProductCategory> categories;
    for (const Json& row : arrayOf(*reply, "product categories")) {
        if (!row.is_object()) continue;
        const QString name = textForm(at(row, "categoryName")).trimmed();
        if (name.isEmpty()) continue;
        ProductCategory category;
        category.id = textForm(first(row, {"productCategoryId", "categoryId"}));
        category.name = name;
        category.parent = textForm(at(row, "parentId"));
        category.status = textForm(at(row, "dispStatus"), kShown);
        categories.push_back(std::move(category));
    }
    co_return categories;
}

QCoro::Task<ProductPage> MasterDataGatewayJson::getProductsByUpdateDate(PosIdentity identity,
                                                                        std::optional<DateTime> changedSince,
                                                                        std::int64_t page) {
    // The page-0 reply holds every changed product; later pages read nothing.
    ProductPage result;
    result.total = -1;
    result.fetched = 0;
    if (page > 0) co_return result;
    const QString path = storePrefix(identity) + QStringLiteral("/products/byDate");
    QList<std::pair<QString, QString>> query;
    query.append({QStringLiteral("date"), isoDate(changedSince)});
    const auto reply = co_await fetch(path, query);
    result.products = recordsOf(*reply, "products", &productFromJson);
    const auto count = static_cast<std::int64_t>(result.products.size());
    result.fetched = count;
    result.total = count > 0 ? count : -1;
    co_return result;
}

QCoro::Task<std::vector<Product>> MasterDataGatewayJson::getProductsByIds(PosIdentity, QStringList) {
    std::vector<Product> none;
    co_return none;
}

QCoro::Task<std::optional<QString>> MasterDataGatewayJson::findProductIdByUnitBarcode(PosIdentity, QString) {
    co_return std::nullopt;
}

QCoro::Task<std::vector<PromotionProgram>> MasterDataGatewayJson::getPromotionPrograms(PosIdentity identity) {
    const QString path = storePrefix(identity) + QStringLiteral("/promotionPrograms");
    const auto reply = co_await fetch(path);
    std::vector<PromotionProgram> programs = recordsOf(*reply, "promotions", &promotionFromJson);
    co_return programs;
}

QCoro::Task<std::vector<ProductPrinter>> MasterDataGatewayJson::getProductPrinters(PosIdentity identity) {
    const QString path = storePrefix(identity) + QStringLiteral("/printer");
    const auto reply = co_await fetch(path);
    std::vector<ProductPrinter> printers = recordsOf(*reply, "printers", &printerOf);
    co_return printers;
}

// ---- Customers ----

QCoro::Task<CustomerPage> MasterDataGatewayJson::getCustomersByUpdateDate(PosIdentity identity,
                                                                          std::optional<DateTime> changedSince,
                                                                          std::int64_t page) {
    const QString path =
        QStringLiteral("main/accounts/") + pathSegment(identity.accountId) + QStringLiteral("/customers/paged");
    const QList<std::pair<QString, QString>> query{{QStringLiteral("pageSize"), QStringLiteral("2000")},
                                                   {QStringLiteral("pageNumber"), QString::number(page)},
                                                   {QStringLiteral("fromDate"), isoDate(changedSince)}};
    const auto reply = co_await fetch(path, query);
    const Json& object = objectOf(*reply, "customer page");
    const Json& items = at(object, "items");
    if (!items.is_null() && !items.is_array()) throw ModernReplyTypeError("customer page: items is not a list");
    CustomerPage result;
    if (items.is_array()) {
        result.items.reserve(items.size());
        for (const Json& row : items) result.items.push_back(customerFromJson(row));
    }
    const auto read = static_cast<std::int64_t>(result.items.size());
    const std::optional<std::int64_t> count = optWhole(object, "count");
    // A page that read nothing and was given no count knows no total.
    result.total = count.value_or(read > 0 ? read : -1);
    co_return result;
}

QCoro::Task<std::vector<Customer>> MasterDataGatewayJson::searchCustomers(PosIdentity, QString) {
    std::vector<Customer> none;
    co_return none;
}

QCoro::Task<std::optional<Customer>> MasterDataGatewayJson::getDefaultCustomer(PosIdentity) {
    co_return std::nullopt;
}

QCoro::Task<std::vector<CustomerCategory>> MasterDataGatewayJson::getCustomerCategories(PosIdentity identity) {
    std::vector<CustomerCategory> categories;
    try {
        const QString path = storePrefix(identity) + QStringLiteral("/customerCategories");
        const auto reply = co_await fetch(path);
        for (const Json& row : arrayOf(*reply, "customer categories")) {
            if (!row.is_object()) continue;
            CustomerCategory category;
            category.categoryId = textForm(first(row, {"customerCategoryId", "categoryId"}));
            category.categoryName = textForm(at(row, "categoryName")).trimmed();
            category.dispStatus = textForm(at(row, "dispStatus"), kShown);
            categories.push_back(std::move(category));
        }
    } catch (...) {
        warnFailed("customer categories load failed");
        categories.clear();
    }
    std::erase_if(categories, [](const CustomerCategory& category) { return category.categoryName.isEmpty(); });
    co_return categories;
}

QCoro::Task<std::optional<CustomerBalance>> MasterDataGatewayJson::getCustomerBalance(PosIdentity identity,
                                                                                      QString customerId) {
    try {
        const QString path = QStringLiteral("pos/accounts/") + pathSegment(identity.accountId) +
                             QStringLiteral("/locations/") + pathSegment(identity.locationId) +
                             QStringLiteral("/customerBalances/") + pathSegment(customerId);
        const auto reply = co_await fetch(path);
        if (reply->is_null()) co_return std::nullopt;
        const Json& object = objectOf(*reply, "customer balance");
        CustomerBalance balance;
        balance.balanceAmount = amount(first(object, {"balanceAmount", "balance"}));
        balance.loanAmount = amount(at(object, "loanAmount"));
        co_return balance;
    } catch (...) {
        warnFailed("customer balance lookup failed");
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<CustomerPrepaidCard>> MasterDataGatewayJson::getPrepaidCardByNumber(PosIdentity identity,
                                                                                              QString cardNumber) {
    const QString number = cardNumber.trimmed();
    if (number.isEmpty()) co_return std::nullopt;
    std::optional<QString> failure;
    try {
        const QString path = storePrefix(identity) + QStringLiteral("/prepaidCards/") + pathSegment(number);
        const auto reply = co_await fetch(path);
        if (reply->is_null()) co_return std::nullopt;
        const Json& object = objectOf(*reply, "prepaid card");
        const QString cardId = recordId(at(object, "prepaidCardId"));
        if (cardId.isEmpty()) co_return std::nullopt;
        CustomerPrepaidCard card;
        card.prepaidCardId = cardId;
        card.cardCode = textForm(at(object, "cardCode"));
        card.cardHolderName = optText(object, "cardHolderName").value_or(QString());
        card.balance = amount(at(object, "prepaidBalanceAmount"));
        card.customerId = recordId(at(object, "customerId"));
        co_return card;
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    throw PrepaidCardLookupException(*failure);
}

// ---- Loyalty ----

QCoro::Task<std::optional<LoyaltyProgram>> MasterDataGatewayJson::getLoyaltyProgram(PosIdentity identity) {
    try {
        const QString path =
            QStringLiteral("main/accounts/") + pathSegment(identity.accountId) + QStringLiteral("/loyaltyPrograms");
        const auto reply = co_await fetch(path);
        if (reply->is_null()) co_return std::nullopt;
        const Json& object = objectOf(*reply, "loyalty program");
        LoyaltyProgram program;
        program.convertCash = amount(at(object, "convertCash"));
        program.exchangeCash = amount(at(object, "exchangeCash"));
        program.dispStatus = kShown;
        co_return program;
    } catch (...) {
        warnFailed("loyalty config lookup failed");
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<std::int64_t>> MasterDataGatewayJson::getLoyaltyPoint(PosIdentity identity,
                                                                                QString customerId) {
    try {
        const QString path = QStringLiteral("pos/accounts/") + pathSegment(identity.accountId) +
                             QStringLiteral("/customers/") + pathSegment(customerId) + QStringLiteral("/loyaltyPoint");
        const auto reply = co_await fetch(path);
        if (reply->is_null()) co_return std::nullopt;
        co_return optWhole(objectOf(*reply, "loyalty point"), "points");
    } catch (...) {
        warnFailed("loyalty point lookup failed");
    }
    co_return std::nullopt;
}

// ---- Restaurant layout ----

QCoro::Task<std::vector<Area>> MasterDataGatewayJson::getAreas(PosIdentity identity) {
    const QString path = storePrefix(identity) + QStringLiteral("/areas");
    const auto reply = co_await fetch(path);
    std::vector<Area> areas = recordsOf(*reply, "areas", &areaOf);
    co_return areas;
}

QCoro::Task<std::vector<DiningTable>> MasterDataGatewayJson::getTables(PosIdentity identity) {
    const QString path = storePrefix(identity) + QStringLiteral("/tables");
    const auto reply = co_await fetch(path);
    std::vector<DiningTable> tables = recordsOf(*reply, "tables", &tableOf);
    co_return tables;
}

}  // namespace vyk
