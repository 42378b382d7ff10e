/*
 * Checks how the quantity, note and custom fields of a sale line are edited. The first two tests
 * cover the text rules of the quantity field and of its keypad, with no cart involved. The fixture
 * then runs applyLineEdit against a cart in a provider container, backed by a database in a
 * temporary folder. The edit asks a callback whether stock allows the new quantity, and the tests
 * read the outcome from the cart's state.
 */
#include "application/sale_dialogs/line_edit_entry.h"

#include <QTemporaryDir>

#include "application/container/provider_container.h"
#include "application/providers/cart_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/session_providers.h"
#include "application/without_back_end.h"
#include "core/session.h"
#include "data/local/pos_database.h"
#include "domain/catalog/product.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

// The check is given the whole text as it would be after the keystroke. Empty text has to pass, or
// the field could not be cleared before typing a new number.
TEST(LineQuantityField, ASecondPointIsRefusedAsItIsTyped) {
    EXPECT_TRUE(lineQuantityTextAccepted(QStringLiteral("12.5")));
    EXPECT_TRUE(lineQuantityTextAccepted(QString()));
    EXPECT_FALSE(lineQuantityTextAccepted(QStringLiteral("12.5.")));
    // A comma is refused here, unlike on the amount keypad, where it becomes a point.
    EXPECT_FALSE(lineQuantityTextAccepted(QStringLiteral("1,5")));
    EXPECT_EQ(lineQuantityOfText(QStringLiteral(" 2.5 ")), Decimal::parse(std::string_view("2.5")));
    // Empty text reads as 0 rather than as an error.
    EXPECT_EQ(lineQuantityOfText(QString()), Decimal(0));
    EXPECT_EQ(lineQuantityLabel(Decimal::parse(std::string_view("3.0"))), QStringLiteral("3"));
}

// A return line has a negative quantity, but the keypad shows it without the sign. Starting at -3
// shows 3, the key 2 replaces it, and submitting as a return gives -2.
TEST(LineQuantityKeypad, ReturnLinesAndErrors) {
    const QString error = QStringLiteral("The quantity must be a number greater than 0.");
    LineQuantityEntry entry = LineQuantityEntry::startingAt(Decimal(-3));
    EXPECT_EQ(entry.value, QStringLiteral("3"));
    lineQuantityKey(entry, QStringLiteral("2"));
    EXPECT_EQ(submitLineQuantity(entry, true, error), Decimal(-2));

    // Three ways to end up with nothing to sell: a zero, an emptied entry, and "0.". Each is
    // refused and leaves the message in the entry.
    for (const QStringList& keys : {QStringList{"0"}, QStringList{"<"}, QStringList{"0", "."}}) {
        LineQuantityEntry e = LineQuantityEntry::startingAt(Decimal(1));
        for (const auto& key : keys) lineQuantityKey(e, key);
        EXPECT_FALSE(submitLineQuantity(e, false, error)) << keys.join(' ').toStdString();
        EXPECT_EQ(e.error, error);
        // The next key must clear the message, so it does not stay beside a quantity being
        // corrected.
        lineQuantityKey(e, QStringLiteral("5"));
        EXPECT_TRUE(e.error.isEmpty());
    }
    LineQuantityEntry trailing = LineQuantityEntry::startingAt(Decimal(1));
    lineQuantityKey(trailing, QStringLiteral("5"));
    lineQuantityKey(trailing, QStringLiteral("."));
    // The text is "5." at this point; the trailing point does not stop it from being read as 5.
    EXPECT_EQ(submitLineQuantity(trailing, false, error), Decimal(5));
}

class ApplyLineEditTest : public ::testing::Test {
protected:
    // The session is set before a test first reads the cart.
    void SetUp() override {
        Session session;
        session.accountId = QStringLiteral("A1");
        session.userId = QStringLiteral("u2");
        session.username = QStringLiteral("quanly");
        session.locationId = QStringLiteral("L1");
        container.read(sessionProvider).set(session);
    }
    // Runs one edit to its end, with a stock check that gives the answer the test chose. On a
    // timeout the ASSERT leaves only this helper, not the test that called it.
    void apply(const QString& lineId, LineEdit edit, bool stockAgrees) {
        auto pending = test::start(test::asDone(
            applyLineEdit(cart(), lineId, std::move(edit),
                          [this, stockAgrees](const QString&, const Decimal& quantity) -> QCoro::Task<bool> {
                              // Keeps the quantity as text, which shows both that the question was
                              // asked and for how much.
                              asked << quantity.toString();
                              co_return stockAgrees;
                          })));
        ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); }));
    }
    CurrentSale& cart() { return container.read(currentSaleProvider); }
    QString firstLineId() { return cart().state().details.at(0).id; }

    // The order of these members matters. The database needs the folder's path and the container
    // needs the database; on destruction the order is reversed, so both are released before the
    // folder is deleted.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("line.sqlite")));
    ProviderContainer container{test::withoutDocumentBackEnd({databaseProvider.overrideWithValue(database)})};
    QStringList asked;
};

// The parts of an edit are applied independently: a refused quantity leaves the old 2 in place,
// while the note and the custom field are still saved.
TEST_F(ApplyLineEditTest, StockRefusalKeepsTheQuantityButTheNoteAndFieldsLand) {
    cart().addProduct(Product{.productId = "p1", .productName = "Cola", .price = Decimal(12000)}, false, Decimal(2));
    const QString id = firstLineId();
    apply(id, LineEdit{Decimal(50), QStringLiteral("ít đá"), OrderedTextMap{{QStringLiteral("f"), QStringLiteral("x")}}},
          false);
    // Stock is asked once, for the full new quantity of 50 and not for the 48 added.
    EXPECT_EQ(asked, QStringList{QStringLiteral("50")});
    EXPECT_EQ(cart().state().details.at(0).quantity, Decimal(2));
    EXPECT_EQ(cart().state().details.at(0).description, QStringLiteral("ít đá"));
    EXPECT_EQ(cart().state().details.at(0).customFields.value(QStringLiteral("f")), QStringLiteral("x"));

    // A quantity of 0 removes the line, and the note sent along goes with it.
    apply(id, LineEdit{Decimal(0), QStringLiteral("gone"), std::nullopt}, true);
    EXPECT_TRUE(cart().state().details.empty());
}

TEST_F(ApplyLineEditTest, AReturnLineKeepsItsNote) {
    // Starts from the cart's current document, so the fields not set here keep the values the cart
    // gave them.
    SaleDocument returned = cart().state();
    SaleLine line;
    line.id = QStringLiteral("L1");
    line.productId = QStringLiteral("p1");
    line.productName = QStringLiteral("Cola");
    line.quantity = Decimal(-3);
    line.price = Decimal(12000);
    returned.details = {line};
    returned.refTransactionCode = QStringLiteral("BL.241205.7.00012");
    cart().loadReturn(returned);
    apply(QStringLiteral("L1"), LineEdit{Decimal(-2), QStringLiteral("hộp móp"), std::nullopt}, true);
    // A quantity below zero must not be taken for a removal as 0 is, so the line has to be there
    // still.
    ASSERT_EQ(cart().state().details.size(), 1u);
    EXPECT_EQ(cart().state().details.at(0).quantity, Decimal(-2));
    EXPECT_EQ(cart().state().details.at(0).description, QStringLiteral("hộp móp"));
}

}  // namespace
}  // namespace vyk
