#include "data/remote/order_json_dto.h"

#include <cmath>
#include <limits>

#include "domain/ids.h"
#include "domain/json.h"

namespace vyk {

namespace {

using Object = Json::object_t;

// ---------------------------------------------------------------- writing

/// Appends a member without the ordered map's linear key search: every key
/// of the form is written once, in order.
void put(Object& object, const char* key, Json value) {
    object.Object::Container::emplace_back(key, std::move(value));
}

Json text(const QString& value) {
    return json::fromQString(value);
}

Json optionalTextJson(const std::optional<QString>& value) {
    return value ? text(*value) : Json(nullptr);
}

Json decimal(const Decimal& value) {
    return json::decimalText(value);
}

Json date(const std::optional<DateTime>& value) {
    return value ? text(value->toIso8601()) : Json(nullptr);
}

Json lineToJson(const SaleLine& line) {
    Json result = Json::object();
    Object& o = result.get_ref<Object&>();
    o.reserve(45);
    put(o, "orderDetailId", text(line.id));
    put(o, "productId", text(line.productId));
    put(o, "productCode", text(line.productCode));
    put(o, "productName", text(line.productName));
    put(o, "productType", text(line.productType));
    put(o, "productCategoryId", text(line.productCategoryId));
    put(o, "categoryName", optionalTextJson(line.categoryName));
    put(o, "manufactureId", text(line.manufactureId));
    put(o, "manufactureName", optionalTextJson(line.manufactureName));
    put(o, "productMaterialOption", optionalTextJson(line.productMaterialOption));
    put(o, "productBalanceOption", optionalTextJson(line.productBalanceOption));
    put(o, "productUnitId", text(line.productUnitId));
    put(o, "unitName", optionalTextJson(line.unitName));
    put(o, "baseUnitId", text(line.baseUnitId));
    put(o, "baseUnitName", optionalTextJson(line.baseUnitName));
    put(o, "quantity", decimal(line.quantity));
    put(o, "baseQuantity", decimal(line.baseQuantity));
    put(o, "issueQuantity", decimal(line.issueQuantity));
    put(o, "receiveQuantity", decimal(line.receiveQuantity));
    put(o, "productPrice", decimal(line.productPrice));
    put(o, "price", decimal(line.price));
    put(o, "wholesalePrice", decimal(line.wholesalePrice));
    put(o, "wholesaleAmount", decimal(line.wholesaleAmount));
    put(o, "reductionPrice", decimal(line.reductionPrice));
    put(o, "reductionPercent", decimal(line.reductionPercent));
    put(o, "reductionAmount", decimal(line.reductionAmount));
    put(o, "productAmount", decimal(line.productAmount));
    put(o, "amount", decimal(line.amount));
    put(o, "profitAmount", decimal(line.profitAmount));
    put(o, "receiveAmount", decimal(line.receiveAmount));
    put(o, "issueAmount", decimal(line.issueAmount));
    put(o, "taxCategoryId", text(line.taxCategoryId));
    put(o, "taxPercent", decimal(line.taxPercent));
    put(o, "taxAmount", decimal(line.taxAmount));
    put(o, "includeTaxAmount", decimal(line.includeTaxAmount));
    put(o, "invoiceReductionPercent", decimal(line.invoiceReductionPercent));
    put(o, "invoiceSurchargePercent", decimal(line.invoiceSurchargePercent));
    put(o, "receiveIssue", text(line.receiveIssue));
    put(o, "dispStatus", text(line.dispStatus));
    put(o, "printedQuantity", decimal(line.printedQuantity));
    put(o, "description", optionalTextJson(line.description));
    put(o, "updUser", optionalTextJson(line.updUser));
    put(o, "updDttm", date(line.updDttm));
    put(o, "cfrDttm", date(line.cfrDttm));
    if (!line.customFields.isEmpty()) put(o, "customFields", OrderJsonDto::fieldValuesToJson(line.customFields));
    return result;
}

Json linesToJson(const std::vector<SaleLine>& lines) {
    Json result = Json::array();
    auto& array = result.get_ref<Json::array_t&>();
    array.reserve(lines.size());
    for (const SaleLine& line : lines) array.push_back(lineToJson(line));
    return result;
}

Json confirmationToJson(const RuleConfirmation& confirmation) {
    Json result = Json::object();
    Object& o = result.get_ref<Object&>();
    put(o, "ruleId", text(confirmation.ruleId));
    put(o, "questionText", text(confirmation.questionText));
    put(o, "confirmedBy", text(confirmation.confirmedBy));
    put(o, "confirmedByName", text(confirmation.confirmedByName));
    put(o, "confirmedAt", text(confirmation.confirmedAt.toIso8601()));
    return result;
}

// ---------------------------------------------------------------- reading

const char* typeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "flag";
        case Json::value_t::string:
            return "text";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "whole number";
        case Json::value_t::number_float:
            return "number";
        case Json::value_t::array:
            return "array";
        case Json::value_t::object:
            return "object";
        default:
            return "value";
    }
}

QString stringOf(const Json& value) {
    return QString::fromStdString(value.get_ref<const std::string&>());
}

/// The text form of any value: a text as it is, anything else as JSON.
QString anyValueText(const Json& value) {
    if (value.is_string()) return stringOf(value);
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

/// Reads the members of one JSON object, naming the offending key (with its
/// place in the document) when a value has the wrong type.
class Reader {
public:
    Reader(const Json& object, std::string path) : _object(object), _path(std::move(path)) {}

    const Json& at(std::string_view key) const { return json::member(_object, key); }

    /// The value under `key`, or under `alias` when `key` is missing or null.
    const Json& atEither(std::string_view key, std::string_view alias) const {
        const Json& value = at(key);
        return value.is_null() ? at(alias) : value;
    }

    [[noreturn]] void fail(std::string_view key, const char* expected, const Json& value) const {
        throw OrderJsonTypeError(_path + std::string(key) + ": expected " + expected + ", found " + typeName(value));
    }

    QString id(std::string_view key) const { return asId(at(key)); }

    std::optional<QString> optionalText(std::string_view key) const { return optionalTextOf(key, at(key)); }

    std::optional<QString> optionalTextOf(std::string_view key, const Json& value) const {
        if (value.is_null()) return std::nullopt;
        if (value.is_string()) return stringOf(value);
        fail(key, "text or null", value);
    }

    QString textOr(std::string_view key, const QString& fallback = QString()) const {
        return optionalText(key).value_or(fallback);
    }

    /// Codes and similar texts: the text form of whatever stands there.
    QString codeText(std::string_view key, const QString& fallback) const {
        const Json& value = at(key);
        if (value.is_null()) return fallback;
        return anyValueText(value);
    }

    Decimal decimal(std::string_view key) const {
        const Json& value = at(key);
        if (value.is_null()) return Decimal();
        return Decimal::tryParse(anyValueText(value).trimmed()).value_or(Decimal());
    }

    std::optional<std::int64_t> optionalWhole(std::string_view key) const {
        const Json& value = at(key);
        if (value.is_null()) return std::nullopt;
        if (value.is_number_unsigned()) {
            const auto v = value.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                fail(key, "64-bit whole number", value);
            return static_cast<std::int64_t>(v);
        }
        if (value.is_number_integer()) return value.get<std::int64_t>();
        fail(key, "whole number or null", value);
    }

    std::int64_t whole(std::string_view key) const { return optionalWhole(key).value_or(0); }

    /// Any number, its fraction dropped.
    std::int64_t truncatedNumber(std::string_view key) const {
        const Json& value = at(key);
        if (value.is_null()) return 0;
        if (value.is_number_integer() || value.is_number_unsigned()) return optionalWhole(key).value_or(0);
        if (value.is_number_float()) {
            const double d = std::trunc(value.get<double>());
            constexpr double limit = 9.2233720368547748e18;  // 2^63
            if (d >= limit) return std::numeric_limits<std::int64_t>::max();
            if (d <= -limit) return std::numeric_limits<std::int64_t>::min();
            return static_cast<std::int64_t>(d);
        }
        fail(key, "number or null", value);
    }

    bool flag(std::string_view key) const {
        const Json& value = at(key);
        if (value.is_null()) return false;
        if (value.is_boolean()) return value.get<bool>();
        fail(key, "flag or null", value);
    }

    std::optional<DateTime> date(std::string_view key) const {
        const Json& value = at(key);
        if (value.is_null()) return std::nullopt;
        if (value.is_string()) return DateTime::tryParse(std::string_view(value.get_ref<const std::string&>()));
        fail(key, "date text or null", value);
    }

    /// An array of objects (null gives none); anything else fails.
    const Json::array_t* objectArray(std::string_view key, const Json& value) const {
        if (value.is_null()) return nullptr;
        if (!value.is_array()) fail(key, "array of objects", value);
        const auto& array = value.get_ref<const Json::array_t&>();
        for (std::size_t i = 0; i < array.size(); ++i) {
            if (!array[i].is_object()) fail(std::string(key) + "[" + std::to_string(i) + "]", "object", array[i]);
        }
        return &array;
    }

    const std::string& path() const { return _path; }

private:
    const Json& _object;
    std::string _path;
};

SaleLine lineFromJson(const Json& object, std::string path) {
    const Reader r(object, std::move(path));
    SaleLine line;
    line.id = asId(r.atEither("orderDetailId", "invoiceDetailId"));
    line.productId = r.id("productId");
    line.productCode = r.textOr("productCode");
    line.productName = r.textOr("productName");
    line.productType = r.codeText("productType", QStringLiteral("1"));
    line.productCategoryId = r.id("productCategoryId");
    line.categoryName = r.optionalText("categoryName");
    line.manufactureId = r.id("manufactureId");
    line.manufactureName = r.optionalText("manufactureName");
    line.productMaterialOption = r.optionalText("productMaterialOption");
    line.productBalanceOption = r.optionalText("productBalanceOption");
    line.productUnitId = r.id("productUnitId");
    line.unitName = r.optionalText("unitName");
    line.baseUnitId = r.id("baseUnitId");
    line.baseUnitName = r.optionalText("baseUnitName");
    line.quantity = r.decimal("quantity");
    line.baseQuantity = r.decimal("baseQuantity");
    line.issueQuantity = r.decimal("issueQuantity");
    line.receiveQuantity = r.decimal("receiveQuantity");
    line.productPrice = r.decimal("productPrice");
    line.price = r.decimal("price");
    line.wholesalePrice = r.decimal("wholesalePrice");
    line.wholesaleAmount = r.decimal("wholesaleAmount");
    line.reductionPrice = r.decimal("reductionPrice");
    line.reductionPercent = r.decimal("reductionPercent");
    line.reductionAmount = r.decimal("reductionAmount");
    line.productAmount = r.decimal("productAmount");
    line.amount = r.decimal("amount");
    line.profitAmount = r.decimal("profitAmount");
    line.receiveAmount = r.decimal("receiveAmount");
    line.issueAmount = r.decimal("issueAmount");
    line.taxCategoryId = r.id("taxCategoryId");
    line.taxPercent = r.decimal("taxPercent");
    line.taxAmount = r.decimal("taxAmount");
    line.includeTaxAmount = r.decimal("includeTaxAmount");
    line.invoiceReductionPercent = r.decimal("invoiceReductionPercent");
    line.invoiceSurchargePercent = r.decimal("invoiceSurchargePercent");
    line.receiveIssue = r.codeText("receiveIssue", QStringLiteral("2"));
    line.dispStatus = r.codeText("dispStatus", QStringLiteral("1"));
    line.printedQuantity = r.decimal("printedQuantity");
    line.description = r.optionalText("description");
    line.updUser = r.optionalText("updUser");
    line.updDttm = r.date("updDttm");
    line.cfrDttm = r.date("cfrDttm");
    line.customFields = OrderJsonDto::fieldValuesFromJson(r.at("customFields"));
    return line;
}

std::vector<SaleLine> linesFromJson(const Reader& r, std::string_view key, const Json& value) {
    std::vector<SaleLine> lines;
    const Json::array_t* array = r.objectArray(key, value);
    if (!array) return lines;
    lines.reserve(array->size());
    for (std::size_t i = 0; i < array->size(); ++i)
        lines.push_back(lineFromJson((*array)[i], r.path() + std::string(key) + "[" + std::to_string(i) + "]."));
    return lines;
}

/// Text of a confirmation member: missing or null gives "", another value its text form.
QString memberText(const Json& object, std::string_view key) {
    const Json& value = json::member(object, key);
    return value.is_null() ? QString() : anyValueText(value);
}

std::vector<RuleConfirmation> confirmationsFromJson(const Json& value) {
    std::vector<RuleConfirmation> result;
    if (!value.is_array()) return result;
    for (const Json& element : value) {
        if (!element.is_object()) continue;
        const auto at = DateTime::tryParse(memberText(element, "confirmedAt"));
        result.push_back(RuleConfirmation{
            .ruleId = memberText(element, "ruleId"),
            .questionText = memberText(element, "questionText"),
            .confirmedBy = memberText(element, "confirmedBy"),
            .confirmedByName = memberText(element, "confirmedByName"),
            .confirmedAt = at.value_or(DateTime::fromMicrosecondsSinceEpoch(0, /*utc=*/false)),
        });
    }
    return result;
}

}  // namespace

Json OrderJsonDto::toJson(const SaleDocument& d) {
    Json result = Json::object();
    Object& o = result.get_ref<Object&>();
    o.reserve(69);
    put(o, "orderId", text(d.id));
    put(o, "orderCode", optionalTextJson(d.code));
    put(o, "remoteId", optionalTextJson(d.remoteId));
    put(o, "version", Json(d.version));
    put(o, "accountId", text(d.accountId));
    put(o, "accountNo", text(d.accountNo));
    put(o, "locationId", text(d.locationId));
    put(o, "storeId", text(d.storeId));
    put(o, "posToken", Json(d.posToken));
    put(o, "customerId", text(d.customerId));
    put(o, "customerCategoryId", text(d.customerCategoryId));
    put(o, "customerName", optionalTextJson(d.customerName));
    put(o, "customerCode", optionalTextJson(d.customerCode));
    put(o, "customerPhone", optionalTextJson(d.customerPhone));
    put(o, "customerAddress", optionalTextJson(d.customerAddress));
    put(o, "isDefaultCustomer", Json(d.isDefaultCustomer));
    put(o, "quantity", decimal(d.quantity));
    put(o, "productAmount", decimal(d.productAmount));
    put(o, "wholesaleAmount", decimal(d.wholesaleAmount));
    put(o, "profitAmount", decimal(d.profitAmount));
    put(o, "productReductionAmount", decimal(d.productReductionAmount));
    put(o, "reductionAmount", decimal(d.reductionAmount));
    put(o, "reductionPercent", decimal(d.reductionPercent));
    put(o, "surchargeAmount", decimal(d.surchargeAmount));
    put(o, "surchargePercent", decimal(d.surchargePercent));
    put(o, "totalAmount", decimal(d.totalAmount));
    put(o, "preTaxAmount", decimal(d.preTaxAmount));
    put(o, "taxAmount", decimal(d.taxAmount));
    put(o, "amount", decimal(d.amount));
    put(o, "receiveAmount", decimal(d.receiveAmount));
    put(o, "payAmount", decimal(d.payAmount));
    put(o, "cashAmount", decimal(d.cashAmount));
    put(o, "loanAmount", decimal(d.loanAmount));
    put(o, "changeAmount", decimal(d.changeAmount));
    put(o, "paymentByCash", decimal(d.paymentByCash));
    put(o, "paymentByBank", decimal(d.paymentByBank));
    put(o, "paymentByPrepaid", decimal(d.paymentByPrepaid));
    put(o, "paymentByPoint", decimal(d.paymentByPoint));
    put(o, "paymentByVoucher", decimal(d.paymentByVoucher));
    put(o, "paymentByZaloPay", decimal(d.paymentByZaloPay));
    put(o, "cardId", optionalTextJson(d.cardId));
    put(o, "cardCode", optionalTextJson(d.cardCode));
    put(o, "cardHolderName", optionalTextJson(d.cardHolderName));
    put(o, "paymentStatus", text(d.paymentStatus));
    put(o, "paymentType", text(d.paymentType));
    put(o, "dispStatus", text(d.dispStatus));
    put(o, "loyaltyPoints", Json(d.loyaltyPoints));
    put(o, "memberCurrentPoints", d.memberCurrentPoints ? Json(*d.memberCurrentPoints) : Json(nullptr));
    put(o, "invoiceNote", text(d.invoiceNote));
    put(o, "checkinDate", date(d.checkinDate));
    put(o, "provisionalPrintedAt", date(d.provisionalPrintedAt));
    put(o, "areaId", text(d.areaId));
    put(o, "areaName", optionalTextJson(d.areaName));
    put(o, "tableId", text(d.tableId));
    put(o, "tableName", optionalTextJson(d.tableName));
    put(o, "numOfGuest", Json(d.numOfGuest));
    put(o, "updUser", optionalTextJson(d.updUser));
    put(o, "updDttm", date(d.updDttm));
    put(o, "invoiceDate", date(d.invoiceDate));
    put(o, "sessionId", text(d.sessionId));
    put(o, "depositApplied", decimal(d.depositApplied));
    put(o, "invoiceFullName", optionalTextJson(d.invoiceFullName));
    put(o, "refTransactionCode", optionalTextJson(d.refTransactionCode));
    put(o, "originOrderCode", optionalTextJson(d.originOrderCode));
    put(o, "details", linesToJson(d.details));
    if (!d.kitchenCancelled.empty()) put(o, "kitchenCancelled", linesToJson(d.kitchenCancelled));
    if (!d.customerFields.isEmpty()) put(o, "customerFields", fieldValuesToJson(d.customerFields));
    if (!d.ruleConfirmations.empty()) {
        Json confirmations = Json::array();
        for (const RuleConfirmation& c : d.ruleConfirmations) confirmations.push_back(confirmationToJson(c));
        put(o, "ruleConfirmations", std::move(confirmations));
    }
    if (d.ruleBundleVersion) put(o, "ruleBundleVersion", text(*d.ruleBundleVersion));
    return result;
}

SaleDocument OrderJsonDto::fromJson(const Json& object) {
    if (!object.is_object())
        throw OrderJsonTypeError(std::string("document: expected object, found ") + typeName(object));
    const Reader r(object, std::string());
    SaleDocument d;
    d.id = asId(r.atEither("orderId", "invoiceId"));
    d.code = r.optionalTextOf("orderCode", r.atEither("orderCode", "invoiceCode"));
    d.remoteId = r.optionalText("remoteId");
    d.version = r.whole("version");
    d.accountId = r.id("accountId");
    d.accountNo = r.textOr("accountNo");
    d.locationId = r.id("locationId");
    d.storeId = r.id("storeId");
    d.posToken = r.whole("posToken");
    d.customerId = r.id("customerId");
    d.customerCategoryId = r.id("customerCategoryId");
    d.customerName = r.optionalText("customerName");
    d.customerCode = r.optionalText("customerCode");
    d.customerPhone = r.optionalText("customerPhone");
    d.customerAddress = r.optionalText("customerAddress");
    d.isDefaultCustomer = r.flag("isDefaultCustomer");
    d.quantity = r.decimal("quantity");
    d.productAmount = r.decimal("productAmount");
    d.wholesaleAmount = r.decimal("wholesaleAmount");
    d.profitAmount = r.decimal("profitAmount");
    d.productReductionAmount = r.decimal("productReductionAmount");
    d.reductionAmount = r.decimal("reductionAmount");
    d.reductionPercent = r.decimal("reductionPercent");
    d.surchargeAmount = r.decimal("surchargeAmount");
    d.surchargePercent = r.decimal("surchargePercent");
    d.totalAmount = r.decimal("totalAmount");
    d.preTaxAmount = r.decimal("preTaxAmount");
    d.taxAmount = r.decimal("taxAmount");
    d.amount = r.decimal("amount");
    d.receiveAmount = r.decimal("receiveAmount");
    d.payAmount = r.decimal("payAmount");
    d.cashAmount = r.decimal("cashAmount");
    d.loanAmount = r.decimal("loanAmount");
    d.changeAmount = r.decimal("changeAmount");
    d.paymentByCash = r.decimal("paymentByCash");
    d.paymentByBank = r.decimal("paymentByBank");
    d.paymentByPrepaid = r.decimal("paymentByPrepaid");
    d.paymentByPoint = r.decimal("paymentByPoint");
    d.paymentByVoucher = r.decimal("paymentByVoucher");
    d.paymentByZaloPay = r.decimal("paymentByZaloPay");
    d.cardId = r.optionalText("cardId");
    d.cardCode = r.optionalText("cardCode");
    d.cardHolderName = r.optionalText("cardHolderName");
    d.paymentStatus = r.codeText("paymentStatus", QStringLiteral("0"));
    // A document read without "paymentType" gets "0", not the "1" of a new sale.
    d.paymentType = r.codeText("paymentType", QStringLiteral("0"));
    d.dispStatus = r.codeText("dispStatus", QStringLiteral("0"));
    d.loyaltyPoints = r.truncatedNumber("loyaltyPoints");
    d.invoiceNote = r.textOr("invoiceNote");
    d.checkinDate = r.date("checkinDate");
    d.provisionalPrintedAt = r.date("provisionalPrintedAt");
    d.areaId = r.id("areaId");
    d.areaName = r.optionalText("areaName");
    d.tableId = r.id("tableId");
    d.tableName = r.optionalText("tableName");
    d.numOfGuest = r.whole("numOfGuest");
    d.updUser = r.optionalText("updUser");
    d.updDttm = r.date("updDttm");
    d.invoiceDate = r.date("invoiceDate");
    d.sessionId = r.codeText("sessionId", QString());
    d.depositApplied = r.decimal("depositApplied");
    d.invoiceFullName = r.optionalText("invoiceFullName");
    d.refTransactionCode = r.optionalText("refTransactionCode");
    d.originOrderCode = r.optionalText("originOrderCode");
    d.customerFields = fieldValuesFromJson(r.at("customerFields"));
    d.ruleConfirmations = confirmationsFromJson(r.at("ruleConfirmations"));
    d.ruleBundleVersion = r.optionalText("ruleBundleVersion");
    d.memberCurrentPoints = r.optionalWhole("memberCurrentPoints");
    d.details = linesFromJson(r, "details", r.atEither("details", "invoiceDetails"));
    d.kitchenCancelled = linesFromJson(r, "kitchenCancelled", r.at("kitchenCancelled"));
    return d;
}

Json OrderJsonDto::fieldValuesToJson(const OrderedTextMap& values) {
    Json result = Json::array();
    for (const auto& [fieldId, value] : values) {
        Json pair = Json::object();
        Object& o = pair.get_ref<Object&>();
        put(o, "fieldId", text(fieldId));
        put(o, "value", text(value));
        result.push_back(std::move(pair));
    }
    return result;
}

OrderedTextMap OrderJsonDto::fieldValuesFromJson(const Json& value) {
    OrderedTextMap result;
    if (!value.is_array()) return result;
    for (const Json& element : value) {
        if (!element.is_object()) continue;
        const Json& rawId = json::member(element, "fieldId");
        const Json& id = rawId.is_null() ? json::member(element, "field_id") : rawId;
        const QString fieldId = id.is_null() ? QString() : anyValueText(id).trimmed();
        const Json& rawValue = json::member(element, "value");
        const QString fieldValue = rawValue.is_null() ? QString() : anyValueText(rawValue);
        if (fieldId.isEmpty() || fieldValue.isEmpty()) continue;
        result.insert(fieldId, fieldValue);
    }
    return result;
}

QByteArray OrderJsonDto::encode(const SaleDocument& document) {
    return json::dump(toJson(document));
}

QString OrderJsonDto::encodeToString(const SaleDocument& document) {
    return QString::fromUtf8(encode(document));
}

SaleDocument OrderJsonDto::decode(const QByteArray& text) {
    const std::optional<Json> value = json::parse(text);
    if (!value) throw OrderJsonTypeError("document: not JSON text");
    return fromJson(*value);
}

SaleDocument OrderJsonDto::decode(const QString& text) {
    return decode(text.toUtf8());
}

}  // namespace vyk
