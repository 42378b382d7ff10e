/*
 * Puts handlers on a fake web service that act as an invoice server with a memory. POST and PUT
 * share one save routine, which numbers the request, asks for a fault, then finds or creates the
 * invoice under its origin code. Faults before storing return early; the others spoil only the
 * answer, so a client's retry meets an invoice that is already there.
 */
#include "support/fake_invoice_store.h"

#include <nlohmann/json.hpp>

#include "domain/json.h"
#include "support/fake_web_service.h"

namespace vyk::test {

struct FakeInvoiceStore::State {
    QHash<QString, Json> byCode;
    // Leads from the id given at creation back to the key of `byCode`, so a PUT by id finds its
    // invoice.
    QHash<QString, QString> codeById;
    int saves = 0;
    int creations = 0;
    int refreshes = 0;
    std::int64_t nextId = 1000;
};

namespace {

QString textOf(const Json& body, const char* key) {
    return json::textOr(json::member(body, key));
}

}  // namespace

FakeInvoiceStore::FakeInvoiceStore(FakeWebService& service, const QString& prefix) : _state(std::make_shared<State>()) {
    std::weak_ptr<State> weak = _state;
    const auto save = [this, weak](const RecordedRequest& request, const QString& remoteId) -> FakeReply {
        auto state = weak.lock();
        // The handlers live in the service and may outlast the store. The expired pointer is
        // noticed here, before any member is reached through `this`.
        if (!state) return FakeReply::empty(410);
        // Counted before the fault is chosen, so failed saves use up a number too.
        const int number = ++state->saves;
        const Fault fault = faults ? faults(number) : Fault::none;
        if (fault == Fault::serverError) return FakeReply::json(Json{{"success", false}, {"message", "busy"}}, 503);
        if (fault == Fault::unauthorized) return FakeReply::json(Json{{"code", "token_expired"}}, 401);
        const Json body = request.json();
        QString origin = textOf(body, "originInvoiceCode");
        if (origin.isEmpty()) origin = textOf(body, "invoiceCode");
        // A known id in the path outranks the codes in the body; an unknown one leaves the body's
        // code in force.
        if (!remoteId.isEmpty() && state->codeById.contains(remoteId)) origin = state->codeById.value(remoteId);
        if (origin.isEmpty()) return FakeReply::json(Json{{"success", false}, {"message", "error_invalid"}}, 400);
        auto stored = state->byCode.find(origin);
        // A repeat leaves the row as it was. Posting one code with amount 100 and then 200 answers
        // both with id 1001 and amount 100: two saves, one creation.
        if (stored == state->byCode.end()) {
            const QString id = QString::number(++state->nextId);
            Json row = Json::object();
            row["invoice_id"] = id.toStdString();
            row["invoice_code"] = textOf(body, "invoiceCode").toStdString();
            row["amount"] = json::member(body, "amount");
            stored = state->byCode.insert(origin, row);
            state->codeById.insert(id, origin);
            ++state->creations;
        }
        // Copied before the callback, which may run code that adds invoices and so invalidates the
        // iterator.
        const Json row = *stored;
        if (onStored) onStored(origin);
        switch (fault) {
            case Fault::stallAfterStore:
                return FakeReply::stall();
            case Fault::dropAfterStore:
                return FakeReply::drop();
            case Fault::malformedAfterStore:
                return FakeReply::jsonText(R"({"success":tr)");
            default:
                return FakeReply::json(Json{{"success", true}, {"data", row}});
        }
    };
    service.route("POST", prefix + QStringLiteral("invoice"),
                  [save](const RecordedRequest& request) { return save(request, QString()); });
    service.route("GET", prefix + QStringLiteral("ping"), [](const RecordedRequest&) {
        return FakeReply::json(Json{{"success", true}});
    });
    service.route("POST", prefix + QStringLiteral("auth/refresh"), [this, weak](const RecordedRequest&) {
        auto state = weak.lock();
        // A refused refresh uses up a number as well: if the first is refused, the second hands
        // out "token-2".
        const int number = state ? ++state->refreshes : 0;
        if (refreshes && !refreshes(number)) return FakeReply::json(Json{{"code", "token_invalid"}}, 401);
        return FakeReply::json(Json{{"token", "token-" + std::to_string(number)}});
    });
    const QString putPrefix = prefix + QStringLiteral("invoice/");
    // Routes match a whole path, so a PUT with an id in it can only be caught here. This takes the
    // place of the service's own fallback.
    service.fallback([save, putPrefix](const RecordedRequest& request) {
        if (request.method == "PUT" && request.path.startsWith(putPrefix))
            return save(request, request.path.mid(putPrefix.size()));
        return FakeReply::json(Json{{"success", false}, {"message", "not found"}}, 404);
    });
}

FakeInvoiceStore::~FakeInvoiceStore() = default;

int FakeInvoiceStore::size() const {
    return static_cast<int>(_state->byCode.size());
}
bool FakeInvoiceStore::holds(const QString& originCode) const {
    return _state->byCode.contains(originCode);
}
int FakeInvoiceStore::saves() const {
    return _state->saves;
}
int FakeInvoiceStore::creations() const {
    return _state->creations;
}

}  // namespace vyk::test
