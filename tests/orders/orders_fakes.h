/*
 * Runs the orders code against memory and a temporary database instead of a server. OrdersRig owns
 * the session, parameters, gateways and store, and its services() hands out closures that read
 * those members at call time, so a test can change a member between two loads. Those closures keep
 * the rig's address: it must stay in place and outlive what uses them. The gateways record a
 * search first and then run onSearch, which returns rows or throws. Stored documents pass through
 * the real repository and come back through the page source.
 */
#pragma once

// Scripted gateways, a gate that holds a call until opened, a log capture and
// a temporary store for the orders browser's and the lookup's tests.

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "application/orders/order_page_source.h"
#include "application/orders/orders_services.h"
#include "data/local/pos_database.h"
#include "data/repositories/local_order_pages.h"
#include "data/repositories/local_order_repository.h"
#include "data/sync/sync_wake.h"
#include "domain/gateway/invoice_gateway.h"
#include "domain/gateway/order_gateway.h"
#include "domain/log.h"
#include "l10n/app_localizations.h"

namespace vyk::orders_test {

/// Holds calls while closed; opening lets them all go on.
class CallGate {
public:
    void close() { _open = false; }
    // The flag is set before the pokes, so a call that wakes finds the loop condition in pass()
    // false and goes on.
    void open() {
        _open = true;
        for (auto* wake : _waiting) wake->poke();
    }
    int waiting() const { return static_cast<int>(_waiting.size()); }
    // The wake lives in this coroutine's frame and the gate keeps only its address, so the gate
    // must outlive the calls it holds. The loop checks the flag again after a wake: a poke while
    // the gate is closed leaves the call waiting.
    QCoro::Task<void> pass() {
        if (_open) co_return;
        SyncWake wake;
        _waiting.push_back(&wake);
        while (!_open) co_await wake;
        // Taken out before the frame ends, as the pointer would otherwise outlive its wake;
        // waiting() drops by one here.
        std::erase(_waiting, &wake);
    }

private:
    // Open from the start: a gate that was not closed holds nothing.
    bool _open = true;
    std::vector<SyncWake*> _waiting;
};

/// The transport failing as a refused connection does.
inline std::runtime_error serverDown() {
    return std::runtime_error("Connection refused");
}

class ScriptedInvoices final : public InvoiceGateway {
public:
    // A script that throws fails the search: the coroutine carries the exception to whoever awaits
    // it.
    std::function<std::vector<SaleDocument>(const InvoiceSearchFilter&)> onSearch =
        [](const InvoiceSearchFilter&) { return std::vector<SaleDocument>{}; };
    std::map<QString, SaleDocument> byCode;
    bool failByCode = false;
    std::vector<InvoiceSearchFilter> searches;
    std::vector<std::pair<DateTime, DateTime>> ranges;
    std::vector<QString> codeCalls;
    /// Each search passes the gate of its number (0 for the first) when set.
    std::map<int, CallGate*> gates;

    QCoro::Task<SaveResult> saveInvoiceWithLog(PosIdentity, SaleDocument) override { co_return SaveResult{}; }
    QCoro::Task<void> deleteInvoice(PosIdentity, QString) override { co_return; }
    // The code is recorded before the outcome is decided, so failed and unknown codes are counted
    // too. An unknown code is a normal answer without a document, unlike failByCode, which throws.
    QCoro::Task<std::optional<SaleDocument>> getInvoiceByCode(PosIdentity, QString code) override {
        codeCalls.push_back(code);
        if (failByCode) throw serverDown();
        const auto found = byCode.find(code);
        if (found == byCode.end()) co_return std::nullopt;
        // QCoro moves from a co_return expression: hand over a copy.
        SaleDocument copy = found->second;
        co_return copy;
    }
    // The filter comes by value, so it stays in the coroutine frame while a gate holds the search.
    QCoro::Task<std::vector<SaleDocument>> searchInvoices(PosIdentity, DateTime from, DateTime to,
                                                          InvoiceSearchFilter filter) override {
        // Taken before the push, so the first search is number 0. A held search is already in
        // searches and ranges.
        const int number = static_cast<int>(searches.size());
        searches.push_back(filter);
        ranges.emplace_back(from, to);
        // find() leaves the map as it is; operator[] would add a null gate for an unlisted number.
        if (const auto gate = gates.find(number); gate != gates.end()) co_await gate->second->pass();
        // Read only after the gate: a script replaced while the search is held answers that search
        // too.
        co_return onSearch(filter);
    }
};

// Records like ScriptedInvoices but has no gates and ignores the dates. A failing order search is
// scripted by an onSearch that throws.
class ScriptedOrders final : public OrderGateway {
public:
    std::function<std::vector<SaleDocument>(const OrderSearchFilter&)> onSearch =
        [](const OrderSearchFilter&) { return std::vector<SaleDocument>{}; };
    std::map<QString, SaleDocument> byCode;
    std::vector<OrderSearchFilter> searches;
    std::vector<QString> codeCalls;

    QCoro::Task<SaveResult> saveOrderWithLog(PosIdentity, SaleDocument) override { co_return SaveResult{}; }
    QCoro::Task<SaveResult> cancelOrder(PosIdentity, SaleDocument) override { co_return SaveResult{}; }
    QCoro::Task<std::optional<SaleDocument>> getOrderByCode(PosIdentity, QString code) override {
        codeCalls.push_back(code);
        const auto found = byCode.find(code);
        if (found == byCode.end()) co_return std::nullopt;
        // QCoro moves from a co_return expression: hand over a copy.
        SaleDocument copy = found->second;
        co_return copy;
    }
    QCoro::Task<std::vector<SaleDocument>> searchOrders(PosIdentity, DateTime, DateTime,
                                                        OrderSearchFilter filter) override {
        searches.push_back(filter);
        co_return onSearch(filter);
    }
};

/// Records every log line while it lives.
class OrdersLogCapture {
public:
    // The lines are shared by all captures and emptied here, so they can still be read after a
    // capture ends. Use one at a time: the destructor sets no sink rather than the previous one.
    OrdersLogCapture() {
        lines().clear();
        log::setSink(&capture);
    }
    ~OrdersLogCapture() { log::setSink(nullptr); }
    static std::vector<QString>& lines() {
        static std::vector<QString> all;
        return all;
    }
    static QString joined() {
        QString text;
        for (const QString& line : lines()) text += line + u'\n';
        return text;
    }

private:
    // Drops the level and joins the rest with spaces: tag "orders", message "failed" and no error
    // give "orders failed " with a space at the end.
    static void capture(log::Level, const QString& tag, const QString& message, const QString& error) {
        lines().push_back(tag + u' ' + message + u' ' + error);
    }
};

// The session, the documents and the local store share these ids; a document with another account
// or store would fall outside what the tests look up.
inline constexpr const char* kAccount = "acc-1";
inline constexpr const char* kStore = "loc-1";

inline Session ordersSession(QString userType = QStringLiteral("1")) {
    Session session;
    session.accountId = QString::fromLatin1(kAccount);
    session.accountNo = QStringLiteral("100");
    session.locationId = QString::fromLatin1(kStore);
    session.locationName = QStringLiteral("Tạp hóa Minh Anh");
    session.userId = QStringLiteral("u-thungan");
    session.username = QStringLiteral("thungan");
    session.fullName = QStringLiteral("Thu Ngân");
    session.userType = std::move(userType);
    return session;
}

/// A document of the test store at a local time ("2026-12-15T10:00:00").
inline SaleDocument ordersDocument(QString id, std::optional<QString> code, const char* at,
                                   QString customer = QString()) {
    SaleDocument document;
    document.id = std::move(id);
    document.code = std::move(code);
    document.accountId = QString::fromLatin1(kAccount);
    document.accountNo = QStringLiteral("100");
    document.locationId = QString::fromLatin1(kStore);
    // With a null time updDttm stays unset, for callers that fill it themselves.
    if (at) document.updDttm = DateTime::tryParse(QString::fromLatin1(at));
    if (!customer.isEmpty()) document.customerName = customer;
    document.amount = Decimal(100000);
    return document;
}

/// A temporary database with the repository that stores documents in it.
struct OrdersStore {
    // Declared first because the database path needs it. Members are destroyed in reverse order,
    // so the folder goes after the store's own handles on the database.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("vyk_pos.sqlite")));
    LocalOrderRepository repository{*database, QString::fromLatin1(kAccount)};
    std::shared_ptr<LocalOrderPages> pages =
        std::make_shared<LocalOrderPages>(*database, QString::fromLatin1(kAccount));
    // The filters passed to source(), in call order, for tests to check.
    std::vector<LocalOrderFilter> filters;

    void store(SaleDocument document) { repository.save(document); }
    std::vector<QString> codesOf(const LocalOrderFilter& filter) {
        std::vector<QString> codes;
        for (const SaleDocument& document : pages->documents(pages->matchingIds(filter)))
            codes.push_back(document.code.value_or(QStringLiteral("<") + document.id + u'>'));
        return codes;
    }
    // The ids are matched when the source is asked for, so a document stored later is not in a
    // source already handed out.
    std::function<QCoro::Task<std::shared_ptr<OrderPageSource>>(LocalOrderFilter)> source() {
        return [this](LocalOrderFilter filter) -> QCoro::Task<std::shared_ptr<OrderPageSource>> {
            filters.push_back(filter);
            co_return localOrderPageSource(pages, pages->matchingIds(filter));
        };
    }
};

/// Services over the fakes: a session (none when `signedIn` is off), the
/// parameters given and a fixed clock (15 December 2026, 15:00 local).
struct OrdersRig {
    std::optional<Session> session = ordersSession();
    SystemParams params{};
    std::optional<CounterPermissionSet> counterPermissions{};
    std::optional<CounterOperator> counterOperator{};
    std::shared_ptr<ScriptedInvoices> invoices = std::make_shared<ScriptedInvoices>();
    std::shared_ptr<ScriptedOrders> orders = std::make_shared<ScriptedOrders>();
    OrdersStore store;

    OrdersServices services() {
        OrdersServices services;
        services.session = [this] { return session; };
        services.params = [this]() -> QCoro::Task<SystemParams> {
            // co_return would move from the member and could leave the rig's parameters empty for
            // the next call.
            SystemParams copy = params;
            co_return copy;
        };
        services.counterPermissions = [this] { return counterPermissions; };
        services.counterOperator = [this] { return counterOperator; };
        services.invoices = [this] { return invoices; };
        services.orders = [this] { return orders; };
        services.localPages = store.source();
        services.clock = [] { return *DateTime::tryParse(QStringLiteral("2026-12-15T15:00:00")); };
        // Fixed to English; a test that runs in several languages replaces this entry after
        // calling services().
        services.texts = []() -> const AppLocalizations& { return lookupAppLocalizations(AppLanguage::En); };
        return services;
    }
};

}  // namespace vyk::orders_test
