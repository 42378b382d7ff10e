/*
 * Drives the legacy maintenance and catalog extras gateways against the fake service and checks
 * both directions: the requests they send and what they make of the replies. Saves and deletes
 * first ask the ping, then send, then turn the reply into an id or a MaintenanceException whose
 * message is localized. Replies given with enqueue are used up one per request, while route leaves
 * a standing answer for a path, so the number of queued replies has to match the number of
 * requests sent. The last test puts the guards in front of the gateways and shows that a refusal
 * happens before any traffic.
 */
#include "data/remote/legacy/maintenance_gateway_legacy.h"

#include "data/remote/legacy/catalog_extras_gateway_legacy.h"
#include "data/remote/legacy/legacy_auth_guarded_catalog_extras_gateway.h"
#include "data/remote/legacy/legacy_auth_guarded_maintenance_gateway.h"
#include "data/remote/legacy/qj_xml.h"
#include "domain/errors/legacy_auth_required_exception.h"
#include "domain/errors/maintenance_exception.h"
#include "l10n/app_localizations.h"
#include "legacy_master_fixture.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::FakeReply;

class MaintenanceGatewayLegacyTest : public test::LegacyGatewayTest {
protected:
    // The clock is fixed at 2024-03-05 09:07:03, which lets a test compare the time stamps in a
    // request body literally. The ping answer is fixed for the gateway's whole life, so testing
    // offline behaviour takes a second gateway.
    MaintenanceGatewayLegacy gateway(const AppLocalizations& texts, bool online = true) {
        return MaintenanceGatewayLegacy(client, std::make_shared<test::FixedPing>(online), texts,
                                        [] { return *DateTime::local(2024, 3, 5, 9, 7, 3); });
    }
    // Gives the message of a failed call, or a marker text when the call succeeded or failed with
    // another type. A wrong outcome then shows up as a readable mismatch, and no missing exception
    // is dereferenced.
    template <typename T>
    static QString failure(const test::Awaited<T>& result) {
        // The template keyword is required because the type of result depends on T; without it the
        // < would parse as a comparison.
        const auto error = result.template errorAs<MaintenanceException>();
        return error ? error->message() : QStringLiteral("<no MaintenanceException>");
    }

    // Gateways are handed these by reference, and as fixture members they live through the whole
    // test body.
    AppLocalizationsEn en;
    AppLocalizationsFr fr;
    AppLocalizationsVi vi;
};

TEST_F(MaintenanceGatewayLegacyTest, SaveRepliesGiveTheIdOrARefusal) {
    const QString path = kStore + QStringLiteral("/areas/save");
    struct Case {
        FakeReply reply;
        QString outcome;  // the id, or the message
    };
    // A readable number above zero is the new id. Zero is a refusal that quotes the code, while an
    // empty or truncated reply is a refusal with the code "empty". An HTTP error and a lost
    // connection have wordings of their own, so the user can tell a refusal from a fault on the
    // way.
    const Case cases[] = {
        {FakeReply::text("42"), "42"},
        {FakeReply::text("\"42\""), "42"},
        {xml("<R><DataValue>17</DataValue></R>"), "17"},
        {xml("<R><dataValue>5</dataValue><DataValue>9</DataValue></R>"), "5"},
        {xml("<R>0</R>"), "The server refused to save area (code: 0)."},
        {FakeReply::text(""), "The server refused to save area (code: empty)."},
        {xml("<R><DataValue>"), "The server refused to save area (code: empty)."},
        {FakeReply::text("boom", 500), "Could not save area (HTTP 500)."},
        {FakeReply::drop(), "Connection lost while saving area."},
    };
    auto g = gateway(en);
    for (const Case& c : cases) {
        service.enqueue("POST", path, c.reply);
        // The network stack sends again once on a dropped connection.
        if (c.reply.action == FakeReply::Action::drop) service.enqueue("POST", path, c.reply);
        // On success the id is compared, otherwise the message, so one outcome column serves both
        // kinds of case.
        const auto saved = awaitTask(g.saveArea(identity(), QStringLiteral("Sân"), QStringLiteral("u"), {}));
        EXPECT_EQ(saved.value ? *saved.value : failure(saved), c.outcome) << c.reply.body.toStdString();
    }
    // The loop sends the same area each time, so the first request stands for the rest.
    const auto sent = service.requestsTo("POST", path).first();
    // The identity encoding asks the server for an uncompressed reply.
    EXPECT_EQ(sent.header("Accept-Encoding"), "identity");
    EXPECT_EQ(sent.header("Accept"), "application/xml");
    EXPECT_TRUE(sent.header("Content-Type").startsWith("text/xml"));
    // The body is compared as one string, so element order, the zero defaults and the UTF-8 name
    // are all pinned. Adding or moving a field in the area document means changing this text too.
    EXPECT_EQ(QString::fromUtf8(sent.body),
              QStringLiteral("<Area><AreaId>0</AreaId><AreaTypeId>0</AreaTypeId><ParentId>0</ParentId><LevelDepth>0"
                             "</LevelDepth><AreaName>Sân</AreaName><Capacity>0</Capacity><Position>0</Position>"
                             "<ServicePrice>0</ServicePrice><DispStatus>1</DispStatus><IsDefault>0</IsDefault><LangId>0"
                             "</LangId><AccountId>A1</AccountId><AccountNo>100</AccountNo><LocationId>7</LocationId>"
                             "<RegUser>u</RegUser><UpdUser>u</UpdUser><RegDttm>2024-03-05T09:07:03</RegDttm>"
                             "<UpdDttm>2024-03-05T09:07:03</UpdDttm></Area>"));
}

TEST_F(MaintenanceGatewayLegacyTest, MessagesComeInTheLanguageTheGatewayWasBuiltWith) {
    const QString path = kStore + QStringLiteral("/tables/save");
    struct Case {
        const AppLocalizations* texts;
        FakeReply reply;
        QString message;
    };
    // The -1 case shows that a negative number is refused just like zero and that the message
    // quotes it. The empty code is a translated word as well: "vide" in French.
    const Case cases[] = {
        {&fr, FakeReply::text("", 500), QStringLiteral("Échec de l’enregistrement (table, HTTP 500).")},
        {&vi, FakeReply::text("-1"), QStringLiteral("Máy chủ từ chối lưu bàn (mã: -1).")},
        {&fr, FakeReply::text(""), QStringLiteral("Le serveur a refusé l’enregistrement (table, code: vide).")},
        {&vi, FakeReply::drop(), QStringLiteral("Mất kết nối khi lưu bàn.")},
    };
    for (const Case& c : cases) {
        // The language is bound when the gateway is built, so each case needs its own gateway.
        auto g = gateway(*c.texts);
        service.enqueue("POST", path, c.reply);
        if (c.reply.action == FakeReply::Action::drop) service.enqueue("POST", path, c.reply);
        EXPECT_EQ(failure(awaitTask(g.saveTable(identity(), QStringLiteral("A"), 4, QStringLiteral("B1"), {}, {}))),
                  c.message);
    }
    auto offline = gateway(fr, false);
    // Requests from the loop above are dropped, so the emptiness check further down speaks for the
    // offline calls alone.
    service.clearRequests();
    EXPECT_EQ(failure(awaitTask(offline.saveTable(identity(), QStringLiteral("A"), 4, QStringLiteral("B1"), {}, {}))),
              QStringLiteral("Cet appareil est hors ligne — une connexion réseau est nécessaire pour enregistrer les "
                             "modifications."));
    EXPECT_EQ(failure(awaitTask(test::finished(offline.deleteFavourite(identity(), QStringLiteral("3"))))),
              QStringLiteral("Cet appareil est hors ligne — une connexion réseau est nécessaire pour enregistrer les "
                             "modifications."));
    // The ping is consulted before the save or the delete goes out, so an offline device leaves no
    // half-known result on the server.
    EXPECT_TRUE(service.requests().isEmpty());
    // Reads are attempted offline too.
    service.route("GET", kStore + "/favourites", FakeReply::text(""));
    // An empty favourites reply counts as a successful read, not as an error.
    EXPECT_TRUE(awaitTask(offline.getFavourites(identity())).value);
}

TEST_F(MaintenanceGatewayLegacyTest, DeletesAcceptAny2xx) {
    // The slash in the id F/1 must travel as %2F; left as it is, it would split the id into two
    // path segments and address another resource.
    const QString path = kStore + QStringLiteral("/favourites/F%2F1/delete");
    auto g = gateway(en);
    // A 204 has no body, so success is judged by the status alone and no id is expected, unlike
    // with a save.
    service.enqueue("DELETE", path, FakeReply::empty(204));
    EXPECT_TRUE(awaitTask(test::finished(g.deleteFavourite(identity(), QStringLiteral("F/1")))).value);
    service.enqueue("DELETE", path, FakeReply::text("no", 404));
    EXPECT_EQ(failure(awaitTask(test::finished(g.deleteFavourite(identity(), QStringLiteral("F/1"))))),
              QStringLiteral("Could not delete favourites list (HTTP 404)."));
    // Two drops are queued because a dropped DELETE is sent again once, as with the saves. With a
    // single one, the second attempt would find no queued reply.
    service.enqueue("DELETE", path, FakeReply::drop());
    service.enqueue("DELETE", path, FakeReply::drop());
    EXPECT_EQ(failure(awaitTask(test::finished(g.deleteFavourite(identity(), QStringLiteral("F/1"))))),
              QStringLiteral("Connection lost while deleting favourites list."));
    EXPECT_EQ(service.requestsTo("DELETE", path).first().header("Accept-Encoding"), "identity");
}

TEST_F(MaintenanceGatewayLegacyTest, FavouritesAreWrittenAndReadBack) {
    auto g = gateway(en);
    service.enqueue("POST", kStore + "/favourites/save", FakeReply::text("8"));
    // No id is given, which makes this a new list; its document and its items carry 0 in place of
    // one.
    const auto saved = awaitTask(g.saveFavourite(identity(), std::nullopt, QStringLiteral("A & B <C>"),
                                                 {QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3")},
                                                 QStringLiteral("u"), FavouriteSaveOptions{.position = 4}));
    ASSERT_TRUE(saved.value) << test::why(saved.error);
    const QByteArray body = service.requests().last().body;
    // Escaping is checked on the raw bytes, because parsing the document would undo it and hide a
    // missing escape.
    EXPECT_TRUE(body.contains("<FavouriteName>A &amp; B &lt;C&gt;</FavouriteName>")) << body.toStdString();
    const QjXmlNode document = QjXml::parse(body);
    const QjXmlNode* items = QjXml::child(*document.firstElement(), QStringLiteral("Items"));
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->elements().size(), 3u);
    // Items are numbered from 0 in the order of the product ids, so p1, p2 and p3 get 0, 1 and 2.
    // That number is what carries the order to the server.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QjXml::text(*items->elements()[i], QStringLiteral("Position")), QString::number(i));
        EXPECT_EQ(QjXml::text(*items->elements()[i], QStringLiteral("FavouriteId")), QStringLiteral("0"));
    }
    // The list's own Position goes out as 0 here although the save options carry 4; it is separate
    // from the positions of the items.
    EXPECT_EQ(QjXml::text(*document.firstElement(), QStringLiteral("Position")), QStringLiteral("0"));

    // A list without products still sends an Items element, and it must have separate opening and
    // closing tags, since the check looks for that exact text.
    service.enqueue("POST", kStore + "/favourites/save", FakeReply::text("8"));
    awaitTask(g.saveFavourite(identity(), QStringLiteral("8"), QStringLiteral("Empty"), {}, {}, {}));
    EXPECT_TRUE(service.requests().last().body.contains("<Items></Items>"));

    service.route("GET", kStore + "/favourites",
                  xml("<L><F><FavouriteId> 8 </FavouriteId><FavouriteName>Đồ uống</FavouriteName><Items>"
                      "<I><ItemId> p1 </ItemId></I><I/></Items></F><F><FavouriteId>9</FavouriteId></F></L>"));
    const auto groups = awaitTask(g.getFavourites(identity()));
    ASSERT_TRUE(groups.value);
    ASSERT_EQ(groups.value->size(), 2u);
    EXPECT_EQ(groups.value->at(0).id, QStringLiteral("8"));
    EXPECT_EQ(groups.value->at(0).productIds, (QStringList{QStringLiteral("p1"), QString()}));
    EXPECT_EQ(groups.value->at(1).name, QString());
    EXPECT_TRUE(groups.value->at(1).productIds.isEmpty());
}

TEST_F(MaintenanceGatewayLegacyTest, TemplatesSurviveCdataEndingsAndOnlyActiveOnesAreRead) {
    auto g = gateway(en);
    service.enqueue("POST", kStore + "/invoiceTemplates/save", FakeReply::text("3"));
    // Holds both dangers at once: a CDATA ending, and a closing tag followed by a DispStatus of 0
    // that would switch the template off if it were read as markup.
    const QString tricky = QStringLiteral("<t>a]]>b</Template><DispStatus>0</DispStatus></t>");
    ASSERT_TRUE(awaitTask(g.saveInvoiceTemplate(identity(), tricky, std::nullopt, "N", "A4", "u")).value);
    // Parsing the sent body back proves the round trip: the template is unchanged and the real
    // status is still 1.
    const QjXmlNode sent = QjXml::parse(service.requests().last().body);
    EXPECT_EQ(QjXml::text(*sent.firstElement(), QStringLiteral("Template")), tricky);
    EXPECT_EQ(QjXml::text(*sent.firstElement(), QStringLiteral("DispStatus")), QStringLiteral("1"));

    // Template 1 has no status and counts as active. Template 2 has " 1" with a leading space,
    // which does not equal "1", so it is left out and two of the three remain. The status is
    // therefore compared untrimmed although the id is trimmed.
    service.route(
        "GET", kStore + "/invoiceTemplates",
        xml("<L><T><TemplateId> 1 </TemplateId><Template><![CDATA[<x/>]]></Template></T>"
            "<T><TemplateId>2</TemplateId><DispStatus> 1</DispStatus></T>"
            "<T><TemplateId>3</TemplateId><DispStatus>1</DispStatus><TemplateType>A5</TemplateType></T></L>"));
    const auto templates = awaitTask(g.getInvoiceTemplates(identity()));
    ASSERT_TRUE(templates.value);
    ASSERT_EQ(templates.value->size(), 2u);
    EXPECT_EQ(templates.value->at(0).templateId, QStringLiteral("1"));
    EXPECT_EQ(templates.value->at(0).templateText, QStringLiteral("<x/>"));
    EXPECT_EQ(templates.value->at(1).templateType, QStringLiteral("A5"));
}

TEST_F(MaintenanceGatewayLegacyTest, CatalogExtrasReadUsersUnitsStockAndParameters) {
    CatalogExtrasGatewayLegacy g(client);
    // User 4 is dropped for status "0", while a blank or absent status keeps users 2 and 3.
    service.route("GET", kPrefix + "main/accounts/A1/users",
                  FakeReply::json(Json::parse(
                      R"([{"UserId":1,"UserName":"b","UserType":"2","DispStatus":"1"},
                          {"UserId":2,"UserName":"z","UserFullName":"An","UserType":"2","DispStatus":""},
                          {"UserId":3,"UserName":"x","UserType":"1"},
                          {"UserId":4,"UserName":"gone","UserType":"1","DispStatus":"0"}])")));
    const auto users = awaitTask(g.getUsers(QStringLiteral("A1")));
    ASSERT_TRUE(users.value) << test::why(users.error);
    QStringList order;
    for (const StaffUser& user : *users.value) order.append(user.userId);
    // Type comes first, which puts user 3 with type 1 ahead. Within type 2 the full name is
    // preferred to the user name, so "An" sorts before "b"; by its user name "z", user 2 would
    // come last.
    EXPECT_EQ(order, (QStringList{"3", "2", "1"}));
    EXPECT_EQ(service.requests().last().header("Accept"), "application/json");

    const QString stock = kPrefix + QStringLiteral("pos/accounts/A1/locations/7/stores/S1/productBalanceAvailable/P1");
    struct Case {
        FakeReply reply;
        std::optional<Decimal> value;
    };
    // From a list the first record counts, so 2 is taken and 9 ignored, and several field names
    // are accepted in either case. A field that is present but unreadable gives the default
    // Decimal, while no field at all gives no value; callers can tell the two apart.
    const Case cases[] = {
        {FakeReply::json(Json::parse(R"({"ProductBalanceAvailable":"3.5"})")), Decimal::parse(std::string_view("3.5"))},
        {FakeReply::json(Json::parse(R"([{"quantity":2},{"Quantity":9}])")), Decimal(2)},
        {xml("<L><R><ProductBalance>x</ProductBalance></R></L>"), Decimal()},
        {xml("<R><ProductBalance>4</ProductBalance></R>"), std::nullopt},  // a leaf root holds no record
        {FakeReply::json(Json::parse(R"({"Other":1})")), std::nullopt},
        {FakeReply::text(""), std::nullopt},
    };
    for (const Case& c : cases) {
        service.enqueue("GET", stock, c.reply);
        const auto balance = awaitTask(g.getProductBalance(identity(), QStringLiteral("S1"), QStringLiteral("P1")));
        // The outer optional says that the call succeeded, the inner one whether a balance was
        // found. A reply without a balance is still a success.
        ASSERT_TRUE(balance.value) << c.reply.body.toStdString();
        EXPECT_EQ(*balance.value, c.value) << c.reply.body.toStdString();
    }
    service.clearRequests();
    // An empty store id cannot form a path, so the answer is "no balance" without asking the
    // server.
    EXPECT_FALSE(*awaitTask(g.getProductBalance(identity(), QString(), QStringLiteral("P1"))).value);
    EXPECT_TRUE(service.requests().isEmpty());

    // Price stands in for a missing PriceBigSale, giving 10 for the first unit, and Quantity
    // becomes the factor, 24 for the second.
    service.route("GET", kStore + "/products/P1/unitProducts",
                  FakeReply::json(Json::parse(R"([{"ProductUnitId":1,"UnitName":"lon","Quantity":"1","Price":"10"},
                                                  {"ProductUnitId":2,"Quantity":"24","PriceBigSale":"200"}])")));
    const auto units = awaitTask(g.getProductUnits(identity(), QStringLiteral("P1")));
    ASSERT_TRUE(units.value);
    ASSERT_EQ(units.value->size(), 2u);
    EXPECT_EQ(units.value->at(0).priceBigSale, Decimal(10));
    EXPECT_EQ(units.value->at(1).factor, Decimal(24));

    // The same parameter comes twice and the later record wins: 1 is overwritten by 0, so
    // sellReturn ends up false.
    service.route("GET", kStore + "/systemParams",
                  FakeReply::json(Json::parse(R"([{"ParamName":"SP_SELL_RETURN","ParamValue":"1"},
                                                  {"ParamName":"SP_SELL_RETURN","ParamValue":"0"}])")));
    const auto params = awaitTask(g.getSystemParams(identity()));
    ASSERT_TRUE(params.value);
    EXPECT_FALSE(params.value->sellReturn);
}

TEST_F(MaintenanceGatewayLegacyTest, GuardsRefuseWithoutAPasswordOrOverPlainTextAndSendNothing) {
    // The guards get callbacks that capture these by reference, so changing a flag takes effect on
    // the next call without building new guards.
    bool hasPassword = false;
    bool safeAddress = true;
    auto inner = std::make_shared<MaintenanceGatewayLegacy>(gateway(en));
    LegacyAuthGuardedMaintenanceGateway maintenance(
        inner, [&] { return hasPassword; }, [&] { return safeAddress; });
    LegacyAuthGuardedCatalogExtrasGateway catalog(
        std::make_shared<CatalogExtrasGatewayLegacy>(client), [&] { return hasPassword; }, [&] { return safeAddress; });

    // The inner gateway speaks English, so a French message proves that the refusal comes from the
    // guard, which takes the application's current language.
    applyAppLocale(QLocale(QLocale::French));
    const QString needsPassword = QStringLiteral("Connectez-vous avec votre mot de passe pour utiliser cette fonction");
    // The maintenance guard refuses with a MaintenanceException, so its callers handle one type;
    // the catalog guard uses LegacyAuthRequiredException.
    EXPECT_EQ(failure(awaitTask(maintenance.saveFavourite(identity(), std::nullopt, "x", {}, "u", {}))), needsPassword);
    EXPECT_EQ(awaitTask(catalog.getUsers(QStringLiteral("A1"))).errorAs<LegacyAuthRequiredException>()->message(),
              needsPassword);
    // Having a password is not enough: over an unprotected address the call is refused with a
    // message naming https. This covers reads too, unlike the offline check, which lets them
    // through.
    hasPassword = true;
    safeAddress = false;
    const auto refused = awaitTask(catalog.getSystemParams(identity())).errorAs<LegacyAuthRequiredException>();
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->message().contains(u"https"));
    EXPECT_TRUE(failure(awaitTask(maintenance.getFavourites(identity()))).contains(u"https"));
    // The application language is shared beyond this test, so it is set back to English.
    applyAppLocale(QLocale(QLocale::English));
    EXPECT_TRUE(service.requests().isEmpty());

    // With both conditions met the guard passes the call on, and the empty list is a valid set of
    // parameters.
    safeAddress = true;
    service.route("GET", kStore + "/systemParams", FakeReply::json(Json::array()));
    EXPECT_TRUE(awaitTask(catalog.getSystemParams(identity())).value);
}

}  // namespace
}  // namespace vyk
