#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "domain/json.h"
#include "support/fake_web_service.h"

namespace vyk::test::demo {

/// The demo store's orders and invoices: saved from the current API's bodies,
/// kept as the server's rows, searched with the gateways' filters and paging.
/// A repeated POST of a known origin code gets the stored copy back.
class DemoDocuments {
public:
    using IdMaker = std::function<QString()>;

    explicit DemoDocuments(IdMaker nextId) : _nextId(std::move(nextId)) {}

    /// The reply for a request under "order" or "invoice"; none when the
    /// path is not one of them.
    std::optional<FakeReply> handle(const RecordedRequest& request, const QStringList& segments);

    const std::vector<Json>& invoices() const { return _invoices; }
    /// Told of every invoice accepted (new or changed), as stored.
    void setInvoiceLog(std::function<void(const Json& invoice)> log) { _invoiceLog = std::move(log); }
    const std::vector<Json>& orders() const { return _orders; }
    /// The user name of a user id ("" for none): a search's "user" filter
    /// names the seller, whom a sale records by id, so a row matches by either.
    void setUserNames(std::function<QString(const QString& userId)> nameOf) { _userNameOf = std::move(nameOf); }
    /// Told how each accepted, changed or deleted invoice moves a customer's
    /// debt: its loan amount (negative for a refund kept on the account)
    /// added, the stored one taken back first on a change or a delete.
    using DebtMove = std::function<void(const QString& customerId, const Json& loanAmount, bool add)>;
    void setDebtMove(DebtMove move) { _debtMove = std::move(move); }

private:
    struct Kind {
        const char* idKey;       // "invoice_id"
        const char* codeKey;     // "invoice_code"
        const char* originKey;   // "originInvoiceCode" in the body
        const char* dateKey;     // "invoice_date"
        const char* userKey;     // "invoice_user"
        const char* codePrefix;  // server codes: "HD", "DH"
        const char* notFound;    // the refusal of a PUT to an unknown id
    };

    FakeReply save(std::vector<Json>& rows, const Kind& kind, const Json& body, const QString& id);
    FakeReply remove(std::vector<Json>& rows, const Kind& kind, const QString& id, bool isOrder);
    FakeReply search(const std::vector<Json>& rows, const Kind& kind, const Json& body);
    static Json* find(std::vector<Json>& rows, const char* key, const QString& value);
    static Json acceptance(const Kind& kind, const Json& row);

    /// An invoice's loan amount added to (or taken from) its customer's debt.
    void moveDebt(const Kind& kind, const Json& row, bool add) const;

    IdMaker _nextId;
    DebtMove _debtMove;
    std::function<void(const Json&)> _invoiceLog;
    std::function<QString(const QString&)> _userNameOf;
    std::vector<Json> _orders;
    std::vector<Json> _invoices;
    int _serverCodes = 0;
};

}  // namespace vyk::test::demo
