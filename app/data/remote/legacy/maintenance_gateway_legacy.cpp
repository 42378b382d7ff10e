/*
 * Writes areas, tables, favourite lists and invoice templates to the legacy service as XML and
 * reads lists of the last two back. A save checks that the server is reachable, takes one
 * timestamp, builds a Document and hands it to _postXml, which accepts the reply only if it
 * carries a number above zero. A delete makes the same check, then lets _delete judge the HTTP
 * status alone. The reads skip the check, fetch through _getText and walk the children of the
 * reply's root element. Each request coroutine holds its own shared pointer to the client while it
 * waits.
 */
#include "data/remote/legacy/maintenance_gateway_legacy.h"

#include <vector>

#include "data/remote/http_client.h"
#include "data/remote/legacy/master_data_gateway_legacy.h"
#include "data/remote/legacy/qj_xml.h"
#include "data/remote/maintenance_texts.h"
#include "data/remote/path_segment.h"
#include "domain/errors/maintenance_exception.h"
#include "domain/exception_text.h"
#include "domain/gateway/util_gateway.h"
#include "domain/log.h"
#include "l10n/app_localizations.h"

namespace vyk {

using maintenance_texts::Entity;

namespace {

QString esc(const QString& value) {
    QString escaped = value;
    // The ampersand must go first: replaced last, it would also hit the entities made below and
    // turn "<" into "&amp;lt;". Quotes stay as they are because the values are written as element
    // content, not as attributes.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return escaped;
}

// An absent id is sent as "0". An id that is present but empty is passed on as an empty text, so
// callers must use nullopt to mean "no id".
QString idOrZero(const std::optional<QString>& id) {
    return id ? *id : QStringLiteral("0");
}

}  // namespace

/// A document written by hand: elements in order, no declaration, no breaks.
struct MaintenanceGatewayLegacy::Document {
    // Grows by appending alone. Nothing checks that elements nest, so each open() needs its
    // close() with the same name, in reverse order.
    QString xml;

    Document& el(const char* name, const QString& value) {
        // Only the value is escaped, the name is written as given, so names must be valid element
        // names. el("AreaName", "A&B") appends <AreaName>A&amp;B</AreaName>.
        xml += u'<' + QLatin1String(name) + u'>' + esc(value) + QStringLiteral("</") + QLatin1String(name) + u'>';
        return *this;
    }
    Document& cdata(const char* name, const QString& value) {
        // The value must not go through esc() as well: entities are not decoded inside CDATA, so a
        // "<" would reach the reader as the literal text "&lt;".
        xml += u'<' + QLatin1String(name) + u'>' + _cdata(value) + QStringLiteral("</") + QLatin1String(name) + u'>';
        return *this;
    }
    Document& open(const char* name) {
        xml += u'<' + QLatin1String(name) + u'>';
        return *this;
    }
    Document& close(const char* name) {
        xml += QStringLiteral("</") + QLatin1String(name) + u'>';
        return *this;
    }
    /// AccountId … UpdDttm, the tail every document shares.
    Document& owner(const PosIdentity& identity, const QString& userName, const QString& now) {
        // One name fills RegUser and UpdUser, and one stamp fills RegDttm and UpdDttm, for a
        // changed record just as for a new one.
        return el("AccountId", identity.accountId)
            .el("AccountNo", identity.accountNo)
            .el("LocationId", identity.locationId)
            .el("RegUser", userName)
            .el("UpdUser", userName)
            .el("RegDttm", now)
            .el("UpdDttm", now);
    }
};

// The texts are kept by reference, so the AppLocalizations object must outlive the gateway. The
// clock may be left empty; _nowIso then falls back to the system time, while a given clock makes
// the stamps predictable.
MaintenanceGatewayLegacy::MaintenanceGatewayLegacy(std::shared_ptr<HttpClient> client,
                                                   std::shared_ptr<UtilGateway> util, const AppLocalizations& texts,
                                                   Clock clock)
    : _client(std::move(client)), _util(std::move(util)), _texts(texts), _clock(std::move(clock)) {}

// Gives local time to the second with no zone offset, for example 2024-03-05T07:09:00. The reader
// therefore has to know the zone of the device.
QString MaintenanceGatewayLegacy::_nowIso() const {
    const DateTime now = (_clock ? _clock() : DateTime::now()).toLocal();
    const DateTime::Fields f = now.fields();
    // Pads to two digits with zeros, so 7 becomes "07"; without it the stamp would lose its fixed
    // width.
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return QString::number(f.year) + u'-' + two(f.month) + u'-' + two(f.day) + u'T' + two(f.hour) + u':' +
           two(f.minute) + u':' + two(f.second);
}

QCoro::Task<void> MaintenanceGatewayLegacy::_requireOnline() {
    // This copy lives in the coroutine frame and keeps the util gateway alive until the await has
    // finished.
    auto util = _util;
    co_await maintenance_texts::requireOnline(util, _texts);
}

// Returns the number in the save reply as text; each other outcome ends in an exception whose
// message names the entity through `word`. The parameters are taken by value because the coroutine
// still needs them after it suspends, when references to the caller's temporaries could dangle.
QCoro::Task<QString> MaintenanceGatewayLegacy::_postXml(QString path, QString document, QString word) {
    HttpRequest request;
    request.method = "POST";
    request.path = path;
    request.body = HttpBody::text(document, "text/xml");
    request.headers.set("Accept", "application/xml");
    request.headers.set("Accept-Encoding", "identity");
    request.replyType = HttpReplyType::bytes;
    auto client = _client;
    const HttpOutcome outcome = co_await client->sendCatching(std::move(request));
    if (outcome.failure) {
        // Without a reply there is no status code to quote, so this case gets its own message and
        // must be tested before statusCode() is used.
        if (!outcome.failure->hasReply())
            throw MaintenanceException(maintenance_texts::saveConnectionLost(_texts, word));
        throw MaintenanceException(maintenance_texts::saveHttp(_texts, word, outcome.failure->statusCode()));
    }
    const HttpResponse& response = *outcome.response;
    // Tested before the body is read, so that a number inside an error page cannot pass for the
    // result of a save.
    if (!response.isSuccess())
        throw MaintenanceException(maintenance_texts::saveHttp(_texts, word, response.statusCode));
    // Bytes were requested and are decoded here as UTF-8; a response that holds its data in
    // another form goes through bodyText() instead.
    const QString text =
        response.dataKind == HttpResponse::DataKind::bytes ? QString::fromUtf8(response.bytes) : response.bodyText();
    const std::optional<Decimal> value = _parseDataValue(text);
    // A success status is not enough. A reply of 42 is returned as its text, while 0 or a negative
    // number is a refusal that quotes the number, and a blank or unreadable reply is a refusal
    // that quotes the emptyCode text.
    if (value && *value > Decimal(0)) co_return value->toString();
    throw MaintenanceException(
        maintenance_texts::saveRefused(_texts, word, value ? value->toString() : maintenance_texts::emptyCode(_texts)));
}

// Unlike _postXml this does not look at the reply body: a success status is the whole proof that
// the delete worked.
QCoro::Task<void> MaintenanceGatewayLegacy::_delete(QString path, QString word) {
    HttpRequest request;
    request.method = "DELETE";
    request.path = path;
    request.headers.set("Accept", "application/xml");
    request.headers.set("Accept-Encoding", "identity");
    request.replyType = HttpReplyType::text;
    auto client = _client;
    const HttpOutcome outcome = co_await client->sendCatching(std::move(request));
    if (outcome.failure) {
        if (!outcome.failure->hasReply())
            throw MaintenanceException(maintenance_texts::deleteConnectionLost(_texts, word));
        throw MaintenanceException(maintenance_texts::deleteHttp(_texts, word, outcome.failure->statusCode()));
    }
    if (!outcome.response->isSuccess())
        throw MaintenanceException(maintenance_texts::deleteHttp(_texts, word, outcome.response->statusCode));
}

// Uses send() rather than sendCatching(), and nothing here converts errors: whatever send() throws
// reaches the callers of getFavourites and getInvoiceTemplates as it is, not as a
// MaintenanceException.
QCoro::Task<QString> MaintenanceGatewayLegacy::_getText(QString path) {
    HttpRequest request;
    request.method = "GET";
    request.path = path;
    request.replyType = HttpReplyType::text;
    auto client = _client;
    const HttpResponse response = co_await client->send(std::move(request));
    co_return response.bodyText();
}

QCoro::Task<QString> MaintenanceGatewayLegacy::saveArea(PosIdentity identity, QString areaName, QString userName,
                                                        AreaSaveOptions options) {
    // Comes first so that a failed check throws before anything is posted; the other saves and the
    // deletes keep the same order.
    co_await _requireOnline();
    // Read once per save, so all stamps in one document are equal.
    const QString now = _nowIso();
    Document doc;
    // The chain order is the element order in the document. Apart from the id, the name and the
    // owner tail the values are constants, so saving an existing area sends these constants for it
    // too.
    doc.open("Area")
        .el("AreaId", idOrZero(options.areaId))
        .el("AreaTypeId", QStringLiteral("0"))
        .el("ParentId", QStringLiteral("0"))
        .el("LevelDepth", QStringLiteral("0"))
        .el("AreaName", areaName)
        .el("Capacity", QStringLiteral("0"))
        .el("Position", QStringLiteral("0"))
        .el("ServicePrice", QStringLiteral("0"))
        .el("DispStatus", QStringLiteral("1"))
        .el("IsDefault", QStringLiteral("0"))
        .el("LangId", QStringLiteral("0"))
        .owner(identity, userName, now)
        .close("Area");
    const QString path = legacyStorePrefix(identity) + QStringLiteral("/areas/save");
    co_return co_await _postXml(path, doc.xml, maintenance_texts::word(_texts, Entity::area));
}

QCoro::Task<QString> MaintenanceGatewayLegacy::saveTable(PosIdentity identity, QString areaId, std::int64_t capacity,
                                                         QString tableName, QString userName,
                                                         TableSaveOptions options) {
    co_await _requireOnline();
    const QString now = _nowIso();
    Document doc;
    // Here the capacity comes from the caller, unlike in saveArea, and is written as a plain
    // decimal number without grouping. The position and price elements are constants, also when an
    // existing table is saved.
    doc.open("Tables")
        .el("SerialVersionUID", QStringLiteral("0"))
        .el("TableId", idOrZero(options.tableId))
        .el("AreaId", areaId)
        .el("TableTypeId", QStringLiteral("0"))
        .el("TableName", tableName)
        .el("Capacity", QString::number(capacity))
        .el("Position", QStringLiteral("0"))
        .el("TopPosition", QStringLiteral("0"))
        .el("LeftPosition", QStringLiteral("0"))
        .el("ServicePrice", QStringLiteral("0"))
        .el("DispStatus", QStringLiteral("1"))
        .el("IsDefault", QStringLiteral("0"))
        .owner(identity, userName, now)
        .close("Tables");
    const QString path = legacyStorePrefix(identity) + QStringLiteral("/tables/save");
    co_return co_await _postXml(path, doc.xml, maintenance_texts::word(_texts, Entity::table));
}

QCoro::Task<QString> MaintenanceGatewayLegacy::saveFavourite(PosIdentity identity, std::optional<QString> groupId,
                                                             QString groupName, QStringList productIds,
                                                             QString userName, FavouriteSaveOptions) {
    co_await _requireOnline();
    const QString now = _nowIso();
    // Shared by the list and its items so that both name the same list. For a new list the items
    // therefore carry "0" as well, since the real id is not known before the reply arrives.
    const QString listId = idOrZero(groupId);
    Document doc;
    doc.open("Favourite")
        .el("FavouriteId", listId)
        .el("ParentId", QStringLiteral("0"))
        .el("LevelDepth", QStringLiteral("0"))
        .el("FavouriteName", groupName)
        .el("FavouriteType", QStringLiteral("1"))
        .el("Position", QStringLiteral("0"))
        .el("DispStatus", QStringLiteral("1"))
        .el("IsDefault", QStringLiteral("0"))
        .el("LangId", QStringLiteral("0"))
        .owner(identity, userName, now)
        .open("Items");
    // The items are written in the order given, and the index becomes the position: products "7"
    // and "9" get 0 and 1. Duplicates are not removed, and an empty list still produces an empty
    // Items element.
    for (qsizetype index = 0; index < productIds.size(); ++index) {
        doc.open("FavouriteItem")
            .el("FavouriteItemId", QStringLiteral("0"))
            .el("FavouriteId", listId)
            .el("ItemId", productIds.at(index))
            .el("ItemType", QStringLiteral("1"))
            .el("Position", QString::number(index))
            .owner(identity, userName, now)
            .close("FavouriteItem");
    }
    // Items was left open by the chain above the loop and has to be closed before Favourite.
    doc.close("Items").close("Favourite");
    const QString path = legacyStorePrefix(identity) + QStringLiteral("/favourites/save");
    co_return co_await _postXml(path, doc.xml, maintenance_texts::word(_texts, Entity::favouriteList));
}

QCoro::Task<QString> MaintenanceGatewayLegacy::saveInvoiceTemplate(PosIdentity identity, QString templateDocument,
                                                                   std::optional<QString> templateId,
                                                                   QString templateName, QString templateType,
                                                                   QString userName) {
    co_await _requireOnline();
    const QString now = _nowIso();
    Document doc;
    // The template body goes in as CDATA so that its own markup travels unescaped, while the name
    // and type are ordinary escaped text.
    doc.open("InvoiceTemplate")
        .el("TemplateId", idOrZero(templateId))
        .el("TemplateName", templateName)
        .el("TemplateType", templateType)
        .cdata("Template", templateDocument)
        .el("DispStatus", QStringLiteral("1"))
        .el("IsDefault", QStringLiteral("0"))
        .owner(identity, userName, now)
        .close("InvoiceTemplate");
    const QString path = legacyStorePrefix(identity) + QStringLiteral("/invoiceTemplates/save");
    co_return co_await _postXml(path, doc.xml, maintenance_texts::word(_texts, Entity::invoiceTemplate));
}

// The outcome is reported by exception alone: returning normally means that the reachability check
// passed and the service answered with a success status.
QCoro::Task<void> MaintenanceGatewayLegacy::deleteArea(PosIdentity identity, QString areaId) {
    co_await _requireOnline();
    const QString path = legacyStorePrefix(identity) + QStringLiteral("/areas/") + pathSegment(areaId) + "/delete";
    co_await _delete(path, maintenance_texts::word(_texts, Entity::area));
}

QCoro::Task<void> MaintenanceGatewayLegacy::deleteTable(PosIdentity identity, QString tableId) {
    co_await _requireOnline();
    const QString path = legacyStorePrefix(identity) + QStringLiteral("/tables/") + pathSegment(tableId) + "/delete";
    co_await _delete(path, maintenance_texts::word(_texts, Entity::table));
}

QCoro::Task<void> MaintenanceGatewayLegacy::deleteFavourite(PosIdentity identity, QString groupId) {
    co_await _requireOnline();
    const QString path =
        legacyStorePrefix(identity) + QStringLiteral("/favourites/") + pathSegment(groupId) + "/delete";
    co_await _delete(path, maintenance_texts::word(_texts, Entity::favouriteList));
}

QCoro::Task<std::vector<FavouriteGroup>> MaintenanceGatewayLegacy::getFavourites(PosIdentity identity) {
    const QString reply = (co_await _getText(legacyStorePrefix(identity) + QStringLiteral("/favourites"))).trimmed();
    std::vector<FavouriteGroup> groups;
    // A blank reply means no lists. Returning here keeps the parser from being given an empty
    // document.
    if (reply.isEmpty()) co_return groups;
    const QjXmlNode document = QjXml::parse(reply);
    const QjXmlNode* root = document.firstElement();
    if (!root) co_return groups;
    // Each child element of the root becomes a group, whatever its tag is called.
    for (const QjXmlNode* element : root->elements()) {
        FavouriteGroup group{.id = QjXml::idOf(*element, QStringLiteral("FavouriteId")),
                             .name = QjXml::text(*element, QStringLiteral("FavouriteName")).value_or(QString()),
                             .productIds = {}};
        // A group without an Items element is kept, with no products.
        if (const QjXmlNode* items = QjXml::child(*element, QStringLiteral("Items"))) {
            // An item without an ItemId adds an empty string, so the list keeps one entry per
            // item. Ids are trimmed, whereas the group name above keeps its spaces.
            for (const QjXmlNode* item : items->elements())
                group.productIds.append(QjXml::text(*item, QStringLiteral("ItemId")).value_or(QString()).trimmed());
        }
        groups.push_back(std::move(group));
    }
    co_return groups;
}

QCoro::Task<std::vector<InvoiceTemplateRecord>> MaintenanceGatewayLegacy::getInvoiceTemplates(PosIdentity identity) {
    const QString reply =
        (co_await _getText(legacyStorePrefix(identity) + QStringLiteral("/invoiceTemplates"))).trimmed();
    std::vector<InvoiceTemplateRecord> templates;
    if (reply.isEmpty()) co_return templates;
    const QjXmlNode document = QjXml::parse(reply);
    const QjXmlNode* root = document.firstElement();
    if (!root) co_return templates;
    for (const QjXmlNode* element : root->elements()) {
        // The text is compared untrimmed: "1" or a missing element passes, while "0", " 1" and an
        // empty text that is present are skipped.
        if (QjXml::text(*element, QStringLiteral("DispStatus")).value_or(QStringLiteral("1")) != QLatin1String("1"))
            continue;
        // The id is trimmed because it serves as a key; the type and the template body keep their
        // whitespace exactly as received.
        templates.push_back(InvoiceTemplateRecord{
            .templateId = QjXml::text(*element, QStringLiteral("TemplateId")).value_or(QString()).trimmed(),
            .templateType = QjXml::text(*element, QStringLiteral("TemplateType")).value_or(QString()),
            .templateText = QjXml::text(*element, QStringLiteral("Template")).value_or(QString())});
    }
    co_return templates;
}

}  // namespace vyk
