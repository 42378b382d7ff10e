// The demo store's writes and services beside the master data: areas and
// tables, invoice templates, pictures, invoice rules, customer upload,
// support chat, the back office and bank-transfer QR intents.
#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>

#include "support/demo/demo_request.h"
#include "support/demo/demo_store.h"
#include "support/fake_web_service.h"

namespace vyk::test {

using namespace demo;

namespace {

/// The shop's invoice rules: a delivery needs a customer and a waybill code
/// on its line; gift wrapping needs the customer's birthday and a check.
/// Other stores have none.
Json demoInvoiceRuleBundle(const QString& locationId) {
    // Both lists stay empty for a store without rules, but the bundle around them is still sent,
    // so the client gets the same shape in either case.
    Json rules = Json::array();
    Json fields = Json::array();
    if (locationId == u"2024120500010000001") {
        const std::string delivery = "2024120500050000113";
        const std::string gift = "2024120500050000114";
        fields.push_back(Json{{"custom_field_id", "2024120500130000001"},
                              {"target_type", "invoice_line"},
                              {"field_name", "Mã vận đơn"},
                              {"field_type", "text"},
                              {"help_text", "VD: GHN123456"},
                              {"sort_order", 1}});
        fields.push_back(Json{{"custom_field_id", "2024120500130000002"},
                              {"target_type", "customer"},
                              {"field_name", "Ngày sinh"},
                              {"field_type", "date"},
                              {"sort_order", 2}});
        // Builds the part the four rules share: each applies to exactly one product. What a kind
        // needs beyond that, a `field_id` or a `question_text`, is added to the returned object
        // afterwards.
        const auto rule = [](const char* id, const char* name, const char* kind, const std::string& product) {
            return Json{{"rule_id", id},     {"rule_name", name},
                        {"rule_kind", kind}, {"item_scope", "product"},
                        {"item_ids", Json::array({product})}, {"reg_dttm", "2024-12-01 08:00:00"}};
        };
        rules.push_back(rule("2024120500140000001", "Giao hàng cần khách", "require_customer", delivery));
        Json waybill = rule("2024120500140000002", "Giao hàng cần mã vận đơn", "require_field", delivery);
        // Must equal the `custom_field_id` of the waybill field above; the rule refers to its
        // field by this id alone. The birthday rule below is tied to the customer field in the
        // same way.
        waybill["field_id"] = "2024120500130000001";
        rules.push_back(waybill);
        Json birthday = rule("2024120500140000003", "Gói quà cần ngày sinh", "require_field", gift);
        birthday["field_id"] = "2024120500130000002";
        rules.push_back(birthday);
        Json check = rule("2024120500140000004", "Gói quà cần xác nhận", "confirm", gift);
        check["question_text"] = "Đã gói quà và kèm thiệp chưa?";
        rules.push_back(check);
    }
    // The version depends only on whether a location was given: none gives `demo-1`, any other
    // value `demo-2`, also for a store without rules.
    return Json{{"version", locationId.isEmpty() ? "demo-1" : "demo-2"},
                {"generated_at", "2024-12-01 08:00:00"},
                {"rules", std::move(rules)},
                {"fields", std::move(fields)}};
}


/// The content of the multipart field `name` of a form upload; empty when
/// the form or the field is missing.
QByteArray demoUploadedFile(const RecordedRequest& request, const QByteArray& name) {
    // Takes the boundary from the Content-Type header, then walks the body from delimiter to
    // delimiter until a part's headers carry the wanted field name. The content is returned as raw
    // bytes.
    const QByteArray type = request.header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0) return {};
    // The 9 skips the text `boundary=`. The value may stand in quotes, which are not part of the
    // delimiter and are stripped next.
    QByteArray boundary = type.mid(at + 9).trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"')) boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    const QByteArray& body = request.body;
    for (qsizetype part = body.indexOf(delimiter); part >= 0;) {
        // `part` stands on a delimiter and `next` on the line break before the following one. That
        // line break belongs to the delimiter, not to the content. The closing delimiter starts
        // with the same text, so it also ends the last part; searching on from it finds nothing
        // and the loop stops.
        const qsizetype next = body.indexOf("\r\n" + delimiter, part + delimiter.size());
        if (next < 0) break;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", part);
        // The blank line has to lie before `next`. Without this test a part lacking one would be
        // read with the headers of a later part.
        if (headersEnd >= 0 && headersEnd < next) {
            const QByteArray headers = body.mid(part, headersEnd - part);
            // The content starts after the four bytes of the blank line and ends at `next`: with
            // `headersEnd` 100 and `next` 150 it is the 46 bytes from 104 on.
            if (headers.contains("name=\"" + name + "\"")) return body.mid(headersEnd + 4, next - headersEnd - 4);
        }
        // Steps over the line break so that `part` stands on the delimiter itself again, as the
        // search for the next one expects.
        part = next + 2;
    }
    return {};
}

// Draws a stand-alone picture for a product nobody uploaded one for. The hue comes from the hash
// of the seed, so different ids tend to get different colours while one id keeps its own. The
// remainder by 360 keeps the hue in 0 to 359, the range `fromHsv` accepts.
QByteArray smallJpeg(const QString& seed) {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(static_cast<int>(qHash(seed) % 360), 120, 220));
    // Shapes only: text would need fonts, which the console program has not.
    QPainter painter(&image);
    painter.fillRect(QRect(16, 16, 32, 32), Qt::white);
    // Painting is finished before the image is encoded, since the painter still holds the image
    // until then.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

// Compares without outer spaces and letter case, so " Bàn 1 " and "bàn 1" count as the same name.
bool hasName(const Json& row, const char* key, const QString& name) {
    return textOf(json::member(row, key)).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Moves an intent from PENDING to PAID and returns whether it did. An unknown, already paid or
// cancelled intent is left as it is, so the automatic payment timer may fire after a cancel or a
// manual payment without effect.
bool DemoStore::payIntent(const QString& intentId) {
    auto it = _intents.find(intentId);
    if (it == _intents.end() || (*it)["status"] != Json("PENDING")) return false;
    (*it)["status"] = "PAID";
    (*it)["paidAmount"] = (*it)["amount"];
    (*it)["bankRef"] = ("FT" + QString::number(QDateTime::currentMSecsSinceEpoch())).toStdString();
    return true;
}

// Matches the full request path, unlike the handlers below that work on segments. Nullopt leaves
// the request to other handlers.
std::optional<FakeReply> DemoStore::pageRoutes(const RecordedRequest& request) {
    if (request.path == u"/chat/api/v1/public/chat/availability")
        return FakeReply::json(Json{{"available", true}}).withHeader("Date", httpDate());
    // A prefix match: each address below it gets the same page.
    if (request.path.startsWith(u"/chat/chat/"))
        return FakeReply::text(
            "<!doctype html><meta charset=utf-8><title>Hỗ trợ</title>"
            "<h1>Chat hỗ trợ (demo)</h1><p>Một nhân viên sẽ trả lời trong giây lát.</p>",
            200, "text/html; charset=utf-8");
    // This is the path of the address that the `pos/back-office-url` route in `serviceRoutes`
    // hands out.
    if (request.path == u"/back-office")
        return FakeReply::text(
            "<!doctype html><meta charset=utf-8><title>Quản trị</title>"
            "<h1>Trang quản trị (demo)</h1>",
            200, "text/html; charset=utf-8");
    return std::nullopt;
}

// Areas and tables share one set of create, rename and delete steps. `isArea` picks the list, the
// key names and the error codes once, and the code after that works on those choices.
std::optional<FakeReply> DemoStore::layoutRoutes(const RecordedRequest& request, const QStringList& segments) {
    if (segments.isEmpty() || (segments[0] != u"area" && segments[0] != u"table")) return std::nullopt;
    if (request.method == "GET") return std::nullopt;  // reads are the master data's
    const bool isArea = segments[0] == u"area";
    Json& rows = (*_seed)[isArea ? "areas" : "tables"];
    const char* idKey = isArea ? "area_id" : "table_id";
    const char* nameKey = isArea ? "area_name" : "table_name";
    const QString nameExists =
        isArea ? QStringLiteral("error_area_name_exists") : QStringLiteral("error_table_name_exists");
    const Json body = request.json();
    // Points into `rows`, so a change through the result is a change to the seed. Appending to the
    // list could invalidate the pointer; it is only used after the branch that appends has
    // returned.
    const auto findRow = [&](const QString& id) -> Json* {
        for (Json& row : rows)
            if (textOf(row[idKey]) == id) return &row;
        return nullptr;
    };
    // Names are unique per store (areas) or per area (tables).
    const auto taken = [&](const QString& name, const QString& except, const QString& areaId) {
        for (const Json& row : rows) {
            // Leaves out the row being renamed, so saving it under its present name is not
            // reported as a clash. A create passes an empty id here.
            if (textOf(row[idKey]) == except) continue;
            // Tables of other areas are passed over: "Bàn 1" may exist in two areas but not twice
            // in one.
            if (!isArea && textOf(json::member(row, "area_id")) != areaId) continue;
            if (hasName(row, nameKey, name)) return true;
        }
        return false;
    };
    if (segments.size() == 1 && request.method == "POST") {
        const QString name = textOf(json::member(body, nameKey));
        const QString areaId = textOf(json::member(body, "area_id"));
        if (name.trimmed().isEmpty()) return refuse(QStringLiteral("error_name_required"), 400);
        // Checked before a row is built, so a refused create leaves the list unchanged.
        if (taken(name, {}, areaId)) return refuse(nameExists);
        Json row{{idKey, json::integerOr(Json(nextId().toStdString()), 0)},
                 {nameKey, name.toStdString()},
                 {"disp_status", "1"}};
        // An area is tied to its store, a table to its area. The store arrives as `locationId` but
        // is kept under `location_id`.
        if (isArea)
            row["location_id"] = json::member(body, "locationId");
        else {
            row["area_id"] = areaId.toStdString();
            row["capacity"] = textOf(json::member(body, "capacity")).toStdString();
        }
        rows.push_back(row);
        return ok(Json{{idKey, row[idKey]}});
    }
    if (segments.size() != 2) return std::nullopt;
    Json* row = findRow(segments[1]);
    if (!row)
        return refuse(isArea ? QStringLiteral("error_area_not_found") : QStringLiteral("error_table_not_found"), 404);
    if (request.method == "PUT") {
        const QString name = textOf(json::member(body, nameKey));
        // The area comes from the stored row, not from the body: a PUT changes a table's name and
        // capacity and never moves it to another area.
        if (taken(name, segments[1], textOf(json::member(*row, "area_id")))) return refuse(nameExists);
        (*row)[nameKey] = name.toStdString();
        if (!isArea) (*row)["capacity"] = textOf(json::member(body, "capacity")).toStdString();
        return ok(Json{{idKey, (*row)[idKey]}});
    }
    // The row stays in the list and is only marked with `disp_status` 0, so its id can still be
    // found.
    if (request.method == "DELETE") {
        (*row)["disp_status"] = "0";
        return ok(Json::object());
    }
    return std::nullopt;
}

// Most routes are compared as one joined path; only the picture route, which has an id in its
// middle, looks at single segments. Nullopt at the end passes the request on.
std::optional<FakeReply> DemoStore::serviceRoutes(const RecordedRequest& request, const QStringList& segments) {
    const QString path = segments.join(QLatin1Char('/'));
    if (path == u"invoice-template" && request.method == "GET") {
        // Each store has its own templates.
        const QString location = request.queryItems().queryItemValue(QStringLiteral("locationId"), QUrl::FullyDecoded);
        Json list = Json::array();
        for (const Json& row : _templates)
            if (textOf(json::member(row, "location_id")) == location) list.push_back(row);
        return ok(list);
    }
    if (path == u"invoice-template" && request.method == "POST") {
        const Json body = request.json();
        // The body's `locationId` is stored as `location_id`, the key by which the GET above
        // filters. Under another key a new template would not appear in its store's list.
        Json row{{"template_id", nextId().toStdString()},
                 {"template_type", json::member(body, "template_type")},
                 {"template_name", json::member(body, "template_name")},
                 {"template", json::member(body, "template")},
                 {"location_id", json::member(body, "locationId")}};
        _templates.push_back(row);
        return ok(Json{{"template_id", row["template_id"]}});
    }
    if (path == u"product/image-versions") {
        // Lists every product of the seed, with version 1 for one that has no upload. The first
        // upload in `productWriteRoutes` sets 2, so a client comparing versions sees that the
        // picture changed. Versions are sent as text.
        Json items = Json::array();
        for (const Json& product : json::member(*_seed, "products")) {
            const auto uploaded = _pictures.constFind(textOf(product["product_id"]));
            const int version = uploaded == _pictures.constEnd() ? 1 : uploaded->version;
            items.push_back(Json{{"product_id", product["product_id"]}, {"version", std::to_string(version)}});
        }
        return ok(Json{{"items", std::move(items)}});
    }
    // Uploaded bytes win over the drawn picture. The id is not looked up among the products, so an
    // unknown one also gets a drawing.
    if (segments.size() == 3 && segments[0] == u"product" && segments[2] == u"image") {
        if (const auto uploaded = _pictures.constFind(segments[1]); uploaded != _pictures.constEnd())
            return FakeReply::text(uploaded->bytes, 200, "image/jpeg");
        return FakeReply::text(smallJpeg(segments[1]), 200, "image/jpeg");
    }
    if (path == u"invoice-rules/bundle") {
        const QString location = request.queryItems().queryItemValue(QStringLiteral("locationId"), QUrl::FullyDecoded);
        return ok(demoInvoiceRuleBundle(location));
    }
    if (path == u"custom-fields/values") return ok(Json::array());
    if (path == u"custom-fields/values/customers")
        return ok(Json{{"items", Json::array()}, {"next_cursor", ""}, {"server_time", "2024-12-01 08:00:00"}});
    // Each incoming customer gets a status of its own, and the request as a whole succeeds even if
    // some entries are turned down. The results follow the order of the request.
    if (path == u"customer/create-multi" && request.method == "POST") {
        Json& customers = (*_seed)["customers"];
        Json results = Json::array();
        const Json body = request.json();
        for (const Json& incoming : json::member(body, "customers")) {
            const QString id = textOf(json::member(incoming, "customer_id"));
            const QString mobile = textOf(json::member(incoming, "mobile")).trimmed();
            QString status = QStringLiteral("created");
            if (id.isEmpty() || textOf(json::member(incoming, "customer_full_name")).trimmed().isEmpty()) {
                status = QStringLiteral("invalid");
            } else {
                // Compares with the list as it stands now, which includes customers added earlier
                // in this same request: two entries with new ids and one shared mobile give
                // `created`, then `exists`. Entries without a mobile are not matched by it;
                // otherwise all customers lacking one would count as the same person.
                for (const Json& known : customers) {
                    if (textOf(known["customer_id"]) == id)
                        status = QStringLiteral("id_conflict");
                    else if (!mobile.isEmpty() && textOf(json::member(known, "mobile")).trimmed() == mobile)
                        status = QStringLiteral("exists");
                }
            }
            // Only a `created` entry is stored; for the other statuses the customer list stays as
            // it was.
            if (status == u"created") customers.push_back(incoming);
            results.push_back(Json{{"customer_id", id.toStdString()}, {"status", status.toStdString()}});
        }
        return ok(Json{{"results", std::move(results)}});
    }
    // Each call makes a new random token, written as 16 hexadecimal digits with leading zeros: the
    // number 255 would give `chat.00000000000000ff`.
    if (path == u"auth/chat-token" && request.method == "POST")
        return ok(Json{{"token", QStringLiteral("chat.%1")
                                     .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
                                     .toStdString()},
                       {"widget_key", "demo-widget"},
                       {"expires_in", 3600}});
    if (path == u"pos/back-office-url") {
        // A new random ticket for each call; the address points to this store's own web service.
        const QString ticket = QString::number(QRandomGenerator::global()->generate64(), 16);
        return ok(Json{{"url", _service.url(QStringLiteral("/back-office?ticket=") + ticket).toStdString()}});
    }
    return std::nullopt;
}

// Serves the life of a payment intent: it is created PENDING, becomes PAID through `payIntent` or
// CANCELLED through the cancel route, and can be claimed only once it is PAID.
std::optional<FakeReply> DemoStore::paymentRoutes(const RecordedRequest& request, const QStringList& segments) {
    if (segments.size() < 2 || segments[0] != u"payment-qr") return std::nullopt;
    // Reads the account from the seed's parameters at each call, so a changed parameter shows in
    // the next reply. A parameter that is absent leaves its text empty.
    const auto bank = [this] {
        QString number, name;
        for (const Json& row : json::member(*_seed, "params")) {
            if (row["param_name"] == Json("SP_BANK_ACCOUNT_NUMBER")) number = textOf(row["param_value"]);
            if (row["param_name"] == Json("SP_BANK_ACCOUNT_NAME")) name = textOf(row["param_value"]);
        }
        return Json{{"accountNumber", number.toStdString()}, {"accountName", name.toStdString()}};
    };
    if (segments.size() == 3 && segments[1] == u"settings" && segments[2] == u"active")
        return ok(Json{{"name", "Chuyển khoản Vietcombank"}, {"receiveBank", bank()}});
    if (segments[1] != u"intents") return std::nullopt;
    if (segments.size() == 2 && request.method == "POST") {
        const Json body = request.json();
        const QString id = nextId();
        Json intent{{"intentId", id.toStdString()},
                    {"status", "PENDING"},
                    {"amount", json::member(body, "amount")},
                    {"qrData", ("00020101021238570010A000000727DEMO" + id).toStdString()},
                    {"billContent", textOf(json::member(body, "refCode")).toStdString()},
                    {"expiresAt", QDateTime::currentDateTime().addSecs(600).toString(Qt::ISODate).toStdString()},
                    {"receiveBank", bank()}};
        // The store keeps its own copy under the id. Later status changes are made on that copy,
        // and a client sees them by asking for the intent again.
        _intents.insert(id, intent);
        // With a delay of zero or less the intent stays PENDING until `payIntent` is called
        // directly. Passing `this` as the context cancels the call if the store is destroyed
        // first, and the id is captured by value because the local one is gone by then.
        if (_autoPayMs > 0) QTimer::singleShot(_autoPayMs, this, [this, id] { payIntent(id); });
        return ok(intent);
    }
    const auto it = _intents.find(segments[2]);
    if (it == _intents.end()) return refuse(QStringLiteral("payment_qr_intent_not_found"), 404);
    if (segments.size() == 3 && request.method == "GET") return ok(*it);
    if (segments.size() == 4 && segments[3] == u"claim" && request.method == "POST") {
        // Payment is tested before the reference, so an unpaid intent is answered with 409 even
        // when `refId` is missing too.
        if ((*it)["status"] != Json("PAID")) return refuse(QStringLiteral("payment_qr_intent_not_paid"), 409);
        if (textOf(json::member(request.json(), "refId")).isEmpty())
            return refuse(QStringLiteral("payment_qr_ref_id_required"), 400);
        // Repeated claims are refused only when the store is set to do so. Otherwise a claim with
        // A and then with B leaves `refId` at B, while `_intentClaims` holds both in order.
        if (_refuseRepeatedClaims && _intentClaims.contains(segments[2]))
            return refuse(QStringLiteral("payment_qr_intent_already_claimed"), 409);
        (*it)["refId"] = json::member(request.json(), "refId");
        _intentClaims[segments[2]].append(textOf(json::member(request.json(), "refId")));
        return ok(*it);
    }
    if (segments.size() == 4 && segments[3] == u"cancel" && request.method == "POST") {
        // Only a PENDING intent is cancelled. One that is already PAID stays so and is still
        // answered with success, so the caller learns the outcome from the returned status.
        if ((*it)["status"] == Json("PENDING")) (*it)["status"] = "CANCELLED";
        return ok(*it);
    }
    return std::nullopt;
}

// Maps a catalogue path to its list in the seed and tells the caller which keys hold the id and
// the name. For another path it returns null and leaves both key pointers untouched. The result
// points into the seed, so writes through it are kept.
Json* DemoStore::referenceList(const QString& path, const char** idKey, const char** nameKey) {
    if (path == u"catalog/product-unit") {
        // Built from the seed's product units on first use.
        Json& units = (*_seed)["units"];
        // Indexing a missing key creates a null member, so "not an array" means the list has not
        // been built yet. Later calls skip this and keep units added since.
        if (!units.is_array()) {
            units = Json::array();
            QStringList seen;
            for (const Json& product : json::member(*_seed, "products"))
                for (const Json& unit : json::member(product, "product_unit_products")) {
                    const QString name = textOf(json::member(unit, "unit_name"));
                    // Units are merged by name without regard to case, and the first one met
                    // supplies the id and the spelling. Products with "Hộp", "hộp" and "Vỉ" give
                    // two rows, of which "Hộp" is the default because it was seen first.
                    if (seen.contains(name, Qt::CaseInsensitive)) continue;
                    seen.append(name);
                    units.push_back(Json{{"product_unit_id", unit["product_unit_id"]},
                                         {"unit_name", name.toStdString()},
                                         {"unit_type", "1"},
                                         {"is_default", seen.size() == 1 ? "1" : "0"}});
                }
        }
        *idKey = "product_unit_id";
        *nameKey = "unit_name";
        return &units;
    }
    if (path == u"catalog/product-category") {
        *idKey = "product_category_id";
        *nameKey = "category_name";
        return &(*_seed)["categories"];
    }
    if (path == u"catalog/manufacture") {
        Json& manufacturers = (*_seed)["manufacturers"];
        // A seed without manufacturers starts with an empty list, so a search finds nothing and a
        // create can append.
        if (!manufacturers.is_array()) manufacturers = Json::array();
        *idKey = "manufacture_id";
        *nameKey = "manufacture_name";
        return &manufacturers;
    }
    return nullptr;
}

// Handles one product's read, search and create for the reference lists, picture upload, and
// product create and update, in that order. The specific shapes return early, so the code after
// them deals with product rows alone.
std::optional<FakeReply> DemoStore::productWriteRoutes(const RecordedRequest& request, const QStringList& segments) {
    if (request.method == "GET" && segments.size() == 2 && segments[0] == u"product") {
        const Json* product = nullptr;
        for (const Json& row : json::member(*_seed, "products"))
            if (textOf(row["product_id"]) == segments[1]) product = &row;
        if (!product) return refuse(QStringLiteral("error_product_not_found"), 404);
        return ok(*product);
    }
    if (request.method != "POST" && request.method != "PUT") return std::nullopt;
    const Json body = request.json();
    const bool search = segments.size() == 3 && segments[2] == u"search";
    const char* idKey = nullptr;
    const char* nameKey = nullptr;
    // The first two segments name the list, so `catalog/manufacture` and
    // `catalog/manufacture/search` lead to the same one. A product path gives null here and falls
    // through to the branches below.
    Json* references =
        segments.size() >= 2 ? referenceList(segments.mid(0, 2).join(QLatin1Char('/')), &idKey, &nameKey) : nullptr;
    if (references && search) {
        // The product-write dialog asks by name (any letter case) or for the default entry.
        const Json& filter = json::member(json::member(body, "params"), "filter");
        const QString name = textOf(json::member(json::member(filter, nameKey), "equal")).trimmed();
        // The mere presence of the key asks for the default entry; the condition under it is not
        // read.
        const bool wantDefault = filter.contains("is_default");
        // Each store has its own groups (and its own default one).
        const QString location = textOf(json::member(body, "locationId"));
        // Holds pointers into the list instead of copies. They stay valid because nothing is added
        // before `searchReply` has used them.
        std::vector<const Json*> rows;
        for (const Json& row : *references) {
            const QString own = textOf(json::member(row, "location_id"));
            // Drops a row only when both sides name a store and the two differ. A row without a
            // store is offered everywhere, and a request without one sees the rows of all stores.
            if (!own.isEmpty() && !location.isEmpty() && own != location) continue;
            // `compare` returns zero for equal names, so a non-zero result means a different name
            // and skips the row. An empty name sets no condition.
            if (!name.isEmpty() && textOf(json::member(row, nameKey)).trimmed().compare(name, Qt::CaseInsensitive))
                continue;
            if (wantDefault && textOf(json::member(row, "is_default")) != u"1") continue;
            rows.push_back(&row);
        }
        return searchReply(rows, json::member(body, "params"));
    }
    if (references && segments.size() == 2 && request.method == "POST") {
        Json row = body;
        row.erase("locationId");
        // Set after the body was copied, so an id sent by the client is replaced by the store's
        // own.
        row[idKey] = json::integerOr(Json(nextId().toStdString()), 0);
        references->push_back(row);
        return ok(Json{{idKey, row[idKey]}});
    }
    if (segments.size() == 3 && segments[0] == u"product" && segments[1] == u"update-image") {
        if (!request.header("Content-Type").startsWith("multipart/form-data"))
            return refuse(QStringLiteral("error_image_required"), 400);
        const QByteArray bytes = demoUploadedFile(request, "image");
        if (bytes.isEmpty()) return refuse(QStringLiteral("error_image_required"), 400);
        // Indexing creates the entry at a product's first upload; later uploads replace its bytes
        // in place.
        UploadedPicture& kept = _pictures[segments[2]];
        // Counts the drawn picture as version 1, so the first upload becomes 2 and the next 3. The
        // lower bound makes this hold for a newly created entry as well.
        kept.version = std::max(kept.version, 1) + 1;
        kept.bytes = bytes;
        return ok(Json{{"product_id", segments[2].toStdString()}});
    }
    // A create is a POST to `product`, an update a PUT to `product/<id>`. Other combinations are
    // left to the next handler.
    const bool create = segments.size() == 1 && segments[0] == u"product" && request.method == "POST";
    const bool update = segments.size() == 2 && segments[0] == u"product" && request.method == "PUT";
    if (!create && !update) return std::nullopt;
    // The unit list is made (a new key of the seed) before a product row is
    // held: adding a key may move the seed's members.
    const char* unitIdKey = nullptr;
    const char* unitNameKey = nullptr;
    const Json* units = referenceList(QStringLiteral("catalog/product-unit"), &unitIdKey, &unitNameKey);
    Json& products = (*_seed)["products"];
    // Points at the stored product in both branches, so the code after them fills new and existing
    // rows alike.
    Json* row = nullptr;
    if (update) {
        for (Json& product : products)
            if (textOf(product["product_id"]) == segments[1]) row = &product;
        if (!row) return refuse(QStringLiteral("error_product_not_found"), 404);
    } else {
        // A code already in use is refused before anything is appended. Products sent without a
        // code are not compared.
        for (const Json& product : products)
            if (!textOf(json::member(body, "product_code")).isEmpty() &&
                textOf(product["product_code"]) == textOf(json::member(body, "product_code")))
                return refuse(QStringLiteral("error_product_code_exists"));
        products.push_back(Json{{"product_id", json::integerOr(Json(nextId().toStdString()), 0)},
                                {"location_id", json::member(body, "locationId")},
                                {"disp_status", "1"}});
        // Taken only after the append, which may move the array's elements.
        row = &products.back();
    }
    // Copies just the keys that were sent: an update with only a price leaves the other fields as
    // they were. On a create the body is written over the starting values, so a `disp_status` in
    // it replaces the 1.
    for (auto it = body.begin(); it != body.end(); ++it)
        if (it.key() != "locationId") (*row)[it.key()] = it.value();
    (*row)["upd_dttm"] = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    // The default unit as the product search shows it.
    for (const Json& unit : *units)
        if (textOf(unit[unitIdKey]) == textOf(json::member(*row, "default_product_unit_id"))) {
            (*row)["default_unit"] = Json{{"unit_name", unit[unitNameKey]}};
            (*row)["product_unit_products"] = Json::array({Json{{"product_unit_id", unit[unitIdKey]},
                                                                {"product_id", (*row)["product_id"]},
                                                                {"unit_name", unit[unitNameKey]},
                                                                {"quantity", "1"},
                                                                {"default_unit", "1"},
                                                                {"price", json::member(*row, "price")},
                                                                {"disp_status", "1"}}});
        }
    // The whole stored row is returned, including the unit details filled in above. If no unit has
    // the row's `default_product_unit_id`, those details stay as the row or the body had them; if
    // one does, `product_unit_products` is replaced by a single entry with quantity 1 and the
    // product's price.
    return ok(*row);
}

}  // namespace vyk::test
