#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "domain/date_time.h"
#include "domain/sale/sale_document.h"

namespace vyk::test::demo {

/// The orders and invoices of the demo store's legacy and intermediate
/// services (one server behind both), kept as documents with the server's
/// entity id. The wire forms live in the route files.
class DemoOlderDocuments {
public:
    enum class Kind { order, invoice };

    struct Held {
        SaleDocument document;
        std::int64_t entityId = 0;
        QByteArray fingerprint;  ///< what a resend must match to count as unchanged
        bool deleted = false;
    };

    struct Filter {
        QString search;
        QString user;
        QString status;
        QString customerId;
    };

    /// The entity id of a save, or the refusal: a known invoice id with other
    /// content -2 (an order is updated instead), a known code under a new id
    /// -1 for an order and -3 for an invoice. A resend unchanged gets the
    /// stored entity id back.
    std::int64_t save(Kind kind, const SaleDocument& document, const QByteArray& fingerprint);
    /// The live document with this code.
    const Held* byCode(Kind kind, const QString& code) const;
    /// The live document named by its code, its id or its entity id.
    Held* resolve(Kind kind, const QString& key);
    /// Live documents changed between `from` and `to` (both inclusive) that
    /// pass the filter, oldest first.
    std::vector<const Held*> search(Kind kind, const DateTime& from, const DateTime& to, const Filter& filter) const;

    const std::vector<Held>& all(Kind kind) const { return kind == Kind::order ? _orders : _invoices; }

private:
    std::vector<Held>& rows(Kind kind) { return kind == Kind::order ? _orders : _invoices; }

    std::vector<Held> _orders;
    std::vector<Held> _invoices;
    std::int64_t _lastEntityId = 7000;
};

}  // namespace vyk::test::demo
