/*
 * Reads a shop's catalogue, customers, loyalty data and restaurant layout from the JSON service
 * and turns each record into a domain object. Methods that ask the service build a path, await
 * fetch and give the Json it points to to a record reader; the pointer is never null and keeps the
 * Json alive while it is read. Failures take three ways: catalogue, layout and customer page
 * errors reach the caller, customer categories, balance and loyalty log a warning and answer
 * empty, and a card lookup throws its own exception type. A few lookups answer empty without any
 * request.
 */
#include "data/remote/modern/master_data_gateway_json.h"

#include "data/remote/http_client.h"
#include "data/remote/modern/modern_reply.h"
#include "data/remote/path_segment.h"
#include "domain/errors/prepaid_card_lookup_exception.h"
#include "domain/exception_text.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk {

namespace {

// Stands in for a missing dispStatus and a missing productType, and is also the text
// customerFromJson compares isDefault with, so a change here reaches all three.
const QString kShown = QStringLiteral("1");
const QString kZero = QStringLiteral("0");

/// The service's date form: ISO 8601 with milliseconds, "Z" only for UTC.
QString isoDate(const std::optional<DateTime>& since) {
    // No date asks for everything: the service has no "all" form of its own.
    const DateTime value = since.value_or(*DateTime::local(2000, 1, 1));
    // A missing date is sent as local midnight of 1 January 2000.
    return value.toIso8601();
}

/// Every element of a list reply, each of which must be an object, read by `read`.
template <typename T>
std::vector<T> recordsOf(const Json& reply, std::string_view what, T (*read)(const Json&)) {
    // All or nothing: an element that is not an object throws, and the records read so far are
    // dropped, so no partial list is returned.
    std::vector<T> records;
    for (const Json& row : modern::arrayOf(reply, what)) records.push_back(read(modern::requireObject(row, what)));
    return records;
}

ProductPrinter printerOf(const Json& row) {
    ProductPrinter printer;
    printer.printerId = modern::recordId(modern::at(row, "printerId"));
    printer.productId = modern::recordId(modern::at(row, "productId"));
    // A missing name becomes an empty text, while the address and paper size below stay absent, so
    // a user of the record can still see that they were not given.
    printer.printerName = modern::optTextOr(row, "printerName", QString());
    printer.ipAddress = modern::optText(row, "ipAddress");
    printer.paperSize = modern::optText(row, "paperSize");
    printer.dispStatus = modern::textForm(modern::at(row, "dispStatus"), kShown);
    return printer;
}

Area areaOf(const Json& row) {
    Area area;
    area.areaId = modern::recordId(modern::at(row, "areaId"));
    area.areaName = modern::optTextOr(row, "areaName", QString());
    area.dispStatus = modern::textForm(modern::at(row, "dispStatus"), kShown);
    return area;
}

DiningTable tableOf(const Json& row) {
    DiningTable table;
    table.tableId = modern::recordId(modern::at(row, "tableId"));
    // Read with recordId just as areaOf reads its own areaId, so a table can be matched to its
    // area by comparing the two.
    table.areaId = modern::recordId(modern::at(row, "areaId"));
    table.tableName = modern::optTextOr(row, "tableName", QString());
    // A capacity of 0 means either that the service sent 0 or that it sent none.
    table.capacity = modern::optWhole(row, "capacity").value_or(0);
    table.dispStatus = modern::textForm(modern::at(row, "dispStatus"), kShown);
    return table;
}

// Must be called inside a catch block: outside one std::current_exception is null and there is no
// failure to describe. The message has to be Latin-1.
void warnFailed(const char* message) {
    log::warn(log::tag::http, QString::fromLatin1(message), exceptionText(std::current_exception()));
}

}  // namespace

MasterDataGatewayJson::MasterDataGatewayJson(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

// Account 7 and location 2 give main/accounts/7/locations/2. There is no slash at the end, so what
// a caller appends has to start with one.
QString MasterDataGatewayJson::storePrefix(const PosIdentity& identity) {
    return QStringLiteral("main/accounts/") + pathSegment(identity.accountId) + QStringLiteral("/locations/") +
           pathSegment(identity.locationId);
}

// Not a coroutine itself: it moves the path on and returns the task of the other overload, which
// does the waiting.
QCoro::Task<std::shared_ptr<const Json>> MasterDataGatewayJson::fetch(QString path) {
    return fetch(std::move(path), QList<std::pair<QString, QString>>());
}

QCoro::Task<std::shared_ptr<const Json>> MasterDataGatewayJson::fetch(QString path,
                                                                      QList<std::pair<QString, QString>> query) {
    // The frame's own share keeps the client alive during the wait, and no member is read
    // afterwards.
    auto client = _client;
    const HttpResponse response = co_await client->get(path, query);
    // A reply without JSON becomes a Json null below, so callers can dereference the result
    // unchecked and use is_null() to see that nothing came.
    if (response.json) co_return response.json;
    co_return std::make_shared<const Json>();
}

// ---- Records ----

Product MasterDataGatewayJson::productFromJson(const Json& object) {
    modern::requireObject(object, "product");
    Product product;
    product.productId = modern::recordId(modern::at(object, "productId"));
    product.productCode = modern::optTextOr(object, "productCode", QString());
    product.productName = modern::optTextOr(object, "productName", QString());
    product.productType = modern::textForm(modern::at(object, "productType"), kShown);
    product.price = modern::amount(modern::at(object, "price"));
    // A missing big-sale price takes the normal one: a product with just price 100 gets 100 for
    // both. The wholesale price on the next line has no such fallback.
    product.priceBigSale = modern::amount(modern::first(object, {"priceBigSale", "price"}));
    product.wholesalePrice = modern::amount(modern::at(object, "wholesalePrice"));
    product.defaultProductUnitId = modern::recordId(modern::at(object, "defaultProductUnitId"));
    product.unitName = modern::optText(object, "unitName");
    product.defaultProductCategoryId = modern::recordId(modern::at(object, "defaultProductCategoryId"));
    product.categoryName = modern::optText(object, "categoryName");
    product.defaultTaxCategoryId = modern::recordId(modern::at(object, "defaultTaxCategoryId"));
    product.taxPercent = modern::amount(modern::at(object, "taxPercent"));
    return product;
}

PromotionProgram MasterDataGatewayJson::promotionFromJson(const Json& object) {
    modern::requireObject(object, "promotion");
    PromotionProgram program;
    program.promotionId = modern::recordId(modern::at(object, "promotionId"));
    program.promotionName = modern::optText(object, "promotionName");
    // A missing discount or object type reads as "0", unlike a missing status, which reads as "1".
    program.discountType = modern::textForm(modern::at(object, "discountType"), kZero);
    program.objectType = modern::textForm(modern::at(object, "objectType"), kZero);
    program.objectIds = modern::optText(object, "objectIds");
    program.detailIds = modern::optText(object, "detailIds");
    // Dates and times stay the texts the service sent. They are not parsed here, so one in an
    // unexpected format is passed on, and a missing one is empty.
    program.beginDate = modern::optTextOr(object, "beginDate", QString());
    program.endDate = modern::optTextOr(object, "endDate", QString());
    program.beginTime = modern::optTextOr(object, "beginTime", QString());
    program.endTime = modern::optTextOr(object, "endTime", QString());
    // Amounts are trimmed: " 500000 " is a minimum, not a zero that would
    // apply the promotion to every order.
    program.buyMinimumAmount = modern::amount(modern::at(object, "buyMinimumAmount"));
    program.discountAmount = modern::amount(modern::at(object, "discountAmount"));
    program.discountPercent = modern::amount(modern::at(object, "discountPercent"));
    return program;
}

Customer MasterDataGatewayJson::customerFromJson(const Json& object) {
    // getCustomersByUpdateDate calls this reader directly and not through recordsOf, so this is
    // the one place where a customer row that is not an object is refused.
    modern::requireObject(object, "customer");
    Customer customer;
    customer.customerId = modern::recordId(modern::at(object, "customerId"));
    customer.customerCode = modern::optText(object, "customerCode");
    customer.customerName = modern::optTextOr(object, "customerName", QString());
    customer.customerPhone = modern::optText(object, "customerPhone");
    customer.address = modern::optText(object, "address");
    customer.customerCategoryId = modern::recordId(modern::at(object, "customerCategoryId"));
    customer.dispStatus = modern::textForm(modern::at(object, "dispStatus"), kShown);
    const Json& isDefault = modern::at(object, "isDefault");
    // Takes a JSON true as well as any value whose text form is "1", so the flag may come as a
    // boolean or as a text.
    customer.isDefault = (isDefault.is_boolean() && isDefault.get<bool>()) || modern::textForm(isDefault) == kShown;
    // No wholesale flag is read from the record, so customers from this service are never marked
    // as wholesale.
    customer.isWholesale = false;
    return customer;
}

// ---- Catalogue ----

QCoro::Task<std::vector<ProductCategory>> MasterDataGatewayJson::getProductCategories(PosIdentity identity) {
    const QString path = storePrefix(identity) + QStringLiteral("/productCategories");
    const auto reply = co_await fetch(path);
    std::vector<ProductCategory> categories;
    for (const Json& row : modern::arrayOf(*reply, "product categories")) {
        // Rows that are not objects or have a blank name are skipped, not refused as recordsOf
        // would do, so one bad row does not cost the other categories.
        if (!row.is_object()) continue;
        const QString name = modern::textForm(modern::at(row, "categoryName")).trimmed();
        if (name.isEmpty()) continue;
        ProductCategory category;
        // The id and the parent are both read with textForm and not with recordId; keep the two
        // alike, or a child no longer matches its parent by text.
        category.id = modern::textForm(modern::first(row, {"productCategoryId", "categoryId"}));
        category.name = name;
        category.parent = modern::textForm(modern::at(row, "parentId"));
        category.status = modern::textForm(modern::at(row, "dispStatus"), kShown);
        categories.push_back(std::move(category));
    }
    co_return categories;
}

QCoro::Task<ProductPage> MasterDataGatewayJson::getProductsByUpdateDate(PosIdentity identity,
                                                                        std::optional<DateTime> changedSince,
                                                                        std::int64_t page) {
    // The page-0 reply holds every changed product; later pages read nothing.
    ProductPage result;
    // These two values are the whole answer for a later page: -1 for an unknown total and nothing
    // fetched.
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
    // An empty reply reports an unknown total, not 0: three products give total 3 and fetched 3,
    // none give -1 and 0.
    result.total = count > 0 ? count : -1;
    co_return result;
}

// Sends nothing and ignores both arguments; the empty list looks the same as ids that matched no
// product.
QCoro::Task<std::vector<Product>> MasterDataGatewayJson::getProductsByIds(PosIdentity, QStringList) {
    std::vector<Product> none;
    co_return none;
}

// A fixed answer without a request, like getProductsByIds: nothing here means no match and does
// not point to a failure.
QCoro::Task<std::optional<QString>> MasterDataGatewayJson::findProductIdByUnitBarcode(PosIdentity, QString) {
    co_return std::nullopt;
}

QCoro::Task<std::vector<PromotionProgram>> MasterDataGatewayJson::getPromotionPrograms(PosIdentity identity) {
    const QString path = storePrefix(identity) + QStringLiteral("/promotionPrograms");
    const auto reply = co_await fetch(path);
    // recordsOf throws on a malformed row and nothing here catches it, so a bad promotion fails
    // the load instead of silently going missing.
    std::vector<PromotionProgram> programs = recordsOf(*reply, "promotions", &promotionFromJson);
    co_return programs;
}

QCoro::Task<std::vector<ProductPrinter>> MasterDataGatewayJson::getProductPrinters(PosIdentity identity) {
    // The path ends in the singular "printer", although the reply is a list.
    const QString path = storePrefix(identity) + QStringLiteral("/printer");
    const auto reply = co_await fetch(path);
    std::vector<ProductPrinter> printers = recordsOf(*reply, "printers", &printerOf);
    co_return printers;
}

// ---- Customers ----

QCoro::Task<CustomerPage> MasterDataGatewayJson::getCustomersByUpdateDate(PosIdentity identity,
                                                                          std::optional<DateTime> changedSince,
                                                                          std::int64_t page) {
    // Customers are asked for by account and not by location, so storePrefix does not fit and the
    // location id is not sent.
    const QString path =
        QStringLiteral("main/accounts/") + pathSegment(identity.accountId) + QStringLiteral("/customers/paged");
    // page goes out unchanged next to a fixed page size of 2000. Unlike with products, each page
    // is a request of its own.
    const QList<std::pair<QString, QString>> query{{QStringLiteral("pageSize"), QStringLiteral("2000")},
                                                   {QStringLiteral("pageNumber"), QString::number(page)},
                                                   {QStringLiteral("fromDate"), isoDate(changedSince)}};
    const auto reply = co_await fetch(path, query);
    const Json& object = modern::objectOf(*reply, "customer page");
    const Json& items = modern::at(object, "items");
    // A missing or null list reads as an empty page. Another type, such as a text, is refused,
    // because taking it for an empty page could look like the end of the customers.
    if (!items.is_null() && !items.is_array()) throw ModernReplyTypeError("customer page: items is not a list");
    CustomerPage result;
    if (items.is_array()) {
        result.items.reserve(items.size());
        for (const Json& row : items) result.items.push_back(customerFromJson(row));
    }
    const auto read = static_cast<std::int64_t>(result.items.size());
    // A count from the service wins over the rows read: count 4500 on a page of 2000 rows gives
    // total 4500. Without a count, 2000 rows give 2000 and no rows give -1.
    const std::optional<std::int64_t> count = modern::optWhole(object, "count");
    // A page that read nothing and was given no count knows no total.
    result.total = count.value_or(read > 0 ? read : -1);
    co_return result;
}

// No request is sent, so a search comes back empty whatever its text.
QCoro::Task<std::vector<Customer>> MasterDataGatewayJson::searchCustomers(PosIdentity, QString) {
    std::vector<Customer> none;
    co_return none;
}

// Answers nothing without asking the service. The records from getCustomersByUpdateDate do carry
// isDefault, so the default customer can be recognised there.
QCoro::Task<std::optional<Customer>> MasterDataGatewayJson::getDefaultCustomer(PosIdentity) {
    co_return std::nullopt;
}

QCoro::Task<std::vector<CustomerCategory>> MasterDataGatewayJson::getCustomerCategories(PosIdentity identity) {
    // Declared outside the try because the handler empties it and the filter after the handler
    // still works on it.
    std::vector<CustomerCategory> categories;
    try {
        const QString path = storePrefix(identity) + QStringLiteral("/customerCategories");
        const auto reply = co_await fetch(path);
        for (const Json& row : modern::arrayOf(*reply, "customer categories")) {
            if (!row.is_object()) continue;
            CustomerCategory category;
            category.categoryId = modern::textForm(modern::first(row, {"customerCategoryId", "categoryId"}));
            category.categoryName = modern::textForm(modern::at(row, "categoryName")).trimmed();
            category.dispStatus = modern::textForm(modern::at(row, "dispStatus"), kShown);
            categories.push_back(std::move(category));
        }
    } catch (...) {
        warnFailed("customer categories load failed");
        // Rows read before the failure are dropped, so the caller gets no half-read list.
        categories.clear();
    }
    // Names were trimmed when they were read, so a blank one such as "  " is empty by now and its
    // category goes.
    std::erase_if(categories, [](const CustomerCategory& category) { return category.categoryName.isEmpty(); });
    co_return categories;
}

QCoro::Task<std::optional<CustomerBalance>> MasterDataGatewayJson::getCustomerBalance(PosIdentity identity,
                                                                                      QString customerId) {
    // A customer without a balance and a failed lookup give the caller the same empty answer; the
    // failed one also leaves a warning in the log.
    try {
        // Spelled out in full because this path starts with "pos/", while storePrefix starts with
        // "main/".
        const QString path = QStringLiteral("pos/accounts/") + pathSegment(identity.accountId) +
                             QStringLiteral("/locations/") + pathSegment(identity.locationId) +
                             QStringLiteral("/customerBalances/") + pathSegment(customerId);
        const auto reply = co_await fetch(path);
        // Tested before objectOf, so a reply without content means no balance and is not logged as
        // a failure.
        if (reply->is_null()) co_return std::nullopt;
        const Json& object = modern::objectOf(*reply, "customer balance");
        CustomerBalance balance;
        balance.balanceAmount = modern::amount(modern::first(object, {"balanceAmount", "balance"}));
        balance.loanAmount = modern::amount(modern::at(object, "loanAmount"));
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
    // Carries the failure text out of the handler to the throw at the end.
    std::optional<QString> failure;
    try {
        // LogInterceptor::maskPath hides the segment after "prepaidcards" in any letter case,
        // which covers the card number in this path. Under another segment name the number would
        // show in the logged path.
        const QString path = storePrefix(identity) + QStringLiteral("/prepaidCards/") + pathSegment(number);
        const auto reply = co_await fetch(path);
        if (reply->is_null()) co_return std::nullopt;
        const Json& object = modern::objectOf(*reply, "prepaid card");
        const QString cardId = modern::recordId(modern::at(object, "prepaidCardId"));
        // An object without a card id means there is no such card, which is an answer and not an
        // error.
        if (cardId.isEmpty()) co_return std::nullopt;
        CustomerPrepaidCard card;
        card.prepaidCardId = cardId;
        card.cardCode = modern::textForm(modern::at(object, "cardCode"));
        card.cardHolderName = modern::optText(object, "cardHolderName").value_or(QString());
        card.balance = modern::amount(modern::at(object, "prepaidBalanceAmount"));
        card.customerId = modern::recordId(modern::at(object, "customerId"));
        co_return card;
    } catch (...) {
        // Unlike the balance lookup, a failure is not turned into an empty answer, so the caller
        // can tell an unknown card from a lookup that broke.
        failure = exceptionText(std::current_exception());
    }
    // Reached just through the handler, since each path in the try returns or throws, so failure
    // holds a text here.
    throw PrepaidCardLookupException(*failure);
}

// ---- Loyalty ----

QCoro::Task<std::optional<LoyaltyProgram>> MasterDataGatewayJson::getLoyaltyProgram(PosIdentity identity) {
    try {
        // The program is asked for by account; the location id is not sent.
        const QString path =
            QStringLiteral("main/accounts/") + pathSegment(identity.accountId) + QStringLiteral("/loyaltyPrograms");
        const auto reply = co_await fetch(path);
        if (reply->is_null()) co_return std::nullopt;
        const Json& object = modern::objectOf(*reply, "loyalty program");
        LoyaltyProgram program;
        program.convertCash = modern::amount(modern::at(object, "convertCash"));
        program.exchangeCash = modern::amount(modern::at(object, "exchangeCash"));
        // No status is read from the reply, so a program that comes back is given "1", the value
        // that stands for a missing status elsewhere.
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
        // A reply without "points" also gives nothing, so a customer with 0 points stays distinct
        // from one whose points are unknown.
        co_return modern::optWhole(modern::objectOf(*reply, "loyalty point"), "points");
    } catch (...) {
        warnFailed("loyalty point lookup failed");
    }
    co_return std::nullopt;
}

// ---- Restaurant layout ----

QCoro::Task<std::vector<Area>> MasterDataGatewayJson::getAreas(PosIdentity identity) {
    // There is no catch here: an empty list means a shop without areas, while a failed or
    // malformed reply throws.
    const QString path = storePrefix(identity) + QStringLiteral("/areas");
    const auto reply = co_await fetch(path);
    std::vector<Area> areas = recordsOf(*reply, "areas", &areaOf);
    co_return areas;
}

QCoro::Task<std::vector<DiningTable>> MasterDataGatewayJson::getTables(PosIdentity identity) {
    const QString path = storePrefix(identity) + QStringLiteral("/tables");
    // Tables come as one flat list from a request separate from getAreas, so a table may name an
    // area that the other reply did not hold.
    const auto reply = co_await fetch(path);
    std::vector<DiningTable> tables = recordsOf(*reply, "tables", &tableOf);
    co_return tables;
}

}  // namespace vyk
