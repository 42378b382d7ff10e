/*
 * Moves the local database from one account and store to another, using owner settings to tell
 * whose rows the tables hold. Customers are bound first, in one transaction that stashes unsent
 * rows, clears the table and restores the new account's own stash. The owner found there is then
 * the fallback for deciding whether the default customer belongs to someone else. Promotions are
 * bound last and depend on the store alone. Each step ends by recording the new owner, so a
 * repeated call with the same ids keeps the data.
 */
#include "data/sync/bind_local_data.h"

#include <vector>

#include "data/local/customer_rows.h"
#include "data/local/pos_database.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk {

namespace {

const QString kCustomersOwner = QStringLiteral("customers.ownerAccountId");
const QString kStashPrefix = QStringLiteral("customers.stash.");
const QString kCustomerMarkerPrefix = QStringLiteral("sync.lastSync.customers.");
const QString kDefaultAccount = QStringLiteral("pos.customer.defaultAccountId");
const QString kPromotionsOwner = QStringLiteral("promotions.ownerLocationId");

void deleteSetting(db::PosDatabase& database, const QString& key) {
    const auto& settings = database.appSettings();
    database.deleteWhere(settings, settings.column(u"key").equals(key));
}

/// The account whose customers the table holds: the owner setting, else the
/// one account that has a customer marker; "" when unknown.
QString customersOwner(db::PosDatabase& database) {
    // When no owner is recorded, the marker keys are the evidence: "sync.lastSync.customers.A1"
    // alone gives "A1", while markers for both "A1" and "A2" give "", since either could own the
    // rows.
    const QString owner = database.getSetting(kCustomersOwner).value_or(QString()).trimmed();
    if (!owner.isEmpty()) return owner;
    QStringList accounts;
    for (const db::ResultRow& row :
         database.rawSelect(QStringLiteral("SELECT key FROM app_settings WHERE substr(key, 1, ?) = ?"),
                            {std::int64_t{kCustomerMarkerPrefix.size()}, kCustomerMarkerPrefix})) {
        const QString account = row.text(u"key").value_or(QString()).mid(kCustomerMarkerPrefix.size());
        if (!account.isEmpty()) accounts.append(account);
    }
    return accounts.size() == 1 ? accounts.front() : QString();
}

// All or nothing: one bad element discards the whole decoded list. A partial list would be
// restored by bindCustomers, which then deletes the stash, and the entries that could not be read
// would go with it.
std::vector<db::Customer> decodeStash(const std::optional<QString>& text) {
    std::vector<db::Customer> customers;
    if (!text || text->isEmpty()) return customers;
    try {
        const std::optional<Json> parsed = json::parse(*text);
        if (!parsed || !parsed->is_array()) throw std::invalid_argument("not a JSON array");
        for (const Json& item : *parsed) {
            if (!item.is_object()) throw std::invalid_argument("an element is not a JSON object");
            customers.push_back(db::Customer::fromJson(item));
        }
    } catch (const std::exception& error) {
        log::warn(log::tag::sync, QStringLiteral("customer stash unreadable"), QString::fromUtf8(error.what()));
        return {};
    }
    return customers;
}

// Returns the owner as it was before the change, because the setting is overwritten here and a
// later step could no longer find it out.
QString bindCustomers(db::PosDatabase& database, const QString& accountId) {
    const QString previous = customersOwner(database);
    if (previous == accountId) {
        // The match may have come from a marker key alone, so the owner is written down; rows,
        // marker and stash stay as they are.
        database.setSetting(kCustomersOwner, accountId);
        return previous;
    }
    const auto& customers = database.customers();
    const auto count = database.rawSelect(QStringLiteral("SELECT COUNT(customer_id) AS n FROM customers"))
                           .front()
                           .integer(u"n")
                           .value_or(0);
    database.transaction([&] {
        if (count > 0) {
            const auto dirty =
                database.select<db::Customer>(customers, {.where = customers.column(u"is_dirty").equals(true)});
            // With a known owner, the unsent rows go to that account's stash and the table is
            // emptied. With an unknown owner there is no stash to name, so unsent rows stay in the
            // table and only the synced ones are deleted.
            if (!previous.isEmpty()) {
                if (!dirty.empty()) {
                    const QString key = kStashPrefix + previous;
                    std::vector<db::Customer> stash = decodeStash(database.getSetting(key));
                    // New rows go after those already stashed. If customer C1 is in both,
                    // restoring in list order writes the older row first and then replaces it, so
                    // the latest edit wins.
                    stash.insert(stash.end(), dirty.begin(), dirty.end());
                    Json list = Json::array();
                    for (const db::Customer& customer : stash) list.push_back(customer.toJson());
                    database.setSetting(key, json::dumpString(list));
                }
                database.deleteWhere(customers);
            } else {
                database.deleteWhere(customers, customers.column(u"is_dirty").equals(false));
            }
            log::info(log::tag::sync, QStringLiteral("customers rebound to account ") + accountId + QStringLiteral(" (was ") +
                                (previous.isEmpty() ? QStringLiteral("?") : previous) + QStringLiteral(", ") +
                                QString::number(dirty.size()) + QStringLiteral(" unsynced kept aside)"));
        }
        // Runs even when the table was empty: a marker left from this account's earlier stay would
        // vouch for rows the table no longer holds.
        deleteSetting(database, kCustomerMarkerPrefix + accountId);
        const QString ownStash = kStashPrefix + accountId;
        const std::vector<db::Customer> restored = decodeStash(database.getSetting(ownStash));
        for (const db::Customer& customer : restored) {
            // Clears the way for the insert when the id is already there, either from a row kept
            // under an unknown owner or from an earlier duplicate in the stash.
            database.deleteWhere(customers, customers.column(u"customer_id").equals(customer.customerId));
            database.insert(customers, customer);
        }
        // An unreadable stash decodes to an empty list and therefore stays in the settings.
        if (!restored.empty()) deleteSetting(database, ownStash);
        database.setSetting(kCustomersOwner, accountId);
    });
    return previous;
}

void bindDefaultCustomer(db::PosDatabase& database, const QString& accountId, const QString& previousOwner) {
    QString owner = database.getSetting(kDefaultAccount).value_or(QString()).trimmed();
    // Without a recorded owner, the default customer is taken to belong to whoever owned the
    // customers. If that is unknown too, the comparison fails and the five fields are blanked.
    if (owner.isEmpty()) owner = previousOwner;
    if (owner != accountId) {
        for (const char* key : {"pos.customer.defaultName", "pos.customer.defaultId", "pos.customer.defaultCode",
                                "pos.customer.defaultCategoryId", "pos.customer.defaultPhone"}) {
            database.setSetting(QString::fromLatin1(key), QString());
        }
    }
    database.setSetting(kDefaultAccount, accountId);
}

void bindPromotions(db::PosDatabase& database, const QString& locationId,
                    const std::optional<QString>& lastLocationId) {
    QString owner = database.getSetting(kPromotionsOwner).value_or(QString()).trimmed();
    // Falls back to the store of the previous sign-in; when both are blank the promotions count as
    // foreign and are all deleted.
    if (owner.isEmpty()) owner = lastLocationId.value_or(QString()).trimmed();
    if (owner != locationId) database.deleteWhere(database.promotionPrograms());
    database.setSetting(kPromotionsOwner, locationId);
}

}  // namespace

QCoro::Task<void> bindLocalDataToSession(std::shared_ptr<db::PosDatabase> database, QString accountId,
                                         QString locationId, std::optional<QString> lastLocationId) {
    if (accountId.isEmpty() || locationId.isEmpty()) co_return;
    const QString previous = bindCustomers(*database, accountId);
    bindDefaultCustomer(*database, accountId, previous);
    bindPromotions(*database, locationId, lastLocationId);
}

}  // namespace vyk
