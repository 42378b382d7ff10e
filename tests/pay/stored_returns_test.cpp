// An invoice's earlier returns stored on this terminal: found by the
// payload's reference whatever its case and blanks, only returns, only the
// account's, and merged with the server's without counting one twice.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "application/pay/return_sources.h"
#include "data/local/pos_database.h"
#include "data/repositories/local_order_repository.h"
#include "data/repositories/stored_invoice_returns.h"
#include "domain/sale/sale_document.h"

namespace vyk {
namespace {

// The sign of the amount makes the document a return: below zero is money given back. The
// reference names the invoice it belongs to, and nullopt leaves it out altogether.
SaleDocument storedReturnsDocument(const QString& id, const QString& account, int amount,
                                   std::optional<QString> reference) {
    SaleDocument document;
    document.id = id;
    document.code = QStringLiteral("TH.%1").arg(id);
    document.accountId = account;
    document.locationId = QStringLiteral("L1");
    document.dispStatus = QStringLiteral("1");
    document.amount = Decimal(amount);
    document.refTransactionCode = std::move(reference);
    return document;
}

void storeReturnsDocument(LocalOrderRepository& repository, SaleDocument document) { repository.save(document); }

TEST(StoredReturnsTest, OnlyTheAccountsReturnsOfThatInvoiceWhateverTheReferencesCase) {
    // Declared before the database, so the database object is released before the directory is
    // removed.
    QTemporaryDir dir;
    auto database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("returns.sqlite")));
    // Two accounts share one database file, so the lookup itself has to keep them apart.
    LocalOrderRepository a1(*database, QStringLiteral("A1"));
    LocalOrderRepository a2(*database, QStringLiteral("A2"));
    const QString invoice = QStringLiteral("BL.261215.1.00007");
    storeReturnsDocument(a1, storedReturnsDocument(QStringLiteral("R1"), QStringLiteral("A1"), -30000, invoice));
    // Blanks on both sides and small letters: this must still match once trimmed and put in
    // capitals.
    storeReturnsDocument(a1, storedReturnsDocument(QStringLiteral("R2"), QStringLiteral("A1"), -15000,
                                  QStringLiteral("  bl.261215.1.00007 ")));
    storeReturnsDocument(a1, storedReturnsDocument(QStringLiteral("X1"), QStringLiteral("A1"), 15000, invoice));  // not a return
    storeReturnsDocument(a1, storedReturnsDocument(QStringLiteral("R3"), QStringLiteral("A1"), -5000,
                                  QStringLiteral("BL.261215.1.00008")));  // another invoice's
    // An ordinary sale without a reference, which neither the invoice search nor the blank one
    // below may bring up.
    storeReturnsDocument(a1, storedReturnsDocument(QStringLiteral("S1"), QStringLiteral("A1"), 90000, std::nullopt));
    storeReturnsDocument(a2, storedReturnsDocument(QStringLiteral("R4"), QStringLiteral("A2"), -30000, invoice));  // another account's

    QStringList found;
    // The searched reference has a blank and small letters too, so both sides of the comparison
    // must be brought to the same form.
    for (const SaleDocument& document : storedReturnsOf(*database, QStringLiteral("A1"), QStringLiteral(" bl.261215.1.00007")))
        found << document.id;
    // Sorted because the test does not depend on the order in which the rows are read.
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("R1"), QStringLiteral("R2")}));
    // A blank reference finds nothing, rather than matching documents that have none.
    EXPECT_TRUE(storedReturnsOf(*database, QStringLiteral("A1"), QStringLiteral("  ")).empty());

    // The lookup reads the index, not every payload.
    const auto plan = database->rawSelect(
        QStringLiteral("EXPLAIN QUERY PLAN SELECT payload FROM orders WHERE json_valid(payload) AND "
                       "upper(trim(json_extract(payload, '$.refTransactionCode'))) = ? AND account_id = ?"),
        {QStringLiteral("X"), QStringLiteral("A1")});
    QString detail;
    // SQLite describes each step of its plan in the detail column and names the index used there;
    // the bound values do not matter, since the query is not run.
    for (const auto& row : plan) detail += row.text(u"detail").value_or(QString()) + u'\n';
    // SQLite can use an index on an expression only if the query spells the same expression, so a
    // change to the trim, upper or JSON path on one side alone would lose it.
    EXPECT_TRUE(detail.contains(QStringLiteral("orders_return_reference"))) << detail.toStdString();

    // Bound as the lookup's local returns: one the server also knows counts once.
    ReturnLookupServices services;
    // Captures by reference, so it may be called only while this test's locals live.
    services.localReturns = [&] { return storedReturnsOf(*database, QStringLiteral("A1"), invoice); };
    SaleDocument sold = storedReturnsDocument(QStringLiteral("B7"), QStringLiteral("A1"), 90000, std::nullopt);
    sold.code = invoice;
    const std::vector<SaleDocument> server = {storedReturnsDocument(QStringLiteral("R1"), QStringLiteral("A1"), -30000, invoice)};
    const std::vector<SaleDocument> merged = mergePreviousReturns(server, services.localReturns());
    // The server knows R1, the terminal R1 and R2: 1 + 2 with the shared R1 counted once makes 2.
    EXPECT_EQ(merged.size(), 2u);
}

}  // namespace
}  // namespace vyk
