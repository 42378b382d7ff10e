/*
 * Answers requests on orders and invoices from two lists of JSON rows kept in memory. The first
 * path segment picks the list and a set of key names, and with those names the same save and
 * search code serves both sorts of document. Bodies are turned into snake_case rows on the way in,
 * so later lookups use the stored names. Each accepted invoice change is also passed to the debt
 * and log callbacks, the old debt being taken back before the new one is added.
 */
#include "support/demo/demo_documents.h"

#include <algorithm>

#include "support/demo/demo_request.h"

namespace vyk::test::demo {

// The pointer goes into `rows` and holds only until the list grows or shrinks. An empty value
// finds nothing, because textOf gives empty text for a null member too and would match a row
// without an id.
Json* DemoDocuments::find(std::vector<Json>& rows, const char* key, const QString& value) {
    if (value.isEmpty()) return nullptr;
    for (Json& row : rows)
        if (textOf(json::member(row, key)) == value) return &row;
    return nullptr;
}

Json DemoDocuments::acceptance(const Kind& kind, const Json& row) {
    Json data = Json::object();
    for (const char* key : {kind.idKey, kind.codeKey, "amount", "quantity", "disp_status"})
        data[key] = json::member(row, key);
    return data;
}

// The loan amount goes out with its stored sign and `add` tells the direction: a stored -50 that
// is taken back reaches the callback as -50 with false.
void DemoDocuments::moveDebt(const Kind& kind, const Json& row, bool add) const {
    // Orders carry deposits, not debt: only invoices move it.
    if (!_debtMove || std::string(kind.idKey) != "invoice_id") return;
    const QString customer = textOf(json::member(row, "customer_id"));
    const Json& loan = json::member(row, "loan_amount");
    if (customer.isEmpty() || loan.is_null()) return;
    _debtMove(customer, loan, add);
}

// An empty `id` means a new document, any other id replaces the row that has it.
FakeReply DemoDocuments::save(std::vector<Json>& rows, const Kind& kind, const Json& body, const QString& id) {
    if (!body.is_object()) return refuse(QStringLiteral("error_invalid_body"), 400);
    Json row = snakeKeys(body);
    // Converting "invoiceFullname" gives invoice_fullname, so the value is also put under
    // invoice_full_name.
    if (row.contains("invoice_fullname")) row["invoice_full_name"] = row["invoice_fullname"];
    if (row.contains("order_fullname")) row["order_full_name"] = row["order_fullname"];
    if (!id.isEmpty()) {
        Json* stored = find(rows, kind.idKey, id);
        if (!stored) return refuse(QString::fromLatin1(kind.notFound), 404);
        // The id comes from the stored row, not from the body, so a change can't renumber a
        // document.
        row[kind.idKey] = (*stored)[kind.idKey];
        if (textOf(json::member(row, kind.codeKey)).isEmpty()) row[kind.codeKey] = (*stored)[kind.codeKey];
        // This has to run before the row is overwritten, while the old loan amount is still there.
        // Changing a loan from 100 to 70 takes back 100, then adds 70.
        moveDebt(kind, *stored, false);
        *stored = row;
        moveDebt(kind, *stored, true);
        if (_invoiceLog && std::string(kind.idKey) == "invoice_id") _invoiceLog(*stored);
        return ok(acceptance(kind, *stored));
    }
    // The same document sent again: the copy the server already holds. Two
    // documents that share an origin but carry different codes (two invoices
    // of one order from an older terminal) are two documents.
    const QString origin = textOf(json::member(body, kind.originKey));
    // The body has the origin in camelCase but the held rows in snake_case. Converting a one-key
    // object gives the stored name, such as origin_invoice_code.
    const std::string originKey = snakeKeys(Json{{kind.originKey, 0}}).begin().key();
    const QString code = textOf(json::member(row, kind.codeKey)).trimmed();
    Json* stored = nullptr;
    for (Json& held : rows) {
        // Without an origin code nothing can be matched, so such a document is stored as new each
        // time.
        if (origin.isEmpty() || textOf(json::member(held, originKey.c_str())) != origin) continue;
        const QString storedCode = textOf(json::member(held, kind.codeKey)).trimmed();
        // A code missing on either side counts as the same document; only two different codes keep
        // them apart.
        if (code.isEmpty() || storedCode.isEmpty() || storedCode == code) {
            stored = &held;
            break;
        }
    }
    if (stored) {
        // A repeat returns before the debt and log callbacks, so a sale sent twice counts once. A
        // repeated invoice is wrapped in "invoice", while a first save is answered flat.
        if (std::string(kind.idKey) == "invoice_id") return ok(Json{{"invoice", acceptance(kind, *stored)}});
        return ok(acceptance(kind, *stored));
    }
    row[kind.idKey] = json::integerOr(Json(_nextId().toStdString()), 0);
    // One counter serves both kinds and moves only when a code is missing: an invoice and then an
    // order without codes get HD000001 and DH000002.
    if (textOf(json::member(row, kind.codeKey)).trimmed().isEmpty())
        row[kind.codeKey] =
            QStringLiteral("%1%2").arg(kind.codePrefix).arg(++_serverCodes, 6, 10, QLatin1Char('0')).toStdString();
    rows.push_back(row);
    moveDebt(kind, rows.back(), true);
    if (_invoiceLog && std::string(kind.idKey) == "invoice_id") _invoiceLog(rows.back());
    return ok(acceptance(kind, rows.back()));
}

// An order stays in the list with its status set to "0", and cancelling it again is refused. An
// invoice is erased, so a second delete finds nothing.
FakeReply DemoDocuments::remove(std::vector<Json>& rows, const Kind& kind, const QString& id, bool isOrder) {
    auto it = std::find_if(rows.begin(), rows.end(),
                           [&](const Json& row) { return textOf(json::member(row, kind.idKey)) == id; });
    if (isOrder) {
        if (it == rows.end()) return refuse(QStringLiteral("order_not_found"));
        if ((*it)["disp_status"] == Json("0")) return refuse(QStringLiteral("order_status_invalid"));
        (*it)["disp_status"] = "0";
        return ok(Json{{"order_id", (*it)["order_id"]}});
    }
    if (it == rows.end()) return refuse(QStringLiteral("error_delete_invoice_not_found"), 404);
    // The debt is taken back first, since `it` is no longer valid after the erase.
    moveDebt(kind, *it, false);
    rows.erase(it);
    return ok(Json::object());
}

FakeReply DemoDocuments::search(const std::vector<Json>& rows, const Kind& kind, const Json& body) {
    const Json& params = json::member(body, "params");
    const Json& filter = json::member(params, "filter");
    const Json& range = json::member(filter, kind.dateKey);
    const QString from = textOf(json::member(range, "greaterEqual"));
    const QString to = textOf(json::member(range, "lessEqual"));
    const QString location = textOf(json::member(body, "locationId"));
    const QString text = textOf(json::member(params, "searchText")).toLower();
    std::vector<const Json*> found;
    for (const Json& row : rows) {
        const QString date = textOf(json::member(row, kind.dateKey));
        // Both bounds are inclusive and compared as text, which follows time only while the dates
        // share one format that sorts by year first.
        if (!from.isEmpty() && date < from) continue;
        if (!to.isEmpty() && date > to) continue;
        // An empty location or "0" searches all locations.
        if (!location.isEmpty() && location != u"0" && textOf(json::member(row, "location_id")) != location) continue;
        bool matches = true;
        for (auto it = filter.begin(); filter.is_object() && it != filter.end(); ++it) {
            // The date range was handled above, and a filter without "equal" doesn't narrow the
            // result.
            if (it.key() == kind.dateKey || !it.value().contains("equal")) continue;
            const bool byUser = it.key() == "user";
            const QString wanted = textOf(it.value()["equal"]);
            const QString stored = textOf(json::member(row, byUser ? std::string(kind.userKey) : it.key()));
            // The row may hold the seller's id while the filter gives the name, so the id is also
            // looked up and its name compared.
            const bool sellerNamed = byUser && _userNameOf && !stored.isEmpty() && _userNameOf(stored) == wanted;
            if (stored != wanted && !sellerNamed) matches = false;
        }
        if (!matches) continue;
        if (!text.isEmpty() && !textOf(json::member(row, kind.codeKey)).toLower().contains(text) &&
            !textOf(json::member(row, "customer_name")).toLower().contains(text))
            continue;
        found.push_back(&row);
    }
    // Newest first; rows with the same date keep the order they were saved in. Sorting comes
    // before paging so that pages follow on from each other.
    std::stable_sort(found.begin(), found.end(), [&](const Json* a, const Json* b) {
        return textOf(json::member(*a, kind.dateKey)) > textOf(json::member(*b, kind.dateKey));
    });
    return searchReply(found, params);
}

std::optional<FakeReply> DemoDocuments::handle(const RecordedRequest& request, const QStringList& segments) {
    static const Kind invoice{"invoice_id",
                              "invoice_code",
                              "originInvoiceCode",
                              "invoice_date",
                              "invoice_user",
                              "HD",
                              "error_update_invoice_not_found"};
    static const Kind order{
        "order_id", "order_code", "originOrderCode", "order_date", "order_user", "DH", "error_update_order_not_found"};
    if (segments.isEmpty() || (segments[0] != u"invoice" && segments[0] != u"order")) return std::nullopt;
    const bool isOrder = segments[0] == u"order";
    std::vector<Json>& rows = isOrder ? _orders : _invoices;
    const Kind& kind = isOrder ? order : invoice;
    const QByteArray& method = request.method;
    if (segments.size() == 1 && method == "POST") return save(rows, kind, request.json(), {});
    if (segments.size() == 2 && segments[1] == u"search" && method == "POST") return search(rows, kind, request.json());
    if (segments.size() == 2 && method == "PUT") return save(rows, kind, request.json(), segments[1]);
    if (segments.size() == 2 && method == "DELETE") return remove(rows, kind, segments[1], isOrder);
    // Cancelling by POST takes the same path as DELETE on an order.
    if (isOrder && segments.size() == 3 && segments[2] == u"cancel" && method == "POST")
        return remove(rows, kind, segments[1], true);
    return std::nullopt;
}

}  // namespace vyk::test::demo
