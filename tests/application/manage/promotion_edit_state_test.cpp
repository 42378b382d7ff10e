// The promotion dialog's state: defaults, what an edit keeps, the percent
// limit and failed writes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "application/manage/promotion_edit_state.h"
#include "support/test_languages.h"

namespace vyk::test {
namespace {

// The date fields and new ids of the state under test come from a clock and an id maker passed in,
// so each expected value can be written out. The tests set the public fields, then follow them
// through validation, the program built from them and the write callback. The clock stands still
// at this moment, and thirty days on from it is 14 January 2027, so a default period also crosses
// a month and a year end.
const QDateTime kPromotionNow(QDate(2026, 12, 15), QTime(22, 30));

// An empty optional opens the dialog state for a new program, a filled one for an edit. The id
// maker appends a fixed suffix to its prefix, so "acc" gives "acc-KM1"; an edit keeps its stored
// id instead.
PromotionEditState promotionEditOf(std::optional<PromotionProgram> existing) {
    return PromotionEditState(std::move(existing), "acc", [] { return kPromotionNow; },
                              [](const QString& prefix) { return prefix + QStringLiteral("-KM1"); });
}

// The begin date carries a time part and the end date has none, so an edit of this program has to
// read a stored date with a time. Both id lists are filled, which lets a test see whether each one
// survives.
PromotionProgram storedLunchDeal() {
    return PromotionProgram{.promotionId = "K7",
                            .promotionName = "Trưa",
                            .discountType = "1",
                            .objectType = "1",
                            .objectIds = "G1,G2",
                            .detailIds = "P1,P2",
                            .beginDate = "2026-12-01T00:00:00",
                            .endDate = "2026-12-31",
                            .beginTime = "11:00",
                            .endTime = "13:30",
                            .buyMinimumAmount = Decimal(0),
                            .discountAmount = Decimal(0),
                            .discountPercent = Decimal::parse(QStringLiteral("12.5"))};
}

TEST(PromotionEditState, ANewProgramSavedUntouchedRunsThirtyDaysAllDayOnTheWholeOrder) {
    PromotionEditState edit = promotionEditOf(std::nullopt);
    // The spaces around the name are there to be trimmed by program().
    edit.fields.name = " Giảm 10% ";
    // A cleared number field is written as zero, not refused.
    edit.fields.amount = "";
    const PromotionProgram p = edit.program();
    EXPECT_EQ(p.promotionId, "acc-KM1");
    EXPECT_EQ(p.promotionName, QStringLiteral("Giảm 10%"));
    EXPECT_EQ(p.discountType, "0");
    EXPECT_EQ(p.objectType, "0");
    // Id lists that do not apply are left unset, which is different from an empty string.
    EXPECT_FALSE(p.objectIds);
    EXPECT_FALSE(p.detailIds);
    EXPECT_EQ(p.beginDate, "2026-12-15");
    EXPECT_EQ(p.endDate, "2027-01-14");  // now plus 30 days, past midnight
    EXPECT_EQ(p.beginTime, "00:00");
    EXPECT_EQ(p.endTime, "23:59");
    EXPECT_EQ(p.discountAmount, Decimal(0));
    EXPECT_EQ(p.discountPercent, Decimal(0));
    EXPECT_EQ(p.buyMinimumAmount, Decimal(0));
    EXPECT_EQ(edit.title(en()), "Add promotion");
}

TEST(PromotionEditState, AnEditKeepsTheStoredCustomerRestrictionAndHours) {
    PromotionEditState edit = promotionEditOf(storedLunchDeal());
    // The time part of the stored "2026-12-01T00:00:00" is dropped.
    EXPECT_EQ(edit.fields.begin, QDate(2026, 12, 1));
    EXPECT_EQ(edit.fields.percent, "12.5");
    // Only the percent changes, so whatever else differs from the stored program would be data
    // lost by the edit.
    edit.fields.percent = "15";
    const PromotionProgram p = edit.program();
    EXPECT_EQ(p.promotionId, "K7");
    EXPECT_EQ(p.objectType, "1");
    EXPECT_EQ(p.objectIds, QStringLiteral("G1,G2"));
    EXPECT_EQ(p.beginTime, "11:00");
    EXPECT_EQ(p.endTime, "13:30");
    EXPECT_EQ(p.discountPercent, Decimal(15));
    EXPECT_EQ(p.detailIds, QStringLiteral("P1,P2"));

    // Back to the whole order: the product list is dropped.
    edit.fields.discountType = "0";
    // The stored type "1" showed the list. Type "0" both hides it and leaves it out of the built
    // program, so a hidden value cannot be saved.
    EXPECT_FALSE(edit.showsDetailIds());
    EXPECT_FALSE(edit.program().detailIds);
}

TEST(PromotionEditState, UnreadableStoredDatesFallBackToTodayAndThirtyDays) {
    PromotionProgram odd = storedLunchDeal();
    // One date is text that does not parse and the other is empty; each falls back to its own
    // default.
    odd.beginDate = "soon";
    odd.endDate = "";
    PromotionEditState edit = promotionEditOf(odd);
    EXPECT_EQ(edit.fields.begin, QDate(2026, 12, 15));
    EXPECT_EQ(edit.fields.end, QDate(2027, 1, 14));
}

TEST(PromotionEditState, PercentAboveOneHundredIsRefused) {
    struct Case {
        QString percent;
        bool refused;
    };
    // The limit includes 100 itself. "100.0" passes because the value counts, not the text, and
    // "100.5" shows that the fraction is not cut off before the comparison. An empty percent is no
    // error.
    for (const Case& c : std::vector<Case>{{"100", false}, {"100.0", false}, {"100.5", true}, {"250", true},
                                           {"", false}, {"12.5", false}}) {
        // Each case needs a fresh state, because a successful save leaves saving() true.
        PromotionEditState edit = promotionEditOf(std::nullopt);
        edit.fields.name = "KM";
        edit.fields.percent = c.percent;
        int writes = 0;
        // Validation comes before the callback, so a refused percent leaves the write count at
        // zero.
        const ManageSaveOutcome outcome = edit.save([&writes](const PromotionProgram&) { ++writes; }, en());
        EXPECT_EQ(outcome, c.refused ? ManageSaveOutcome::Invalid : ManageSaveOutcome::Saved) << c.percent.toStdString();
        EXPECT_EQ(writes, c.refused ? 0 : 1) << c.percent.toStdString();
        EXPECT_EQ(edit.fieldErrors().percent, c.refused ? QStringLiteral("At most 100%") : QString());
    }
    PromotionEditState edit = promotionEditOf(std::nullopt);
    // The name stays empty here, so validate() has two errors to report in one pass, in the
    // language given to that call.
    edit.fields.percent = "101";
    EXPECT_EQ(edit.validate(vi()).percent, QStringLiteral("Tối đa 100%"));
    EXPECT_EQ(edit.validate(fr()).percent, QStringLiteral("100 % au maximum"));
    EXPECT_EQ(edit.validate(en()).name, "Required");
}

TEST(PromotionEditState, NumberFieldsTakeDigitsAndOnePoint) {
    EXPECT_TRUE(PromotionEditState::acceptsNumberText("12.5"));
    EXPECT_TRUE(PromotionEditState::acceptsNumberText(""));
    // A lone point is accepted as text although it is no number yet; the check looks at characters
    // and the count of points.
    EXPECT_TRUE(PromotionEditState::acceptsNumberText("."));
    EXPECT_FALSE(PromotionEditState::acceptsNumberText("1.2.3"));
    EXPECT_FALSE(PromotionEditState::acceptsNumberText("-5"));
    EXPECT_FALSE(PromotionEditState::acceptsNumberText("1,5"));
    // Text that holds no number reads as zero instead of throwing.
    EXPECT_EQ(PromotionEditState::numberOf(" "), Decimal(0));
    EXPECT_EQ(PromotionEditState::numberOf("x"), Decimal(0));
}

TEST(PromotionEditState, AFailedWriteShowsItsErrorAndSaveWorksAgain) {
    PromotionEditState edit = promotionEditOf(std::nullopt);
    edit.fields.name = "KM";
    // The exception from the callback does not leave save(); its text ends up in errorText()
    // behind a translated prefix.
    EXPECT_EQ(edit.save([](const PromotionProgram&) { throw std::runtime_error("readonly database"); }, vi()),
              ManageSaveOutcome::Failed);
    EXPECT_EQ(edit.errorText(), QStringLiteral("Lỗi: readonly database"));
    // The flag has to be cleared after a failure, or the second save below could not go through.
    EXPECT_FALSE(edit.saving());
    std::vector<QString> ids;
    EXPECT_EQ(edit.save([&ids](const PromotionProgram& p) { ids.push_back(p.promotionId); }, en()),
              ManageSaveOutcome::Saved);
    // The second attempt writes once, under the id a first attempt would have had.
    EXPECT_EQ(ids, std::vector<QString>{"acc-KM1"});
    // After a success the flag stays set, unlike after a failure.
    EXPECT_TRUE(edit.saving());
}

}  // namespace
}  // namespace vyk::test
