/*
 * Checks which promotion applies to a product or an invoice, and when. PromotionEngine walks its
 * programs in list order, filtering by kind, customer, date and time of day, so most tests build a
 * short list with the two helpers and vary one filter. Times are passed in where the outcome
 * depends on them. Warnings go to a process-wide log sink, which LogCapture redirects for as long
 * as it lives.
 */
#include "domain/promotion/promotion_engine.h"

#include <gtest/gtest.h>

#include "domain/log.h"
#include "domain/promotion/loyalty_program.h"

using vyk::DateTime;
using vyk::Decimal;
using vyk::PromotionEngine;
using vyk::PromotionProgram;
using vyk::ReductionPromotion;

namespace {

// The result is dereferenced unchecked, so the arguments must form a valid local date and time.
DateTime at(int y, int mo, int d, int h = 12, int mi = 0, int s = 0, int ms = 0) {
    return *DateTime::local(y, mo, d, h, mi, s, ms);
}

// Type "1" makes this a product program and object type "0" opens it to every customer; detailIds
// is a comma-separated list of product ids.
PromotionProgram productProgram(const QString& id, const QString& detailIds, int percent) {
    return PromotionProgram{.promotionId = id,
                            .discountType = "1",
                            .objectType = "0",
                            .detailIds = detailIds,
                            .discountPercent = Decimal(percent)};
}

// Type "0" makes this an invoice program, which is reached through the invoice total instead of
// product ids.
PromotionProgram invoiceProgram(const QString& id, int minimum, int amount) {
    return PromotionProgram{.promotionId = id,
                            .discountType = "0",
                            .objectType = "0",
                            .buyMinimumAmount = Decimal(minimum),
                            .discountAmount = Decimal(amount)};
}

// Collects warnings written through the log seam while alive.
class LogCapture {
public:
    // The list is static and outlives each capture, so it is cleared first; otherwise records from
    // an earlier test would be counted. Keep one capture alive at a time, since a second would
    // clear the list and later remove the sink.
    LogCapture() {
        records().clear();
        vyk::log::setSink([](vyk::log::Level, const QString& tag, const QString& message, const QString&) {
            records().push_back(tag + "|" + message);
        });
    }
    // Removes the sink so that later tests do not go on writing to the list.
    ~LogCapture() { vyk::log::setSink(nullptr); }
    static std::vector<QString>& records() {
        static std::vector<QString> list;
        return list;
    }
};

// The two lookups report "nothing" differently: a product gets a zero reduction, an invoice gets
// an empty optional.
TEST(PromotionEngine, EmptyEngineGivesZeroAndAbsent) {
    const PromotionEngine engine;
    EXPECT_TRUE(engine.getProductPromotion("p1", "").isZero());
    EXPECT_FALSE(engine.getInvoicePromotion(Decimal(1000000), std::nullopt, "").has_value());
}

// List order decides, not the size of the discount: for "p1", "b" gives 10 percent although "c"
// offers 20. The invoice program ahead of it is passed over.
TEST(PromotionEngine, FirstListedProductProgramWins) {
    const PromotionEngine engine({productProgram("a", "p9", 5), invoiceProgram("i", 0, 1000),
                                  productProgram("b", "p1,p2", 10), productProgram("c", "p1", 20)});
    EXPECT_EQ(engine.getProductPromotion("p1", "").percent, Decimal(10));
    EXPECT_EQ(engine.getProductPromotion("p2", "").percent, Decimal(10));
    EXPECT_TRUE(engine.getProductPromotion("p", "").isZero());  // pieces match exactly
    EXPECT_TRUE(engine.getProductPromotion("p3", "").isZero());
}

// An empty product id must not match an empty list, nor one that is absent altogether.
TEST(PromotionEngine, ProgramsWithoutProductIdsNeverMatch) {
    PromotionProgram none = productProgram("a", "", 5);
    none.detailIds.reset();
    const PromotionEngine engine({productProgram("e", "", 5), none});
    EXPECT_TRUE(engine.getProductPromotion("", "").isZero());
}

TEST(PromotionEngine, CustomerScope) {
    PromotionProgram limited = productProgram("a", "p1", 10);
    limited.objectType = "1";
    limited.objectIds = "3,5";
    const PromotionEngine engine({limited});
    EXPECT_EQ(engine.getProductPromotion("p1", "5").percent, Decimal(10));
    // Ids are compared as whole pieces, so "35" does not match the text "3,5".
    EXPECT_TRUE(engine.getProductPromotion("p1", "35").isZero());
    EXPECT_TRUE(engine.getProductPromotion("p1", "").isZero());

    // An empty piece between two commas does match an empty customer id, whereas a wholly empty
    // list matches nobody.
    PromotionProgram withEmptyPiece = limited;
    withEmptyPiece.objectIds = "3,,5";
    EXPECT_TRUE(PromotionEngine::_isCustomerValid(withEmptyPiece, ""));
    PromotionProgram noIds = limited;
    noIds.objectIds = "";
    EXPECT_FALSE(PromotionEngine::_isCustomerValid(noIds, ""));
    // Pieces are not trimmed: "1, 2" holds "1" and " 2", so the space is part of the id.
    EXPECT_FALSE(PromotionEngine::_containList("1, 2", "2"));
    EXPECT_TRUE(PromotionEngine::_containList("1, 2", " 2"));
}

TEST(PromotionEngine, DateBoundsAreInclusiveLocalDays) {
    PromotionProgram program = productProgram("d", "p1", 10);
    program.beginDate = "2024-05-01";
    // The clock part of an end date is ignored. Midnight on 1 May still admits 23:59:59 that day,
    // and the program ends with the start of 2 May.
    program.endDate = "2024-05-01 00:00:00";
    const PromotionEngine engine({program});
    EXPECT_TRUE(engine.getProductPromotion("p1", "", at(2024, 4, 30, 23, 59, 59)).isZero());
    EXPECT_FALSE(engine.getProductPromotion("p1", "", at(2024, 5, 1, 0, 0, 0)).isZero());
    EXPECT_FALSE(engine.getProductPromotion("p1", "", at(2024, 5, 1, 23, 59, 59)).isZero());
    EXPECT_TRUE(engine.getProductPromotion("p1", "", at(2024, 5, 2, 0, 0, 0)).isZero());

    // A UTC bound counts by its local date (UTC+7 here): 20:00Z on the 1st is the 2nd.
    PromotionProgram utc = program;
    // In that zone the bound falls at 03:00 on the 2nd, yet midnight on the 2nd already qualifies
    // because whole days are compared. The check depends on the local time zone of the machine
    // running it.
    utc.beginDate = "2024-05-01T20:00:00Z";
    // An empty end date leaves the program open-ended.
    utc.endDate = "";
    EXPECT_FALSE(PromotionEngine::_isPromotionTime(utc, at(2024, 5, 1, 23)));
    EXPECT_TRUE(PromotionEngine::_isPromotionTime(utc, at(2024, 5, 2, 0)));
}

TEST(PromotionEngine, DailyWindowsAreInclusiveAndOvernightNeverMatches) {
    PromotionProgram program = productProgram("t", "p1", 10);
    // Only the clock part of these bounds counts, which is why a window written with a 2024 date
    // applies in 2030. Comparison is by whole seconds: 10:00:00.900 is still inside, 10:00:01 is
    // not.
    program.beginTime = "2024-01-01T08:00:00";
    program.endTime = "2024-01-01T10:00:00";
    struct Case {
        DateTime when;
        bool applies;
    };
    const Case cases[] = {
        {at(2030, 6, 1, 7, 59, 59), false},
        {at(2030, 6, 1, 8, 0, 0), true},
        {at(2030, 6, 1, 10, 0, 0, 900), true},
        {at(2030, 6, 1, 10, 0, 1), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PromotionEngine::_isPromotionTime(program, c.when), c.applies) << c.when.toIso8601().toStdString();

    // No time of day is both at or after 22:00 and at or before 02:00, so a window across midnight
    // matches neither side of it.
    PromotionProgram overnight = program;
    overnight.beginTime = "2024-01-01 22:00:00";
    overnight.endTime = "2024-01-01 02:00:00";
    for (const auto& when : {at(2030, 6, 1, 23), at(2030, 6, 1, 1), at(2030, 6, 1, 12)})
        EXPECT_FALSE(PromotionEngine::_isPromotionTime(overnight, when));
}

TEST(PromotionEngine, DailyBoundsWrittenAsATimeOfDayAreReadAsOne) {
    // The window the terminal's own form stores, and the other forms a store sends.
    struct Case {
        const char* begin;
        const char* end;
        DateTime when;
        bool applies;
    };
    // Bounds may drop the seconds, use a one-digit hour, carry surrounding spaces, or mix a bare
    // clock with a full date and time. Two empty bounds mean the whole day.
    const Case cases[] = {
        {"00:00", "23:59", at(2030, 6, 1, 0, 0, 0), true},
        {"00:00", "23:59", at(2030, 6, 1, 12, 30), true},
        {"00:00", "23:59", at(2030, 6, 1, 23, 59, 0), true},
        {"08:00", "10:00", at(2030, 6, 1, 7, 59, 59), false},
        {"08:00", "10:00", at(2030, 6, 1, 10, 0, 0, 900), true},
        {"8:00", "10:00:30", at(2030, 6, 1, 10, 0, 30), true},
        {"08:00:00", "10:00:00", at(2030, 6, 1, 10, 0, 1), false},
        {" 08:00 ", "2024-01-01 10:00:00", at(2030, 6, 1, 9), true},
        {"22:00", "02:00", at(2030, 6, 1, 23), false},
        {"", "", at(2030, 6, 1, 3), true},
    };
    LogCapture capture;
    for (const auto& c : cases) {
        PromotionProgram program = productProgram("time-of-day", "p1", 10);
        program.beginTime = c.begin;
        program.endTime = c.end;
        EXPECT_EQ(PromotionEngine::_isPromotionTime(program, c.when), c.applies)
            << c.begin << " - " << c.end << " at " << c.when.toIso8601().toStdString();
    }
    // A wrong parse could still give the right answer by chance, so the absence of warnings is
    // checked as well.
    EXPECT_TRUE(LogCapture::records().empty());

    // Out-of-range clock texts stay unreadable.
    for (const char* bad : {"24:00", "08:60", "08:00:61", "08", "08:0"}) {
        PromotionProgram program = productProgram(QStringLiteral("bad-clock-%1").arg(bad), "p1", 10);
        program.endTime = bad;
        EXPECT_FALSE(PromotionEngine::_isPromotionTime(program, at(2030, 6, 1, 0))) << bad;
    }
}

TEST(PromotionEngine, UnreadableTimeNeverAppliesAndIsReportedOnce) {
    LogCapture capture;
    PromotionProgram program = productProgram("bad-time-1", "p1", 10);
    program.beginTime = "8h sáng";
    // The unreadable program comes first and must be skipped without blocking the next one, which
    // supplies the 3 percent.
    const PromotionEngine engine({program, productProgram("good", "p1", 3)});
    EXPECT_EQ(engine.getProductPromotion("p1", "").percent, Decimal(3));
    EXPECT_EQ(engine.getProductPromotion("p1", "").percent, Decimal(3));
    // This third check goes through the static function instead of the engine and still adds no
    // record, so what has been reported is remembered outside the engine object.
    EXPECT_FALSE(PromotionEngine::_isPromotionTime(program, std::nullopt));
    ASSERT_EQ(LogCapture::records().size(), 1u);
    EXPECT_EQ(LogCapture::records()[0], "core|promotion time-of-day check failed");
}

// The larger minimum is listed first on purpose. A total of 600000 reaches both and takes the
// first, while 300000 misses 500000 and falls through to the second; in the reverse order, 600000
// would get only 10000.
TEST(PromotionEngine, InvoiceProgramsFirstReachedMinimumWins) {
    const PromotionEngine engine({invoiceProgram("big", 500000, 50000), invoiceProgram("small", 200000, 10000)});
    const auto get = [&](int total) { return engine.getInvoicePromotion(Decimal(total), std::nullopt, "7"); };
    EXPECT_EQ(get(600000)->amount, Decimal(50000));
    EXPECT_EQ(get(300000)->amount, Decimal(10000));
    EXPECT_EQ(get(200000)->amount, Decimal(10000));  // the minimum itself is reached
    // A program in force whose minimum is not reached gives a zero reduction, not an empty result.
    ASSERT_TRUE(get(100000).has_value());
    EXPECT_TRUE(get(100000)->isZero());

    // With its only invoice program expired, the engine returns nothing; the product program does
    // not count here.
    PromotionProgram expired = invoiceProgram("old", 0, 1);
    expired.endDate = "2020-01-01";
    const PromotionEngine outOfTime({expired, productProgram("p", "p1", 1)});
    EXPECT_FALSE(outOfTime.getInvoicePromotion(Decimal(100), std::nullopt, "").has_value());
    // Judged at the given time, not now.
    EXPECT_TRUE(outOfTime.getInvoicePromotion(Decimal(100), at(2019, 12, 31), "").has_value());
}

TEST(PromotionEngine, ReplacingTheListTakesEffectAtOnce) {
    PromotionEngine engine({productProgram("a", "p1", 10)});
    // The copy owns its own list, so replacing the programs in one engine must leave the other at
    // 10 percent.
    const PromotionEngine copy = engine;
    engine.setPromotions({productProgram("b", "p1", 20)});
    EXPECT_EQ(engine.getProductPromotion("p1", "").percent, Decimal(20));
    EXPECT_EQ(copy.getProductPromotion("p1", "").percent, Decimal(10));
    ASSERT_EQ(engine.promotions().size(), 1u);
    EXPECT_EQ(engine.promotions()[0].promotionId, "b");
}

// The category is trimmed before the lookup, so " 7 " is found. A program without categories
// applies to everyone, even to a blank category, and a program is active unless its status says
// otherwise, as "0" does.
TEST(LoyaltyProgram, CategoriesAndStatus) {
    const vyk::LoyaltyProgram program{.customerCategoryIds = {"7", "9"}};
    EXPECT_TRUE(program.isActive());
    EXPECT_TRUE(program.appliesToCategory(" 7 "));
    EXPECT_FALSE(program.appliesToCategory(""));
    EXPECT_FALSE(program.appliesToCategory("8"));
    EXPECT_TRUE(vyk::LoyaltyProgram{}.appliesToCategory(""));
    EXPECT_FALSE(vyk::LoyaltyProgram{.dispStatus = "0"}.isActive());
}

}  // namespace
