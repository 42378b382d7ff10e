// The debt-limit check: the store's switch and limit, the customer's debt
// from the server within a bounded wait, and the refusal text.
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <chrono>
#include <stdexcept>

#include "application/pay/loan_limit_check.h"
#include "domain/sale/sale_document.h"
#include "support/fake_event_loop.h"
#include "support/test_values.h"

namespace vyk::test {
namespace {

using namespace std::chrono_literals;

// How the fake server answers: none gives no balance, debt gives the case's debt at once, throws
// fails, and late gives the debt only after the check has stopped waiting.
enum class LoanBalanceAnswer { none, debt, throws, late };

// One row of the table: the parameters and the new debt going in, then the verdict and the number
// of balance requests expected.
struct LoanLimitCase {
    const char* name;
    const char* loan;
    // When false, the parameters come back empty and the check must let the sale pass without
    // asking the server.
    bool loaded;
    bool switchOn;
    // Kept as text, as in the system parameters, so that a blank limit can be tested as well as a
    // number.
    const char* limit;
    const char* customer;
    LoanBalanceAnswer answer;
    const char* currentDebt;
    bool refused;
    // 0 states that the server must not be asked at all, for example when nothing goes on debt or
    // no customer is set.
    int balanceCalls;
};

class LoanLimitCheckTest : public ::testing::TestWithParam<LoanLimitCase> {};

// Builds sources whose two functions answer from the case, runs the check on a document with only
// a debt and a customer, and compares the verdict and the request count.
TEST_P(LoanLimitCheckTest, Decides) {
    const LoanLimitCase& c = GetParam();
    int calls = 0;
    LoanLimitSources sources;
    sources.params = [&]() -> std::optional<SystemParams> {
        if (!c.loaded) return std::nullopt;
        SystemParams params;
        params.customerLoanLimit = c.switchOn;
        params.customerLoanLimitAmount = QString::fromUtf8(c.limit);
        return params;
    };
    sources.balance = [&](QString) -> QCoro::Task<std::optional<CustomerBalance>> {
        // Counted before the answer is chosen, so a request that fails or comes too late counts as
        // well.
        ++calls;
        // Answer and debt are copied into the coroutine before it can wait: a late answer resumes
        // after two seconds, when the check and this test's locals may be gone.
        const LoanBalanceAnswer answer = c.answer;
        const Decimal debt = dec(c.currentDebt);
        if (answer == LoanBalanceAnswer::throws) throw std::runtime_error("offline");
        if (answer == LoanBalanceAnswer::late) co_await QCoro::sleepFor(2s);
        if (answer == LoanBalanceAnswer::none) co_return std::nullopt;
        co_return CustomerBalance{.balanceAmount = Decimal(), .loanAmount = debt};
    };
    // Far below the two seconds of a late answer, so the check gives up first; the five seconds
    // given to awaitTask only bound the whole run.
    sources.balanceWait = 100ms;
    SaleDocument document;
    document.loanAmount = dec(c.loan);
    document.customerId = QString::fromUtf8(c.customer);
    const auto result = awaitTask(loanLimitError(sources, document, AppLanguage::En), 5s);
    // Two optionals are nested here: the outer one says that the task gave a result, the inner one
    // holds the refusal text, if there is one.
    ASSERT_TRUE(result.finished && result.value) << c.name;
    EXPECT_EQ(result.value->has_value(), c.refused) << c.name;
    EXPECT_EQ(calls, c.balanceCalls) << c.name;
}

// The old and new debt together may reach the limit but not pass it: 1 250 000 + 750 000 = 2 000
// 000 passes, one more is refused. A blank limit works as 0, so a debt of 1 is refused. Without a
// usable balance the new debt counts alone: the late case passes with 10 000 against 20 000,
// though the 50 000 that came too late would have made it 60 000.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoanLimitCheckTest,
    ::testing::Values(
        LoanLimitCase{"nothing on debt", "0", true, true, "0", "C1", LoanBalanceAnswer::debt, "0", false, 0},
        LoanLimitCase{"a refund", "-5000", true, true, "0", "C1", LoanBalanceAnswer::debt, "0", false, 0},
        LoanLimitCase{"parameters not loaded", "5000", false, true, "0", "C1", LoanBalanceAnswer::debt, "0", false, 0},
        LoanLimitCase{"switch off", "5000", true, false, "0", "C1", LoanBalanceAnswer::debt, "0", false, 0},
        LoanLimitCase{"limit 0", "1", true, true, "0", "C1", LoanBalanceAnswer::none, "0", true, 1},
        LoanLimitCase{"limit blank", "1", true, true, " ", "C1", LoanBalanceAnswer::none, "0", true, 1},
        LoanLimitCase{"exactly at the limit", "750000", true, true, "2000000", "KH0006", LoanBalanceAnswer::debt,
                      "1250000", false, 1},
        LoanLimitCase{"one over the limit", "750001", true, true, "2000000", "KH0006", LoanBalanceAnswer::debt,
                      "1250000", true, 1},
        LoanLimitCase{"no customer: the new debt alone", "2000001", true, true, "2000000", "",
                      LoanBalanceAnswer::debt, "0", true, 0},
        LoanLimitCase{"server down: within the limit passes", "10000", true, true, "20000", "C1",
                      LoanBalanceAnswer::throws, "0", false, 1},
        LoanLimitCase{"server down: over the limit refused", "30000", true, true, "20000", "C1",
                      LoanBalanceAnswer::throws, "0", true, 1},
        LoanLimitCase{"balance too late: the new debt alone", "10000", true, true, "20000", "C1",
                      LoanBalanceAnswer::late, "50000", false, 1}));

TEST(LoanLimitTextTest, TheRefusalNamesTotalAndLimitInTheLanguage) {
    // The total debt comes first and the limit second; here the total is one over.
    const QString en = loanLimitRefusalText(dec("2000001"), dec("2000000"), AppLanguage::En);
    EXPECT_TRUE(en.startsWith(QStringLiteral("Over the store's debt limit: the customer's total debt after this "
                                             "invoice would be ")))
        << en.toStdString();
    EXPECT_TRUE(loanLimitRefusalText(dec("1"), dec("0"), AppLanguage::Vi)
                    .startsWith(QStringLiteral("Vượt hạn mức công nợ của cửa hàng")));
    EXPECT_TRUE(loanLimitRefusalText(dec("1"), dec("0"), AppLanguage::Fr)
                    .startsWith(QStringLiteral("Plafond de crédit du magasin dépassé")));
}

}  // namespace
}  // namespace vyk::test
