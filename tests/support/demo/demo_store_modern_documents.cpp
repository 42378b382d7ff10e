// Orders and invoices of the demo store's intermediate JSON service: the
// legacy paths with the sale-document JSON form.
#include "data/remote/order_json_dto.h"
#include "support/demo/demo_older_documents.h"
#include "support/demo/demo_request.h"
#include "support/demo/demo_store.h"

namespace vyk::test {

using namespace demo;
using Kind = DemoOlderDocuments::Kind;

namespace {

// Encodes the document with the same DTO the save route decodes with, then adds the store's own
// id. The id is written last, so it replaces an `entityId` the DTO may have produced.
Json heldJson(const DemoOlderDocuments::Held& held) {
    Json object = OrderJsonDto::toJson(held.document);
    object["entityId"] = held.entityId;
    return object;
}

}  // namespace

// Every refusal to match returns nullopt, which lets `modernService` go on to its next group. The
// kind is taken from the segment after the store scope, so `orders/...` reaches the orders and
// `invoices/...` the invoices whatever action name follows.
std::optional<FakeReply> DemoStore::modernDocumentRoutes(const RecordedRequest& request, const QStringList& segments) {
    const auto scoped = storeScoped(segments);
    if (!scoped || scoped->isEmpty()) return std::nullopt;
    const QStringList& rest = *scoped;
    if (rest[0] != u"orders" && rest[0] != u"invoices") return std::nullopt;
    const Kind kind = rest[0] == u"orders" ? Kind::order : Kind::invoice;
    const bool post = request.method == "POST";

    if (post && rest.size() == 2 && (rest[1] == u"saveOrderEntityWithLog" || rest[1] == u"saveInvoiceEntityWithLog")) {
        SaleDocument document;
        try {
            document = OrderJsonDto::fromJson(request.json());
        } catch (const OrderJsonTypeError&) {
            return refuse(QStringLiteral("malformed_document"), 400);
        }
        // The document is stored in two forms, decoded and re-encoded by the DTO. The encoded text
        // therefore comes from the parsed document, not from the request's own bytes.
        const std::int64_t entityId = _older->save(kind, document, OrderJsonDto::encode(document));
        return FakeReply::json(Json{{"entityId", entityId}, {"message", ""}});
    }
    if (post && kind == Kind::invoice && rest.size() == 3 && rest[2] == u"delete") {
        // `resolve` hands back the held document itself, so setting the flag changes the store.
        // The entry is marked, not removed, and an unknown id is answered as a normal reply with
        // `success` false.
        auto* held = _older->resolve(kind, rest[1]);
        if (!held) return FakeReply::json(Json{{"success", false}, {"message", "error_delete_invoice_not_found"}});
        held->deleted = true;
        return FakeReply::json(Json{{"success", true}, {"entityId", held->entityId}});
    }
    if (request.method == "GET" && rest.size() == 1) {
        const QString code = request.queryItems().queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        const auto* held = _older->byCode(kind, code);
        // An unknown code is not an error status here: the reply is 200 with an empty body, so a
        // client has to test for empty content before parsing.
        return held ? FakeReply::json(heldJson(*held)) : FakeReply::text(QByteArray(), 200, "application/json");
    }
    if (request.method == "GET" && rest.size() == 2 && rest[1] == u"search") {
        const QUrlQuery query = request.queryItems();
        const auto value = [&](const char* name) {
            return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
        };
        // A date that is missing or does not parse becomes a default `DateTime` instead of failing
        // the search.
        const DateTime from = DateTime::tryParse(value("fromDate")).value_or(DateTime());
        const DateTime to = DateTime::tryParse(value("toDate")).value_or(DateTime());
        const DemoOlderDocuments::Filter filter{value("s"), value("u"), value("status"), value("customerId")};
        Json list = Json::array();
        for (const auto* held : _older->search(kind, from, to, filter)) list.push_back(heldJson(*held));
        return FakeReply::json(list);
    }
    return std::nullopt;
}

}  // namespace vyk::test
