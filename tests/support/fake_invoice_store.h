#pragma once

// Invoices kept by a fake web service the way the server keeps them: one per
// "originInvoiceCode", a repeated POST answered with the stored copy. Faults
// can be injected per request, some of them after the invoice was stored.

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

#include "domain/json_fwd.h"

namespace vyk::test {

class FakeWebService;

class FakeInvoiceStore {
public:
    enum class Fault {
        none,
        serverError,          ///< 503 before storing
        unauthorized,         ///< 401 "token_expired" before storing
        stallAfterStore,      ///< stored, then never answered
        dropAfterStore,       ///< stored, then the connection closed
        malformedAfterStore,  ///< stored, then a reply that is not JSON
    };

    /// Routes "invoice", "invoice/<id>", "ping" and "auth/refresh" under `prefix`.
    explicit FakeInvoiceStore(FakeWebService& service, const QString& prefix = QStringLiteral("/api/"));
    ~FakeInvoiceStore();
    FakeInvoiceStore(const FakeInvoiceStore&) = delete;
    FakeInvoiceStore& operator=(const FakeInvoiceStore&) = delete;

    /// Chooses the fault of each save (numbered from 1); none by default.
    std::function<Fault(int saveNumber)> faults;
    /// Whether a token refresh succeeds (numbered from 1); yes by default.
    std::function<bool(int refreshNumber)> refreshes;
    /// Called after an invoice was stored by a request, before it is answered.
    std::function<void(const QString& originCode)> onStored;

    /// Stored invoices by origin code: the server's row.
    int size() const;
    bool holds(const QString& originCode) const;
    /// Saves received (POST and PUT), and how many stored a new invoice.
    int saves() const;
    int creations() const;

private:
    struct State;
    std::shared_ptr<State> _state;
};

}  // namespace vyk::test
