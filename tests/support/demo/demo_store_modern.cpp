// The intermediate JSON service of the demo store, under "/modern/": the
// legacy service's resource paths answered in JSON with camelCase keys, from
// the same seed as the current API. The service has no authorization header.
#include <QUrlQuery>

#include "support/demo/demo_request.h"
#include "support/demo/demo_store.h"
#include "support/fake_web_service.h"

namespace vyk::test {

using namespace demo;

namespace {

// Answers requests under "/modern/" by matching their path segments in order and building JSON
// replies from the store's seed. modernRoutes is the way in: it handles sign-in, device tokens,
// customers and balances itself and passes the lists of one location to storeList. Small builders
// turn a seed row with snake_case keys into a reply object with camelCase keys. The seed is only
// read here; the one piece of state these routes change is _posTokens. An empty optional means
// that no route matched, while an unknown id on a known path usually gives a 404 reply.
const QLatin1String kPrefix("/modern/");

/// The path below "/modern/", split into decoded segments.
QStringList modernSegments(const RecordedRequest& request) {
    // The caller must have checked the prefix, because mid() cuts it off unseen. Decoding comes
    // after the split, so an encoded slash (%2F) stays inside its segment. Empty parts are
    // dropped: "/modern//util/ping/" gives "util" and "ping".
    QStringList segments;
    for (const QString& part : request.path.mid(kPrefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments.append(QUrl::fromPercentEncoding(part.toLatin1()));
    return segments;
}

// Successful replies go through here to carry the server's time in a Date header; the error
// replies are built directly and are not given one.
FakeReply jsonReply(const Json& value) {
    return FakeReply::json(value).withHeader("Date", httpDate());
}

// A finished answer, unlike std::nullopt, which tells the caller of modernRoutes that no route
// here matched.
FakeReply notFound() {
    return FakeReply::json(Json{{"message", "not found"}}, 404);
}

/// Seed rows of `location` (or of every location).
std::vector<const Json*> rowsOf(const Json& seed, const char* list, const QString& location) {
    // The pointers lead into the seed itself, so they hold only while the seed is alive and
    // unchanged.
    std::vector<const Json*> rows;
    for (const Json& row : json::member(seed, list)) {
        const QString own = textOf(json::member(row, "location_id"));
        // A row whose location_id reads as empty text counts for every location. Asking for
        // location "2" therefore gives the rows marked "2" and the unmarked ones, but not those
        // marked "3".
        if (own.isEmpty() || own == location) rows.push_back(&row);
    }
    return rows;
}

// Compares as text because the value usually comes from a URL segment. The first match wins, and
// the result points into the seed or is nullptr, which callers must check.
const Json* findIn(const Json& seed, const char* list, const char* key, const QString& value) {
    for (const Json& row : json::member(seed, list))
        if (textOf(json::member(row, key)) == value) return &row;
    return nullptr;
}

/// A seed text as a JSON text, null when absent.
Json textValue(const Json& row, const char* key) {
    // The null test comes before textOf so that an absent value stays null in the reply instead of
    // becoming a text. Everything else goes out as a JSON string, prices included.
    const Json& value = json::member(row, key);
    if (value.is_null()) return nullptr;
    return textOf(value).toStdString();
}

/// The server's "2024-12-01 08:00:00" form of an ISO date query; "" for none.
QString serverDate(const QString& iso) {
    // "2024-12-01T08:00:00.000Z" is cut to 19 characters and becomes "2024-12-01 08:00:00". The
    // fraction and the zone mark are dropped without converting the time. In this form, with the
    // largest unit first and fixed widths, comparing texts also compares times.
    return iso.left(19).replace(QLatin1Char('T'), QLatin1Char(' '));
}

// The id is copied with the JSON type it has in the seed, while the descriptive fields become text
// or null. isDefault is a real boolean, true only when the seed value reads as "1".
Json location(const Json& row) {
    return Json{{"locationId", json::member(row, "location_id")},
                {"locationName", textValue(row, "location_name")},
                {"address", textValue(row, "address")},
                {"phone", textValue(row, "phone")},
                {"mobile", textValue(row, "mobile")},
                {"isDefault", textOf(json::member(row, "is_default")) == u"1"},
                {"dispStatus", textValue(row, "disp_status")},
                {"locationType", textValue(row, "location_type")}};
}

// Flattens the seed row: unitName and categoryName are taken from the nested default_unit and
// default_category objects and sit beside the product's own fields.
Json product(const Json& row) {
    return Json{{"productId", json::member(row, "product_id")},
                {"productCode", textValue(row, "product_code")},
                {"productName", textValue(row, "product_name")},
                {"productType", textValue(row, "product_type")},
                {"price", textValue(row, "price")},
                {"priceBigSale", textValue(row, "price_big_sale")},
                {"wholesalePrice", textValue(row, "wholesale_price")},
                {"defaultProductUnitId", json::member(row, "default_product_unit_id")},
                {"unitName", textValue(json::member(row, "default_unit"), "unit_name")},
                {"defaultProductCategoryId", json::member(row, "default_product_category_id")},
                {"categoryName", textValue(json::member(row, "default_category"), "category_name")},
                {"defaultTaxCategoryId", json::member(row, "default_tax_category_id")},
                {"taxPercent", textValue(row, "tax_percent")}};
}

/// "a,b,c" from a seed text list or from a list of objects' `key`.
Json joinedIds(const Json& row, const char* textKey, const char* listKey, const char* key) {
    // A ready text list wins over the list of objects, even when both are present. Otherwise the
    // ids are collected, so details with product_id 11 and 12 give "11,12". With no ids at all the
    // result is null, not an empty text.
    if (!json::member(row, textKey).is_null()) return textValue(row, textKey);
    QStringList ids;
    for (const Json& item : json::member(row, listKey)) ids.append(textOf(json::member(item, key)));
    if (ids.isEmpty()) return nullptr;
    return ids.join(QLatin1Char(',')).toStdString();
}

// Both id lists go out as comma-separated text. Without a ready text in the seed, objectIds is
// built from the customer categories in "objects" and detailIds from the products in "details".
Json promotion(const Json& row) {
    return Json{{"promotionId", json::member(row, "promotion_program_id")},
                {"promotionName", textValue(row, "promotion_name")},
                {"discountType", textValue(row, "discount_type")},
                {"objectType", textValue(row, "object_type")},
                {"objectIds", joinedIds(row, "object_ids", "objects", "customer_category_id")},
                {"detailIds", joinedIds(row, "detail_ids", "details", "product_id")},
                {"beginDate", textValue(row, "begin_date")},
                {"endDate", textValue(row, "end_date")},
                {"beginTime", textValue(row, "begin_time")},
                {"endTime", textValue(row, "end_time")},
                {"buyMinimumAmount", textValue(row, "buy_minimum_amount")},
                {"discountAmount", textValue(row, "discount_amount")},
                {"discountPercent", textValue(row, "discount_percent")}};
}

// Some keys change more than their case: customerName comes from customer_full_name and
// customerPhone from mobile.
Json customer(const Json& row) {
    return Json{{"customerId", json::member(row, "customer_id")},
                {"customerCode", textValue(row, "customer_code")},
                {"customerName", textValue(row, "customer_full_name")},
                {"customerPhone", textValue(row, "mobile")},
                {"address", textValue(row, "address")},
                {"customerCategoryId", json::member(row, "customer_category_id")},
                {"dispStatus", textValue(row, "disp_status")},
                {"isDefault", textOf(json::member(row, "is_default")) == u"1"}};
}

/// The store-level lists: "main/accounts/<a>/locations/<l>/<what>".
std::optional<FakeReply> storeList(const Json& seed, const QString& location, const QStringList& rest,
                                   const RecordedRequest& request) {
    // `rest` holds the segments after the location id, which modernRoutes has already looked up.
    // value() gives an empty text past the end, so a short path matches nothing instead of reading
    // out of range.
    const QString what = rest.value(0);
    Json list = Json::array();
    if (what == u"productCategories" && rest.size() == 1) {
        for (const Json* row : rowsOf(seed, "categories", location))
            list.push_back(Json{{"productCategoryId", json::member((*row), "product_category_id")},
                                {"categoryName", textValue(*row, "category_name")},
                                {"parentId", json::member((*row), "parent_id")},
                                {"dispStatus", textValue(*row, "disp_status")}});
        return jsonReply(list);
    }
    if (what == u"products" && rest.value(1) == u"byDate") {
        // This service has no withdrawn flag on products: it leaves them out.
        const QString since = serverDate(queryValue(request, "date"));
        for (const Json* row : rowsOf(seed, "products", location)) {
            if (textOf(json::member(*row, "disp_status")) == u"0") continue;
            // The bound is inclusive, so a product changed in the very second asked for is sent
            // again rather than missed. Without a date every remaining product is sent.
            if (since.isEmpty() || textOf(json::member(*row, "upd_dttm")) >= since) list.push_back(product(*row));
        }
        return jsonReply(list);
    }
    if (what == u"promotionPrograms") {
        for (const Json* row : rowsOf(seed, "promotions", location)) list.push_back(promotion(*row));
        return jsonReply(list);
    }
    if (what == u"customerCategories") {
        // Customer categories are read straight from the seed without the location filter, so
        // every location gets the same list.
        for (const Json& row : json::member(seed, "customerCategories"))
            list.push_back(Json{{"customerCategoryId", json::member(row, "customer_category_id")},
                                {"categoryName", textValue(row, "category_name")},
                                {"dispStatus", textValue(row, "disp_status")}});
        return jsonReply(list);
    }
    if (what == u"areas") {
        for (const Json* row : rowsOf(seed, "areas", location))
            list.push_back(Json{{"areaId", json::member((*row), "area_id")},
                                {"areaName", textValue(*row, "area_name")},
                                {"dispStatus", textValue(*row, "disp_status")}});
        return jsonReply(list);
    }
    if (what == u"tables") {
        // A table is placed only through its area, so the location's areas are gathered first and
        // the tables are matched against them. With areas 1 and 2 at the location, a table of area
        // 3 is skipped.
        QStringList areas;
        for (const Json* row : rowsOf(seed, "areas", location)) areas.append(textOf(json::member((*row), "area_id")));
        for (const Json& row : json::member(seed, "tables")) {
            if (!areas.contains(textOf(json::member(row, "area_id")))) continue;
            list.push_back(Json{{"tableId", json::member(row, "table_id")},
                                {"areaId", json::member(row, "area_id")},
                                {"tableName", textValue(row, "table_name")},
                                {"capacity", textOf(json::member(row, "capacity")).toLongLong()},
                                {"dispStatus", textValue(row, "disp_status")}});
        }
        return jsonReply(list);
    }
    if (what == u"printer") {
        for (const Json* row : rowsOf(seed, "printers", location))
            list.push_back(Json{{"printerId", json::member((*row), "printer_id")},
                                {"printerName", textValue(*row, "printer_name")},
                                {"ipAddress", textValue(*row, "ip_address")},
                                {"paperSize", textValue(*row, "paper_size")},
                                {"productId", json::member((*row), "product_id")},
                                {"dispStatus", textValue(*row, "disp_status")}});
        return jsonReply(list);
    }
    if (what == u"stores") {
        for (const Json* row : rowsOf(seed, "stores", location))
            list.push_back(Json{{"storeId", json::member((*row), "store_id")},
                                {"isDefault", textOf(json::member((*row), "is_default")) == u"1"},
                                {"storeName", textValue(*row, "store_name")}});
        return jsonReply(list);
    }
    if (what == u"prepaidCards" && rest.size() == 2) {
        const Json* card = findIn(seed, "prepaidCards", "card_code", rest[1]);
        // An unknown card is answered with an empty object rather than a 404, so a client has to
        // look for prepaidCardId to know whether the card exists.
        if (!card) return jsonReply(Json::object());
        return jsonReply(Json{{"prepaidCardId", json::member((*card), "prepaid_card_id")},
                              {"cardCode", textValue(*card, "card_code")},
                              {"cardHolderName", textValue(*card, "card_holder_name")},
                              {"prepaidBalanceAmount", textValue(*card, "prepaid_balance_amount")},
                              {"customerId", json::member((*card), "customer_id")}});
    }
    // modernRoutes turns this into its 404 for the account paths.
    return std::nullopt;
}

}  // namespace

// The checks run from top to bottom and the first match answers. Segment counts are tested before
// segments are indexed with [], while value() is used where a segment may be absent. An empty
// result leaves the request to the caller.
std::optional<FakeReply> DemoStore::modernRoutes(const RecordedRequest& request) {
    if (!request.path.startsWith(kPrefix)) return std::nullopt;
    const QStringList s = modernSegments(request);
    const Json& seed = *_seed;
    const QString path = s.join(QLatin1Char('/'));
    const Json& account = json::member(seed, "account");
    const QString accountId = textOf(json::member(account, "account_id"));

    if (path == u"util/ping") return jsonReply(Json{{"ok", true}});
    if (path == u"auth/login" && request.method == "POST") {
        const Json body = request.json();
        // The store code is checked before any user and without regard to case, so a wrong code
        // gets its own message whatever the user name is.
        if (textOf(json::member(body, "storeCode"))
                .compare(textOf(json::member(seed, "storeCode")), Qt::CaseInsensitive) != 0)
            return FakeReply::json(Json{{"message", "wrong store code"}}, 401);
        for (const Json& user : json::member(seed, "users")) {
            // User names ignore case, but passwords must match exactly. A mismatch moves on to the
            // next user, and the 401 below comes only after all of them have been tried.
            if (textOf(json::member(user, "user_name"))
                        .compare(textOf(json::member(body, "username")), Qt::CaseInsensitive) != 0 ||
                textOf(json::member(user, "password")) != textOf(json::member(body, "password")))
                continue;
            return jsonReply(Json{{"accountId", json::member(account, "account_id")},
                                  {"accountNo", textValue(account, "account_no")},
                                  {"userId", json::member(user, "user_id")},
                                  {"fullName", textValue(user, "user_full_name")}});
        }
        return FakeReply::json(Json{{"message", "wrong user name or password"}}, 401);
    }
    if (path == u"pos/create-token" && request.method == "POST") {
        const Json body = request.json();
        const QString serial = textOf(json::member(body, "posSerial"));
        if (serial.isEmpty()) return FakeReply::json(Json{{"message", "posSerial missing"}}, 400);
        // A serial keeps the number it was first given, so asking again returns the same token.
        // The size is read before the insert: with one serial already stored, the next new one
        // gets 2.
        if (!_posTokens.contains(serial)) _posTokens.insert(serial, int(_posTokens.size()) + 1);
        return jsonReply(Json{{"tokenCode", _posTokens.value(serial)}});
    }
    if (path == u"pos/back-office-url")
        return jsonReply(Json{{"data", {{"url", _service.url(QStringLiteral("/back-office/")).toStdString()}}}});
    if (s.size() == 2 && s[0] == u"location") {
        const Json* found = findIn(seed, "locations", "location_id", s[1]);
        if (!found) return notFound();
        // A copy of the reply object, so the extra key below touches neither the seed nor the
        // location lists, which use the same builder.
        Json detail = location(*found);
        detail["logoImagePath"] = nullptr;
        return jsonReply(Json{{"data", detail}});
    }
    // With at least four segments, s[2] and s[3] can be indexed below. Every path that enters this
    // block is answered in it, with a 404 if nothing matches.
    if (s.value(0) == u"main" && s.value(1) == u"accounts" && s.size() >= 4) {
        if (s[2] != accountId) return notFound();
        if (s[3] == u"locations" && s.size() == 4) {
            Json list = Json::array();
            for (const Json& row : json::member(seed, "locations")) list.push_back(location(row));
            return jsonReply(list);
        }
        if (s[3] == u"users" && s.size() == 6 && s[5] == u"locations") {
            const Json* user = findIn(seed, "users", "user_id", s[4]);
            if (!user) return notFound();
            Json list = Json::array();
            // A user sees a location only if roles_by_location has that location's id as a key;
            // what is stored under the key plays no part here.
            for (const Json& row : json::member(seed, "locations"))
                if (json::member(*user, "roles_by_location")
                        .contains(textOf(json::member(row, "location_id")).toStdString()))
                    list.push_back(location(row));
            return jsonReply(list);
        }
        // Six segments guarantee that storeList gets at least one:
        // "main/accounts/7/locations/3/tables" passes on just "tables". An unknown location is
        // refused first, since unmarked seed rows would otherwise be listed for it too.
        if (s[3] == u"locations" && s.size() >= 6) {
            if (!findIn(seed, "locations", "location_id", s[4])) return notFound();
            if (auto reply = storeList(seed, s[4], s.mid(5), request)) return reply;
        }
        if (s[3] == u"customers" && s.value(4) == u"paged") {
            const QString since = serverDate(queryValue(request, "fromDate"));
            // A missing or unreadable pageSize parses as 0 and is raised to 1, so a page is never
            // empty by size. Page numbers start at 0, and negative ones are raised to it.
            const qsizetype size = std::max(1, queryValue(request, "pageSize").toInt());
            const qsizetype number = std::max(0, queryValue(request, "pageNumber").toInt());
            std::vector<const Json*> rows;
            for (const Json& row : json::member(seed, "customers"))
                if (since.isEmpty() || textOf(json::member(row, "upd_dttm")) >= since) rows.push_back(&row);
            Json items = Json::array();
            // With 70 matching rows and a size of 50, page 1 covers rows 50 to 69. A page past the
            // end gives an empty list.
            for (qsizetype i = number * size; i < qsizetype(rows.size()) && i < (number + 1) * size; ++i)
                items.push_back(customer(*rows[std::size_t(i)]));
            // "count" is the number of rows that passed the date filter, not the length of this
            // page, so a client can work out how many pages to fetch.
            return jsonReply(Json{{"items", items}, {"count", rows.size()}});
        }
        if (s[3] == u"loyaltyPrograms" && s.size() == 4) {
            const Json& loyalty = json::member(seed, "loyalty");
            return jsonReply(Json{{"convertCash", textValue(loyalty, "convert_cash")},
                                  {"exchangeCash", textValue(loyalty, "exchange_cash")}});
        }
        return notFound();
    }
    // The account id is part of the condition here, so another account's path falls through to the
    // empty result instead of getting the 404 of the block above.
    if (s.value(0) == u"pos" && s.value(1) == u"accounts" && s.size() >= 6 && s[2] == accountId) {
        if (s[3] == u"customers" && s.size() == 6 && s[5] == u"loyaltyPoint") {
            const Json* balance = findIn(seed, "balances", "customer_id", s[4]);
            // A customer without a balance row has 0 points, sent as a number and not as an error.
            return jsonReply(
                Json{{"points", balance ? textOf(json::member((*balance), "loyalty_point")).toLongLong() : 0}});
        }
        if (s[3] == u"locations" && s.size() == 7 && s[5] == u"customerBalances") {
            // The row is found by customer id alone, so the answer does not depend on the location
            // segment.
            const Json* balance = findIn(seed, "balances", "customer_id", s[6]);
            // The zeros are texts because textValue sends the amounts of a found row as texts too.
            if (!balance) return jsonReply(Json{{"balanceAmount", "0"}, {"loanAmount", "0"}});
            return jsonReply(Json{{"balanceAmount", textValue(*balance, "balance_amount")},
                                  {"loanAmount", textValue(*balance, "loan_amount")}});
        }
    }
    return std::nullopt;
}

}  // namespace vyk::test
