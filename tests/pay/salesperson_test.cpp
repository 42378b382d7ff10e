// The salesperson picker's members, its selection and its one default report;
// the sale keeps a default seller apart from one picked by hand.
#include <gtest/gtest.h>

#include "application/pay/dialogs/salesperson_choices.h"
#include "core/current_sale.h"
#include "domain/promotion/promotion_engine.h"
#include "domain/sale/order_calculator.h"

namespace vyk {
namespace {

// The id, user name and full name are set apart so that a test can show which of them was matched
// or printed; the user type and status are the same throughout.
StaffUser staff(const char* id, const char* name, const char* full) {
    return StaffUser{.userId = QString::fromLatin1(id),
                     .userName = QString::fromLatin1(name),
                     .fullName = QString::fromLatin1(full),
                     .userType = QStringLiteral("2"),
                     .dispStatus = QStringLiteral("1")};
}

// Compares members by their printed name and in list order, so a wrong position fails as well as a
// wrong member.
QStringList printedNames(const SalespersonChoices& choices) {
    QStringList names;
    for (const StaffUser& user : choices.members()) names << staffPrintName(user);
    return names;
}

// Each name is trimmed before it is judged empty: a full name of two blanks gives way to the user
// name, and " lan " prints as "lan".
TEST(StaffPrintNameTest, FullNameElseUserNameElseId) {
    EXPECT_EQ(staffPrintName(staff("7", "lan", " Lan Tran ")), QStringLiteral("Lan Tran"));
    EXPECT_EQ(staffPrintName(staff("7", " lan ", "  ")), QStringLiteral("lan"));
    EXPECT_EQ(staffPrintName(staff("7", "", "")), QStringLiteral("7"));
}

// The default can be taken once per SalespersonChoices object, not once per rebuild. Five rebuilds
// with the same wanted seller therefore give one report, and the later calls of takeDefaultReport
// return nothing.
TEST(SalespersonChoicesTest, TheSignedInCashierIsReportedOnceAcrossRebuilds) {
    SalespersonChoices choices;
    const std::vector<StaffUser> list{staff("3", "an", "An"), staff("7", "lan", "Lan")};
    const SalespersonChoices::Wanted wanted{{}, {}, QStringLiteral("7"), QStringLiteral("Lan")};
    int reports = 0;
    for (int rebuild = 0; rebuild < 5; ++rebuild) {
        choices.rebuild(wanted, list);
        if (const auto report = choices.takeDefaultReport()) {
            ++reports;
            EXPECT_EQ(report->userId, QStringLiteral("7"));
        }
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(printedNames(choices), (QStringList{"Lan", "An"}));  // the real record took the placeholder's place
    // The list came as An, Lan, but the wanted seller is moved to the front, so index 0 is Lan.
    EXPECT_EQ(choices.selectedIndex(), 0);
}

// Each row gives the wanted ids and names, the staff list, and then what must come out: members in
// order, the selected name, whether a default is reported, and the text shown without a list.
TEST(SalespersonChoicesTest, SpecCases) {
    struct Case {
        const char* name;
        SalespersonChoices::Wanted wanted;
        std::vector<StaffUser> staff;
        QStringList members;
        QString selected;
        bool reports;
        QString plain;
    };
    // A recorded seller is matched by user id, never by user name: "lan" finds no id, so it stands
    // first as its own entry beside "Lan", and nothing is reported. For the id listed twice, the
    // later record "Lan B" takes the first one's place, and Ba, whose user name is 7, is not
    // mistaken for id 7. The plain text comes from the wanted names and not from the list, so it
    // stays "Lan" there and is a dash when both names are empty.
    const Case cases[] = {
        {"recorded seller not in the list",
         {"99", "Old Seller", "7", "Lan"},
         {staff("7", "lan", "Lan")},
         {"Old Seller", "Lan"},
         "Old Seller",
         false,
         "Old Seller"},
        {"no staff list offline", {"", "", "7", "Lan"}, {}, {}, "", false, "Lan"},
        {"nothing at all", {"", "", "", ""}, {}, {}, "", false, "—"},
        {"recorded by user name", {"lan", "", "", ""}, {staff("7", "lan", "Lan")}, {"lan", "Lan"}, "lan", false, "—"},
        {"names fall back", {"", "", "8", ""}, {staff("8", "binh", ""), staff("9", "", "")}, {"binh", "9"}, "binh", true,
         "—"},
        {"an id listed twice and a user name that is another id",
         {"", "", "7", "Lan"},
         {staff("7", "lan", "Lan"), staff("3", "7", "Ba"), staff("7", "lan", "Lan B")},
         {"Lan B", "Ba"},
         "Lan B",
         true,
         "Lan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each row, because a report already taken would silence the next one.
        SalespersonChoices choices;
        choices.rebuild(c.wanted, c.staff);
        EXPECT_EQ(printedNames(choices), c.members);
        const auto selected = choices.resolveSelected();
        // No selection is turned into an empty string, which equals the empty text in the table.
        EXPECT_EQ(selected ? staffPrintName(*selected) : QString(), c.selected);
        EXPECT_EQ(choices.takeDefaultReport().has_value(), c.reports);
        EXPECT_EQ(choices.plainText(), c.plain);
    }
}

TEST(SalespersonChoicesTest, APickInTheListIsReportedAndNotRepeatedAsDefault) {
    SalespersonChoices choices;
    choices.rebuild({{}, {}, QStringLiteral("7"), QStringLiteral("Lan")}, {staff("3", "an", "An"), staff("7", "lan", "Lan")});
    // pick looks the id up among the members and returns the whole record, so the caller gets the
    // name along with the id.
    const auto picked = choices.pick(QStringLiteral("3"));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->fullName, QStringLiteral("An"));
    // An id outside the list gives no value instead of a made-up member.
    EXPECT_FALSE(choices.pick(QStringLiteral("nobody")));
}

// The smallest set of services for a sale: no session, operator, default customer or parameters,
// so a seller seen in the state can only come from the calls the test makes.
CurrentSale::Services salespersonSaleServices() {
    CurrentSale::Services s;
    auto calculator = std::make_shared<const OrderCalculator>(std::make_shared<PromotionEngine>());
    // The lambda holds its own shared pointer, which keeps the calculator alive after this
    // function returns.
    s.calculator = [calculator] { return calculator; };
    s.session = [] { return std::optional<Session>(); };
    s.counterOperator = [] { return std::optional<CounterOperator>(); };
    s.defaultCustomer = [] { return std::optional<DefaultCustomerInfo>(); };
    s.isSettling = [](const QString&) { return false; };
    s.systemParams = [] { return std::optional<SystemParams>(); };
    s.isWholesaleCustomer = [](const QString&) { return false; };
    s.productList = [] { return std::vector<Product>(); };
    s.memberPoints = [](QString, QString) -> QCoro::Task<MemberPoints> { co_return MemberPoints{}; };
    return s;
}

TEST(SalespersonChoicesTest, TheDefaultReportLeavesTheCounterOperatorAsSeller) {
    CurrentSale sale(salespersonSaleServices());
    // The picker's default (the signed-in user) is recorded but not as a hand pick...
    sale.setSalesperson(QStringLiteral("Lan"), QStringLiteral("7"), false);
    EXPECT_EQ(sale.state().updUser, QStringLiteral("7"));
    // The id is recorded either way; this flag is what decides whether an operator change may
    // replace it.
    EXPECT_FALSE(sale.sellerPickedByHand(sale.state().id));
    // ...so the counter operator still takes the sale over.
    sale.operatorChanged(CounterOperator{QStringLiteral("op1"), QStringLiteral("op"), QStringLiteral("Operator"), {}, {}});
    EXPECT_EQ(sale.state().updUser, QStringLiteral("op1"));
    EXPECT_EQ(sale.state().invoiceFullName, QStringLiteral("Operator"));
    // A choice in the list stays.
    sale.setSalesperson(QStringLiteral("An"), QStringLiteral("3"));
    // Without the third argument the seller counts as picked by hand, so op2 does not replace 3 as
    // op1 replaced 7.
    sale.operatorChanged(CounterOperator{QStringLiteral("op2"), QStringLiteral("op"), QStringLiteral("Next"), {}, {}});
    EXPECT_EQ(sale.state().updUser, QStringLiteral("3"));
}

}  // namespace
}  // namespace vyk
