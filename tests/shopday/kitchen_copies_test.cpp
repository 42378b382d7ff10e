// How the restaurant day tells why a printer had a dish more often than it was
// paid: a copy the day's races explain is counted, any other fails the day, so
// a wrong cause either hides a double print or fails a day that had none.
#include <gtest/gtest.h>

#include <string>

#include "shopday/kitchen_copies.h"

namespace vyk::test {
namespace {

constexpr int kServer = 0;
constexpr int kClient = 1;

/// One print of the dish; `runs` as both terminals' starts when it was told.
KitchenPrint printOf(int sender, int quantity, const char* line, int serverRun = 1, int clientRun = 1) {
    static qint64 clock = 0;
    return {.sender = sender,
            .delta = Decimal(quantity),
            .runs = {serverRun, clientRun},
            .at = ++clock,
            .line = QString::fromLatin1(line)};
}

const char* nameOf(ExtraCopyCause cause) {
    switch (cause) {
        case ExtraCopyCause::sentByBothAtOnce:
            return "sent by both at once";
        case ExtraCopyCause::killedBeforeMarks:
            return "killed before its marks";
        case ExtraCopyCause::unexplained:
            break;
    }
    return "neither";
}

struct CopiesCase {
    const char* what;
    std::vector<KitchenPrint> prints;
    int paid;
    std::vector<ExtraCopyCause> causes;
};

TEST(KitchenCopiesTest, EachCopyPastTheQuantityPaidIsToldWithTheCaseThatMadeIt) {
    const std::vector<CopiesCase> cases{
        {"one line printed twice by one run", {printOf(kServer, 1, "L"), printOf(kServer, 1, "L")}, 1,
         {ExtraCopyCause::unexplained}},
        {"a part split to another table printed again by the run that printed the whole",
         {printOf(kClient, 2, "L"), printOf(kClient, 1, "L2")}, 2, {ExtraCopyCause::unexplained}},
        {"printed again after a kill before its marks",
         {printOf(kClient, 1, "L", 1, 1), printOf(kClient, 1, "L", 1, 2)}, 1, {ExtraCopyCause::killedBeforeMarks}},
        {"both terminals sent the table at once", {printOf(kClient, 1, "L"), printOf(kServer, 1, "L")}, 1,
         {ExtraCopyCause::sentByBothAtOnce}},
        // A dish of 2 split in two tables: the server printed the part split
        // off, then both terminals sent the part left at the same moment.
        {"both sent one part at once after the same run printed the other part",
         {printOf(kServer, 1, "split"), printOf(kClient, 1, "left"), printOf(kServer, 1, "left")}, 2,
         {ExtraCopyCause::sentByBothAtOnce}},
        {"... and the part split off printed last",
         {printOf(kServer, 1, "left"), printOf(kClient, 1, "left"), printOf(kServer, 1, "split")}, 2,
         {ExtraCopyCause::sentByBothAtOnce}},
        {"one line printed twice by one run beside the other terminal's other part",
         {printOf(kClient, 1, "split"), printOf(kServer, 1, "left"), printOf(kServer, 1, "left")}, 2,
         {ExtraCopyCause::unexplained}},
    };
    for (const CopiesCase& c : cases) {
        std::vector<std::string> told;
        for (const ExtraCopy& extra : extraKitchenCopies(c.prints, Decimal(c.paid))) told.push_back(nameOf(extra.cause));
        std::vector<std::string> expected;
        for (ExtraCopyCause cause : c.causes) expected.push_back(nameOf(cause));
        EXPECT_EQ(told, expected) << c.what;
    }
}

}  // namespace
}  // namespace vyk::test
