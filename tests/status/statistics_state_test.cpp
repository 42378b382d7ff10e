/*
 * Checks the figures of the statistics page at two levels. The row tests read a record straight
 * from the database and turn it into label and value pairs for a language; the state tests load,
 * requeue and ping through a set of replaceable functions. Those functions let a test hold back an
 * answer, or make a load or a ping fail, without a real server. The state keeps its last good
 * record and the newest ping's answer, and the later tests check that neither is lost to a failure
 * or a late reply.
 */
#include <gtest/gtest.h>

#include "application/status/statistics_state.h"
#include "status_fixture.h"

namespace vyk::test {
namespace {

class StatisticsStateTest : public StatusFixture {
protected:
    // Reads the database at the time of the call, without a `StatisticsState`, so rows have to be
    // inserted before it.
    StatisticsRecord record() { return readStatisticsRecord(*database, std::nullopt); }
};

TEST_F(StatisticsStateTest, NeverPulledOrPushedReadsYearOne) {
    LanguageScope vi(QStringLiteral("vi"));
    const auto rows = statisticsRows(record(), QStringLiteral("vi"));
    ASSERT_EQ(rows.size(), 9u);  // no latest error row
    // Rows 0 to 5 are the counts and 6 to 8 the times; with no sync yet, all three times show the
    // first moment of year one.
    for (int i = 6; i < 9; ++i) EXPECT_EQ(rows[i].second, QStringLiteral("01/01/0001 00:00:00")) << i;
    EXPECT_EQ(rows[0].first, QStringLiteral("Hóa đơn chưa đồng bộ:"));
    EXPECT_EQ(rows[5].second, QStringLiteral("0"));
    // With no record there is nothing to count yet, so the value shows an ellipsis, which can't be
    // mistaken for a real zero.
    const auto loading = statisticsRows(std::nullopt, QStringLiteral("vi"));
    EXPECT_EQ(loading[0].second, QStringLiteral("…"));
}

TEST_F(StatisticsStateTest, NeverReadsTheFirstOfJanuaryOfYearOneInEveryLanguage) {
    struct Case {
        const char* language;
        const char* never;
    };
    // The year in four digits in every language: a bare "1" reads as a slip.
    for (const Case& c :
         {Case{"vi", "01/01/0001 00:00:00"}, Case{"en", "1/1/0001 00:00:00"}, Case{"fr", "01/01/0001 00:00:00"}}) {
        const QString language = QString::fromLatin1(c.language);
        LanguageScope scope(language);
        const auto rows = statisticsRows(record(), language);
        ASSERT_EQ(rows.size(), 9u) << c.language;
        for (int i = 6; i < 9; ++i) EXPECT_EQ(rows[i].second, QString::fromLatin1(c.never)) << c.language << " " << i;
    }
}

TEST_F(StatisticsStateTest, CancellationsAndDeletionsCountWithTheirDocumentsAndFixRequeues) {
    insertWaitingRows(2, QStringLiteral("PENDING"), QStringLiteral("Invoice"));
    insertWaitingRows(1, QStringLiteral("PENDING"), QStringLiteral("InvoiceDelete"));
    insertWaitingRows(1, QStringLiteral("FAILED"), QStringLiteral("Invoice"));
    insertWaitingRows(1, QStringLiteral("PENDING"), QStringLiteral("OrderCancel"));
    insertWaitingRows(2, QStringLiteral("FAILED"), QStringLiteral("Order"));
    insertWaitingRows(3, QStringLiteral("PENDING"), QStringLiteral("SessionOpen"));
    StatisticsRecord before = record();
    // 2 invoices and 1 invoice deletion make 3. The order cancellation is likewise the 1 pending
    // order, and the 3 `SessionOpen` rows are in neither count.
    EXPECT_EQ(before.invoicesPending, 3);
    EXPECT_EQ(before.invoicesFailed, 1);
    EXPECT_EQ(before.ordersPending, 1);
    EXPECT_EQ(before.ordersFailed, 2);
    EXPECT_TRUE(before.hasFailures());

    StatisticsState state(StatisticsState::dependenciesOf(*container));
    ASSERT_TRUE(awaitTask(state.reload()).finished);
    EXPECT_TRUE(state.fixOffered());
    // `fix` has to refresh the record too, as the test reads it without another reload. The failed
    // rows move to pending: 3 + 1 = 4 invoices and 1 + 2 = 3 orders.
    ASSERT_TRUE(awaitTask(state.fix()).finished);
    ASSERT_TRUE(state.record());
    EXPECT_EQ(state.record()->invoicesFailed, 0);
    EXPECT_EQ(state.record()->ordersFailed, 0);
    EXPECT_EQ(state.record()->invoicesPending, 4);
    EXPECT_EQ(state.record()->ordersPending, 3);
    EXPECT_FALSE(state.fixOffered());
}

TEST_F(StatisticsStateTest, LatestErrorRowOnlyWhenThereIsOne) {
    insertWaitingRows(1);
    // There is no WHERE because the queue holds a single row. The error makes a tenth row, placed
    // after the usual nine.
    database->rawUpdate(QStringLiteral("UPDATE sync_queue SET last_error = '  error_server_busy  '"), {},
                        {QStringLiteral("sync_queue")});
    LanguageScope english(QStringLiteral("en"));
    const auto rows = statisticsRows(record(), QStringLiteral("en"));
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.back().first, QStringLiteral("Latest error reason:"));
}

TEST_F(StatisticsStateTest, AnOlderPingAnsweringLateDoesNotOverwriteANewerOne) {
    std::vector<std::shared_ptr<Gate>> gates;
    std::vector<bool> answers{true, false};
    StatisticsState::Dependencies deps;
    deps.load = []() -> QCoro::Task<StatisticsRecord> { co_return StatisticsRecord{}; };
    deps.requeueFailed = []() -> QCoro::Task<> { co_return; };
    // Long enough that no timed ping joins the two made by the test; `answers` has no entry for a
    // third.
    deps.pingInterval = std::chrono::hours(1);
    deps.ping = [&]() -> QCoro::Task<bool> {
        // Taken before the gate is added, so the first ping gets index 0 and answers true, the
        // second index 1 and false. Each ping waits at its own gate, which lets the test choose
        // the order of the answers.
        const std::size_t index = gates.size();
        auto gate = std::make_shared<Gate>();
        gate->close();
        gates.push_back(gate);
        co_await gate->pass();
        co_return answers.at(index);
    };
    StatisticsState state(deps);
    state.open();  // first ping: will answer "online"
    // False here means no answer yet, as the value is optional. The comparisons with `false`
    // further down need an actual offline answer: an empty optional is not equal to `false`.
    EXPECT_FALSE(state.serverOnline());
    auto second = start(asDone(state.checkStatus()));  // newer ping: "offline"
    ASSERT_EQ(gates.size(), 2u);
    gates[1]->open();
    ASSERT_TRUE(waitUntil([&] { return second.finished(); }));
    EXPECT_EQ(state.serverOnline(), false);
    gates[0]->open();  // the older answer arrives last
    // Nothing is expected to change, so there is no condition to wait for; the loop is just run
    // long enough for the late answer to come through.
    pump(10);
    EXPECT_EQ(state.serverOnline(), false);
    state.close();
}

TEST_F(StatisticsStateTest, AFailedPingReadsOfflineAndIsLogged) {
    StatisticsState::Dependencies deps = StatisticsState::dependenciesOf(*container);
    deps.ping = []() -> QCoro::Task<bool> {
        throw std::runtime_error("no route");
        // Never run; it makes the lambda a coroutine, so the exception is met where the ping is
        // awaited.
        co_return true;
    };
    deps.pingInterval = std::chrono::hours(1);
    StatisticsState state(deps);
    state.open();
    // A throwing ping has to count as an answer: until the state turns it into offline, the value
    // stays empty and this wait fails.
    ASSERT_TRUE(waitUntil([&] { return state.serverOnline().has_value(); }));
    EXPECT_EQ(state.serverOnline(), false);
    EXPECT_TRUE(logged(QStringLiteral("server ping failed")));
    state.close();
}

TEST_F(StatisticsStateTest, ALoadErrorShowsOnlyWithoutAnEarlierRecord) {
    bool fail = true;
    StatisticsState::Dependencies deps;
    // `fail` is read at each load, so one state goes through an error, a good record and another
    // error.
    deps.load = [&]() -> QCoro::Task<StatisticsRecord> {
        if (fail) throw std::runtime_error("disk I/O error");
        StatisticsRecord record;
        record.invoicesPending = 4;
        co_return record;
    };
    deps.ping = []() -> QCoro::Task<bool> { co_return true; };
    deps.requeueFailed = []() -> QCoro::Task<> { co_return; };
    StatisticsState state(deps);
    awaitTask(state.reload());
    LanguageScope english(QStringLiteral("en"));
    EXPECT_EQ(state.errorText(), QStringLiteral("Error: disk I/O error"));
    fail = false;
    awaitTask(state.reload());
    fail = true;
    awaitTask(state.reload());
    // The second failure leaves the 4 pending invoices on show and no error text, since there is
    // an earlier record to keep.
    EXPECT_FALSE(state.errorText());
    EXPECT_EQ(state.record()->invoicesPending, 4);
}

}  // namespace
}  // namespace vyk::test
