/*
 * Works out what of an invoice can still be returned. Earlier returns are collected from local
 * storage and from a time-limited server search, filtered by the invoice code they refer to, and
 * merged so that one known to both sides counts once. The remaining quantity per line is computed
 * from that list, and a blocked invoice or inactive customer ends in a message instead of a
 * source. A failed search only narrows the list to the local returns.
 */
#include "application/pay/return_sources.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <exception>
#include <limits>
#include <memory>

#include "application/orders/latest_per_code.h"
#include "application/sale/return_invoice.h"
#include "application/sale/sale_screen_host.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "hardware/printer/async_bounds.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

// A missing and a blank code both give "", and " hd01 " gives "HD01", so codes match whatever
// their case or outer spaces.
QString returnLookupKey(const std::optional<QString>& code) {
    return code ? code->trimmed().toUpper() : QString();
}

// A return is a document with a negative amount that refers to the invoice. The key must not be
// empty, or negative documents without a reference would match; previousReturnsOf leaves early in
// that case.
bool isReturnOfKey(const SaleDocument& document, const QString& key) {
    return document.amount < Decimal() && returnLookupKey(document.refTransactionCode) == key;
}

/// The first day the server is searched from: the invoice's day, else five
/// years back.
DateTime returnSearchStart(const SaleDocument& invoice, const DateTime& now) {
    const std::optional<DateTime> day = invoice.invoiceDate ? invoice.invoiceDate : invoice.updDttm;
    QDateTime start;
    if (day) {
        // Midnight at the start of the local day, so an invoice made at 14:30 is searched from
        // 00:00 and returns made the same day are covered.
        start = QDateTime(day->toLocal().toQDateTime().date(), QTime(0, 0));
    } else {
        // The fallback lands on 1 January, so in June the window is nearly five and a half years
        // long.
        start = QDateTime(QDate(now.toLocal().toQDateTime().date().year() - 5, 1, 1), QTime(0, 0));
    }
    return DateTime::fromQDateTime(start);
}

}  // namespace

QString inactiveCustomerText() {
    return pickText(QStringLiteral("Khách hàng này đã không hoạt động. Không thể thực hiện thao tác."),
                    QStringLiteral("The customer is not available. Cannot command the action."),
                    QStringLiteral("Le client est inactive. L'action est donc impossible."));
}

std::vector<SaleDocument> mergePreviousReturns(const std::vector<SaleDocument>& server,
                                               const std::vector<SaleDocument>& local) {
    std::vector<SaleDocument> merged = server;
    QSet<QString> serverIds;
    QSet<QString> serverCodes;
    for (const SaleDocument& document : server) {
        serverIds.insert(document.id);
        if (document.code) serverCodes.insert(document.code->toUpper());
    }
    for (const SaleDocument& document : local) {
        // An uploaded document is compared by its server id: a local "L7" with remoteId "S3" is
        // dropped when the server list holds "S3".
        const QString id = document.remoteId.value_or(document.id);
        const QString code = document.code ? document.code->toUpper() : QString();
        if (serverIds.contains(id)) continue;
        // Returns without a code must not match one another by an empty code, so they are judged
        // by id alone.
        if (!code.isEmpty() && serverCodes.contains(code)) continue;
        merged.push_back(document);
    }
    return merged;
}

QCoro::Task<std::vector<SaleDocument>> previousReturnsOf(ReturnLookupServices services, SaleDocument invoice) {
    const QString key = returnLookupKey(invoice.code);
    if (key.isEmpty()) co_return std::vector<SaleDocument>();
    std::vector<SaleDocument> local;
    if (services.localReturns) {
        for (SaleDocument& document : services.localReturns()) {
            if (isReturnOfKey(document, key)) local.push_back(std::move(document));
        }
    }
    local = latestPerCode(std::move(local));
    if (!services.searchServer) co_return local;

    const DateTime now = services.now ? services.now() : DateTime::now();
    const DateTime from = returnSearchStart(invoice, now);
    const DateTime to = DateTime::fromQDateTime(QDateTime(now.toLocal().toQDateTime().date(), QTime(23, 59, 59)));
    // The search may finish after the wait has given up. Sharing the vector gives a late answer
    // somewhere valid to write once this coroutine's frame is gone.
    auto found = std::make_shared<std::vector<SaleDocument>>();
    // Everything is passed as a parameter and nothing captured: a coroutine lambda's captures live
    // in the closure, whereas its parameters are kept in the coroutine frame.
    auto search = [](std::function<QCoro::Task<std::vector<SaleDocument>>(DateTime, DateTime, QString)> ask,
                     DateTime start, DateTime end, QString code,
                     std::shared_ptr<std::vector<SaleDocument>> into) -> QCoro::Task<> {
        *into = co_await ask(start, end, code);
    };
    QString failure;
    try {
        const bool answered = co_await finishesWithin(
            search(services.searchServer, from, to, invoice.code->trimmed(), found), services.serverWait);
        if (!answered) failure = QStringLiteral("no answer within %1 ms").arg(services.serverWait.count());
    } catch (const std::exception& error) {
        failure = describeError(error);
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    // A null string means the search answered. With the default wait, a time-out reads "no answer
    // within 15000 ms".
    if (!failure.isNull()) {
        log::warn(log::tag::sale, QStringLiteral("previous returns lookup failed"), failure);
        co_return local;
    }
    std::vector<SaleDocument> server;
    for (const SaleDocument& document : *found) {
        // The search goes by code and may bring back the invoice itself or other sales, so its
        // results pass the same test as the local ones.
        if (isReturnOfKey(document, key)) server.push_back(document);
    }
    co_return mergePreviousReturns(server, local);
}

QCoro::Task<std::optional<ReturnSource>> returnSourceOf(ReturnLookupServices services, SaleScreenHost& host,
                                                        SaleDocument invoice) {
    // Taken before the wait, because the screen can close during it. The host reference may be
    // used again only after the mounted check below.
    const auto life = host.lifeToken();
    const std::vector<SaleDocument> earlier = co_await previousReturnsOf(services, invoice);
    if (!isHostMounted(life, host)) co_return std::nullopt;
    std::vector<Decimal> returnable = returnableQuantities(invoice, earlier);
    const std::optional<ReturnBlock> block = returnBlockOf(invoice, returnable);
    if (block) {
        host.showSnackBar(returnBlockText(*block, invoice));
        co_return std::nullopt;
    }
    bool inactive = false;
    const QString customerId = invoice.customerId.trimmed();
    if (!customerId.isEmpty() && services.customerInactive) {
        try {
            // A lookup that throws a standard exception leaves inactive false, so the return goes
            // ahead.
            inactive = services.customerInactive(customerId);
        } catch (const std::exception& error) {
            log::warn(log::tag::sale, QStringLiteral("customer status lookup failed"), describeError(error));
        }
    }
    if (inactive) {
        host.showSnackBar(inactiveCustomerText());
        co_return std::nullopt;
    }
    co_return ReturnSource{std::move(invoice), std::move(returnable)};
}

}  // namespace vyk
