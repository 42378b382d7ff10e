/*
 * Answers HTTP requests for a make-believe shop from one in-memory JSON document, so clients can
 * run end to end without a real server. The constructor installs a fallback on the web service;
 * each request it receives goes through a chain of route handlers, where an empty optional means
 * "not mine" and the first reply wins. Sign-in issues tokens that the later routes demand, and the
 * order of that chain decides what is reachable without one. Reads filter rows of the seed copy,
 * while writes change that copy or the document store beside it. Debt, invoice numbers and
 * balances therefore reflect earlier requests to the same store object.
 */
#include "support/demo/demo_store.h"

#include <QDateTime>
#include <QFile>
#include <QMetaObject>
#include <QRandomGenerator>
#include <QUrlQuery>

#include "domain/decimal.h"
#include "support/demo/demo_documents.h"
#include "support/demo/demo_older_documents.h"
#include "support/demo/demo_request.h"
#include "support/fake_web_service.h"

namespace vyk::test {

using namespace demo;

namespace {

/// Rows of a seed list that belong to `location` (or to every location).
std::vector<const Json*> ofLocation(const Json& list, const QString& location) {
    // The result points into `list` instead of copying it, so the list must outlive the rows and
    // must not grow while they are in use. An empty `location` switches the filter off, and a row
    // without a location passes for any store.
    std::vector<const Json*> rows;
    if (!list.is_array()) return rows;
    for (const Json& row : list) {
        const QString own = textOf(json::member(row, "location_id"));
        if (own.isEmpty() || location.isEmpty() || own == location) rows.push_back(&row);
    }
    return rows;
}

// Copies the rows into a fresh array, so the reply no longer depends on the seed. No rows gives an
// empty array, not null.
Json listOf(const std::vector<const Json*>& rows) {
    Json list = Json::array();
    for (const Json* row : rows) list.push_back(*row);
    return list;
}

// Returns the first match as a pointer into `list`, so never pass a temporary. Both sides are
// compared as text, which lets an id stored as the number 5 match "5".
const Json* findBy(const Json& list, const char* key, const QString& value) {
    if (!list.is_array()) return nullptr;
    for (const Json& row : list)
        if (textOf(json::member(row, key)) == value) return &row;
    return nullptr;
}

}  // namespace

// The documents object gets callbacks into this store: one for new ids, one for user names and one
// for debt changes. They capture `this`, which works because the store owns that object and
// destroys it with itself.
DemoStore::DemoStore(FakeWebService& service, const Json& seed, QObject* parent)
    : QObject(parent),
      _service(service),
      _seed(std::make_unique<Json>(seed)),
      _documents(std::make_unique<DemoDocuments>([this] { return nextId(); })),
      _older(std::make_unique<DemoOlderDocuments>()) {
    _service.fallback([this](const RecordedRequest& request) { return handle(request); });
    _documents->setUserNames([this](const QString& userId) {
        const Json* user = findBy(json::member(*_seed, "users"), "user_id", userId);
        return user ? textOf(json::member(*user, "user_name")) : QString();
    });
    // The customer's debt follows the invoices the store keeps, as the
    // balance lookup reports it.
    _documents->setDebtMove([this](const QString& customerId, const Json& loanAmount, bool add) {
        // An amount that does not parse, or is zero, returns before anything is touched, so a
        // fully paid invoice does not create a balance row.
        const std::optional<Decimal> loan = Decimal::tryParse(textOf(loanAmount));
        if (!loan || loan->isZero()) return;
        Json& balances = (*_seed)["balances"];
        if (!balances.is_array()) balances = Json::array();
        Json* balance = nullptr;
        for (Json& row : balances)
            if (textOf(json::member(row, "customer_id")) == customerId) balance = &row;
        // A customer's first debt creates the row with zero amounts. The pointer is taken only
        // after push_back, since growing the array can move its elements.
        if (!balance) {
            balances.push_back(Json{{"customer_id", customerId.toStdString()},
                                    {"balance_amount", "0"},
                                    {"loan_amount", "0"},
                                    {"loyalty_point", "0"}});
            balance = &balances.back();
        }
        // A stored amount that does not parse counts as zero. With 50000 owed, a loan of 20000
        // gives 70000 when added, and taking the same loan back returns to 50000. The result is
        // stored as text, the form in which new rows hold their amounts.
        const Decimal before = Decimal::tryParse(textOf(json::member(*balance, "loan_amount"))).value_or(Decimal());
        (*balance)["loan_amount"] = (add ? before + *loan : before - *loan).toString().toStdString();
    });
}

// Defined here because the header only forward-declares the types held by the unique_ptr members,
// and deleting them needs the full definitions.
DemoStore::~DemoStore() = default;

// Reads the same "loan_amount" that the debt callback updates. An unknown customer and a row
// without the amount both give "0".
QString DemoStore::customerDebt(const QString& customerId) const {
    const Json* balance = findBy(json::member(*_seed, "balances"), "customer_id", customerId);
    const QString debt = balance ? textOf(json::member(*balance, "loan_amount")) : QString();
    return debt.isEmpty() ? QStringLiteral("0") : debt;
}

Json DemoStore::builtInSeed() {
    // Read once per process: a copy takes a fraction of the parse, and most
    // tests start a store from it.
    static const Json seed = readSeed(QStringLiteral(":/demo/demo_seed.json")).value_or(Json::object());
    // Returned by value, so the writes of one store never reach the shared seed or another store.
    // If the resource cannot be read, the copy is an empty object.
    return seed;
}

std::optional<Json> DemoStore::readSeed(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Text that does not parse and valid JSON of another kind, such as an array, are refused
    // alike, because the rest of the class looks up the seed by key.
    auto seed = json::parse(file.readAll());
    if (!seed || !seed->is_object()) return std::nullopt;
    return seed;
}

QString DemoStore::baseUrl() const {
    return _service.url(QStringLiteral("/api/"));
}

QString DemoStore::supportChatBaseUrl() const {
    return _service.url(QStringLiteral("/chat"));
}

DemoStore::SignIn DemoStore::signIn() const {
    // The domain given here must equal the seed's "storeCode", ignoring case, or signing in with
    // these values fails: the login route compares against that key, not against "signIn".
    const Json& sign = json::member(*_seed, "signIn");
    return {textOf(json::member(sign, "domain")), textOf(json::member(sign, "userName")),
            textOf(json::member(sign, "password"))};
}

void DemoStore::expireTokens() {
    // The entries stay in the table, so checkBearer still recognises each token and says
    // "token_expired", and "auth/refresh" can still exchange it.
    for (Token& token : _tokens) token.expiresAtMs = 0;
}

void DemoStore::revokeTokens() {
    // With the entries gone, both checkBearer and the refresh route treat the old tokens as
    // unknown.
    _tokens.clear();
}

void DemoStore::setParam(const QString& locationId, const QString& name, const QString& value) {
    Json& params = (*_seed)["params"];
    // Name and location must both match, so the same parameter of another store keeps its value.
    // With no match a new row is added below.
    for (Json& row : params) {
        if (textOf(json::member(row, "param_name")) == name && textOf(json::member(row, "location_id")) == locationId) {
            row["param_value"] = value.toStdString();
            return;
        }
    }
    params.push_back(Json{{"param_name", name.toStdString()},
                          {"param_value", value.toStdString()},
                          {"location_id", locationId.toStdString()}});
}

void DemoStore::setRouteAddress(const QString& printerId, const QString& address) {
    // The loop does not stop at the first hit, because one printer can appear in several routes.
    // An unknown printer id changes nothing.
    for (Json& route : (*_seed)["printers"])
        if (textOf(json::member(route, "printer_id")) == printerId) route["ip_address"] = address.toStdString();
}

const std::vector<Json>& DemoStore::invoices() const {
    return _documents->invoices();
}

const std::vector<Json>& DemoStore::orders() const {
    return _documents->orders();
}

// The counter is raised before use, so the first id is 2024120599000000001. It belongs to the
// store object, which makes ids repeatable from one test to the next but not unique across two
// stores.
QString DemoStore::nextId() {
    // 19 digits, like the server's own ids.
    return QString::number(2024120599000000000LL + ++_ids);
}

QString DemoStore::issueToken(int user) {
    // Two random 64-bit numbers, each padded to 16 hex digits, so every token has the same length.
    const QString token = QStringLiteral("demo.%1.%2")
                              .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
                              .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    // The cast comes before the multiplication so that it runs in 64 bits; as int it would
    // overflow above 2147483 seconds. The expiry is fixed here, so a later change of lifetime
    // affects only new tokens.
    _tokens.insert(token, Token{user, QDateTime::currentMSecsSinceEpoch() + qint64(_tokenLifetime) * 1000});
    return token;
}

// An empty result means the token is accepted, and only then is `*user` written. Callers that only
// need the check pass nullptr.
std::optional<FakeReply> DemoStore::checkBearer(const RecordedRequest& request, int* user) {
    const QByteArray header = request.header("Authorization");
    // The scheme is matched exactly, including its space, and 7 is the length of that prefix. A
    // request without it ends up as an unknown token and gets "unauthorized".
    const QString token = header.startsWith("Bearer ") ? QString::fromUtf8(header.mid(7)) : QString();
    const auto it = _tokens.constFind(token);
    if (it == _tokens.constEnd())
        return FakeReply::json(Json{{"success", false}, {"code", "unauthorized"}}, 401).withHeader("Date", httpDate());
    // The moment of expiry itself counts as expired, so a lifetime of 0 gives a token that is
    // already stale at its first use.
    if (it->expiresAtMs <= QDateTime::currentMSecsSinceEpoch())
        return FakeReply::json(Json{{"success", false}, {"code", "token_expired"}}, 401).withHeader("Date", httpDate());
    if (user) *user = it->user;
    return std::nullopt;
}

// The pages and the two older services come first because they do not use this API's bearer
// tokens. From the "/api/" test on, the sequence is: held documents, sign-in, release notice,
// token check, simulated trouble, then the ordinary routes. Moving a handler across the token
// check changes who may call it.
FakeReply DemoStore::handle(const RecordedRequest& request) {
    if (auto page = pageRoutes(request)) return *page;
    if (auto reply = legacyService(request)) return *reply;
    if (auto reply = modernService(request)) return *reply;
    if (!request.path.startsWith(QLatin1String("/api/"))) return refuse(QStringLiteral("not_found"), 404);
    const QStringList segments = segmentsOf(request);
    // The terminal's next reachability check ("GET invoice/search") once a
    // document waits ends a busy hour: the documents held are taken right
    // after it is answered. (A drain checks before it sends, so a check
    // with nothing held yet is the one that sends the document.)
    if (_documentsHeld > 0 && request.method == "GET" && segments.size() == 2 && segments[0] == u"invoice" &&
        segments[1] == u"search") {
        // Holding ends before the release is queued, so documents arriving from now on are handled
        // normally. The queued call runs from the event loop after this function has returned the
        // reply to the check, and Qt drops it if the store is destroyed first.
        _holdDocuments = false;
        _documentsHeld = 0;
        QMetaObject::invokeMethod(this, [this] { _service.releaseHeld(); }, Qt::QueuedConnection);
    }
    // Must run before checkBearer, since a login has no token yet and a refresh may carry an
    // expired one.
    if (auto reply = authRoutes(request, segments)) return *reply;
    // The release notice is public: the sign-in screen asks before anyone signs in.
    if (auto release = releaseRoutes(segments.join(QLatin1Char('/')))) return *release;
    if (auto refused = checkBearer(request, nullptr)) return *refused;
    // "invoice/search" is exempt because it is a read even when sent as POST. This test stands
    // before the holding step, so a refused invoice is never counted as held.
    if (_refuseInvoices && !segments.isEmpty() && segments[0] == u"invoice" && request.method != "GET" &&
        !(segments.size() == 2 && segments[1] == u"search"))
        return refuse(QStringLiteral("error_server_busy"), 503);
    const bool documentWrite = !segments.isEmpty() && (segments[0] == u"invoice" || segments[0] == u"order") &&
                               (request.method == "POST" || request.method == "PUT") &&
                               !(segments.size() == 2 && segments[1] == u"search");
    // The count lets the next reachability check see that something is waiting. No document
    // handler runs at this point, so the invoice or order is not yet stored.
    if (_holdDocuments && documentWrite) {
        ++_documentsHeld;
        return FakeReply::hold();
    }
    if (auto reply = counterRoutes(request, segments)) return *reply;
    if (auto reply = layoutRoutes(request, segments)) return *reply;
    if (auto reply = serviceRoutes(request, segments)) return *reply;
    if (auto reply = productWriteRoutes(request, segments)) return *reply;
    if (auto reply = paymentRoutes(request, segments)) return *reply;
    if (auto reply = _documents->handle(request, segments)) return *reply;
    if (auto reply = catalogRoutes(request, segments)) return *reply;
    if (auto reply = customerRoutes(request, segments)) return *reply;
    if (auto reply = storeRoutes(request, segments)) return *reply;
    // Reached only with an accepted token: an unknown path without one has already been answered
    // with 401.
    return refuse(QStringLiteral("not_found"), 404);
}

std::optional<FakeReply> DemoStore::authRoutes(const RecordedRequest& request, const QStringList& segments) {
    const QString path = segments.join(QLatin1Char('/'));
    const Json& users = json::member(*_seed, "users");
    if (path == u"auth/login" && request.method == "POST") {
        const Json body = request.json();
        const bool domainOk = textOf(json::member(body, "domain"))
                                  .compare(textOf(json::member(*_seed, "storeCode")), Qt::CaseInsensitive) == 0;
        // A wrong domain skips the loop and gives the same error as a wrong password. User names
        // ignore case, passwords do not. The token remembers the user's index in the seed list, so
        // that list must keep its order while tokens are in use.
        for (std::size_t i = 0; domainOk && i < users.size(); ++i) {
            if (textOf(users[i]["user_name"]).compare(textOf(json::member(body, "user_name")), Qt::CaseInsensitive) ==
                    0 &&
                textOf(users[i]["password"]) == textOf(json::member(body, "password")))
                return FakeReply::json(Json{{"success", true}, {"token", issueToken(int(i)).toStdString()}})
                    .withHeader("Date", httpDate());
        }
        return refuse(QStringLiteral("error_login_failed"), 400);
    }
    if (path == u"auth/refresh" && request.method == "POST") {
        const QByteArray header = request.header("Authorization");
        const QString old = header.startsWith("Bearer ") ? QString::fromUtf8(header.mid(7)) : QString();
        // Looks only for the entry and ignores its expiry, which is what lets an expired token be
        // renewed.
        const auto it = _tokens.constFind(old);
        if (it == _tokens.constEnd()) return refuse(QStringLiteral("unauthorized"), 401);
        // Copied out first because removing the entry invalidates the iterator. Each token can be
        // exchanged once: a second refresh with the old one finds nothing and gets 401.
        const int user = it->user;
        _tokens.remove(old);
        ++_refreshes;
        return FakeReply::json(Json{{"success", true}, {"token", issueToken(user).toStdString()}})
            .withHeader("Date", httpDate());
    }
    // Other paths leave before the token check below, so the public release notice stays reachable
    // without a sign-in.
    if (!path.startsWith(QLatin1String("auth/"))) return std::nullopt;
    int user = -1;
    if (auto refused = checkBearer(request, &user)) return *refused;
    const Json& account = json::member(*_seed, "account");
    if (path == u"auth/my-account") return ok(account);
    if (path == u"auth/me") {
        // Works on a copy, so erasing the password affects the reply and not the seed that logins
        // are checked against.
        Json me = users[std::size_t(user)];
        me.erase("password");
        me["account_id"] = account["account_id"];
        me["account_no"] = account["account_no"];
        return ok(me);
    }
    if (path == u"auth/my-locations") {
        const Json& roles = users[std::size_t(user)]["roles_by_location"];
        Json mine = Json::array();
        // "roles_by_location" is keyed by location id; a user sees just the locations for which it
        // has an entry.
        for (const Json& location : json::member(*_seed, "locations"))
            if (roles.contains(textOf(location["location_id"]).toStdString())) mine.push_back(location);
        return ok(mine);
    }
    // An "auth/" path not known here goes on to the later handlers, with its token already
    // checked.
    return std::nullopt;
}

std::optional<FakeReply> DemoStore::catalogRoutes(const RecordedRequest& request, const QStringList& segments) {
    const QString path = segments.join(QLatin1Char('/'));
    const Json& products = json::member(*_seed, "products");
    if (path == u"product/search" && request.method == "POST") {
        // Kept in a local because `params` and `filter` refer into it.
        const Json body = request.json();
        const Json& params = json::member(body, "params");
        const Json& filter = json::member(params, "filter");
        const QString since = textOf(json::member(json::member(filter, "upd_dttm"), "greaterEqual"));
        QStringList ids;
        for (const Json& id : json::member(json::member(filter, "product_id"), "in")) ids.append(textOf(id));
        std::vector<const Json*> rows;
        for (const Json* row : ofLocation(products, textOf(json::member(body, "locationId")))) {
            // Dates are compared as text, which matches time order only while both sides use the
            // same year-first format. The bound is inclusive: a row stamped exactly `since` is
            // returned.
            if (!since.isEmpty() && textOf(json::member(*row, "upd_dttm")) < since) continue;
            // No ids in the request means no filter on ids, not an empty result.
            if (!ids.isEmpty() && !ids.contains(textOf(json::member(*row, "product_id")))) continue;
            rows.push_back(row);
        }
        return searchReply(rows, params);
    }
    if (path == u"product/search-by-code" && request.method == "POST") {
        const Json body = request.json();
        const QString code = textOf(json::member(json::member(body, "params"), "barcode")).trimmed();
        std::vector<const Json*> rows;
        for (const Json* row : ofLocation(products, textOf(json::member(body, "locationId")))) {
            // One flag covers the product code and all unit barcodes, so a product is listed once
            // even when several of its units match.
            bool hit = textOf(json::member(*row, "product_code")).compare(code, Qt::CaseInsensitive) == 0;
            for (const Json& unit : json::member(*row, "product_unit_products"))
                hit = hit || textOf(json::member(unit, "barcode")).compare(code, Qt::CaseInsensitive) == 0;
            if (hit) rows.push_back(row);
        }
        return searchReply(rows, json::member(body, "params"));
    }
    if (segments.size() == 3 && segments[0] == u"product" && segments[2] == u"units") {
        const Json* product = findBy(products, "product_id", segments[1]);
        if (!product) return refuse(QStringLiteral("error_product_not_found"), 404);
        return ok((*product)["product_unit_products"]);
    }
    // The plain lookups below take the location from the query string, while the searches read it
    // from the JSON body.
    const QString location = queryValue(request, "locationId");
    if (path == u"catalog/product-category/search" && request.method == "POST") {
        const Json body = request.json();
        return searchReply(ofLocation(json::member(*_seed, "categories"), textOf(json::member(body, "locationId"))),
                           json::member(body, "params"));
    }
    if (path == u"promotion/active") return ok(listOf(ofLocation(json::member(*_seed, "promotions"), location)));
    if (path == u"area") return ok(listOf(ofLocation(json::member(*_seed, "areas"), location)));
    if (path == u"table") {
        // Tables are matched through their area: first the ids of the areas visible to the
        // location are collected, then the tables in them. A table in an area without a location
        // therefore appears for every store.
        QStringList areaIds;
        for (const Json* area : ofLocation(json::member(*_seed, "areas"), location))
            areaIds.append(textOf((*area)["area_id"]));
        Json tables = Json::array();
        for (const Json& table : json::member(*_seed, "tables"))
            if (areaIds.contains(textOf(table["area_id"]))) tables.push_back(table);
        return ok(tables);
    }
    if (path == u"printer/products") return ok(listOf(ofLocation(json::member(*_seed, "printers"), location)));
    return std::nullopt;
}

std::optional<FakeReply> DemoStore::customerRoutes(const RecordedRequest& request, const QStringList& segments) {
    const QString path = segments.join(QLatin1Char('/'));
    const Json& customers = json::member(*_seed, "customers");
    if (path == u"customer/search" && request.method == "POST") {
        const Json body = request.json();
        const Json& params = json::member(body, "params");
        const QString location = textOf(json::member(body, "locationId"));
        const QString text = textOf(json::member(params, "searchText")).trimmed().toLower();
        const QString isDefault = equalFilter(params, "is_default");
        const QString status = equalFilter(params, "disp_status");
        const QString since =
            textOf(json::member(json::member(json::member(params, "filter"), "upd_dttm"), "greaterEqual"));
        std::vector<const Json*> rows;
        for (const Json& row : customers) {
            const QString own = textOf(json::member(row, "location_id"));
            // Stricter than ofLocation: the location must be equal, so a request without one finds
            // only default customers that have none themselves. Without the "is_default" filter
            // the location plays no part in this search.
            if (!isDefault.isEmpty()) {
                // Walk-in customers: the store's own when asked with a store, else the account's.
                if (textOf(json::member(row, "is_default")) != isDefault || own != location) continue;
            }
            if (!status.isEmpty() && textOf(json::member(row, "disp_status")) != status) continue;
            if (!since.isEmpty() && textOf(json::member(row, "upd_dttm")) < since) continue;
            if (!text.isEmpty()) {
                // The spaces keep fields from running together: code "A1" beside mobile "090"
                // would otherwise match a search for "10". Both sides are in lower case, so the
                // search ignores case.
                const QString haystack =
                    (textOf(json::member(row, "customer_full_name")) + u' ' +
                     textOf(json::member(row, "customer_code")) + u' ' + textOf(json::member(row, "mobile")))
                        .toLower();
                if (!haystack.contains(text)) continue;
            }
            rows.push_back(&row);
        }
        return searchReply(rows, params);
    }
    if (path == u"customer-category") return ok(json::member(*_seed, "customerCategories"));
    if (path == u"config/loyalty/chain") return ok(json::member(*_seed, "loyalty"));
    if (path == u"customer/prepaid-card/by-number") {
        const Json* card = findBy(json::member(*_seed, "prepaidCards"), "card_code", queryValue(request, "cardNumber"));
        // Sent with refuse's default status 200, so a client must look at "success" to notice an
        // unknown card.
        if (!card) return refuse(QStringLiteral("error_prepaid_card_not_found"));
        return ok(*card);
    }
    if (segments.size() == 3 && segments[0] == u"customer" && segments[2] == u"balance") {
        const Json* balance = findBy(json::member(*_seed, "balances"), "customer_id", segments[1]);
        // A customer without a balance row is answered with zeros instead of an error, in line
        // with customerDebt.
        if (!balance) return ok(Json{{"balance_amount", "0"}, {"loan_amount", "0"}});
        return ok(Json{{"balance_amount", (*balance)["balance_amount"]}, {"loan_amount", (*balance)["loan_amount"]}});
    }
    if (segments.size() == 3 && segments[0] == u"loyalty" && segments[1] == u"customer") {
        const Json* balance = findBy(json::member(*_seed, "balances"), "customer_id", segments[2]);
        return ok(Json{{"loyalty_point", balance ? (*balance)["loyalty_point"] : Json("0")}});
    }
    return std::nullopt;
}

std::optional<FakeReply> DemoStore::storeRoutes(const RecordedRequest& request, const QStringList& segments) {
    const QString path = segments.join(QLatin1Char('/'));
    const QString location = queryValue(request, "locationId");
    if (segments.size() == 2 && segments[0] == u"location") {
        const Json* found = findBy(json::member(*_seed, "locations"), "location_id", segments[1]);
        if (!found) return refuse(QStringLiteral("error_location_not_found"), 404);
        return ok(*found);
    }
    if (path == u"inventory/store") return ok(listOf(ofLocation(json::member(*_seed, "stores"), location)));
    if (path == u"config") return ok(listOf(ofLocation(json::member(*_seed, "params"), location)));
    // Stock is looked up by product and store together. When no row matches, "available" is null
    // in a successful reply, which keeps "not stocked here" apart from a quantity of 0.
    if (path == u"inventory/product/available") {
        for (const Json& stock : json::member(*_seed, "stock"))
            if (textOf(stock["product_id"]) == queryValue(request, "productId") &&
                textOf(stock["store_id"]) == queryValue(request, "storeId"))
                return ok(Json{{"available", stock["available"]}});
        return ok(Json{{"available", nullptr}});
    }
    if (path == u"inventory/product/search" && request.method == "POST") {
        const Json body = request.json();
        const Json& params = json::member(body, "params");
        // New rows are built because this reply names the quantity "product_balance" where the
        // seed says "available". An absent filter reads as "", so a search has to give both ids to
        // find normal stock rows.
        std::vector<Json> rows;
        for (const Json& stock : json::member(*_seed, "stock"))
            if (textOf(stock["product_id"]) == equalFilter(params, "product_id") &&
                textOf(stock["store_id"]) == equalFilter(params, "store_id"))
                rows.push_back(Json{{"product_id", stock["product_id"]},
                                    {"store_id", stock["store_id"]},
                                    {"product_balance", stock["available"]}});
        // Pointers are collected in a second pass, after `rows` has stopped growing; taken during
        // the first loop they could dangle when the vector reallocates.
        std::vector<const Json*> pointers;
        for (const Json& row : rows) pointers.push_back(&row);
        return searchReply(pointers, params);
    }
    if (path == u"pos" && request.method == "POST") {
        const QString serial = textOf(json::member(request.json(), "pos_serial"));
        if (serial.isEmpty()) return refuse(QStringLiteral("error_pos_serial_missing"), 400);
        // The first serial gets 1, the next new one 2, and a serial seen before keeps its number,
        // so registering again is harmless.
        if (!_posTokens.contains(serial)) _posTokens.insert(serial, int(_posTokens.size()) + 1);
        return ok(Json{{"token_code", _posTokens.value(serial)}});
    }
    if (path == u"middle/next-transaction-code") {
        // The next number of the series the terminal asks for ("BL": invoices).
        QString series = request.queryItems().queryItemValue(QStringLiteral("transactionCode")).trimmed();
        if (series.isEmpty()) series = QStringLiteral("BL");
        // The number is the count of stored invoices plus one, padded to six digits: none stored
        // gives "BL000001", 41 stored give "BL000042". Every series shares that count, and asking
        // again before an invoice is stored returns the same code.
        return ok(QStringLiteral("%1%2")
                      .arg(series)
                      .arg(_documents->invoices().size() + 1, 6, 10, QLatin1Char('0'))
                      .toStdString());
    }
    if (path == u"pos/start-session" && request.method == "POST") {
        // Starting a shift that is already open succeeds and leaves it open.
        _openShifts.insert(textOf(json::member(request.json(), "locationId")), true);
        return ok(Json::object());
    }
    if (path == u"pos/finish-session" && request.method == "POST") {
        const QString shiftLocation = textOf(json::member(request.json(), "locationId"));
        // A location that never started a shift reads as false, so it is refused just like one
        // already closed. The refusal is sent with status 200.
        if (!_openShifts.value(shiftLocation)) return refuse(QStringLiteral("error_no_pos_session"));
        _openShifts.insert(shiftLocation, false);
        return ok(Json::object());
    }
    return std::nullopt;
}

void DemoStore::setInvoiceLog(std::function<void(const QString& line)> log) {
    // An empty function is passed on as empty. Wrapped in the lambda below it would look set, and
    // calling it would throw std::bad_function_call at the next accepted invoice.
    if (!log) {
        _documents->setInvoiceLog({});
        return;
    }
    _documents->setInvoiceLog([log](const Json& invoice) { log(invoiceLogLine(invoice)); });
}

QString DemoStore::invoiceLogLine(const Json& invoice) {
    const Json& lines = json::member(invoice, "details");
    // An invoice whose "details" is not an array is logged with 0 lines; one with two entries ends
    // in "2 line(s)".
    const auto count = lines.is_array() ? lines.size() : 0;
    return QStringLiteral("invoice accepted: %1 (id %2), amount %3, %4 line(s)")
        .arg(textOf(json::member(invoice, "invoice_code")), textOf(json::member(invoice, "invoice_id")),
             textOf(json::member(invoice, "amount")))
        .arg(count);
}

}  // namespace vyk::test
