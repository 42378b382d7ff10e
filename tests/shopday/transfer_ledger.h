#pragma once

// The restaurant day's bank transfers: each a customer made (its intent and
// amount, with the terminal run that took it) and each invoice that claimed
// one. Every transfer is taken once: no intent claimed twice, an invoice
// claims the whole transfer and no more than its own amount, and a transfer
// no invoice claimed is one the waiter was told to handle by hand (its
// table's order open nowhere) or one of a bill a kill cut short. An invoice a
// transfer kept for its table paid part of claims the transfer for the rest
// beside it: the two make its bank part.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "domain/decimal.h"

namespace vyk::test {

class TransferLedger {
public:
    struct Transfer {
        Decimal amount;
        QString role;
        int run = 0;
        QString bill;  ///< the bill the terminal was playing ("s12"), whose end settles the transfer
    };
    struct Claim {
        Decimal amount;  ///< the invoice's
        Decimal cash;
        Decimal bank;
        Decimal change;
        QString role;
        int run = 0;
        QString invoice;  ///< the invoice's id on its terminal
    };

    /// "transfer <intent> <amount>"
    void told(const QString& role, int run, const QString& bill, const QString& intent, const QString& amount) {
        transfers[intent] = {parse(amount), role, run, bill};
    }
    /// "claim <intent> <invoice amount> <cash> <bank> <change> <invoice id>"
    void claimed(const QString& role, int run, const QStringList& words) {
        claims[words[1]].push_back(
            {parse(words[2]), parse(words[3]), parse(words[4]), parse(words[5]), role, run, words.value(6)});
    }

    /// What breaks the rule; `finished` tells whether a bill was played to
    /// its end (one cut short by a kill may lose a transfer being made).
    QStringList faults(const std::function<bool(const QString& bill)>& finished) const {
        QStringList found;
        // Each invoice's bank part and the transfers it claims.
        struct Claimed {
            Decimal bank;
            Decimal transfers;
            QStringList intents;
        };
        std::map<QString, Claimed> byInvoice;
        for (const auto& [intent, made] : claims) {
            if (made.size() > 1) found << QStringLiteral("transfer %1 claimed %2 times").arg(intent).arg(made.size());
            const auto transfer = transfers.find(intent);
            for (const Claim& claim : made) {
                if (transfer == transfers.end()) {
                    found << QStringLiteral("an invoice claimed %1, which no customer paid").arg(intent);
                } else {
                    Claimed& invoice = byInvoice[claim.role + QLatin1Char(' ') + QString::number(claim.run) +
                                                 QLatin1Char(' ') + claim.invoice];
                    invoice.bank = claim.bank;
                    invoice.transfers = invoice.transfers + transfer->second.amount;
                    invoice.intents << intent;
                }
                if (claim.cash - claim.change + claim.bank != claim.amount)
                    found << QStringLiteral("an invoice of %1 paid %2 in cash (less %3 change) and %4 by transfer %5")
                                 .arg(claim.amount.toString(), claim.cash.toString(), claim.change.toString(),
                                      claim.bank.toString(), intent);
            }
        }
        for (const auto& [invoice, claimed] : byInvoice) {
            if (claimed.bank != claimed.transfers)
                found << QStringLiteral("an invoice took %1 of the transfers %2 of %3")
                             .arg(claimed.bank.toString(), claimed.intents.join(QLatin1Char('+')),
                                  claimed.transfers.toString());
        }
        for (const auto& [intent, transfer] : transfers) {
            if (claims.count(intent) || gone.count(intent) || !finished(transfer.bill)) continue;
            found << QStringLiteral("the transfer %1 of %2 the %3 took was never claimed")
                         .arg(intent, transfer.amount.toString(), transfer.role);
        }
        return found;
    }

    /// Transfers claimed away from where they were made: on the other
    /// terminal, or after a new start of the same one.
    int keptElsewhere() const {
        int count = 0;
        for (const auto& [intent, made] : claims) {
            const auto transfer = transfers.find(intent);
            if (transfer == transfers.end()) continue;
            for (const Claim& claim : made)
                count += claim.role != transfer->second.role || claim.run != transfer->second.run ? 1 : 0;
        }
        return count;
    }

    std::map<QString, Transfer> transfers;
    std::map<QString, std::vector<Claim>> claims;
    std::set<QString> gone;  ///< told the waiter their table's order is open nowhere

private:
    static Decimal parse(const QString& text) { return Decimal::tryParse(text).value_or(Decimal(-1)); }
};

}  // namespace vyk::test
