// The legacy XML service's sign-in, registration, ping, master data, catalog
// extras and maintenance in the demo store, from the same seed as the current
// API. Lists answer in XML, or in JSON where the client asks for JSON; field
// names are the seed's in PascalCase (product_id → ProductId).
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QUrlQuery>

#include "data/remote/legacy/qj_xml.h"
#include "support/demo/demo_request.h"
#include "support/demo/demo_store.h"

namespace vyk::test {

using namespace demo;

namespace {

// Starts a new word at each underscore and drops the underscore: user_full_name becomes
// UserFullName. Only ASCII a to z is raised; digits and existing capitals stay as they are. Two
// underscores in a row act like one.
std::string pascal(const std::string& snake) {
    std::string key;
    bool upper = true;
    for (const char c : snake) {
        if (c == '_') {
            upper = true;
            continue;
        }
        key += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return key;
}

/// The seed record's scalar fields under PascalCase names, values as text.
Json pascalRecord(const Json& record) {
    Json out = Json::object();
    for (auto it = record.begin(); it != record.end(); ++it) {
        // Nested objects, arrays and nulls are left out. A route that needs something from inside
        // them, such as a product's unit name or a promotion's product ids, has to add it to the
        // result itself.
        if (it->is_object() || it->is_array() || it->is_null()) continue;
        out[pascal(it.key())] = textOf(*it).toStdString();
    }
    return out;
}

QString esc(const QString& text) {
    QString escaped = text;
    // The ampersand must be replaced first. In the other order, the ampersand of a freshly written
    // &lt; would be escaped again and the client would read the entity as text. Quotes are left
    // alone, so this suits element text but not attribute values.
    escaped.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;"));
    return escaped;
}

/// <Name>…</Name> of the record's fields.
QString xmlRecord(const QString& name, const Json& record) {
    // Field names become tag names as they stand, so they must be valid XML names. Only the values
    // are escaped.
    QString xml = u'<' + name + u'>';
    for (auto it = record.begin(); it != record.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        xml += u'<' + key + u'>' + esc(textOf(*it)) + QStringLiteral("</") + key + u'>';
    }
    return xml + QStringLiteral("</") + name + u'>';
}

// No records gives an empty root element with status 200, so an empty list is not an error to the
// client.
FakeReply xmlList(const QString& root, const QString& item, const std::vector<Json>& records) {
    QString xml = u'<' + root + u'>';
    for (const Json& record : records) xml += xmlRecord(item, record);
    xml += QStringLiteral("</") + root + u'>';
    return FakeReply::text(xml.toUtf8(), 200, "application/xml; charset=utf-8");
}

// A bare array with no envelope around it, unlike the location reply, which wraps its record in
// data.
FakeReply jsonList(const std::vector<Json>& records) {
    Json list = Json::array();
    for (const Json& record : records) list.push_back(record);
    return FakeReply::json(list);
}

// The id is inserted unescaped.
FakeReply dataValue(const QString& id) {
    return FakeReply::text(("<Result><DataValue>" + id + "</DataValue></Result>").toUtf8(), 200, "application/xml");
}

/// A small JPEG tile in the product's own colour.
QByteArray productJpeg(const QString& productId) {
    QImage image(48, 48, QImage::Format_RGB32);
    // The remainder keeps the hue between 0 and 359, the range fromHsv takes. With fixed
    // saturation and brightness only the hue varies, and a product keeps its colour from one
    // request to the next.
    image.fill(QColor::fromHsv(static_cast<int>(qHash(productId) % 360), 140, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

// A record without a location_id belongs to every location.
bool recordOfLocation(const Json& record, const QString& locationId) {
    const QString own = textOf(json::member(record, "location_id"));
    return own.isEmpty() || own == locationId;
}

/// Drops the elements of a JSON array for which `drop` is true.
template <typename Drop>
void eraseWhere(Json& array, Drop drop) {
    // The survivors keep their order. The array is rebuilt and then replaced, so references to its
    // elements are no longer valid afterwards, while a reference to the array itself still is.
    Json kept = Json::array();
    for (const Json& element : array) {
        if (!drop(element)) kept.push_back(element);
    }
    array = std::move(kept);
}

// A missing child and a blank one both come back as empty text, which the callers treat as not
// given. Surrounding whitespace is cut, so text that must stay exact is read with QjXml::text
// instead.
QString leaf(const QjXmlNode& parent, const char* name) {
    return QjXml::text(parent, QString::fromLatin1(name)).value_or(QString()).trimmed();
}

}  // namespace

// Signs in with a GET on loginWithDomain, store code, user name, plus a Basic header. A ping is
// answered first and needs no sign-in. A wrong store, user or password all give the same 401.
std::optional<FakeReply> DemoStore::legacySignInRoutes(const RecordedRequest& request, const QStringList& segments) {
    if (segments.value(0) == u"util" && segments.value(1) == u"ping") return FakeReply::text("pong");
    if (segments.size() != 3 || segments[0] != u"loginWithDomain" || request.method != "GET") return std::nullopt;
    const Json& account = json::member(*_seed, "account");
    const QByteArray header = request.header("Authorization");
    // Skips the six characters of the scheme and its space. Without a Basic header the pair stays
    // empty and cannot match, because the expected text begins with domain/.
    const QString pair =
        header.startsWith("Basic ") ? QString::fromUtf8(QByteArray::fromBase64(header.mid(6))) : QString();
    if (segments[1].compare(textOf(json::member(*_seed, "storeCode")), Qt::CaseInsensitive) != 0)
        return FakeReply::text("Unauthorized", 401);
    for (const Json& user : json::member(*_seed, "users")) {
        const QString name = textOf(json::member(user, "user_name"));
        // The expected pair is built from the path as it was sent. Store and user names match the
        // seed in any letter case, but the header must repeat the spelling of the path: for shop1
        // and ANN it is domain/shop1/ANN, a colon and the password. The password itself is
        // case-sensitive.
        const QString expected = QStringLiteral("domain/") + segments[1] + u'/' + segments[2] + u':' +
                                 textOf(json::member(user, "password"));
        if (name.compare(segments[2], Qt::CaseInsensitive) != 0 || pair != expected) continue;
        // UserName carries the seed's spelling, not the one typed in the path.
        const Json reply{{"AccountId", textOf(json::member(account, "account_id")).toStdString()},
                         {"AccountNo", textOf(json::member(account, "account_no")).toStdString()},
                         {"UserId", textOf(json::member(user, "user_id")).toStdString()},
                         {"UserName", name.toStdString()},
                         {"UserFullName", textOf(json::member(user, "user_full_name")).toStdString()}};
        return FakeReply::text(xmlRecord(QStringLiteral("User"), reply).toUtf8(), 200, "application/xml");
    }
    return FakeReply::text("Unauthorized", 401);
}

// Works through the path by its prefix: a single location, then pos/accounts, then main/accounts
// with its account-wide and store-scoped lists. Store-scoped paths left over go to
// legacyMaintenanceRoutes. Lists are read from the seed on each request, so a saved or deleted
// area or table shows up in the next one.
std::optional<FakeReply> DemoStore::legacyMasterRoutes(const RecordedRequest& request, const QStringList& segments) {
    const Json& account = json::member(*_seed, "account");
    const QString accountId = textOf(json::member(account, "account_id"));
    const auto list = [this](const char* key) -> const Json& { return json::member(*_seed, key); };
    // Selects the records of one location, including those with no location, and converts them to
    // PascalCase.
    const auto scoped = [&](const char* key, const QString& locationId) {
        std::vector<Json> records;
        for (const Json& record : list(key)) {
            if (recordOfLocation(record, locationId)) records.push_back(pascalRecord(record));
        }
        return records;
    };

    if (segments.value(0) == u"location" && segments.size() == 2) {
        // This reply keeps the seed's own snake_case names. An unknown location is an empty object
        // with status 200.
        for (const Json& location : list("locations")) {
            if (textOf(json::member(location, "location_id")) == segments[1])
                return FakeReply::json(Json{{"data", location}});
        }
        return FakeReply::json(Json::object());
    }

    // pos/accounts/<account>/…: loyalty points, balances, stock.
    if (segments.value(0) == u"pos" && segments.value(1) == u"accounts") {
        // Another account's id gets 404 before the rest of the path is examined, whereas an
        // unknown path under the right account returns nullopt.
        if (segments.value(2) != accountId) return FakeReply::text("Not Found", 404);
        // The customer is the fifth segment, after pos, accounts, the account and customers. The
        // reply is the bare number as text, and 0 for a customer without a balance record.
        if (segments.size() == 6 && segments[3] == u"customers" && segments[5] == u"loyaltyPoint") {
            for (const Json& balance : list("balances")) {
                if (textOf(json::member(balance, "customer_id")) == segments[4])
                    return FakeReply::text(textOf(json::member(balance, "loyalty_point")).toUtf8());
            }
            return FakeReply::text("0");
        }
        // The customer is the last of seven segments. The location in the path does not narrow the
        // search, and a customer without a record gets an empty body.
        if (segments.size() == 7 && segments[3] == u"locations" && segments[5] == u"customerBalances") {
            for (const Json& balance : list("balances")) {
                if (textOf(json::member(balance, "customer_id")) == segments[6])
                    return FakeReply::text(xmlRecord(QStringLiteral("CustomerBalance"), pascalRecord(balance)).toUtf8(),
                                           200, "application/xml");
            }
            return FakeReply::text("");
        }
        // The store is segment 6 and the product segment 8, counting from 0. A known pair gives an
        // object, while an unknown one gives an empty array, so a client has to look at the type
        // before reading the field.
        if (segments.size() == 9 && segments[5] == u"stores" && segments[7] == u"productBalanceAvailable") {
            for (const Json& stock : list("stock")) {
                if (textOf(json::member(stock, "store_id")) == segments[6] &&
                    textOf(json::member(stock, "product_id")) == segments[8])
                    return FakeReply::json(Json{{"ProductBalanceAvailable", json::member(stock, "available")}});
            }
            return FakeReply::json(Json::array());
        }
        return std::nullopt;
    }

    if (segments.value(0) != u"main" || segments.value(1) != u"accounts") return std::nullopt;
    if (segments.value(2) != accountId) return FakeReply::text("Not Found", 404);
    // From here on, indexes count from the segment after the account id:
    // main/accounts/A/locations/L/stores leaves locations, L and stores.
    const QStringList rest = segments.mid(3);
    const QString path = rest.join(u'/');

    // Account-wide.
    if (path == u"locations" || (rest.size() == 3 && rest[0] == u"users" && rest[2] == u"locations")) {
        std::vector<Json> records;
        for (const Json& location : list("locations")) records.push_back(pascalRecord(location));
        return xmlList(QStringLiteral("Locations"), QStringLiteral("Location"), records);
    }
    if (path == u"users") {
        std::vector<Json> records;
        for (const Json& user : list("users")) {
            Json record = pascalRecord(user);
            // The key has to be removed under its converted name, since pascalRecord has already
            // turned password into Password. The copy is changed, not the seed.
            record.erase("Password");
            records.push_back(record);
        }
        return jsonList(records);
    }
    if (path == u"loyaltyPrograms") {
        // The loyalty programme is one record in the seed, so it is sent without a list around it.
        return FakeReply::text(xmlRecord(QStringLiteral("LoyaltyProgram"), pascalRecord(list("loyalty"))).toUtf8(), 200,
                               "application/xml");
    }
    if (path == u"customers/paged/date-string") {
        const QUrlQuery query = request.queryItems();
        // Missing or unreadable numbers parse as 0, which makes the page size 1 and the page the
        // first. The lower bounds also keep negative numbers from becoming huge once they are
        // converted to std::size_t.
        const int size = std::max(1, query.queryItemValue(QStringLiteral("pageSize")).toInt());
        const int number = std::max(0, query.queryItemValue(QStringLiteral("pageNumber")).toInt());
        const Json& customers = list("customers");
        Json items = Json::array();
        // Pages count from 0: size 20 and page 2 give the customers at positions 40 to 59. A page
        // past the end is an empty list.
        for (std::size_t i = std::size_t(number) * std::size_t(size);
             i < customers.size() && i < std::size_t(number + 1) * std::size_t(size); ++i)
            items.push_back(pascalRecord(customers[i]));
        // Count is the number of all customers, not of those on this page, so a client can work
        // out how many pages there are.
        return FakeReply::json(Json{{"Items", std::move(items)}, {"Count", customers.size()}});
    }

    // Store-scoped: locations/<location>/…
    if (rest.size() < 3 || rest[0] != u"locations") return std::nullopt;
    const QString locationId = rest[1];
    const QStringList what = rest.mid(2);
    const QString tail = what.join(u'/');
    if (tail == u"stores") {
        return xmlList(QStringLiteral("Stores"), QStringLiteral("Store"), scoped("stores", locationId));
    }
    if (tail == u"pos/new" && request.method == "POST") {
        const QjXmlNode document = QjXml::parse(request.body);
        const QjXmlNode* root = document.firstElement();
        const QString serial = root ? leaf(*root, "PosSerial") : QString();
        // A body without a serial gets an empty reply and uses up no number.
        if (serial.isEmpty()) return FakeReply::text("");
        // Tokens are numbered in the order in which serials first appear: the first terminal gets
        // 1, the next 2. A terminal that registers again keeps its number, because an existing
        // entry is not replaced.
        if (!_posTokens.contains(serial)) _posTokens.insert(serial, int(_posTokens.size()) + 1);
        return FakeReply::text(
            ("<Pos><TokenCode>" + QString::number(_posTokens.value(serial)) + "</TokenCode></Pos>").toUtf8(), 200,
            "application/xml");
    }
    if (tail == u"productCategories") {
        return xmlList(QStringLiteral("Categories"), QStringLiteral("Category"), scoped("categories", locationId));
    }
    if (tail == u"products/byDate") {
        std::vector<Json> records;
        for (const Json& product : list("products")) {
            if (!recordOfLocation(product, locationId)) continue;
            Json record = pascalRecord(product);
            // The unit and category names sit in nested objects, which pascalRecord leaves out, so
            // they are added by hand. No date in the request limits this list.
            record["UnitName"] = json::member(json::member(product, "default_unit"), "unit_name");
            record["CategoryName"] = json::member(json::member(product, "default_category"), "category_name");
            records.push_back(record);
        }
        return jsonList(records);
    }
    if (tail == u"products/haveImage") {
        // A few products of the store carry a picture.
        QStringList ids;
        // Stops collecting at twelve ids, in seed order. Each id is quoted and they are joined by
        // commas without brackets, so P1 and P2 give "P1","P2", which is not a complete JSON
        // array.
        for (const Json& product : list("products")) {
            if (recordOfLocation(product, locationId) && ids.size() < 12)
                ids.append(u'"' + textOf(json::member(product, "product_id")) + u'"');
        }
        return FakeReply::text(ids.join(u',').toUtf8());
    }
    // The tile is drawn from the id alone, so an id that is not in the seed gets a picture too.
    if (what.size() == 3 && what[0] == u"products" && what[2] == u"defaultImage")
        return FakeReply::text(productJpeg(what[1]), 200, "image/jpeg");
    if (what.size() == 3 && what[0] == u"products" && what[2] == u"unitProducts") {
        std::vector<Json> records;
        for (const Json& product : list("products")) {
            // The product is found by id only; its location is not compared. An unknown product
            // yields an empty array.
            if (textOf(json::member(product, "product_id")) != what[1]) continue;
            for (const Json& unit : json::member(product, "product_unit_products"))
                records.push_back(pascalRecord(unit));
        }
        return jsonList(records);
    }
    if (tail == u"promotionPrograms") {
        std::vector<Json> records;
        for (const Json& promotion : list("promotions")) {
            if (!recordOfLocation(promotion, locationId)) continue;
            Json record = pascalRecord(promotion);
            // The nested objects and details are flattened into comma-separated ids, such as
            // C1,C2. When there are none the field is left out rather than sent empty.
            QStringList objects;
            for (const Json& object : json::member(promotion, "objects"))
                objects.append(textOf(json::member(object, "customer_category_id")));
            if (!objects.isEmpty()) record["ObjectIds"] = objects.join(u',').toStdString();
            QStringList details;
            for (const Json& detail : json::member(promotion, "details"))
                details.append(textOf(json::member(detail, "product_id")));
            if (!details.isEmpty()) record["DetailIds"] = details.join(u',').toStdString();
            records.push_back(record);
        }
        return xmlList(QStringLiteral("PromotionPrograms"), QStringLiteral("PromotionProgram"), records);
    }
    if (tail == u"customerCategories") {
        return xmlList(QStringLiteral("CustomerCategories"), QStringLiteral("CustomerCategory"),
                       scoped("customerCategories", locationId));
    }
    if (tail == u"areas") return xmlList(QStringLiteral("Areas"), QStringLiteral("Area"), scoped("areas", locationId));
    if (tail == u"tables") {
        std::vector<Json> records;
        // Tables are listed without a location filter, unlike areas.
        for (const Json& table : list("tables")) records.push_back(pascalRecord(table));
        return xmlList(QStringLiteral("Tables"), QStringLiteral("Table"), records);
    }
    if (tail == u"printer") {
        return xmlList(QStringLiteral("Printers"), QStringLiteral("Printer"), scoped("printers", locationId));
    }
    if (tail == u"systemParams") {
        std::vector<Json> records;
        for (const Json& param : list("params")) records.push_back(pascalRecord(param));
        return jsonList(records);
    }
    if (what.size() == 2 && what[0] == u"prepaidCards") {
        for (const Json& card : list("prepaidCards")) {
            // A card is matched by its exact code, whatever location the path names. An unknown
            // code gives an empty body with status 200.
            if (textOf(json::member(card, "card_code")) == what[1])
                return FakeReply::text(xmlRecord(QStringLiteral("PrepaidCard"), pascalRecord(card)).toUtf8(), 200,
                                       "application/xml");
        }
        return FakeReply::text("");
    }
    // No list matched, so the remaining segments go on to the save, delete, favourites and
    // template routes.
    return legacyMaintenanceRoutes(request, locationId, what);
}

// Takes the path that follows the location. Areas and tables are changed in the same seed lists
// that legacyMasterRoutes reads; favourites and invoice templates have lists of their own, which
// are read back here.
std::optional<FakeReply> DemoStore::legacyMaintenanceRoutes(const RecordedRequest& request, const QString& locationId,
                                                            const QStringList& what) {
    Json& favourites = (*_seed)["legacyFavourites"];
    // A seed without this list gives null here, which is replaced by an empty array so that the
    // loops and push_back below have something to work on. The templates get the same treatment.
    if (!favourites.is_array()) favourites = Json::array();
    Json& templates = (*_seed)["legacyTemplates"];
    if (!templates.is_array()) templates = Json::array();
    const QString tail = what.join(u'/');

    if (request.method == "POST" && what.size() == 2 && what[1] == u"save") {
        const QjXmlNode document = QjXml::parse(request.body);
        const QjXmlNode* root = document.firstElement();
        // A document without a root element answers -1 in place of an id.
        if (!root) return FakeReply::text("<Result><DataValue>-1</DataValue></Result>", 200, "application/xml");
        // An empty id or 0 marks a new record and draws one from nextId; any other id is kept. The
        // reply carries the final id, which is how the client learns the one it was given.
        const auto newId = [this](const QString& given) { return given.isEmpty() || given == u"0" ? nextId() : given; };
        if (what[0] == u"areas") {
            // Records are stored under the seed's snake_case names, so pascalRecord can turn them
            // into the legacy names when the list is read: area_id comes back as AreaId.
            const QString id = newId(leaf(*root, "AreaId"));
            (*_seed)["areas"].push_back(Json{{"area_id", id.toStdString()},
                                             {"area_name", leaf(*root, "AreaName").toStdString()},
                                             {"location_id", locationId.toStdString()},
                                             {"disp_status", "1"}});
            return dataValue(id);
        }
        if (what[0] == u"tables") {
            const QString id = newId(leaf(*root, "TableId"));
            (*_seed)["tables"].push_back(Json{{"table_id", id.toStdString()},
                                              {"area_id", leaf(*root, "AreaId").toStdString()},
                                              {"table_name", leaf(*root, "TableName").toStdString()},
                                              {"capacity", leaf(*root, "Capacity").toStdString()},
                                              {"disp_status", "1"}});
            return dataValue(id);
        }
        if (what[0] == u"favourites") {
            const QString id = newId(leaf(*root, "FavouriteId"));
            Json items = Json::array();
            // A favourite without an Items element is stored with an empty list.
            if (const QjXmlNode* list = QjXml::child(*root, QStringLiteral("Items"))) {
                for (const QjXmlNode* item : list->elements()) items.push_back(leaf(*item, "ItemId").toStdString());
            }
            // Removing the old record before adding the new one makes a repeated save replace it.
            // The saved favourite moves to the end of the list.
            eraseWhere(favourites, [&id](const Json& f) { return textOf(f["id"]) == id; });
            favourites.push_back(Json{{"id", id.toStdString()},
                                      {"name", leaf(*root, "FavouriteName").toStdString()},
                                      {"location_id", locationId.toStdString()},
                                      {"items", std::move(items)}});
            return dataValue(id);
        }
        if (what[0] == u"invoiceTemplates") {
            const QString id = newId(leaf(*root, "TemplateId"));
            eraseWhere(templates, [&id](const Json& t) { return textOf(t["id"]) == id; });
            templates.push_back(
                Json{{"id", id.toStdString()},
                     {"type", leaf(*root, "TemplateType").toStdString()},
                     {"template", QjXml::text(*root, QStringLiteral("Template")).value_or(QString()).toStdString()},
                     {"location_id", locationId.toStdString()}});
            return dataValue(id);
        }
        return std::nullopt;
    }
    if (request.method == "DELETE" && what.size() == 3 && what[2] == u"delete") {
        const QString id = what[1];
        // The id key differs by list: area_id and table_id for areas and tables, plain id for
        // favourites. An id that is not there removes nothing and still answers 204.
        const auto drop = [&id](Json& records, const char* key) {
            eraseWhere(records, [&](const Json& r) { return textOf(json::member(r, key)) == id; });
        };
        if (what[0] == u"areas")
            drop((*_seed)["areas"], "area_id");
        else if (what[0] == u"tables")
            drop((*_seed)["tables"], "table_id");
        else if (what[0] == u"favourites")
            drop(favourites, "id");
        else
            return std::nullopt;
        return FakeReply::empty(204);
    }
    if (tail == u"favourites" && request.method == "GET") {
        // Written by hand because a favourite holds a nested list of items, while xmlRecord writes
        // only one flat level of fields.
        QString xml = QStringLiteral("<Favourites>");
        for (const Json& favourite : favourites) {
            if (!recordOfLocation(favourite, locationId)) continue;
            xml += QStringLiteral("<Favourite><FavouriteId>") + textOf(favourite["id"]) +
                   QStringLiteral("</FavouriteId><FavouriteName>") + esc(textOf(favourite["name"])) +
                   QStringLiteral("</FavouriteName><Items>");
            for (const Json& item : favourite["items"])
                xml += QStringLiteral("<FavouriteItem><ItemId>") + textOf(item) +
                       QStringLiteral("</ItemId></FavouriteItem>");
            xml += QStringLiteral("</Items></Favourite>");
        }
        xml += QStringLiteral("</Favourites>");
        return FakeReply::text(xml.toUtf8(), 200, "application/xml");
    }
    if (tail == u"invoiceTemplates" && request.method == "GET") {
        QString xml = QStringLiteral("<InvoiceTemplates>");
        for (const Json& stored : templates) {
            if (!recordOfLocation(stored, locationId)) continue;
            QString text = textOf(stored["template"]);
            // This sequence would close the CDATA section too early. It is split over two
            // sections, the brackets ending the first and the > opening the second, and a parser
            // joins them back into the original text. For that reason the template is not passed
            // through esc, whose entities would be read literally inside CDATA.
            text.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
            xml += QStringLiteral("<InvoiceTemplate><TemplateId>") + textOf(stored["id"]) +
                   QStringLiteral("</TemplateId><TemplateType>") + esc(textOf(stored["type"])) +
                   QStringLiteral("</TemplateType><Template><![CDATA[") + text +
                   QStringLiteral("]]></Template><DispStatus>1</DispStatus></InvoiceTemplate>");
        }
        xml += QStringLiteral("</InvoiceTemplates>");
        return FakeReply::text(xml.toUtf8(), 200, "application/xml");
    }
    return std::nullopt;
}

}  // namespace vyk::test
