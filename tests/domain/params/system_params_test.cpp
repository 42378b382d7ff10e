/*
 * Checks the system parameters through their sources: the server's map of strings, the JSON cache
 * and the built-in defaults. fromParamMap applies a text rule per parameter, toJson writes a
 * subset for the cache, and fromJson reads it back strictly, filling gaps from the defaults. A
 * parameter missing from the server map does not mean the default: productBarcode is then false,
 * while the default instance has it true. Several tests share one map full of set values to show
 * what survives the cache and what does not.
 */
#include "domain/params/system_params.h"

#include <gtest/gtest.h>

#include "domain/json.h"

using vyk::Decimal;
using vyk::Json;
using vyk::SystemParams;

namespace {

using Map = QHash<QString, QString>;

// Missing flags read as false, except saleEditProduct and printLoyaltyPoint, which are on unless
// switched off. Counts start at 1, and missing amounts give zero.
TEST(SystemParams, EmptyServerMap) {
    const auto p = SystemParams::fromParamMap({});
    EXPECT_FALSE(p.saleViewInvoice);
    EXPECT_FALSE(p.productBarcode);  // flag rule: absent is false
    EXPECT_FALSE(p.sellReturn);
    EXPECT_FALSE(p.sellDebit);
    EXPECT_FALSE(p.paymentByBank);
    EXPECT_FALSE(p.sellDeleteOrder);
    EXPECT_FALSE(p.printPayingInvoice);
    EXPECT_FALSE(p.sellDeleteOrderAfterOrderKitchen);
    EXPECT_TRUE(p.saleEditProduct);
    EXPECT_TRUE(p.printLoyaltyPoint);
    EXPECT_EQ(p.sellPrintNumber, 1);
    EXPECT_EQ(p.kitchenPrintNumber, 1);
    EXPECT_EQ(p.manageMode, "");
    EXPECT_EQ(p.vatDefaultValue, "");
    // A missing manage mode still counts as pro mode, although the stored text is empty.
    EXPECT_TRUE(p.isProModeEnabled());
    EXPECT_TRUE(p.defaultVatPercent().isZero());
    EXPECT_TRUE(p.customerLoanLimitValue().isZero());
    // This flag records whether the server sent the parameter at all, which the value alone cannot
    // tell, as absent and "0" both give false.
    EXPECT_FALSE(p.hasSellDeleteOrderAfterOrderKitchen);
}

TEST(SystemParams, FlagAndSpecialRules) {
    struct Case {
        const char* value;
        bool expected;
    };
    // The common rule takes exactly "1": no trimming, no number parsing, no "true". Only the first
    // entry names its type, from which the compiler deduces the list's element type.
    for (const Case c : {Case{"1", true}, {"01", false}, {"true", false}, {" 1", false}, {"0", false}})
        EXPECT_EQ(SystemParams::fromParamMap({{"SP_SELL_VAT_OPTION", c.value}}).sellVat, c.expected) << c.value;

    // An empty text switches this flag off, although leaving the parameter out keeps it on.
    for (const Case c : {Case{"0", false}, {"", false}, {"1", true}})
        EXPECT_EQ(SystemParams::fromParamMap({{"SP_SALE_EDIT_PRODUCT", c.value}}).saleEditProduct, c.expected)
            << c.value;

    // Here only "0" switches off, and spaces around it are ignored. Other values keep it on,
    // including "2" and the empty text, the opposite of the rule above.
    for (const Case c : {Case{" 0 ", false}, {"0", false}, {"1", true}, {"2", true}, {"", true}})
        EXPECT_EQ(SystemParams::fromParamMap({{"SP_PRINT_LOYALTY_POINT", c.value}}).printLoyaltyPoint, c.expected)
            << c.value;

    // Sending "0" leaves the value false but sets the presence flag, which the empty map leaves
    // false.
    const auto kitchen = SystemParams::fromParamMap({{"SP_SELL_DELETE_ORDER_AFTER_ORDER_KITCHEN", "0"}});
    EXPECT_TRUE(kitchen.hasSellDeleteOrderAfterOrderKitchen);
    EXPECT_FALSE(kitchen.sellDeleteOrderAfterOrderKitchen);
}

TEST(SystemParams, PrintCountsAreClampedToOneThroughNine) {
    struct Case {
        const char* value;
        std::int64_t expected;
    };
    // Text is trimmed and read as a whole number, then limited to 1 to 9: " 3 " gives 3, "12"
    // gives 9 and "-4" gives 1. Text that is not a whole number, such as "3.5" or "abc", gives 1.
    // The long run of nines exceeds 64 bits and must still end at 9, not fall back to 1 as
    // unreadable.
    const Case cases[] = {{"0", 1},   {"12", 9},  {" 3 ", 3},
                          {"3.5", 1}, {"abc", 1}, {"-4", 1},
                          {"+2", 2},  {"", 1},    {"99999999999999999999999", 9}};
    for (const auto& c : cases) {
        // One text feeds both counts, which shows that they follow the same rule.
        const auto p =
            SystemParams::fromParamMap({{"SP_SELL_PRINT_NUMBER", c.value}, {"SP_KITCHEN_PRINT_NUMBER", c.value}});
        EXPECT_EQ(p.sellPrintNumber, c.expected) << c.value;
        EXPECT_EQ(p.kitchenPrintNumber, c.expected) << c.value;
    }
}

TEST(SystemParams, ManageModeGovernsShiftMode) {
    // The mode is trimmed, so " 0" counts as 0 and turns shift mode off even though the session
    // parameter is on.
    EXPECT_FALSE(SystemParams::fromParamMap({{"SP_MANAGE_MODE", " 0"}, {"SP_START_SESSION", "1"}}).shiftModeEnabled());
    EXPECT_TRUE(SystemParams::fromParamMap({{"SP_MANAGE_MODE", "1"}, {"SP_START_SESSION", "1"}}).shiftModeEnabled());
    // With no manage mode sent, the session parameter alone is enough.
    EXPECT_TRUE(SystemParams::fromParamMap({{"SP_START_SESSION", "1"}}).shiftModeEnabled());
    // Pro mode does not switch shift mode on by itself: the defaults have the first without the
    // second.
    EXPECT_FALSE(SystemParams::defaults().shiftModeEnabled());
    EXPECT_TRUE(SystemParams::defaults().isProModeEnabled());
}

TEST(SystemParams, DerivedDecimals) {
    // The VAT text is trimmed before parsing. The loan limit is given with both its flag and its
    // amount, and the derived value is then the amount.
    const auto p = SystemParams::fromParamMap(
        {{"SP_SELL_VAT_VALUE", " 8.5 "}, {"CUSTOMER_LOAN_LIMIT", "1"}, {"CUSTOMER_LOAN_LIMIT_AMOUNT", "5000000"}});
    EXPECT_EQ(p.defaultVatPercent(), Decimal::parse(std::string_view("8.5")));
    EXPECT_TRUE(p.customerLoanLimit);
    EXPECT_EQ(p.customerLoanLimitValue(), Decimal(5000000));
    // Text that is no number gives zero instead of an error, so a bad server value does not stop
    // the parameters from loading.
    EXPECT_TRUE(SystemParams::fromParamMap({{"SP_SELL_VAT_VALUE", "ten"}}).defaultVatPercent().isZero());
}

// Builds parameters with many values unlike the defaults, so that a field lost on the way through
// the cache shows up as a difference. Parameters left out matter as well: sellDeleteOrder is false
// here because it was not sent, while the default instance has it true.
SystemParams everythingChanged() {
    Map map;
    for (const char* name : {"SP_SALE_VIEW_INVOICE",
                             "SP_SALE_VIEW_ORDER",
                             "SP_SALE_VIEW_OTHER_ORDER",
                             "SP_SELL_WHOLESALE",
                             "SP_PRODUCT_BARCODE",
                             "SP_SELL_EDIT_PRICE",
                             "SP_INVENTORY_SELL_REDUCTION",
                             "SP_INVENTORY_SELL_NEGATIVE",
                             "SP_INVENTORY_PRODUCT_BALANCE",
                             "SP_PRINT_KITCHEN",
                             "SP_START_SESSION",
                             "SP_POS_PIN_UNLOCK",
                             "SP_SELL_VAT_OPTION",
                             "CUSTOMER_LOAN_LIMIT",
                             "SP_SYNCHRONIZE_ORDER_TO_DRAVEL",
                             "SP_PRINT_INVOICE_BARCODE",
                             "SP_PRINT_CUSTOMER_LOAN",
                             "SP_PRODUCT_SUMMARY_RECEIPT",
                             "SP_SELL_PRINT_INVOICE",
                             "SP_SELL_DELETE_PAYING_INVOICE_REQUIRE_PASSWORD",
                             "SP_SELL_DELETE_ORDER_REQUIRE_PASSWORD"})
        map.insert(name, "1");
    // This flag and the loyalty one are on when absent, so they need an explicit "0" to change.
    map.insert("SP_SALE_EDIT_PRODUCT", "0");
    map.insert("SP_SELL_RETURN", "0");
    map.insert("SP_PRINT_LOYALTY_POINT", "0");
    // The two counts differ from each other and from the default of 1, so swapping or losing them
    // would be noticed.
    map.insert("SP_SELL_PRINT_NUMBER", "3");
    map.insert("SP_KITCHEN_PRINT_NUMBER", "2");
    map.insert("SP_FORMAT_NUMBER", "#,##0");
    map.insert("SP_MANAGE_MODE", "0");
    map.insert("SP_SELL_VAT_VALUE", "10");
    map.insert("CUSTOMER_LOAN_LIMIT_AMOUNT", "2000000");
    map.insert("SP_SELL_RECEIPT_TITLE", "HÓA ĐƠN");
    // The quotes and accented letters make the cached text depend on correct escaping and
    // encoding.
    map.insert("SP_SELL_RECEIPT_FOOTER", "Cảm ơn \"quý\" khách");
    map.insert("SP_ORDER_RECEIPT_TITLE", "PHIẾU");
    map.insert("SP_BANK_BIN", "970436");
    map.insert("SP_BANK_NAME", "VCB");
    map.insert("SP_BANK_ACCOUNT_NUMBER", "0123456789");
    map.insert("SP_BANK_ACCOUNT_NAME", "NGUYEN VAN A");
    // Both passwords are filled in so that the cache test has something to find if either were
    // written out. They share a word, which lets one search cover both.
    map.insert("SP_SELL_DELETE_ORDER_PASSWORD", "secret-1");
    map.insert("SP_SELL_DELETE_PAYING_INVOICE_PASSWORD", "secret-2");
    return SystemParams::fromParamMap(map);
}

TEST(SystemParams, CacheHasFortyKeysInOrderAndNoPasswords) {
    const Json json = everythingChanged().toJson();
    // This list is the stored format: names and order must match exactly, so a field that is
    // added, renamed or moved in toJson has to be changed here too.
    const std::vector<std::string> expected = {"saleViewInvoice",
                                               "saleViewOrder",
                                               "saleViewOtherOrder",
                                               "sellWholesale",
                                               "productBarcode",
                                               "sellEditPrice",
                                               "saleEditProduct",
                                               "inventorySellReduction",
                                               "formatNumber",
                                               "inventorySellNegative",
                                               "inventoryProductBalance",
                                               "sellPrintNumber",
                                               "kitchenPrintNumber",
                                               "printKitchen",
                                               "manageMode",
                                               "startSession",
                                               "sellReturn",
                                               "posPinUnlock",
                                               "sellVat",
                                               "vatDefaultValue",
                                               "sellDebit",
                                               "customerLoanLimit",
                                               "customerLoanLimitAmount",
                                               "paymentByBank",
                                               "paymentByPrepaid",
                                               "synchronizeOrderToDravel",
                                               "payOnOrderDevice",
                                               "printOrderOnOrderDevice",
                                               "bankBin",
                                               "bankName",
                                               "bankAccountNumber",
                                               "bankAccountName",
                                               "receiptTitle",
                                               "receiptFooter",
                                               "orderReceiptTitle",
                                               "printInvoiceBarcode",
                                               "printLoyaltyPoint",
                                               "printCustomerLoan",
                                               "productSummaryReceipt",
                                               "sellPrintInvoice"};
    std::vector<std::string> keys;
    // Iteration follows insertion order, so comparing the vectors checks the order as well as the
    // names.
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, expected);
    // Types matter because fromJson refuses a value of the wrong type: a count stored as text
    // could not be read back.
    EXPECT_TRUE(json["sellPrintNumber"].is_number_integer());
    EXPECT_TRUE(json["saleViewInvoice"].is_boolean());
    EXPECT_TRUE(json["manageMode"].is_string());
    const QString text = vyk::json::dumpString(json);
    // Searching the whole dump finds a password under whatever key it might appear.
    EXPECT_FALSE(text.contains("secret"));
}

TEST(SystemParams, CacheRoundTrip) {
    const SystemParams original = everythingChanged();
    // Shows that the password was present before the trip, so its absence afterwards is the work
    // of the cache.
    EXPECT_EQ(original.sellDeleteOrderPassword, "secret-1");
    // Going through text rather than handing over the JSON object also covers dumping and parsing.
    const auto text = vyk::json::dump(original.toJson());
    const SystemParams back = SystemParams::fromJson(*vyk::json::parse(text));
    // Comparing the JSON forms covers all cached fields at once but says nothing about the others,
    // which are checked one by one below.
    EXPECT_EQ(back.toJson(), original.toJson());
    EXPECT_EQ(back.receiptFooter, "Cảm ơn \"quý\" khách");
    EXPECT_EQ(back.sellPrintNumber, 3);
    EXPECT_FALSE(back.saleEditProduct);
    // The uncached fields come back with the default instance's values.
    EXPECT_TRUE(back.sellDeleteOrder);
    // Uncached switches return to the defaults, not to the original values. Code that needs the
    // server's choice has to use parameters built from the server map.
    EXPECT_TRUE(back.sellDeletePayingInvoice);
    // The map had switched this requirement on, yet after the trip it is off again.
    EXPECT_FALSE(back.sellDeletePayingInvoiceRequirePassword);
    EXPECT_EQ(back.sellDeletePayingInvoicePassword, "");
    EXPECT_TRUE(back.printPayingInvoice);
    // The presence flag is false after the trip, so the true on the next line comes from the
    // defaults and not from the server.
    EXPECT_FALSE(back.hasSellDeleteOrderAfterOrderKitchen);
    EXPECT_TRUE(back.sellDeleteOrderAfterOrderKitchen);
    EXPECT_FALSE(back.sellDeleteOrderRequirePassword);
    EXPECT_EQ(back.sellDeleteOrderPassword, "");
}

TEST(SystemParams, FromJsonDefaultsAndTypeErrors) {
    // An empty object is valid and gives the defaults, so a cache that lacks newer keys can still
    // be read.
    EXPECT_EQ(SystemParams::fromJson(Json::object()).toJson(), SystemParams::defaults().toJson());
    // A null counts as a missing key. productBarcode becomes true here, while a server map without
    // it gives false.
    const auto withNulls = SystemParams::fromJson(Json{{"productBarcode", nullptr}, {"manageMode", nullptr}});
    EXPECT_TRUE(withNulls.productBarcode);
    EXPECT_EQ(withNulls.manageMode, "1");
    // Counts are taken as stored.
    EXPECT_EQ(SystemParams::fromJson(Json{{"sellPrintNumber", 42}}).sellPrintNumber, 42);

    // Nothing is converted: the text "1" is no boolean, 1.5 is no count and a bare number is no
    // bank code. Each throws rather than falling back to the default.
    EXPECT_THROW(SystemParams::fromJson(Json{{"sellVat", "1"}}), vyk::SystemParamsFormatError);
    EXPECT_THROW(SystemParams::fromJson(Json{{"sellPrintNumber", 1.5}}), vyk::SystemParamsFormatError);
    EXPECT_THROW(SystemParams::fromJson(Json{{"bankBin", 970436}}), vyk::SystemParamsFormatError);
    // The root must be an object; an empty array is refused, unlike an empty object.
    EXPECT_THROW(SystemParams::fromJson(Json::array()), vyk::SystemParamsFormatError);
}

TEST(SystemParams, DefaultInstance) {
    // These values apply before any server map or cache is read. They differ from an empty map in
    // several places: sellDebit and paymentByBank are on, manageMode is "1" instead of empty, and
    // the VAT text is "0".
    const auto& p = SystemParams::defaults();
    EXPECT_TRUE(p.productBarcode);
    EXPECT_TRUE(p.sellDebit);
    EXPECT_TRUE(p.paymentByBank);
    EXPECT_EQ(p.manageMode, "1");
    EXPECT_EQ(p.vatDefaultValue, "0");
    EXPECT_EQ(p.customerLoanLimitAmount, "0");
    EXPECT_EQ(p.sellPrintNumber, 1);
    // The value is true while the presence flag is false, a pair that an empty server map does not
    // give: there both are false.
    EXPECT_TRUE(p.sellDeleteOrderAfterOrderKitchen);
    EXPECT_FALSE(p.hasSellDeleteOrderAfterOrderKitchen);
}

}  // namespace
