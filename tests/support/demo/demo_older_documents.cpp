/*
 * Holds orders and invoices as documents and decides whether a save is a resend, a change, a new
 * entry or a refusal. A positive result is an entity id, drawn from one counter for both kinds,
 * and a negative one is a refusal. Entries marked deleted stay in the list: lookups and searches
 * pass over them, but a save still finds them by document id.
 */
#include "support/demo/demo_older_documents.h"

namespace vyk::test::demo {

std::int64_t DemoOlderDocuments::save(Kind kind, const SaleDocument& document, const QByteArray& fingerprint) {
    auto& list = rows(kind);
    for (Held& held : list) {
        if (held.document.id != document.id) continue;
        if (held.fingerprint == fingerprint) return held.entityId;
        if (kind == Kind::invoice) return -2;
        held.document = document;  // an order changes while it is open
        held.fingerprint = fingerprint;
        // Saving a deleted order with new content makes it live again.
        held.deleted = false;
        return held.entityId;
    }
    const QString code = document.code.value_or(QString());
    // Reached only for an id not held yet. Empty codes are not compared, so many documents may
    // lack one.
    if (!code.isEmpty() && byCode(kind, code)) return kind == Kind::order ? -1 : -3;
    // The counter starts at 7000, so the first document gets 7001.
    list.push_back(Held{document, ++_lastEntityId, fingerprint, false});
    return _lastEntityId;
}

const DemoOlderDocuments::Held* DemoOlderDocuments::byCode(Kind kind, const QString& code) const {
    for (const Held& held : all(kind)) {
        if (!held.deleted && held.document.code == code) return &held;
    }
    return nullptr;
}

DemoOlderDocuments::Held* DemoOlderDocuments::resolve(Kind kind, const QString& key) {
    for (Held& held : rows(kind)) {
        if (held.deleted) continue;
        // The first live entry that fits in any of the three ways wins, in the order of saving.
        if (held.document.code == key || held.document.id == key || QString::number(held.entityId) == key) return &held;
    }
    return nullptr;
}

std::vector<const DemoOlderDocuments::Held*> DemoOlderDocuments::search(Kind kind, const DateTime& from,
                                                                        const DateTime& to,
                                                                        const Filter& filter) const {
    std::vector<const Held*> found;
    for (const Held& held : all(kind)) {
        const SaleDocument& d = held.document;
        if (held.deleted) continue;
        // The update time counts first, then the invoice date, then a default DateTime when
        // neither is set.
        const DateTime when = d.updDttm.value_or(d.invoiceDate.value_or(DateTime()));
        if (when < from || when > to) continue;
        if (!filter.search.isEmpty() && !d.code.value_or(QString()).contains(filter.search, Qt::CaseInsensitive) &&
            !d.customerName.value_or(QString()).contains(filter.search, Qt::CaseInsensitive))
            continue;
        if (!filter.user.isEmpty() && d.updUser.value_or(QString()) != filter.user) continue;
        if (!filter.status.isEmpty() && d.dispStatus != filter.status) continue;
        if (!filter.customerId.isEmpty() && d.customerId != filter.customerId) continue;
        // These pointers hold until a later save adds to the list.
        found.push_back(&held);
    }
    return found;
}

}  // namespace vyk::test::demo
