/*
 * Decides whether a sale leaves debt on the walk-in customer by combining two settings with a flag
 * column and handing both results to isWalkInLoan. Nothing is cached here, so a changed setting or
 * row counts on the next call.
 */
#include "data/local/customer_walk_in_lookup.h"

#include "data/local/pos_database.h"
#include "domain/payment/debt_checks.h"
#include "domain/sale/sale_document.h"

namespace vyk::db {

const QString WalkInCustomerLookup::kDefaultIdKey = QStringLiteral("pos.customer.defaultId");
const QString WalkInCustomerLookup::kDefaultAccountIdKey = QStringLiteral("pos.customer.defaultAccountId");

QString WalkInCustomerLookup::storedDefaultCustomerId(const QString& accountId) {
    const QString forAccount = _database.getSetting(kDefaultAccountIdKey).value_or(QString()).trimmed();
    // A stored account limits the id to that account: with "A1" stored, a call for "A2" gives "".
    // A blank stored account skips this test.
    if (!forAccount.isEmpty() && forAccount != accountId.trimmed()) return QString();
    return _database.getSetting(kDefaultIdKey).value_or(QString()).trimmed();
}

bool WalkInCustomerLookup::isStoredDefaultCustomer(const QString& customerId) {
    const QString id = customerId.trimmed();
    if (id.isEmpty()) return false;
    const auto rows = _database.rawSelect(
        QStringLiteral("SELECT \"is_default\" FROM \"customers\" WHERE \"customer_id\" = ? LIMIT 1"), {id});
    // A missing row and a null flag both give false, so callers cannot tell an unknown customer
    // from an ordinary one.
    return !rows.empty() && rows.front().boolean(u"is_default").value_or(false);
}

bool WalkInCustomerLookup::isWalkInLoanDoc(const SaleDocument& document) {
    if (document.loanAmount <= Decimal(0)) return false;
    const QString walkInId = storedDefaultCustomerId(document.accountId);
    const bool storedFlag = isStoredDefaultCustomer(document.customerId);
    return isWalkInLoan(document, storedFlag, walkInId);
}

}  // namespace vyk::db
