// Customers, restaurant layout, kitchen printers, loyalty, prepaid cards and
// balances on the legacy service.
#include "data/remote/http_client.h"
#include "data/remote/legacy/legacy_date_stamps.h"
#include "data/remote/legacy/legacy_record.h"
#include "data/remote/legacy/master_data_gateway_legacy.h"
#include "data/remote/legacy/qj_xml.h"
#include "data/remote/path_segment.h"
#include "domain/errors/prepaid_card_lookup_exception.h"
#include "domain/exception_text.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk {

using legacy::firstOf;
using legacy::idOf;
using legacy::textOr;
using legacy::textOrAbsent;

namespace {

// Sent as pageSize with each customer request. The reply is not checked against it, so a longer
// page is still read in full.
constexpr int kCustomerPageSize = 2000;

// _ci gives nullptr for a key the record lacks and a pointer to a null value for a key sent as
// null. The readers below treat both alike, and the pointer must be tested before it is followed.
bool isAbsentValue(const Json* value) {
    return value == nullptr || value->is_null();
}

/// Trimmed text, nothing when absent or blank.
std::optional<QString> strOrEmptyNull(const Json* value) {
    const QString text = textOr(value, QString()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

/// True for the JSON true or a text form that trims to "1".
bool flagOf(const Json* value) {
    // A JSON boolean answers for itself. Anything else has to trim to "1", so " 1 " is true while
    // the texts "0" and "true" are false.
    if (!isAbsentValue(value) && value->is_boolean()) return value->get<bool>();
    return textOr(value, QString()).trimmed() == QLatin1String("1");
}

/// A whole number as it is, another number cut toward zero, a text read as a
/// whole number; 0 otherwise.
std::int64_t asInt(const Json* value) {
    if (isAbsentValue(value)) return 0;
    if (value->is_number_integer() || value->is_number_float()) return json::truncatedInteger(*value).value_or(0);
    if (value->is_string()) {
        bool ok = false;
        // The whole text has to be an integer: "12" gives 12, but "4.5" gives 0, although the JSON
        // number 4.5 is cut to 4 above.
        const qlonglong number = QString::fromStdString(value->get_ref<const std::string&>()).toLongLong(&ok);
        return ok ? number : 0;
    }
    return 0;
}

/// An optional text field of a printer: present but not text fails.
std::optional<QString> optionalMember(const Json* value, const char* key) {
    if (isAbsentValue(value)) return std::nullopt;
    // Throws instead of converting, and getProductPrinters has no catch, so one JSON record with a
    // numeric PaperSize fails the whole list. Records from XML hold texts only and cannot end
    // here.
    if (!value->is_string()) throw std::runtime_error(std::string("printer field is not text: ") + key);
    return QString::fromStdString(value->get_ref<const std::string&>());
}

/// Points from text: a whole number, else a decimal cut toward zero and kept
/// within the 64-bit range; nothing otherwise.
std::optional<std::int64_t> pointsOf(const QString& text) {
    bool ok = false;
    // The integer read comes first, and only a text it refuses goes on to Decimal: "120" is taken
    // here, "12.7" becomes 12 further down.
    const qlonglong whole = text.toLongLong(&ok);
    if (ok) return whole;
    const std::optional<Decimal> decimal = Decimal::tryParse(text);
    if (!decimal) return std::nullopt;
    return decimal->toInt64();
}

/// Text of a child trimmed and read as a decimal; nothing when absent or unreadable.
std::optional<Decimal> decimalChild(const QjXmlNode& parent, const char* name) {
    // A missing child and one that does not parse look the same to the caller. The loyalty,
    // prepaid card and balance readers below replace either with Decimal().
    const std::optional<QString> text = QjXml::text(parent, QString::fromLatin1(name));
    if (!text) return std::nullopt;
    return Decimal::tryParse(text->trimmed());
}

}  // namespace

// Reads a customer from both reply forms, since XML children and JSON members have become the same
// kind of record by now. The pointers from `at` point into `record` and are used up before the
// return. Phone fills landline, while ContactPhone and CustomerPhone feed customerPhone.
Customer MasterDataGatewayLegacy::_customerFromMap(const Json& record) {
    const auto at = [&record](std::string_view key) { return _ci(record, key); };
    // Looked up once because two tests use it: flagOf takes the JSON true or "1", and the second
    // test adds the text "true" in any case, such as "True". IsClosePartner goes through flagOf
    // alone.
    const Json* isDefault = at("IsDefault");
    // Designated initializers must follow the order in which Customer declares its members, so a
    // new field has to go in at its declared place.
    return Customer{
        .customerId = idOf(at("CustomerId")),
        .customerCode = textOrAbsent(at("CustomerCode")),
        .customerName = textOr(firstOf(record, {"CustomerFullName", "CustomerName"}), QString()),
        .customerPhone = textOrAbsent(firstOf(record, {"ContactPhone", "CustomerPhone"})),
        .customerCategoryId = idOf(at("CustomerCategoryId")),
        .customerCategoryName = strOrEmptyNull(firstOf(record, {"CategoryName", "CustomerCategoryName"})),
        .address = textOrAbsent(at("Address")),
        .landline = strOrEmptyNull(at("Phone")),
        .isWholesale = flagOf(at("IsClosePartner")),
        .dispStatus = textOr(at("DispStatus"), QStringLiteral("1")),
        .isDefault = flagOf(isDefault) ||
                     (!isAbsentValue(isDefault) && textOr(isDefault, QString()).toLower() == QLatin1String("true")),
    };
}

QCoro::Task<std::vector<CustomerCategory>> MasterDataGatewayLegacy::getCustomerCategories(PosIdentity identity) {
    std::vector<CustomerCategory> categories;
    try {
        // Built inside the try because pathSegment can refuse an id. The refusal then ends as a
        // logged empty list, like any other failure here.
        const QString path = legacyStorePrefix(identity) + QStringLiteral("/customerCategories");
        const QString reply = co_await _getText(path);
        // The row list is a temporary that lives until the loop ends and has no other user, so the
        // texts can be moved out of it.
        for (CategoryRow& row : _categoryRows(reply, QStringLiteral("CustomerCategoryId"))) {
            categories.push_back(CustomerCategory{.categoryId = std::move(row.id),
                                                  .categoryName = std::move(row.name),
                                                  .dispStatus = std::move(row.status)});
        }
    } catch (...) {
        log::warn(log::tag::http, QStringLiteral("customer categories load failed"), exceptionText(std::current_exception()));
        // Removes rows added before an exception, so the caller gets the full list or none of it.
        categories.clear();
    }
    co_return categories;
}

// Asks for one page of the whole account, with no location in the path, and fills the same
// CustomerPage from XML or JSON. Nothing is caught here: what _getText, the parsers or the record
// checks throw reaches the caller instead of passing for an empty page. serverTime stays unset in
// both forms.
QCoro::Task<CustomerPage> MasterDataGatewayLegacy::getCustomersByUpdateDate(PosIdentity identity,
                                                                            std::optional<DateTime> changedSince,
                                                                            std::int64_t page) {
    const QString path = legacyAccountPrefix(identity.accountId) + QStringLiteral("/customers/paged/date-string");
    // With no earlier time the request starts at 1 January 2000, local time, so fromDate is always
    // sent. value_or evaluates its argument even when changedSince is set, so this date has to be
    // a valid one.
    const DateTime since = changedSince.value_or(*DateTime::local(2000, 1, 1));
    QList<std::pair<QString, QString>> query{{QStringLiteral("pageSize"), QString::number(kCustomerPageSize)},
                                             {QStringLiteral("pageNumber"), QString::number(page)},
                                             {QStringLiteral("fromDate"), _yyyymmddhhmmss(since)}};
    // Trimmed before the tests below, so that leading blanks or line breaks neither hide the '<'
    // nor make a blank reply look filled.
    const QString reply = (co_await _getText(path, query, true)).trimmed();
    CustomerPage result{.items = {}, .total = -1, .serverTime = std::nullopt};
    if (reply.isEmpty()) co_return result;

    std::optional<std::int64_t> count;
    // JSON was asked for, but the form is judged by the first character, so an XML answer to the
    // same request is read as well.
    if (reply.startsWith(QLatin1Char('<'))) {
        // `root` and `container` point into this document, so it has to stay in scope until the
        // records and the count are read.
        const QjXmlNode document = QjXml::parse(reply);
        const QjXmlNode* root = document.firstElement();
        if (!root) co_return result;
        // Records are taken from Item, else from Items, else straight from the root. The order
        // matters, because the root is the last resort for a reply without a wrapper.
        const QjXmlNode* container = QjXml::child(*root, QStringLiteral("Item"));
        if (!container) container = QjXml::child(*root, QStringLiteral("Items"));
        if (!container) container = root;
        for (const QjXmlNode* element : container->elements())
            result.items.push_back(_customerFromMap(_xmlToMap(*element)));
        // The count is read from the root, not from the container. A text that is no integer
        // leaves `count` empty, and the number of records read is used instead.
        if (const std::optional<QString> countText = QjXml::text(*root, QStringLiteral("Count"))) {
            bool ok = false;
            const qlonglong value = countText->trimmed().toLongLong(&ok);
            if (ok) count = value;
        }
    } else {
        const Json decoded = legacy::decodeJson(reply);
        // A bare JSON array is refused here, unlike in _listOfMaps, because the records are
        // expected under a named member.
        if (!decoded.is_object()) throw std::runtime_error("customer reply is not a JSON object");
        const Json* list = firstOf(decoded, {"Item", "Items"});
        // An object with neither key is an empty page and not an error, while a member that is not
        // an array fails the call.
        if (list) {
            if (!list->is_array()) throw std::runtime_error("customer reply items are not a list");
            for (const Json& element : *list) {
                if (!element.is_object()) throw std::runtime_error("customer record is not an object");
                result.items.push_back(_customerFromMap(element));
            }
        }
        // asInt gives 0 for a missing or unreadable Count as well as for a real 0, so only values
        // from 1 up are taken as a count.
        const std::int64_t given = asInt(_ci(decoded, "Count"));
        if (given >= 1) count = given;
    }
    // Three records without a count give a total of 3, and no records without a count give -1. A
    // count of 5000 stands even when this page holds 2000 records.
    const auto read = static_cast<std::int64_t>(result.items.size());
    // A count made from what was read says nothing when nothing was read.
    result.total = count.value_or(read > 0 ? read : -1);
    co_return result;
}

QCoro::Task<std::vector<Area>> MasterDataGatewayLegacy::getAreas(PosIdentity identity) {
    const QString reply = co_await _getText(legacyStorePrefix(identity) + QStringLiteral("/areas"));
    std::vector<Area> areas;
    for (const Json& record : _listOfMaps(reply)) {
        // A record without DispStatus gets "1", the same default as for customers, tables and
        // printers in their readers here.
        areas.push_back(Area{.areaId = idOf(_ci(record, "AreaId")),
                             .areaName = textOr(_ci(record, "AreaName"), QString()),
                             .dispStatus = textOr(_ci(record, "DispStatus"), QStringLiteral("1"))});
    }
    co_return areas;
}

QCoro::Task<std::vector<DiningTable>> MasterDataGatewayLegacy::getTables(PosIdentity identity) {
    const QString reply = co_await _getText(legacyStorePrefix(identity) + QStringLiteral("/tables"));
    std::vector<DiningTable> tables;
    for (const Json& record : _listOfMaps(reply)) {
        // Capacity arrives as a text from XML and may be a number in JSON. asInt takes both, so
        // "4" and 4 give 4, and a missing capacity gives 0.
        tables.push_back(DiningTable{.tableId = idOf(_ci(record, "TableId")),
                                     .areaId = idOf(_ci(record, "AreaId")),
                                     .tableName = textOr(_ci(record, "TableName"), QString()),
                                     .capacity = asInt(_ci(record, "Capacity")),
                                     .dispStatus = textOr(_ci(record, "DispStatus"), QStringLiteral("1"))});
    }
    co_return tables;
}

QCoro::Task<std::vector<ProductPrinter>> MasterDataGatewayLegacy::getProductPrinters(PosIdentity identity) {
    const QString reply = co_await _getText(legacyStorePrefix(identity) + QStringLiteral("/printer"));
    std::vector<ProductPrinter> printers;
    for (const Json& record : _listOfMaps(reply)) {
        // Each record joins one printer id with one product id. IpAddress and PaperSize stay
        // optional: an empty text is kept as an empty text, and only a missing or null value gives
        // nothing.
        printers.push_back(ProductPrinter{.printerId = idOf(_ci(record, "PrinterId")),
                                          .printerName = textOr(_ci(record, "PrinterName"), QString()),
                                          .ipAddress = optionalMember(_ci(record, "IpAddress"), "IpAddress"),
                                          .paperSize = optionalMember(_ci(record, "PaperSize"), "PaperSize"),
                                          .productId = idOf(_ci(record, "ProductId")),
                                          .dispStatus = textOr(_ci(record, "DispStatus"), QStringLiteral("1"))});
    }
    co_return printers;
}

QCoro::Task<std::optional<std::int64_t>> MasterDataGatewayLegacy::getLoyaltyPoint(PosIdentity identity,
                                                                                  QString customerId) {
    std::optional<std::int64_t> points;
    try {
        // This path starts with "pos/accounts", so legacyAccountPrefix, which starts with
        // "main/accounts", cannot build it. Both ids still go through pathSegment.
        const QString path = QStringLiteral("pos/accounts/") + pathSegment(identity.accountId) +
                             QStringLiteral("/customers/") + pathSegment(customerId) + QStringLiteral("/loyaltyPoint");
        const QString reply = (co_await _getText(path)).trimmed();
        // A blank reply gives nothing and leaves no warning, unlike an exception, which is logged
        // below.
        if (reply.isEmpty()) co_return points;
        if (!reply.startsWith(QLatin1Char('<'))) {
            points = pointsOf(reply);
        } else {
            const QjXmlNode document = QjXml::parse(reply);
            if (const QjXmlNode* root = document.firstElement()) {
                // The DataValue child is preferred, and without one the root's own text is read. A
                // root holding just 150 and a root whose DataValue holds 150 both give 150 points.
                const std::optional<QString> value = QjXml::text(*root, QStringLiteral("DataValue"));
                points = pointsOf(value.value_or(QjXml::innerText(*root)).trimmed());
            }
        }
    } catch (...) {
        log::warn(log::tag::http, QStringLiteral("loyalty point lookup failed"), exceptionText(std::current_exception()));
        points.reset();
    }
    co_return points;
}

QCoro::Task<std::optional<LoyaltyProgram>> MasterDataGatewayLegacy::getLoyaltyProgram(PosIdentity identity) {
    std::optional<LoyaltyProgram> program;
    try {
        const QString path = legacyAccountPrefix(identity.accountId) + QStringLiteral("/loyaltyPrograms");
        const QString reply = (co_await _getText(path)).trimmed();
        // Only XML is read. A blank reply or one in another form ends as "no program" without a
        // warning.
        if (reply.isEmpty() || !reply.startsWith(QLatin1Char('<'))) co_return program;
        const QjXmlNode document = QjXml::parse(reply);
        if (const QjXmlNode* root = document.firstElement()) {
            // Any XML root gives a program, even one without the two amounts, which then hold
            // Decimal(). The category list and the status are set here and not read from the
            // reply.
            program = LoyaltyProgram{.convertCash = decimalChild(*root, "ConvertCash").value_or(Decimal()),
                                     .exchangeCash = decimalChild(*root, "ExchangeCash").value_or(Decimal()),
                                     .customerCategoryIds = {},
                                     .dispStatus = QStringLiteral("1")};
        }
    } catch (...) {
        log::warn(log::tag::http, QStringLiteral("loyalty config lookup failed"), exceptionText(std::current_exception()));
        program.reset();
    }
    co_return program;
}

QCoro::Task<std::optional<CustomerPrepaidCard>> MasterDataGatewayLegacy::getPrepaidCardByNumber(PosIdentity identity,
                                                                                                QString cardNumber) {
    // The trimmed number is both tested and sent, so blanks around it do not reach the path.
    const QString number = cardNumber.trimmed();
    if (number.isEmpty()) co_return std::nullopt;
    std::optional<CustomerPrepaidCard> card;
    // Holds the failure text until the try block is over, so that each failure leaves this method
    // as the same exception type.
    std::optional<QString> failure;
    try {
        const QString path = legacyStorePrefix(identity) + QStringLiteral("/prepaidCards/") + pathSegment(number);
        const QString reply = (co_await _getText(path)).trimmed();
        // This return and the two below mean "no such card" and not a failure: a blank or non-XML
        // reply, a document without a root, and a root without an id.
        if (reply.isEmpty() || !reply.startsWith(QLatin1Char('<'))) co_return std::nullopt;
        const QjXmlNode document = QjXml::parse(reply);
        const QjXmlNode* root = document.firstElement();
        if (!root) co_return std::nullopt;
        const QString id = QjXml::idOf(*root, QStringLiteral("PrepaidCardId"));
        if (id.isEmpty()) co_return std::nullopt;
        // Only the id is required. Missing texts become empty and a missing or unreadable balance
        // becomes Decimal(), so a found card can still have gaps.
        card = CustomerPrepaidCard{
            .prepaidCardId = id,
            .cardCode = QjXml::text(*root, QStringLiteral("CardCode")).value_or(QString()),
            .cardHolderName = QjXml::text(*root, QStringLiteral("CardHolderName")).value_or(QString()),
            .balance = decimalChild(*root, "PrepaidBalanceAmount").value_or(Decimal()),
            .customerId = QjXml::text(*root, QStringLiteral("CustomerId")).value_or(QString())};
    } catch (...) {
        // Catches refused path segments and malformed XML as well as request errors. Only the text
        // is kept, not the original type.
        failure = exceptionText(std::current_exception());
    }
    // A failed lookup stays apart from a card that does not exist.
    if (failure) throw PrepaidCardLookupException(*failure);
    co_return card;
}

// Nothing is returned for a blank reply, an XML document without a root, or an exception. Every
// other reply gives a balance, so a caller can tell "unknown" from an amount.
QCoro::Task<std::optional<CustomerBalance>> MasterDataGatewayLegacy::getCustomerBalance(PosIdentity identity,
                                                                                        QString customerId) {
    std::optional<CustomerBalance> balance;
    try {
        const QString path = QStringLiteral("pos/accounts/") + pathSegment(identity.accountId) +
                             QStringLiteral("/locations/") + pathSegment(identity.locationId) +
                             QStringLiteral("/customerBalances/") + pathSegment(customerId);
        const QString reply = (co_await _getText(path)).trimmed();
        if (reply.isEmpty()) co_return balance;
        if (reply.startsWith(QLatin1Char('<'))) {
            const QjXmlNode document = QjXml::parse(reply);
            if (const QjXmlNode* root = document.firstElement()) {
                balance = CustomerBalance{.balanceAmount = decimalChild(*root, "BalanceAmount").value_or(Decimal()),
                                          .loanAmount = decimalChild(*root, "LoanAmount").value_or(Decimal())};
            }
        } else {
            // A reply that is not XML is read as the bare balance: "150.5" gives that amount with
            // a loan of Decimal(). Text that is no decimal still gives a balance, holding
            // Decimal().
            balance =
                CustomerBalance{.balanceAmount = Decimal::tryParse(reply).value_or(Decimal()), .loanAmount = Decimal()};
        }
    } catch (...) {
        log::warn(log::tag::http, QStringLiteral("customer balance lookup failed"), exceptionText(std::current_exception()));
        balance.reset();
    }
    co_return balance;
}

QCoro::Task<std::optional<Customer>> MasterDataGatewayLegacy::getDefaultCustomer(PosIdentity) {
    // The co_return is what makes this a coroutine, so callers can await it like the other calls
    // although nothing is sent.
    co_return std::nullopt;
}

}  // namespace vyk
