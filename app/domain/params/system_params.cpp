/*
 * Converts store parameters between the server's name-to-text map, the SystemParams struct and the
 * cached JSON object. Tables of member pointers tie names to fields, so most of the work is a loop
 * over a table, and fromParamMap reads the fields with rules of their own by hand. One cache table
 * drives both toJson and fromJson, which keeps the written and the read form in step. A field
 * without a row there, such as a delete password, comes back from the cache with its default.
 */
#include "domain/params/system_params.h"

#include <variant>

#include "domain/json.h"

namespace vyk {

namespace {

using BoolField = bool SystemParams::*;
using TextField = QString SystemParams::*;
using CountField = std::int64_t SystemParams::*;

// Ties a JSON key to the field it fills. The alternative held by the variant tells fromJson which
// JSON type to demand and toJson which to write, so a field of a further type needs a new
// alternative and a branch in both loops.
struct CachedField {
    const char* key;
    std::variant<BoolField, TextField, CountField> member;
};

// The cached form, in the order it is written.
const CachedField kCachedFields[] = {
    {"saleViewInvoice", &SystemParams::saleViewInvoice},
    {"saleViewOrder", &SystemParams::saleViewOrder},
    {"saleViewOtherOrder", &SystemParams::saleViewOtherOrder},
    {"sellWholesale", &SystemParams::sellWholesale},
    {"productBarcode", &SystemParams::productBarcode},
    {"sellEditPrice", &SystemParams::sellEditPrice},
    {"saleEditProduct", &SystemParams::saleEditProduct},
    {"inventorySellReduction", &SystemParams::inventorySellReduction},
    {"formatNumber", &SystemParams::formatNumber},
    {"inventorySellNegative", &SystemParams::inventorySellNegative},
    {"inventoryProductBalance", &SystemParams::inventoryProductBalance},
    {"sellPrintNumber", &SystemParams::sellPrintNumber},
    {"kitchenPrintNumber", &SystemParams::kitchenPrintNumber},
    {"printKitchen", &SystemParams::printKitchen},
    {"manageMode", &SystemParams::manageMode},
    {"startSession", &SystemParams::startSession},
    {"sellReturn", &SystemParams::sellReturn},
    {"posPinUnlock", &SystemParams::posPinUnlock},
    {"sellVat", &SystemParams::sellVat},
    {"vatDefaultValue", &SystemParams::vatDefaultValue},
    {"sellDebit", &SystemParams::sellDebit},
    {"customerLoanLimit", &SystemParams::customerLoanLimit},
    {"customerLoanLimitAmount", &SystemParams::customerLoanLimitAmount},
    {"paymentByBank", &SystemParams::paymentByBank},
    {"paymentByPrepaid", &SystemParams::paymentByPrepaid},
    {"synchronizeOrderToDravel", &SystemParams::synchronizeOrderToDravel},
    {"payOnOrderDevice", &SystemParams::payOnOrderDevice},
    {"printOrderOnOrderDevice", &SystemParams::printOrderOnOrderDevice},
    {"bankBin", &SystemParams::bankBin},
    {"bankName", &SystemParams::bankName},
    {"bankAccountNumber", &SystemParams::bankAccountNumber},
    {"bankAccountName", &SystemParams::bankAccountName},
    {"receiptTitle", &SystemParams::receiptTitle},
    {"receiptFooter", &SystemParams::receiptFooter},
    {"orderReceiptTitle", &SystemParams::orderReceiptTitle},
    {"printInvoiceBarcode", &SystemParams::printInvoiceBarcode},
    {"printLoyaltyPoint", &SystemParams::printLoyaltyPoint},
    {"printCustomerLoan", &SystemParams::printCustomerLoan},
    {"productSummaryReceipt", &SystemParams::productSummaryReceipt},
    {"sellPrintInvoice", &SystemParams::sellPrintInvoice},
};

// Server names read by the plain flag rule (true exactly when the value is "1").
const std::pair<const char*, BoolField> kFlagParams[] = {
    {"SP_SALE_VIEW_INVOICE", &SystemParams::saleViewInvoice},
    {"SP_SALE_VIEW_ORDER", &SystemParams::saleViewOrder},
    {"SP_SALE_VIEW_OTHER_ORDER", &SystemParams::saleViewOtherOrder},
    {"SP_SELL_WHOLESALE", &SystemParams::sellWholesale},
    {"SP_PRODUCT_BARCODE", &SystemParams::productBarcode},
    {"SP_SELL_EDIT_PRICE", &SystemParams::sellEditPrice},
    {"SP_INVENTORY_SELL_REDUCTION", &SystemParams::inventorySellReduction},
    {"SP_INVENTORY_SELL_NEGATIVE", &SystemParams::inventorySellNegative},
    {"SP_INVENTORY_PRODUCT_BALANCE", &SystemParams::inventoryProductBalance},
    {"SP_PRINT_KITCHEN", &SystemParams::printKitchen},
    {"SP_START_SESSION", &SystemParams::startSession},
    {"SP_SELL_RETURN", &SystemParams::sellReturn},
    {"SP_POS_PIN_UNLOCK", &SystemParams::posPinUnlock},
    {"SP_SELL_VAT_OPTION", &SystemParams::sellVat},
    {"SP_SELL_DEBIT", &SystemParams::sellDebit},
    {"CUSTOMER_LOAN_LIMIT", &SystemParams::customerLoanLimit},
    {"SP_PAYMENT_BY_BANK", &SystemParams::paymentByBank},
    {"SP_PAYMENT_BY_PREPAID", &SystemParams::paymentByPrepaid},
    {"SP_SYNCHRONIZE_ORDER_TO_DRAVEL", &SystemParams::synchronizeOrderToDravel},
    {"SP_PAY_ON_ORDER_DEVICE", &SystemParams::payOnOrderDevice},
    {"SP_PRINT_ORDER_ON_ORDER_DEVICE", &SystemParams::printOrderOnOrderDevice},
    {"SP_SELL_DELETE_ORDER", &SystemParams::sellDeleteOrder},
    {"SP_SELL_DELETE_PAYING_INVOICE", &SystemParams::sellDeletePayingInvoice},
    {"SP_SELL_DELETE_PAYING_INVOICE_REQUIRE_PASSWORD", &SystemParams::sellDeletePayingInvoiceRequirePassword},
    {"SP_PRINT_PAYING_INVOICE", &SystemParams::printPayingInvoice},
    {"SP_SELL_DELETE_ORDER_AFTER_ORDER_KITCHEN", &SystemParams::sellDeleteOrderAfterOrderKitchen},
    {"SP_SELL_DELETE_ORDER_REQUIRE_PASSWORD", &SystemParams::sellDeleteOrderRequirePassword},
    {"SP_PRINT_INVOICE_BARCODE", &SystemParams::printInvoiceBarcode},
    {"SP_PRINT_CUSTOMER_LOAN", &SystemParams::printCustomerLoan},
    {"SP_PRODUCT_SUMMARY_RECEIPT", &SystemParams::productSummaryReceipt},
    {"SP_SELL_PRINT_INVOICE", &SystemParams::sellPrintInvoice},
};

// Server names read as text, unchanged; an absent name gives "".
const std::pair<const char*, TextField> kTextParams[] = {
    {"SP_FORMAT_NUMBER", &SystemParams::formatNumber},
    {"SP_MANAGE_MODE", &SystemParams::manageMode},
    {"SP_SELL_VAT_VALUE", &SystemParams::vatDefaultValue},
    {"CUSTOMER_LOAN_LIMIT_AMOUNT", &SystemParams::customerLoanLimitAmount},
    {"SP_SELL_DELETE_PAYING_INVOICE_PASSWORD", &SystemParams::sellDeletePayingInvoicePassword},
    {"SP_SELL_DELETE_ORDER_PASSWORD", &SystemParams::sellDeleteOrderPassword},
    {"SP_SELL_RECEIPT_TITLE", &SystemParams::receiptTitle},
    {"SP_SELL_RECEIPT_FOOTER", &SystemParams::receiptFooter},
    {"SP_ORDER_RECEIPT_TITLE", &SystemParams::orderReceiptTitle},
    {"SP_BANK_BIN", &SystemParams::bankBin},
    {"SP_BANK_NAME", &SystemParams::bankName},
    {"SP_BANK_ACCOUNT_NUMBER", &SystemParams::bankAccountNumber},
    {"SP_BANK_ACCOUNT_NAME", &SystemParams::bankAccountName},
};

// Keeps an absent name (nullopt) apart from one sent with an empty value, because some rules treat
// them differently: SP_SALE_EDIT_PRODUCT gives true when absent but false when empty.
std::optional<QString> lookup(const QHash<QString, QString>& params, const char* name) {
    const auto it = params.constFind(QLatin1String(name));
    if (it == params.cend()) return std::nullopt;
    return *it;
}

// A whole number clamped to 1..9; absent or unreadable gives 1.
std::int64_t readCount(const std::optional<QString>& value) {
    if (!value) return 1;
    const QString text = value->trimmed();
    qsizetype start = 0;
    // One leading sign is skipped by the digit check: "+3" gives 3, while "--3" stops at the
    // second sign and gives 1.
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) start = 1;
    // An empty text or a lone sign has no digits to parse.
    if (start >= text.size()) return 1;
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) return 1;
    const Decimal number = Decimal::parse(text.mid(start));
    // The sign was cut off before parsing, so it has to be tested here; otherwise "-5" would count
    // as 5.
    if (start == 1 && text[0] == QLatin1Char('-')) return 1;  // zero or negative
    if (number < Decimal(1)) return 1;
    if (number > Decimal(9)) return 9;
    // The range checks above ran on the Decimal, so only values from 1 to 9 are converted: "12"
    // has already returned 9 and "0" has returned 1.
    return number.toInt64();
}

// An empty result from tryParse becomes zero, so callers need no failure path of their own.
Decimal decimalOrZero(const QString& text) {
    return Decimal::tryParse(text.trimmed()).value_or(Decimal());
}

// Always throws, which lets fromJson read the value right after its type check. The message names
// the key and the expected type but leaves out the stored value.
[[noreturn]] void wrongType(const char* key, const char* expected) {
    throw SystemParamsFormatError(std::string("system params: \"") + key + "\" is not " + expected);
}

}  // namespace

// A function-local static is built once, on first use, even when threads race for it, and the
// reference stays valid until the program shuts down.
const SystemParams& SystemParams::defaults() {
    static const SystemParams instance;
    return instance;
}

// Runs the flag and text tables, then the fields with their own rules. For a table field an absent
// name replaces the member default: without SP_SELL_RETURN, sellReturn ends up false although the
// default instance has true.
SystemParams SystemParams::fromParamMap(const QHash<QString, QString>& params) {
    SystemParams result;
    // An empty optional never equals "1", so an absent flag is false. The text is compared
    // untrimmed, so " 1" and "true" are false as well.
    for (const auto& [name, member] : kFlagParams) result.*member = lookup(params, name) == QLatin1String("1");
    for (const auto& [name, member] : kTextParams) result.*member = lookup(params, name).value_or(QString());

    // Unlike the table flags, an absent name means true here; a value that was sent must still be
    // exactly "1".
    const auto editProduct = lookup(params, "SP_SALE_EDIT_PRODUCT");
    result.saleEditProduct = !editProduct || *editProduct == QLatin1String("1");
    // Presence is recorded separately because the flag table gives false both for an absent name
    // and for a sent "0".
    result.hasSellDeleteOrderAfterOrderKitchen =
        params.contains(QStringLiteral("SP_SELL_DELETE_ORDER_AFTER_ORDER_KITCHEN"));
    // The reverse of the flag rule: only a sent "0", trimmed, turns it off, so an absent, empty or
    // "2" value leaves it on.
    const auto loyalty = lookup(params, "SP_PRINT_LOYALTY_POINT");
    result.printLoyaltyPoint = !loyalty || loyalty->trimmed() != QLatin1String("0");
    result.sellPrintNumber = readCount(lookup(params, "SP_SELL_PRINT_NUMBER"));
    result.kitchenPrintNumber = readCount(lookup(params, "SP_KITCHEN_PRINT_NUMBER"));
    return result;
}

// Starts from the member defaults and overwrites the fields whose keys hold a value, so a cache
// lacking some keys still loads. Keys without a table row are ignored. The first value of a wrong
// type throws, so a partly filled result is never returned.
SystemParams SystemParams::fromJson(const Json& json) {
    if (!json.is_object()) throw SystemParamsFormatError("system params: the cache is not a JSON object");
    SystemParams result;
    for (const auto& field : kCachedFields) {
        const Json& value = json::member(json, field.key);
        if (value.is_null()) continue;
        if (const auto* flag = std::get_if<BoolField>(&field.member)) {
            if (!value.is_boolean()) wrongType(field.key, "a boolean");
            // The variant yields a pointer to the stored member pointer, hence two steps: *flag
            // gives the member pointer, and .* applies it to result.
            result.** flag = value.get<bool>();
        } else if (const auto* text = std::get_if<TextField>(&field.member)) {
            if (!value.is_string()) wrongType(field.key, "a text");
            result.** text = QString::fromStdString(value.get_ref<const std::string&>());
        } else if (const auto* count = std::get_if<CountField>(&field.member)) {
            // Passes signed and unsigned integers alike; a number stored as floating point, such
            // as 2.0, is refused.
            if (!value.is_number_integer()) wrongType(field.key, "an integer");
            // An unsigned value above INT64_MAX would not fit the signed field and would come out
            // of the conversion below as a wrong number, so it is refused first.
            if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
                wrongType(field.key, "a 64-bit integer");
            result.** count = value.get<std::int64_t>();
        }
    }
    return result;
}

// Writes each row of the cache table, even when the field holds its default. Adding a field to the
// struct alone does not cache it; it also needs a row in kCachedFields.
Json SystemParams::toJson() const {
    Json json = Json::object();
    for (const auto& field : kCachedFields) {
        if (const auto* flag = std::get_if<BoolField>(&field.member)) {
            json[field.key] = this->**flag;
        } else if (const auto* text = std::get_if<TextField>(&field.member)) {
            json[field.key] = json::fromQString(this->**text);
        } else if (const auto* count = std::get_if<CountField>(&field.member)) {
            json[field.key] = this->**count;
        }
    }
    return json;
}

// Parsed from the stored text on each call, so the cache keeps the text exactly as received: " 10
// " is stored with its spaces and gives 10 here.
Decimal SystemParams::defaultVatPercent() const {
    return decimalOrZero(vatDefaultValue);
}

// An unreadable amount gives 0, not "no limit": passed as the limit to loanLimitExceededTotal with
// the limit on, it makes any new debt that leaves a positive total exceed it.
Decimal SystemParams::customerLoanLimitValue() const {
    return decimalOrZero(customerLoanLimitAmount);
}

// Only "0" turns this off, so the empty text that fromParamMap stores for an absent SP_MANAGE_MODE
// counts as on.
bool SystemParams::isProModeEnabled() const {
    return manageMode.trimmed() != QLatin1String("0");
}

}  // namespace vyk
