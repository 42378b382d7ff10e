// The product dialog's state: opening values, drafts, the local record and
// both save paths, without widgets.
#include <gtest/gtest.h>

#include <stdexcept>

#include "application/manage/product_edit_state.h"
#include "domain/errors/product_write_exception.h"
#include "domain/gateway/product_write_gateway.h"
#include "support/fake_event_loop.h"
#include "support/test_languages.h"

namespace vyk::test {
namespace {

// Fills fields the dialog does not show, such as the tax category and the material and balance
// options, so a save that loses one can be caught. The code has outer spaces and the picture is a
// web address, both of which must not count as edits.
Product storedMilk() {
    Product p{.productId = "P1",
              .productCode = " SUA ",
              .productName = "Sữa tươi",
              .price = Decimal(12000),
              .wholesalePrice = Decimal(11000),
              .defaultProductUnitId = "U7",
              .unitName = "Hộp",
              .defaultProductCategoryId = "G1",
              .categoryName = "Đồ uống",
              .manufactureId = "M3",
              .manufactureName = "Vinamilk",
              .defaultTaxCategoryId = "T10",
              .taxPercent = Decimal(10),
              .costPrice = Decimal(9000)};
    p.priceBigSale = Decimal(11500);
    p.note = "lạnh";
    p.imageData = "http://img/milk.png";
    p.locationId = "L1";
    p.productMaterialOption = "2";
    p.productBalanceOption = "1";
    p.shortDescription = "#lạnh";
    return p;
}

// An empty location becomes "L1". New ids count up from "acc-new1" for each state built here, so a
// second id taken by mistake would show as "acc-new2".
std::shared_ptr<ProductEditState> productEditOf(ProductEditSetup setup, std::vector<Product> catalogue = {}) {
    setup.accountPrefix = "acc";
    setup.locationId = setup.locationId.isEmpty() ? QStringLiteral("L1") : setup.locationId;
    auto counter = std::make_shared<int>(0);
    return std::make_shared<ProductEditState>(std::move(setup), std::move(catalogue), [counter](const QString& prefix) {
        return prefix + QStringLiteral("-new") + QString::number(++*counter);
    });
}

// Stands in for the server. It keeps the last draft and counts the calls, and while `refusal` is
// set it throws that text instead of answering.
class ScriptedProductWrites : public ProductWriteGateway {
public:
    QCoro::Task<Product> createProduct(PosIdentity, ProductDraft draft) override {
        // Counted before the refusal check, so refused calls are included.
        ++creates;
        lastDraft = draft;
        if (refusal) throw ProductWriteException(*refusal, true);
        // "S9" can't be mistaken for a local id such as "acc-new1", so a test can tell that the
        // stored record is the server's answer.
        Product p{.productId = "S9", .productCode = draft.productCode.value_or(""),
                  .productName = draft.productName.value_or(""), .price = draft.price.value_or(Decimal{})};
        co_return p;
    }
    QCoro::Task<Product> updateProduct(PosIdentity, QString productId, ProductDraft draft) override {
        ++updates;
        lastDraft = draft;
        if (refusal) throw ProductWriteException(*refusal, false);
        // The answer is the stored milk with the requested id, not the draft merged in; what was
        // sent has to be read from lastDraft.
        Product p = storedMilk();
        p.productId = productId;
        co_return p;
    }
    int creates = 0;
    int updates = 0;
    ProductDraft lastDraft;
    std::optional<QString> refusal;
};

TEST(ProductEditState, OpensFromTheStoredProductOrTheArguments) {
    auto edit = productEditOf({.existing = storedMilk()});
    EXPECT_EQ(edit->fields.price, "12000");
    EXPECT_EQ(edit->fields.priceBigSale, "11500");
    EXPECT_EQ(edit->fields.unit, QStringLiteral("Hộp"));
    EXPECT_TRUE(edit->fields.active);
    EXPECT_EQ(edit->title(en()), "Edit product");

    // A service hides the code row even though productBarcode is true. The category passed in is
    // trimmed, and one that is only spaces, as below, opens as no category at all.
    auto service = productEditOf({.initialCategory = "  Dịch vụ ", .service = true, .productBarcode = true});
    EXPECT_TRUE(service->isService());
    EXPECT_FALSE(service->showsCodeRow());
    EXPECT_EQ(service->fields.category, QStringLiteral("Dịch vụ"));
    EXPECT_EQ(service->title(vi()), QStringLiteral("Thêm mới dịch vụ"));

    auto blank = productEditOf({.initialCategory = "   ", .productBarcode = false});
    EXPECT_FALSE(blank->fields.category.has_value());
    EXPECT_FALSE(blank->showsCodeRow());
}

TEST(ProductEditState, ValidatesNameAndPrice) {
    struct Case {
        QString name, price, nameError, priceError;
    };
    // A blank price is "Required", while text that is no number, such as "1.2.3", is "Invalid
    // number". "12,5" passes, so a comma is accepted in the price. Each field has its own error,
    // and one does not hide the other.
    const std::vector<Case> cases{
        {"A", "10", "", ""},
        {"  ", "10", "Required", ""},
        {"A", " ", "", "Required"},
        {"A", "1.2.3", "", "Invalid number"},
        {"A", "12,5", "", ""},
    };
    for (const Case& c : cases) {
        auto edit = productEditOf({});
        edit->fields.name = c.name;
        edit->fields.price = c.price;
        const ProductEditErrors errors = edit->validate(en());
        EXPECT_EQ(errors.name, c.nameError) << c.name.toStdString() << "|" << c.price.toStdString();
        EXPECT_EQ(errors.price, c.priceError) << c.name.toStdString() << "|" << c.price.toStdString();
    }
    auto edit = productEditOf({});
    EXPECT_EQ(edit->validate(vi()).name, QStringLiteral("Bắt buộc"));
}

// In a draft, an unset field means "unchanged", so an edit sends just the fields whose value
// differs from the opening one.
TEST(ProductEditState, ChangeDraftHoldsOnlyWhatDiffers) {
    auto edit = productEditOf({.existing = storedMilk()});
    edit->fields.note = "  ấm ";
    ProductDraft only = edit->changes();
    EXPECT_EQ(only.description, QStringLiteral("ấm"));
    // The stored code " SUA " has outer spaces and still counts as unchanged, and so does the
    // picture given as a web address.
    EXPECT_FALSE(only.productCode || only.productName || only.price || only.priceBigSale || only.wholesalePrice ||
                 only.averagePrice || only.unitName || only.categoryName || only.manufactureName ||
                 only.dispStatus || only.image || only.productType);

    edit->fields.maker.reset();  // "(not set)"
    edit->fields.active = false;
    edit->fields.image = QString::fromLatin1(QByteArray("png").toBase64());
    ProductDraft more = edit->changes();
    // A cleared maker is sent as an empty text. Leaving it unset would mean "unchanged", and the
    // server would keep the old maker.
    EXPECT_EQ(more.manufactureName, QString());
    EXPECT_EQ(more.dispStatus, QStringLiteral("0"));
    // The field holds the picture as Base64 text; the draft carries the decoded bytes.
    EXPECT_EQ(more.image, QByteArray("png"));
}

// The record is built on top of the stored product. Ids, tax and options the dialog leaves alone
// are carried over, and a unit id stays for as long as the unit's name does.
TEST(ProductEditState, LocalSaveOfAnExistingProductKeepsWhatTheDialogDoesNotShow) {
    auto edit = productEditOf({.existing = storedMilk()});
    edit->fields.name = "Sữa tươi ít đường";
    edit->fields.price = "13000";
    const Product saved = edit->localProduct();
    EXPECT_EQ(saved.productId, "P1");
    EXPECT_EQ(saved.productName, QStringLiteral("Sữa tươi ít đường"));
    EXPECT_EQ(saved.price, Decimal(13000));
    EXPECT_EQ(saved.taxPercent, Decimal(10));
    EXPECT_EQ(saved.defaultTaxCategoryId, "T10");
    EXPECT_EQ(saved.defaultProductUnitId, "U7");
    EXPECT_EQ(saved.manufactureId, "M3");
    EXPECT_EQ(saved.productMaterialOption, QStringLiteral("2"));
    EXPECT_EQ(saved.productBalanceOption, QStringLiteral("1"));
    EXPECT_EQ(saved.shortDescription, QStringLiteral("#lạnh"));
    EXPECT_EQ(saved.locationId, QStringLiteral("L1"));

    // A renamed unit no longer carries the old unit's id.
    edit->fields.unit = "Lốc";
    EXPECT_EQ(edit->localProduct().defaultProductUnitId, QString());
}

TEST(ProductEditState, LocalRecordOfANewProduct) {
    struct Case {
        QString bigSale;
        Decimal expected;
    };
    // An empty big-sale price and a plain "0" both take the normal price, 5000. "0.00" is kept as
    // a real zero, so the rule looks at the text typed and not at its numeric value.
    for (const Case& c : std::vector<Case>{{"", Decimal(5000)}, {"0", Decimal(5000)}, {"0.00", Decimal(0)},
                                           {"4500", Decimal(4500)}}) {
        // The catalogue's one product supplies the known group. " Bánh " and "bánh" match without
        // regard to spaces and case, which gives the new product G1 instead of a fresh group id.
        auto edit = productEditOf({}, {Product{.productId = "X", .defaultProductCategoryId = "G1",
                                               .categoryName = " Bánh "}});
        edit->fields.name = " Bánh mì que ";
        edit->fields.price = "5000";
        edit->fields.priceBigSale = c.bigSale;
        edit->fields.category = "bánh";
        const Product p = edit->localProduct();
        EXPECT_EQ(p.priceBigSale, c.expected) << c.bigSale.toStdString();
        EXPECT_EQ(p.productId, "acc-new1");
        EXPECT_EQ(p.productName, QStringLiteral("Bánh mì que"));
        EXPECT_EQ(p.categoryName, QStringLiteral("bánh"));  // the letter case typed
        EXPECT_EQ(p.defaultProductCategoryId, "G1");        // the existing group's id
        EXPECT_EQ(p.locationId, QStringLiteral("L1"));
        EXPECT_EQ(edit->localProduct().productId, "acc-new1");  // one id for the dialog's life
    }
}

// Uses the constructor that takes a function in place of a ready list, so opening the dialog does
// not have to go through the catalogue. The units, the categories and the group lookup then share
// one read.
TEST(ProductEditState, ACatalogueGivenAsASourceIsReadOnceAndOnlyWhenNeeded) {
    int reads = 0;
    auto edit = std::make_shared<ProductEditState>(
        ProductEditSetup{.accountPrefix = "acc", .locationId = "L1"},
        [&reads] {
            ++reads;
            return ProductEditCatalogue::of({Product{.productId = "X", .unitName = "Hộp", .defaultProductCategoryId = "G1",
                                                     .categoryName = " Bánh "}},
                                            false);
        },
        [](const QString& prefix) { return prefix + QStringLiteral("-new"); });
    EXPECT_EQ(reads, 0) << "opening reads nothing";
    EXPECT_EQ(edit->existingUnits(), QStringList{QStringLiteral("Hộp")});
    EXPECT_EQ(edit->existingCategories(), QStringList{QStringLiteral("Bánh")});
    edit->fields.name = "Bánh mì que";
    edit->fields.price = "5000";
    edit->fields.category = "bánh";
    EXPECT_EQ(edit->localProduct().defaultProductCategoryId, "G1");
    EXPECT_EQ(reads, 1);
}

// After a failure the state must be free again with the input untouched; after a success it must
// stay locked.
TEST(ProductEditState, AFailedLocalWriteShowsItsErrorAndLetsSaveRunAgain) {
    auto edit = productEditOf({});
    edit->fields.name = "Bánh";
    edit->fields.price = "5000";
    int writes = 0;
    const auto failing = [&writes](const Product&) {
        ++writes;
        throw std::runtime_error("disk full");
    };
    EXPECT_EQ(edit->saveLocally(failing, en()), ManageSaveOutcome::Failed);
    EXPECT_EQ(edit->errorText(), "Error: disk full");
    EXPECT_FALSE(edit->saving());
    EXPECT_EQ(edit->fields.name, "Bánh");

    std::optional<Product> stored;
    EXPECT_EQ(edit->saveLocally([&stored](const Product& p) { stored = p; }, vi()), ManageSaveOutcome::Saved);
    ASSERT_TRUE(stored);
    // saving() remains true after a successful save, so a second press gives Busy and can't store
    // the product twice. Just a failure releases it.
    EXPECT_TRUE(edit->saving());
    EXPECT_EQ(edit->saveLocally([](const Product&) {}, en()), ManageSaveOutcome::Busy);
    // The counter belongs to the failing writer, so this shows that it ran once and was not called
    // again by the later saves.
    EXPECT_EQ(writes, 1);
}

// A refused create must stop before the local write, or the device would hold a product the server
// does not know. The gateway's text is shown as it is, without the "Error: " that local failures
// get.
TEST(ProductEditState, ServerRefusalKeepsTheInputAndShowsTheGatewaysText) {
    auto gateway = std::make_shared<ScriptedProductWrites>();
    gateway->refusal = "Cannot reach the server";
    auto edit = productEditOf({});
    edit->fields.name = "Bánh";
    edit->fields.price = "5000";
    int stores = 0;
    const auto store = [&stores](const Product&) { ++stores; };
    const PosIdentity who{.accountId = "acc", .locationId = "L1"};
    EXPECT_EQ(*awaitTask(edit->saveOnServer(gateway, who, store, en())).value, ManageSaveOutcome::Failed);
    EXPECT_EQ(edit->errorText(), "Cannot reach the server");
    EXPECT_FALSE(edit->saving());
    EXPECT_EQ(stores, 0);
    EXPECT_EQ(edit->fields.name, "Bánh");

    // Nobody signed in: nothing is sent.
    EXPECT_EQ(*awaitTask(edit->saveOnServer(gateway, PosIdentity{}, store, en())).value, ManageSaveOutcome::Busy);
    EXPECT_EQ(gateway->creates, 1);
}

// Guards against a double create. The first save reaches the server and then fails on the device;
// the second must reuse the server's answer and repeat the local write alone.
TEST(ProductEditState, AcceptedByTheServerThenALocalFailureRetriesOnlyTheLocalWrite) {
    auto gateway = std::make_shared<ScriptedProductWrites>();
    auto edit = productEditOf({});
    edit->fields.name = "Bánh";
    edit->fields.price = "5000";
    const PosIdentity who{.accountId = "acc", .locationId = "L1"};
    bool failNext = true;
    std::vector<QString> storedIds;
    // Fails on its first call and works from then on, so just the retry leaves an id behind.
    const auto store = [&](const Product& p) {
        if (failNext) {
            failNext = false;
            throw std::runtime_error("database is locked");
        }
        storedIds.push_back(p.productId);
    };
    EXPECT_EQ(*awaitTask(edit->saveOnServer(gateway, who, store, en())).value, ManageSaveOutcome::Failed);
    EXPECT_EQ(edit->errorText(), "Error: database is locked");
    EXPECT_FALSE(edit->saving());
    EXPECT_EQ(*awaitTask(edit->saveOnServer(gateway, who, store, en())).value, ManageSaveOutcome::Saved);
    // One create for two saves, and the id stored is the one the server gave on the first.
    EXPECT_EQ(gateway->creates, 1);
    EXPECT_EQ(storedIds, std::vector<QString>{"S9"});
}

// An existing product takes the update path with the same draft that changes() yields, so the note
// is sent and the untouched picture is not.
TEST(ProductEditState, AnEditSendsTheChangeDraft) {
    auto gateway = std::make_shared<ScriptedProductWrites>();
    auto edit = productEditOf({.existing = storedMilk()});
    edit->fields.note = "mới";
    const PosIdentity who{.accountId = "acc", .locationId = "L1"};
    EXPECT_EQ(*awaitTask(edit->saveOnServer(gateway, who, [](const Product&) {}, en())).value,
              ManageSaveOutcome::Saved);
    EXPECT_EQ(gateway->updates, 1);
    EXPECT_EQ(gateway->lastDraft.description, QStringLiteral("mới"));
    EXPECT_FALSE(gateway->lastDraft.image);  // a web address is never sent as a picture
}

// The failing save is there to leave an error text. reset() restores `fields`, including the unset
// unit and the active flag, but the message stays until something else changes it.
TEST(ProductEditState, ResetRestoresTheOpeningValuesButNotTheError) {
    auto edit = productEditOf({.existing = storedMilk()});
    const ProductEditFields opening = edit->fields;
    edit->fields.name = "x";
    edit->fields.unit.reset();
    edit->fields.active = false;
    (void)edit->saveLocally([](const Product&) { throw std::runtime_error("boom"); }, en());
    edit->reset();
    EXPECT_EQ(edit->fields, opening);
    EXPECT_EQ(edit->errorText(), "Error: boom");
}

}  // namespace
}  // namespace vyk::test
