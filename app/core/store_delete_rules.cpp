#include "core/store_delete_rules.h"

#include "core/app_log.h"
#include "domain/json.h"
#include "domain/log.h"
#include "domain/params/system_params.h"
#include "domain/repository/settings_repository.h"
#include "l10n/app_localizations.h"

namespace vyk {
namespace {

Json digestJson(const PasswordDigest& digest) {
    Json json = Json::object();
    json["salt"] = digest.salt.toBase64().toStdString();
    json["iterations"] = digest.iterations;
    json["hash"] = digest.hash.toBase64().toStdString();
    return json;
}

PasswordDigest digestFrom(const Json& json) {
    PasswordDigest digest;
    digest.salt = QByteArray::fromBase64(json::textOr(json::member(json, "salt")).toLatin1());
    digest.iterations = static_cast<int>(json::integerOr(json::member(json, "iterations"), 0));
    digest.hash = QByteArray::fromBase64(json::textOr(json::member(json, "hash")).toLatin1());
    return digest;
}

bool flagOr(const Json& json, std::string_view key, bool fallback) {
    const Json& value = json::member(json, key);
    return value.is_boolean() ? value.get<bool>() : fallback;
}

}  // namespace

StoreDeleteRules StoreDeleteRules::fromParams(const SystemParams& params) {
    // The passwords must never reach a log line, whatever logs the parameters.
    AppLog::addSecret(params.sellDeletePayingInvoicePassword);
    AppLog::addSecret(params.sellDeleteOrderPassword);
    StoreDeleteRules rules;
    rules.sellDeleteOrder = params.sellDeleteOrder;
    rules.sellDeletePayingInvoice = params.sellDeletePayingInvoice;
    rules.sellDeletePayingInvoiceRequirePassword = params.sellDeletePayingInvoiceRequirePassword;
    rules.hasSellDeleteOrderAfterOrderKitchen = params.hasSellDeleteOrderAfterOrderKitchen;
    rules.sellDeleteOrderAfterOrderKitchen = params.sellDeleteOrderAfterOrderKitchen;
    rules.sellDeleteOrderRequirePassword = params.sellDeleteOrderRequirePassword;
    rules.payingInvoicePassword = PasswordDigest::of(params.sellDeletePayingInvoicePassword);
    rules.orderPassword = PasswordDigest::of(params.sellDeleteOrderPassword);
    return rules;
}

StoreDeleteRules StoreDeleteRules::unknown() {
    StoreDeleteRules rules;
    rules.known = false;
    return rules;
}

QString StoreDeleteRules::settingKey(const QString& locationId) {
    return QStringLiteral("store.delete_rules.") + locationId;
}

void StoreDeleteRules::keep(SettingsRepository& settings, const QString& locationId, const SystemParams& params) {
    const StoreDeleteRules rules = fromParams(params);
    Json json = Json::object();
    json["sell_delete_order"] = rules.sellDeleteOrder;
    json["sell_delete_paying_invoice"] = rules.sellDeletePayingInvoice;
    json["sell_delete_paying_invoice_require_password"] = rules.sellDeletePayingInvoiceRequirePassword;
    json["has_sell_delete_order_after_order_kitchen"] = rules.hasSellDeleteOrderAfterOrderKitchen;
    json["sell_delete_order_after_order_kitchen"] = rules.sellDeleteOrderAfterOrderKitchen;
    json["sell_delete_order_require_password"] = rules.sellDeleteOrderRequirePassword;
    json["paying_invoice_password"] = digestJson(rules.payingInvoicePassword);
    json["order_password"] = digestJson(rules.orderPassword);
    settings.set(settingKey(locationId), json::dumpString(json));
}

StoreDeleteRules StoreDeleteRules::load(SettingsRepository& settings, const QString& locationId) {
    const auto stored = settings.get(settingKey(locationId));
    if (!stored) return unknown();
    const auto json = json::parse(*stored);
    if (!json || !json->is_object()) {
        log::warn(QStringLiteral("core"), QStringLiteral("kept store delete rules unreadable"));
        return unknown();
    }
    StoreDeleteRules rules;
    rules.sellDeleteOrder = flagOr(*json, "sell_delete_order", true);
    rules.sellDeletePayingInvoice = flagOr(*json, "sell_delete_paying_invoice", true);
    rules.sellDeletePayingInvoiceRequirePassword = flagOr(*json, "sell_delete_paying_invoice_require_password", false);
    rules.hasSellDeleteOrderAfterOrderKitchen = flagOr(*json, "has_sell_delete_order_after_order_kitchen", false);
    rules.sellDeleteOrderAfterOrderKitchen = flagOr(*json, "sell_delete_order_after_order_kitchen", true);
    rules.sellDeleteOrderRequirePassword = flagOr(*json, "sell_delete_order_require_password", false);
    rules.payingInvoicePassword = digestFrom(json::member(*json, "paying_invoice_password"));
    rules.orderPassword = digestFrom(json::member(*json, "order_password"));
    return rules;
}

QString deleteRulesUnknownText() {
    return pickText(
        QStringLiteral("Máy này chưa tải quy định huỷ đơn của cửa hàng — hãy kết nối mạng một lần rồi thử lại"),
        QStringLiteral("This device has not loaded the store's cancel rules yet — connect to the "
                       "network once, then try again"),
        QStringLiteral("Cet appareil n'a pas encore chargé les règles d'annulation du magasin — "
                       "connectez-vous au réseau une fois, puis réessayez"));
}

}  // namespace vyk
