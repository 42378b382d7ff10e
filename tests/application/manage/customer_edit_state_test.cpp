// The customer dialog's state: opening values, groups, the saved record.
#include <gtest/gtest.h>

#include <stdexcept>

#include "application/manage/customer_edit_state.h"
#include "support/test_languages.h"

namespace vyk::test {
namespace {

// Builds the state with a fixed clock, 15 December 2026 at 9:00, and predictable ids: the first is
// "acc-C1", the next "acc-C2". The counter is shared, so copies of the id function go on with the
// same numbering.
CustomerEditState customerEditOf(CustomerEditSetup setup) {
    setup.accountPrefix = "acc";
    auto counter = std::make_shared<int>(0);
    return CustomerEditState(
        std::move(setup), [] { return QDateTime(QDate(2026, 12, 15), QTime(9, 0)); },
        [counter](const QString& prefix) { return prefix + QStringLiteral("-C") + QString::number(++*counter); });
}

// A record with awkward values: the phone equals the landline once its spaces are trimmed, the
// province is not in the offered list, and the group has an id that no loaded group carries.
Customer storedLan() {
    return Customer{.customerId = "K1",
                    .customerCode = "KH01",
                    .customerName = "Chị Lan",
                    .customerPhone = " 0901 ",
                    .customerCategoryId = "G9",
                    .customerCategoryName = "Khách quen",
                    .landline = "0901",
                    .birthday = "1990-02-03",
                    .provinceName = "Sài Gòn cũ",
                    .isWholesale = true};
}

// " 0901 " and "0901" count as the same number, so the phone field opens empty, and saving leaves
// the phone unset rather than storing an empty text.
TEST(CustomerEditState, APhoneEqualToTheLandlineOpensEmptyAndSavesNoPhone) {
    CustomerEditState edit = customerEditOf({.existing = storedLan()});
    EXPECT_EQ(edit.fields.phone, QString());
    EXPECT_EQ(edit.fields.birthday, QDate(1990, 2, 3));
    EXPECT_FALSE(edit.customer().customerPhone);
    EXPECT_EQ(edit.title(vi()), QStringLiteral("Sửa khách hàng"));
}

// The 63 listed provinces plus the customer's own make 64 choices. Without the extra one the
// dialog could not show the stored value.
TEST(CustomerEditState, AProvinceOutsideTheListIsOfferedLast) {
    CustomerEditState edit = customerEditOf({.existing = storedLan()});
    const QStringList choices = edit.provinceChoices();
    EXPECT_EQ(CustomerEditState::provinces().size(), 63);
    EXPECT_EQ(choices.size(), 64);
    EXPECT_EQ(choices.back(), QStringLiteral("Sài Gòn cũ"));
}

// The id is looked up in steps: a loaded group whose name matches without regard to case or outer
// spaces, then the customer's own group id, then a new id. " vip " finds G1, while "Khác" matches
// nothing and falls back to G9.
TEST(CustomerEditState, GroupIdsComeFromTheLoadedGroupsTheCustomerOrAFreshId) {
    CustomerEditState edit = customerEditOf({.existing = storedLan()});
    edit.setCategories({CustomerCategory{.categoryId = "G1", .categoryName = "VIP"}});
    EXPECT_EQ(edit.groupIdFor(" vip "), "G1");
    EXPECT_EQ(edit.groupIdFor("Khác"), "G9");

    CustomerEditState fresh = customerEditOf({.initialName = "Anh Minh", .initialGroup = "  "});
    EXPECT_EQ(fresh.fields.name, QStringLiteral("Anh Minh"));
    EXPECT_FALSE(fresh.fields.group);
    fresh.addCreatedGroup(" Sỉ ");
    EXPECT_EQ(fresh.fields.group, QStringLiteral("Sỉ"));
    EXPECT_EQ(fresh.groupIdFor("sỉ"), "acc-C1");
    // The group took the first generated id and keeps it in the record, so the customer gets the
    // second. A new id at each lookup would put the customer in a group that does not exist.
    const Customer saved = fresh.customer();
    EXPECT_EQ(saved.customerCategoryId, QStringLiteral("acc-C1"));
    EXPECT_EQ(saved.customerId, "acc-C2");
    EXPECT_EQ(saved.dispStatus, "1");
}

// Only the name is cleared; the id, the wholesale flag and the birthday come from the stored
// record.
TEST(CustomerEditState, ClearingTheGroupKeepsTheCustomersGroupId) {
    CustomerEditState edit = customerEditOf({.existing = storedLan()});
    edit.fields.group.reset();
    const Customer saved = edit.customer();
    EXPECT_FALSE(saved.customerCategoryName);
    EXPECT_EQ(saved.customerCategoryId, QStringLiteral("G9"));
    EXPECT_TRUE(saved.isWholesale);
    EXPECT_EQ(saved.birthday, QStringLiteral("1990-02-03"));
}

// 2026 less 25 gives 2001, and the picker starts on 1 January of that year. The latest date
// allowed is the clock's own day.
TEST(CustomerEditState, BirthdayPickerStartsTwentyFiveYearsBack) {
    CustomerEditState edit = customerEditOf({});
    EXPECT_EQ(edit.birthdayPickStart(), QDate(2001, 1, 1));
    EXPECT_EQ(edit.birthdayLatest(), QDate(2026, 12, 15));
}

// Walks through the three outcomes on one state. A blank name stops before the writer runs, a
// throwing writer gives Failed and clears saving(), and so the third call can succeed. The name is
// stored trimmed, and a code left blank is stored as no value.
TEST(CustomerEditState, SaveValidatesTheNameAndAFailedWriteLetsSaveRunAgain) {
    CustomerEditState edit = customerEditOf({});
    EXPECT_EQ(edit.save([](const Customer&) {}, en()), ManageSaveOutcome::Invalid);
    EXPECT_EQ(edit.nameError(), "Required");
    edit.fields.name = " Bà Tư ";
    EXPECT_EQ(edit.save([](const Customer&) { throw std::runtime_error("disk I/O error"); }, en()),
              ManageSaveOutcome::Failed);
    EXPECT_EQ(edit.errorText(), "Error: disk I/O error");
    EXPECT_FALSE(edit.saving());
    std::optional<Customer> stored;
    EXPECT_EQ(edit.save([&stored](const Customer& c) { stored = c; }, en()), ManageSaveOutcome::Saved);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->customerName, QStringLiteral("Bà Tư"));
    EXPECT_FALSE(stored->customerCode);
    ASSERT_TRUE(edit.saved());
    EXPECT_EQ(edit.saved()->customerId, stored->customerId);
}

// A created group lives outside `fields`, so reset() brings back the opening values and the new
// name is still on offer.
TEST(CustomerEditState, ResetKeepsCreatedGroups) {
    CustomerEditState edit = customerEditOf({.existing = storedLan()});
    const CustomerEditFields opening = edit.fields;
    edit.addCreatedGroup("Mới");
    edit.fields.name = "x";
    edit.reset();
    EXPECT_EQ(edit.fields, opening);
    EXPECT_TRUE(edit.categoryNames().contains(QStringLiteral("Mới")));
}

}  // namespace
}  // namespace vyk::test
