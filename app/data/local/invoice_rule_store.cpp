/*
 * Saves rule bundles as JSON text and turns the text back into a RuleBundle on reading. The two
 * directions mirror each other, toJson with dumpString against parse with fromJson, so a change to
 * one needs the other to follow or stored rows become unreadable.
 */
#include "data/local/invoice_rule_store.h"

#include <stdexcept>

#include "data/local/invoice_rule_rows.h"
#include "data/local/pos_database.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk::db {

std::optional<RuleBundle> InvoiceRuleStore::storedRuleBundle(const QString& accountId, const QString& locationId) {
    if (accountId.isEmpty() || locationId.isEmpty()) return std::nullopt;
    const auto& table = _database.invoiceRuleBundles();
    // The select stays outside the try block: only decoding problems become nullopt, while a
    // database exception reaches the caller.
    const std::optional<InvoiceRuleBundle> row = _database.selectSingleOrNone<InvoiceRuleBundle>(
        table,
        {.where = table.column(u"account_id").equals(accountId) && table.column(u"location_id").equals(locationId)});
    if (!row) return std::nullopt;
    try {
        const Json payload = Json::parse(row->payload.toStdString());
        // Text such as "[]" or "3" is valid JSON and parses without error. Throwing here sends it
        // down the same logged path as malformed text and failures in fromJson.
        if (!payload.is_object()) {
            throw std::invalid_argument(std::string("payload is not a JSON object but ") + payload.type_name());
        }
        return RuleBundle::fromJson(payload);
    } catch (const std::exception& error) {
        log::warn(QStringLiteral("db"), QStringLiteral("stored invoice rule bundle unreadable"),
                  QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

void InvoiceRuleStore::storeRuleBundle(const QString& accountId, const QString& locationId, const RuleBundle& bundle) {
    // An empty std::function tests false, so a store built without a clock falls back to the
    // current time.
    const DateTime now = _clock ? _clock() : DateTime::now();
    _database.insertOrUpdate(_database.invoiceRuleBundles(),
                             InvoiceRuleBundlesCompanion::insert(accountId, locationId, bundle.version,
                                                                 json::dumpString(bundle.toJson()), now));
}

std::int64_t InvoiceRuleStore::clearRuleBundles(const QString& accountId) {
    const auto& table = _database.invoiceRuleBundles();
    return _database.deleteWhere(table, table.column(u"account_id").equals(accountId));
}

}  // namespace vyk::db
