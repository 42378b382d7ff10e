// Orders and invoices of the demo store's legacy XML service.
#include "data/remote/legacy/dto/invoice_xml_dto.h"
#include "data/remote/legacy/dto/order_xml_dto.h"
#include "data/remote/legacy/gzip_compat_io.h"
#include "data/remote/legacy/qj_xml.h"
#include "data/remote/order_json_dto.h"
#include "support/demo/demo_older_documents.h"
#include "support/demo/demo_request.h"
#include "support/demo/demo_store.h"

namespace vyk::test {

using namespace demo;
using Kind = DemoOlderDocuments::Kind;

namespace {

// Inflated bodies larger than this are refused.
constexpr qsizetype kMaxInflatedBody = 16 * 1024 * 1024;

FakeReply xmlReply(const QString& xml) {
    return FakeReply::text(xml.toUtf8(), 200, "application/xml; charset=utf-8");
}

FakeReply entityReply(std::int64_t entityId) {
    return xmlReply(QStringLiteral("<Result><EntityId>%1</EntityId></Result>").arg(entityId));
}

// The value goes in unescaped, so it must not contain XML special characters. The callers here
// pass 0 or -1.
FakeReply dataValueReply(const QString& value) {
    return xmlReply(QStringLiteral("<Result><DataValue>%1</DataValue></Result>").arg(value));
}

/// The document's XML with the server's EntityId as its first child.
QString heldXml(Kind kind, const DemoOlderDocuments::Held& held) {
    QString xml = kind == Kind::order ? OrderXmlDto::toXml(held.document) : InvoiceXmlDto::toXml(held.document);
    // The insertion point is just after the first closing bracket, which has to be the end of the
    // root's opening tag. An XML declaration written ahead of the root would move the EntityId
    // outside it.
    const qsizetype end = xml.indexOf(u'>') + 1;
    xml.insert(end, QStringLiteral("\n  <EntityId>%1</EntityId>").arg(held.entityId));
    return xml;
}

// Expects eight digits, year then month then day. Text that yields no valid local date falls back
// to a default DateTime, so a missing search bound does not fail the request.
DateTime dayStart(const QString& yyyymmdd) {
    return DateTime::local(yyyymmdd.left(4).toInt(), yyyymmdd.mid(4, 2).toInt(), yyyymmdd.mid(6, 2).toInt())
        .value_or(DateTime());
}

/// The body as the client meant it: inflated when sent with gzip.
std::optional<QString> bodyText(const RecordedRequest& request) {
    // Without a gzip header the bytes are read as UTF-8 directly. A gzip body that does not decode
    // within the limit gives nullopt, which the document routes answer with 400.
    if (request.header("Content-Encoding").trimmed().toLower() != "gzip") return QString::fromUtf8(request.body);
    const auto inflated = gzipDecode(request.body, kMaxInflatedBody);
    if (!inflated) return std::nullopt;
    return QString::fromUtf8(*inflated);
}

}  // namespace

// Serves the paths that storeScoped recognises and whose first remaining segment is orders or
// invoices. Anything else returns nullopt, so that another handler can try.
std::optional<FakeReply> DemoStore::legacyDocumentRoutes(const RecordedRequest& request, const QStringList& segments) {
    const auto scoped = storeScoped(segments);
    if (!scoped || scoped->isEmpty()) return std::nullopt;
    const QStringList& rest = *scoped;
    // Every segment other than orders reads as an invoice at this point; the next line is what
    // turns away the unrelated ones, so the two belong together.
    const Kind kind = rest[0] == u"orders" ? Kind::order : Kind::invoice;
    if (rest[0] != u"orders" && rest[0] != u"invoices") return std::nullopt;
    const bool post = request.method == "POST";

    // Folds three failures into nullopt: a body that cannot be inflated, XML that does not parse,
    // and a document without a root element. The callers can then answer 400 with one test, and
    // the parse exception does not leave the handler.
    const auto readDocument = [&]() -> std::optional<SaleDocument> {
        const auto text = bodyText(request);
        if (!text) return std::nullopt;
        try {
            const QjXmlNode document = QjXml::parse(*text);
            // The root belongs to the parsed document, so it may be used only while that document
            // is in scope.
            const QjXmlNode* root = document.firstElement();
            if (!root) return std::nullopt;
            return kind == Kind::order ? OrderXmlDto::fromXml(*root) : InvoiceXmlDto::fromXml(*root);
        } catch (const QjXmlParseError&) {
            return std::nullopt;
        }
    };

    // The kind follows the first path segment, not the name of the operation.
    if (post && rest.size() == 2 && (rest[1] == u"saveOrderEntityWithLog" || rest[1] == u"saveInvoiceEntityWithLog")) {
        const auto document = readDocument();
        if (!document) return FakeReply::text("malformed document", 400);
        // The store receives the document together with its JSON encoding. OrderJsonDto encodes
        // both kinds, invoices included. The EntityId sent back is the one that save returns.
        return entityReply(_older->save(kind, *document, OrderJsonDto::encode(*document)));
    }
    if (post && kind == Kind::order && rest.size() == 2 && rest[1] == u"deleteOrderWithLog") {
        const auto document = readDocument();
        if (!document) return FakeReply::text("malformed document", 400);
        // Deleting an order keeps it in the store and sets its status to 9. An order the store
        // cannot resolve answers -1, still with HTTP 200, so a client has to read the value and
        // not just the status code.
        auto* held = _older->resolve(kind, document->id);
        if (!held) return dataValueReply(QStringLiteral("-1"));
        held->document.dispStatus = QStringLiteral("9");
        return dataValueReply(QStringLiteral("0"));
    }
    if (post && kind == Kind::invoice && rest.size() == 3 && rest[2] == u"delete") {
        // An invoice the server does not have counts as deleted.
        if (auto* held = _older->resolve(kind, rest[1])) held->deleted = true;
        return dataValueReply(QStringLiteral("0"));
    }
    if (request.method == "GET" && rest.size() == 1) {
        const QString code = request.queryItems().queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        const auto* held = _older->byCode(kind, code);
        // An unknown code is an empty body with status 200, not a 404.
        return held ? xmlReply(heldXml(kind, *held)) : FakeReply::text(QByteArray(), 200, "application/xml");
    }
    if (request.method == "GET" && rest.size() == 2 && rest[1] == u"search") {
        const QUrlQuery query = request.queryItems();
        const auto value = [&](const char* name) {
            return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
        };
        const DateTime from = dayStart(value("fromDate"));
        // The last day is included in full: the start of toDate plus 86400 seconds, less one
        // microsecond, ends at 23:59:59.999999 on an ordinary day. Without this step a search from
        // a day to the same day would cover a single instant.
        const DateTime to = dayStart(value("toDate")).addSeconds(24 * 3600).addMicroseconds(-1);
        // The values are filled in by position, so their order must follow the fields of Filter.
        const DemoOlderDocuments::Filter filter{value("s"), value("u"), value("status"), value("customerId")};
        const QString root = kind == Kind::order ? QStringLiteral("Orders") : QStringLiteral("Invoices");
        QString xml = u'<' + root + u'>';
        // With no matches the loop adds nothing and the reply is an empty root element.
        for (const auto* held : _older->search(kind, from, to, filter)) xml += u'\n' + heldXml(kind, *held);
        xml += QStringLiteral("\n</") + root + u'>';
        return xmlReply(xml);
    }
    return std::nullopt;
}

}  // namespace vyk::test
