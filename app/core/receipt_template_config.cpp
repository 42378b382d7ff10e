/*
 * Converts the receipt layout configuration to and from JSON. Both directions walk the one
 * kSwitches table through member pointers, so a switch with a row there is written and read under
 * the same key. The three texts are handled by name beside it. Reading goes through
 * SettingsFieldReader, which is given the key prefix and the list for problems.
 */
#include "core/receipt_template_config.h"

#include <QStringList>

#include "core/settings_field_reader.h"
#include "domain/json.h"

namespace vyk {
namespace {

// The boolean switches in writer order, with their defaults.
struct Switch {
    // Stored documents carry this key, so a renamed one no longer finds the value saved before.
    const char* key;
    bool ReceiptTemplateConfig::*field;
    // Keep equal to the field's initialiser in the struct: a non-object value returns those
    // initialisers, while an object is read with this fallback.
    bool fallback;
};
constexpr Switch kSwitches[] = {
    {"singleLine", &ReceiptTemplateConfig::singleLine, false},
    {"bigStoreName", &ReceiptTemplateConfig::bigStoreName, true},
    {"showWelcome", &ReceiptTemplateConfig::showWelcome, false},
    {"showAddress", &ReceiptTemplateConfig::showAddress, true},
    {"showPhone", &ReceiptTemplateConfig::showPhone, true},
    {"showInvoiceNo", &ReceiptTemplateConfig::showInvoiceNo, true},
    {"showDate", &ReceiptTemplateConfig::showDate, true},
    {"showEmployee", &ReceiptTemplateConfig::showEmployee, true},
    {"showCustomer", &ReceiptTemplateConfig::showCustomer, true},
    {"showTable", &ReceiptTemplateConfig::showTable, true},
    {"showColUnitPrice", &ReceiptTemplateConfig::showColUnitPrice, true},
    {"showColDiscount", &ReceiptTemplateConfig::showColDiscount, true},
    {"showTotalQuantity", &ReceiptTemplateConfig::showTotalQuantity, true},
    {"showSubtotal", &ReceiptTemplateConfig::showSubtotal, true},
    {"showDiscount", &ReceiptTemplateConfig::showDiscount, true},
    {"showTax", &ReceiptTemplateConfig::showTax, true},
    {"showPayment", &ReceiptTemplateConfig::showPayment, true},
    {"showFooter", &ReceiptTemplateConfig::showFooter, true},
};

}  // namespace

// ReceiptTexts compares configured titles with this one, so after a change here a stored copy of
// the former wording counts as customised.
QString ReceiptTemplateConfig::builtInTitle() {
    return QStringLiteral("HÓA ĐƠN BÁN LẺ");
}

QString ReceiptTemplateConfig::builtInFooter() {
    return QStringLiteral("Cảm ơn quý khách!");
}

Json ReceiptTemplateConfig::toJson() const {
    Json json = Json::object();
    json["welcome"] = welcome.toStdString();
    json["title"] = title.toStdString();
    json["footer"] = footer.toStdString();
    for (const Switch& s : kSwitches) json[s.key] = this->*(s.field);
    return json;
}

ReceiptTemplateConfig ReceiptTemplateConfig::fromJson(const Json& json, const QString& prefix, QStringList* problems) {
    ReceiptTemplateConfig config;
    if (!json.is_object()) return config;
    const SettingsFieldReader read(json, prefix, problems);
    config.welcome = read.text("welcome");
    config.title = read.text("title", builtInTitle());
    config.footer = read.text("footer", builtInFooter());
    for (const Switch& s : kSwitches) config.*(s.field) = read.boolean(s.key, s.fallback);
    return config;
}

}  // namespace vyk
