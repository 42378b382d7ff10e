#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

#include "domain/date_time.h"
#include "domain/rules/rule_bundle.h"

namespace vyk::db {

class PosDatabase;

/// The last invoice-rule bundle fetched for each account and location, kept
/// so that the rules still apply without a connection.
class InvoiceRuleStore {
public:
    using Clock = std::function<DateTime()>;

    /// `clock` stamps fetched_at; the local time by default.
    explicit InvoiceRuleStore(PosDatabase& database, Clock clock = {})
        : _database(database), _clock(std::move(clock)) {}

    /// The stored bundle of the account and location. nullopt for an empty id
    /// (without a query), when none is stored, or when the stored payload
    /// cannot be read (logged as "stored invoice rule bundle unreadable"; the
    /// row stays).
    std::optional<RuleBundle> storedRuleBundle(const QString& accountId, const QString& locationId);
    /// Keeps the bundle as the one of the account and location.
    void storeRuleBundle(const QString& accountId, const QString& locationId, const RuleBundle& bundle);
    /// Forgets the bundles of every location of the account; gives the rows
    /// deleted.
    std::int64_t clearRuleBundles(const QString& accountId);

private:
    PosDatabase& _database;
    Clock _clock;
};

}  // namespace vyk::db
