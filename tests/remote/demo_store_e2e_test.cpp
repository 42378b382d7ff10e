// End to end on the demo store: the current API's gateways against a
// believable shop on 127.0.0.1, through the client the application builds.
#include "data/remote/v3/auth_gateway_v3.h"
#include "data/remote/v3/catalog_extras_gateway_v3.h"
#include "data/remote/v3/customer_upload_gateway_v3.h"
#include "data/remote/v3/invoice_gateway_v3.h"
#include "data/remote/v3/maintenance_gateway_v3.h"
#include "data/remote/v3/master_data_gateway_v3.h"
#include "data/remote/v3/order_gateway_v3.h"
#include "data/remote/v3/payment_qr_gateway_v3.h"
#include "data/remote/v3/pos_session_gateway_v3.h"
#include "data/remote/v3/pos_token_gateway_v3.h"
#include "data/remote/v3/product_image_gateway_v3.h"
#include "data/remote/v3/product_write_gateway_v3.h"
#include "data/remote/v3/util_gateway_v3.h"
#include "domain/errors/maintenance_exception.h"
#include "domain/errors/product_write_exception.h"
#include "domain/qr/payment_qr_exception.h"
#include "l10n/app_localizations.h"
#include "support/demo/demo_store.h"
#include "v3_gateway_fixture.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::DemoStore;
using test::FakeReply;

// Gives each test a demo store of its own on the fixture's service, so an invoice saved by one
// test is not there for the next. signIn has to come first: it sets the token and returns the
// account ids that identityAt needs.
class DemoStoreTest : public test::V3GatewayTest {
protected:
    DemoStore store{service, DemoStore::builtInSeed()};

    /// Signs in with the seed's owner and keeps the token as the session does.
    AuthResult signIn() {
        AuthGatewayV3 auth(client);
        const auto sign = store.signIn();
        auto result = awaitTask(
            auth.login(Credentials{.domain = sign.domain, .userName = sign.userName, .password = sign.password}));
        // EXPECT_TRUE rather than ASSERT_TRUE, because the ASSERT macros return without a value
        // and cannot stand in a function that returns one.
        EXPECT_TRUE(result.value);
        token.set(result.value->accessToken);
        return *result.value;
    }
    PosIdentity identityAt(const AuthResult& session, const QString& locationId) {
        // Fills in the account, location and device name; fields not named here keep their
        // defaults. The number registerPos returns is not fed back into it.
        return PosIdentity{.accountId = session.accountId,
                           .accountNo = session.accountNo,
                           .locationId = locationId,
                           .deviceName = QStringLiteral("Quầy 1")};
    }
};

// Follows one till from sign-in to a dead session. Each step uses ids from the ones before it, and
// the token steps come last because calls fail once the tokens are revoked.
TEST_F(DemoStoreTest, SignInEnrolPullFindSaveAndRefreshOnce) {
    const AuthResult session = signIn();
    EXPECT_EQ(session.userType, QStringLiteral("1"));
    // Server ids are texts of 19 characters here. The same length is checked below to show that an
    // id came from the store and not from the till, whose own look like DEMO01-1001.
    EXPECT_EQ(session.accountId.size(), 19);
    AuthGatewayV3 auth(client);
    const auto locations = awaitTask(auth.getLocations(session.accountId, session.userId)).value;
    ASSERT_TRUE(locations);
    ASSERT_EQ(locations->size(), 2u);
    // Position matters: index 0 is the minimart and index 1 the restaurant, and the other tests
    // pick their location by these indexes too.
    const LocationInfo mart = locations->at(0);
    EXPECT_EQ(mart.locationType, QStringLiteral("1"));
    EXPECT_EQ(locations->at(1).featureGroups, QStringList{QStringLiteral("fnb")});
    const auto stores = awaitTask(auth.getStores(session.accountId, mart.locationId)).value;
    ASSERT_EQ(stores->size(), 2u);
    const PosIdentity at = identityAt(session, mart.locationId);

    // Enrolment: one steady number per serial.
    PosTokenGatewayV3 enrol(client);
    const PosDevice device{
        .posSerial = QStringLiteral("SER-A"), .posName = QStringLiteral("Quầy 1"), .posType = QStringLiteral("1")};
    const auto posToken = awaitTask(enrol.registerPos(at, device, {}, session.userName)).value;
    // Rules out two empty results, which would compare equal in the check that follows.
    ASSERT_TRUE(posToken);
    EXPECT_EQ(awaitTask(enrol.registerPos(at, device, {}, session.userName)).value, posToken);

    // Products of the minimart, with their units and barcodes.
    MasterDataGatewayV3 masterData(client);
    const auto page = awaitTask(masterData.getProductsByUpdateDate(at, std::nullopt, 0)).value;
    ASSERT_TRUE(page);
    EXPECT_GT(page->products.size(), 150u);
    // The page is complete: total equals the number of products returned, so no second page is
    // needed to find a product.
    EXPECT_EQ(page->total, static_cast<std::int64_t>(page->products.size()));
    EXPECT_TRUE(page->serverTime);
    // Points into page, which has to outlive it, as beer is still used in the token steps further
    // down. The first product with exactly three units is taken, whatever it is.
    const Product* beer = nullptr;
    for (const Product& product : page->products)
        if (product.units && product.units->size() == 3 && !beer) beer = &product;
    ASSERT_TRUE(beer);
    // Taken from the second of the three units, so the lookup below has to search beyond a
    // product's first unit to lead back to its id.
    const QString caseBarcode = *(*beer->units)[1].barcode;
    EXPECT_EQ(caseBarcode.left(3), QStringLiteral("893"));
    EXPECT_EQ(*awaitTask(masterData.findProductIdByUnitBarcode(at, caseBarcode)).value, beer->productId);
    EXPECT_FALSE(awaitTask(masterData.getProductCategories(at)).value->empty());
    // Two layers: the outer value is empty when the call failed, the inner one when there is no
    // default customer. The star removes the outer layer and the assertion tests the inner one.
    const auto walkIn = *awaitTask(masterData.getDefaultCustomer(at)).value;
    ASSERT_TRUE(walkIn);
    EXPECT_TRUE(walkIn->isDefault);

    // Save an invoice and find it by its code; the same invoice sent again is not doubled.
    SaleDocument invoice;
    invoice.id = QStringLiteral("DEMO01-1001");
    // The till's number is part of the code: a number of 7 would give BL.241205.7.00001. That is
    // why enrolment has to come before the sale.
    invoice.code = QStringLiteral("BL.241205.%1.00001").arg(*posToken);
    invoice.posToken = *posToken;
    invoice.accountId = session.accountId;
    invoice.locationId = mart.locationId;
    invoice.storeId = stores->front().storeId;
    invoice.amount = Decimal(264000);
    invoice.quantity = Decimal(1);
    invoice.dispStatus = QStringLiteral("1");
    InvoiceGatewayV3 invoices(client);
    const auto saved = awaitTask(invoices.saveInvoiceWithLog(at, invoice)).value;
    ASSERT_TRUE(saved);
    // An answer and an acceptance are separate things: the call can succeed while ok is false, and
    // then message holds the reason.
    ASSERT_TRUE(saved->ok) << saved->message.value_or(QString()).toStdString();
    EXPECT_EQ(saved->remoteId->size(), 19);
    EXPECT_EQ(saved->remoteCode, invoice.code);
    const auto again = awaitTask(invoices.saveInvoiceWithLog(at, invoice)).value;
    // The test does not copy the first answer's remoteId into invoice, so the store has to
    // recognise the repeat by what the till sent and answer with the record it already has.
    EXPECT_EQ(again->remoteId, saved->remoteId);
    EXPECT_EQ(store.invoices().size(), 1u);
    const auto found = *awaitTask(invoices.getInvoiceByCode(at, *invoice.code)).value;
    ASSERT_TRUE(found);
    EXPECT_EQ(found->remoteId, saved->remoteId);
    EXPECT_EQ(found->amount, Decimal(264000));

    // The token runs out: one refresh, and the call goes through.
    store.expireTokens();
    CatalogExtrasGatewayV3 extras(client, nullptr);
    // The caller notices nothing of the expiry: the value arrives as usual, and the refresh shows
    // only in the store's counter.
    const auto params = awaitTask(extras.getSystemParams(at));
    EXPECT_TRUE(params.value);
    EXPECT_EQ(store.tokenRefreshes(), 1);
    EXPECT_TRUE(awaitTask(extras.getProductUnits(at, beer->productId)).value);
    // Still 1: the renewed token is kept for the next call, not renewed each time.
    EXPECT_EQ(store.tokenRefreshes(), 1);

    // Revoked: the refresh is refused too, and the call fails.
    store.revokeTokens();
    const auto refused = awaitTask(invoices.getInvoiceByCode(at, *invoice.code));
    // The call has to end rather than go round in further refresh attempts. The counter below
    // stays at 1, so a refused refresh is not counted.
    EXPECT_TRUE(refused.finished);
    EXPECT_TRUE(refused.error);
    EXPECT_EQ(store.tokenRefreshes(), 1);
}

// The balance lookup reports the debt the store's invoices leave: a sale on
// debt adds its loan, the same invoice sent again adds nothing, a refund kept
// on the account takes its share off, an edit moves the difference and a
// deleted invoice takes its loan back.
TEST_F(DemoStoreTest, ACustomersDebtFollowsTheInvoicesTheStoreKeeps) {
    const AuthResult session = signIn();
    const PosIdentity at = identityAt(session, DemoStore::kMinimartId);
    const QString customer = QStringLiteral("2024120500070000006");  // owes 1,250,000 in the seed
    MasterDataGatewayV3 masterData(client);
    InvoiceGatewayV3 invoices(client);
    // Asks the store afresh each time, so every check sees the effect of the step just run. A
    // missing balance gives -1, which matches none of the expected figures.
    const auto debt = [&] {
        const auto balance = *awaitTask(masterData.getCustomerBalance(at, customer)).value;
        return balance ? balance->loanAmount : Decimal(-1);
    };
    // Asserted, because the later totals are all counted from this figure.
    ASSERT_EQ(debt(), Decimal(1250000));
    // The last five characters of the id end the code: DEMO01-03001 gives BL.241205.1.03001.
    // amount is the whole sale and loan the part of it left as debt.
    const auto invoiceOf = [&](const QString& id, int amount, int loan) {
        SaleDocument invoice;
        invoice.id = id;
        invoice.code = QStringLiteral("BL.241205.1.%1").arg(id.right(5));
        invoice.accountId = session.accountId;
        invoice.locationId = at.locationId;
        invoice.customerId = customer;
        invoice.amount = Decimal(amount);
        invoice.loanAmount = Decimal(loan);
        invoice.dispStatus = QStringLiteral("1");
        return invoice;
    };
    // Of the 300,000 only the 200,000 loan moves the debt: 1,250,000 + 200,000 = 1,450,000.
    SaleDocument sale = invoiceOf(QStringLiteral("DEMO01-03001"), 300000, 200000);
    // A refund has both figures negative, so its loan is added like any other: 1,450,000 - 60,000
    // = 1,390,000.
    SaleDocument refund = invoiceOf(QStringLiteral("DEMO01-03002"), -90000, -60000);
    // Ties the refund to the sale by code, which is known already, while the sale's server id
    // arrives only when the first step runs.
    refund.refTransactionCode = sale.code;
    // debtAfter is the running total once the step is done, not the change the step makes.
    struct Step {
        const char* what;
        std::function<void()> run;
        int debtAfter;
    };
    // The lambdas capture by reference and share sale: the first stores the server id that the
    // edit and the delete rely on, so the steps cannot be reordered.
    const std::vector<Step> steps{
        {"a sale on debt", [&] { sale.remoteId = awaitTask(invoices.saveInvoiceWithLog(at, sale)).value->remoteId; },
         1450000},
        {"the same sale again",
         [&] {
             // The copy drops the server id, so it looks like a sale whose answer never reached
             // the till. The store must not count its loan a second time.
             SaleDocument again = sale;
             again.remoteId.reset();
             awaitTask(invoices.saveInvoiceWithLog(at, again));
         },
         1450000},
        {"a refund kept on the account", [&] { awaitTask(invoices.saveInvoiceWithLog(at, refund)); }, 1390000},
        {"the sale edited to less debt",
         [&] {
             // sale still has its server id, so this is an edit and only the difference counts:
             // 150,000 - 200,000 = -50,000, which takes 1,390,000 to 1,340,000.
             sale.loanAmount = Decimal(150000);
             awaitTask(invoices.saveInvoiceWithLog(at, sale));
         },
         1340000},
        {"the sale deleted", [&] { awaitTask(invoices.deleteInvoice(at, *sale.remoteId)); }, 1190000},
    };
    for (const Step& step : steps) {
        step.run();
        // The delete ends at 1,340,000 - 150,000 = 1,190,000: the edited loan is taken back, not
        // the first 200,000, and the refund's 60,000 stays off. EXPECT_EQ lets the later steps run
        // after a mismatch, and what names the step that went wrong.
        EXPECT_EQ(debt(), Decimal(step.debtAfter)) << step.what;
    }
}

// Takes the restaurant through shifts, floor plan, printers and an order, and ends by putting a
// scripted reply in front of the store for a single call.
TEST_F(DemoStoreTest, ShiftsOrdersAndTheRestaurant) {
    const AuthResult session = signIn();
    AuthGatewayV3 auth(client);
    // The user id is left empty here, and the restaurant is still found at index 1.
    const auto locations = *awaitTask(auth.getLocations(session.accountId, {})).value;
    const PosIdentity restaurant = identityAt(session, locations.at(1).locationId);

    PosSessionGatewayV3 shifts(client);
    // Cash amounts are passed as text here, not as Decimal.
    EXPECT_TRUE(awaitTask(shifts.startSession(restaurant, QStringLiteral("500000"))).value->ok);
    EXPECT_TRUE(awaitTask(shifts.finishSession(restaurant, QStringLiteral("1500000"))).value->ok);
    EXPECT_TRUE(awaitTask(shifts.finishSession(restaurant, QStringLiteral("0"))).value->ok);  // none open: done

    MasterDataGatewayV3 masterData(client);
    EXPECT_EQ(awaitTask(masterData.getAreas(restaurant)).value->size(), 2u);
    EXPECT_EQ(awaitTask(masterData.getTables(restaurant)).value->size(), 16u);
    const auto printers = *awaitTask(masterData.getProductPrinters(restaurant)).value;
    // front() on an empty list is undefined, so the test stops here if there are no printers.
    ASSERT_FALSE(printers.empty());
    // The seed's printers sit in the loopback range, so their addresses lead nowhere beyond this
    // machine.
    EXPECT_TRUE(printers.front().ipAddress->startsWith(QStringLiteral("127.0.0.")));
    // The restaurant has no walk-in customer of its own: the account's answers.
    EXPECT_TRUE((*awaitTask(masterData.getDefaultCustomer(restaurant)).value)->isDefault);

    OrderGatewayV3 orders(client);
    SaleDocument order;
    order.id = QStringLiteral("DEMO01-2001");
    order.code = QStringLiteral("DH.241205.1.00001");
    order.locationId = restaurant.locationId;
    order.dispStatus = QStringLiteral("4");
    const auto saved = *awaitTask(orders.saveOrderWithLog(restaurant, order)).value;
    ASSERT_TRUE(saved.ok);
    // Cancelled without knowing its server id: found by its origin.
    const auto cancelled = *awaitTask(orders.cancelOrder(restaurant, order)).value;
    EXPECT_TRUE(cancelled.ok);
    // The same server id in both answers shows that the cancel reached the saved order and did not
    // make a second one. The test never copies that id into order.
    EXPECT_EQ(cancelled.remoteId, saved.remoteId);

    // A fault scripted over the demo store still wins.
    service.enqueue("GET", "/api/area", FakeReply::json(Json{{"success", true}, {"data", Json::array()}}));
    // The scripted reply is used up by this one call, and the next one gets the store's two areas
    // again.
    EXPECT_TRUE(awaitTask(masterData.getAreas(restaurant)).value->empty());
    EXPECT_EQ(awaitTask(masterData.getAreas(restaurant)).value->size(), 2u);
}

// Four errands under one session, with refusals in different forms: areas and payments fail with a
// typed exception, while uploaded customers each get a status inside a successful answer.
TEST_F(DemoStoreTest, EditAnAreaUploadCustomersPayByTransferAndFetchAPicture) {
    const AuthResult session = signIn();
    AuthGatewayV3 auth(client);
    const auto locations = *awaitTask(auth.getLocations(session.accountId, {})).value;
    const PosIdentity restaurant = identityAt(session, locations.at(1).locationId);

    // Areas: create, a clash of names, rename, delete.
    const AppLocalizationsVi vi;
    MaintenanceGatewayV3 maintenance(client, std::make_shared<UtilGatewayV3>(client), nullptr, vi);
    // No areaId in the options means a new area; the rename below calls the same method with one.
    const auto areaId = awaitTask(maintenance.saveArea(restaurant, QStringLiteral("Phòng VIP"), {}, {})).value;
    ASSERT_TRUE(areaId);
    EXPECT_EQ(areaId->size(), 19);
    // Names are compared without regard to case, so "phòng vip" clashes with the "Phòng VIP" just
    // saved.
    const auto clash = awaitTask(maintenance.saveArea(restaurant, QStringLiteral("phòng vip"), {}, {}));
    ASSERT_TRUE(clash.errorAs<MaintenanceException>());
    // The message quotes the name as typed in this call, not as stored.
    EXPECT_EQ(clash.errorAs<MaintenanceException>()->message(),
              QStringLiteral("Tên 'phòng vip' đã tồn tại. Vui lòng chọn tên khác."));
    // The id that comes back is the one passed in: the area was changed, not replaced.
    EXPECT_EQ(*awaitTask(maintenance.saveArea(restaurant, QStringLiteral("Phòng VIP 2"), {},
                                              AreaSaveOptions{.areaId = *areaId}))
                   .value,
              *areaId);
    MasterDataGatewayV3 masterData(client);
    const auto areas = *awaitTask(masterData.getAreas(restaurant)).value;
    // Two seeded areas plus one: neither the clash nor the rename added another.
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas.back().areaName, QStringLiteral("Phòng VIP 2"));

    // Customers made at the counter: created, a phone already known, an id already used, a blank name.
    CustomerUploadGatewayV3 upload(client);
    // An existing customer, whose phone and id are borrowed below to provoke two of the refusals.
    const auto known = *awaitTask(masterData.searchCustomers(restaurant, QStringLiteral("KH0003"))).value;
    ASSERT_FALSE(known.empty());
    std::vector<Customer> made(4);
    made[0].customerId = QStringLiteral("DEMO01-C1");
    made[0].customerName = QStringLiteral("Phạm Văn Mới");
    made[0].customerPhone = QStringLiteral("0987000111");
    made[1].customerId = QStringLiteral("DEMO01-C2");
    made[1].customerName = QStringLiteral("Trùng Số");
    // A new id with a phone already on file: the store reports that the customer exists.
    made[1].customerPhone = known.front().customerPhone;
    // The other way round: an id already taken, under a different name and with no phone, is a
    // conflict of ids and not a known customer.
    made[2].customerId = known.front().customerId;
    made[2].customerName = QStringLiteral("Trùng Mã");
    // Only the id is set. The name stays empty, which makes this entry invalid.
    made[3].customerId = QStringLiteral("DEMO01-C4");
    // The results are looked up by the customer id that was sent. Each entry is judged alone, so
    // the three refusals do not hold back the first customer.
    const auto results = *awaitTask(upload.createCustomers(restaurant, made)).value;
    EXPECT_EQ(results.at(QStringLiteral("DEMO01-C1")).status, CustomerUploadStatus::created);
    EXPECT_EQ(results.at(QStringLiteral("DEMO01-C2")).status, CustomerUploadStatus::exists);
    EXPECT_EQ(results.at(known.front().customerId).status, CustomerUploadStatus::idConflict);
    EXPECT_EQ(results.at(QStringLiteral("DEMO01-C4")).status, CustomerUploadStatus::invalid);

    // A transfer: not claimable before the bank pays, then claimed for the invoice.
    PaymentQrGatewayV3 qr(client, [&] { return restaurant.locationId; });
    const auto intent = *awaitTask(qr.createIntent(95000, restaurant.locationId, QStringLiteral("1"),
                                                   QStringLiteral("BL.241205.1.00001"), QStringLiteral("INVOICE")))
                             .value;
    EXPECT_EQ(intent.status, PaymentQrStatus::pending);
    // Claiming too early is an error with a code, not an answer with a status.
    EXPECT_EQ(awaitTask(qr.claim(intent.intentId, QStringLiteral("R1"))).errorAs<PaymentQrException>()->code(),
              QStringLiteral("payment_qr_intent_not_paid"));
    // Plays the bank's part directly in the store, with no gateway call. intent is an earlier copy
    // and still says pending, so the status is fetched again below.
    ASSERT_TRUE(store.payIntent(intent.intentId));
    EXPECT_EQ(awaitTask(qr.getIntent(intent.intentId)).value->status, PaymentQrStatus::paid);
    // The reference R1 that was refused before payment is accepted now, so a refused claim uses
    // nothing up.
    EXPECT_EQ(awaitTask(qr.claim(intent.intentId, QStringLiteral("R1"))).value->paidAmount, 95000);

    // Pictures: versions for every product and a small JPEG.
    ProductImageGatewayV3 images(client);
    const auto listed = awaitTask(images.listProductImageVersions(restaurant));
    // The call can fail, or succeed without a list, and both stop the test. The text printed is
    // the error's own where there is one, otherwise "no list".
    ASSERT_TRUE(listed.value && *listed.value)
        << (listed.errorAs<std::exception>() ? listed.errorAs<std::exception>()->what() : "no list");
    EXPECT_EQ((*listed.value)->size(), 300u);
    const auto page = *awaitTask(masterData.getProductsByUpdateDate(restaurant, std::nullopt, 0)).value;
    // The product's imageData is handed over as it stands to fetch the picture, so it has to be
    // present on the first product of the page.
    const auto picture = *awaitTask(images.downloadProductImage(*page.products.front().imageData)).value;
    ASSERT_TRUE(picture);
    // FF D8 is the marker that opens a JPEG file.
    EXPECT_TRUE(picture->startsWith("\xFF\xD8"));
}

// Creates a product, tries the same code again, then edits it. createProduct is one call for the
// caller but can send several requests, for the unit, the product and the picture, and the request
// counts show which were made.
TEST_F(DemoStoreTest, CreateAProductWithANewUnitAndEditIt) {
    const AuthResult session = signIn();
    AuthGatewayV3 auth(client);
    const auto locations = *awaitTask(auth.getLocations(session.accountId, {})).value;
    const PosIdentity mart = identityAt(session, locations.at(0).locationId);
    const AppLocalizationsVi vi;
    ProductWriteGatewayV3 writes(client, vi);

    ProductDraft draft;
    draft.productCode = QStringLiteral("SPMOI01");
    draft.productName = QStringLiteral("Nước mía Sầu Riêng");
    draft.price = Decimal(18000);
    draft.unitName = QStringLiteral("Ly nhựa");
    draft.categoryName = QStringLiteral("nước ngọt");  // the seed's "Nước ngọt", any case
    // The literal is split because a hex escape swallows every hex digit that follows: "\xE0demo"
    // would be read as \xE0de and then "mo". The length 8 is 4 bytes plus 4 letters, without the
    // closing zero.
    draft.image = QByteArray(
        "\xFF\xD8\xFF\xE0"
        "demo",
        8);
    const auto created = awaitTask(writes.createProduct(mart, draft));
    // On failure the exception's own message is printed when it is a ProductWriteException, and
    // nothing extra otherwise.
    ASSERT_TRUE(created.value) << (created.errorAs<ProductWriteException>()
                                       ? created.errorAs<ProductWriteException>()->message().toStdString()
                                       : "");
    EXPECT_EQ(created.value->productId.size(), 19);
    EXPECT_EQ(created.value->unitName, QStringLiteral("Ly nhựa"));
    EXPECT_EQ(service.count("POST", "/api/catalog/product-unit"), 1);      // a new unit
    EXPECT_EQ(service.count("POST", "/api/catalog/product-category"), 0);  // found by name
    // The path ends in the new product's id, so the picture can go out only after the product has
    // been created.
    EXPECT_EQ(service.count("POST", "/api/product/update-image/" + created.value->productId), 1);

    // The same code again is refused in the user's words.
    const auto again = awaitTask(writes.createProduct(mart, draft));
    ASSERT_TRUE(again.errorAs<ProductWriteException>());
    EXPECT_EQ(again.errorAs<ProductWriteException>()->message(), QStringLiteral("Mã sản phẩm đã tồn tại"));

    // Only the price is set. Fields left empty in a draft mean no change, as the kept product name
    // shows below.
    ProductDraft edit;
    edit.price = Decimal(20000);
    const auto updated = awaitTask(writes.updateProduct(mart, created.value->productId, edit)).value;
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->price, Decimal(20000));
    EXPECT_EQ(updated->productName, QStringLiteral("Nước mía Sầu Riêng"));
    MasterDataGatewayV3 masterData(client);
    // Read back through another gateway, so the new price is shown to be kept in the store and not
    // merely echoed in the answer to the update.
    const auto pulled = *awaitTask(masterData.getProductsByIds(mart, {created.value->productId})).value;
    ASSERT_EQ(pulled.size(), 1u);
    EXPECT_EQ(pulled.front().price, Decimal(20000));
}

}  // namespace
}  // namespace vyk
