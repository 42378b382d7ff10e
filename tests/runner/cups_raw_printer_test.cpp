// Raw printing through a private CUPS scheduler: the bytes that reach the
// queue, a queue's state, and what happens when the print system fails.
#include "cups_raw_printer.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include "cups_calls.h"
#include "in_process_messenger.h"
#include "raw_printer_channel.h"
#include "runner_channel_client.h"
#include "support/private_cups_server.h"

namespace {

using vyk::channels::ByteList;
using vyk::channels::EncodableMap;
using vyk::channels::EncodableValue;
using vyk::channels::MethodReply;
using vyk::runner::CupsRawPrinter;

// One scheduler serves the whole suite, so jobs printed by one test are still known to it in the
// next. Tests therefore find their own job by its id or accept a minimum count.
class CupsRawPrinting : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The three queues cover the cases apart: "counter" is the default and prints, "kitchen"
        // is stopped but still takes jobs, and "bar" refuses them.
        _server = new vyk::test::PrivateCupsServer({{.name = QStringLiteral("counter"), .isDefault = true},
                                                    {.name = QStringLiteral("kitchen"), .stopped = true},
                                                    {.name = QStringLiteral("bar"), .accepting = false}});
        // The result is kept rather than checked here; SetUp then fails every test with the
        // server's own error text.
        _started = _server->start();
    }
    static void TearDownTestSuite() {
        delete _server;
        _server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(_started) << _server->errorString().toStdString(); }

    // Holds copies of the strings, because the job list they come from is freed before newestJob
    // returns.
    struct Job {
        int id = 0;
        std::string title;
        std::string format;
    };

    /// The newest job the scheduler knows, with its title and format.
    static std::optional<Job> newestJob(const char* queue) {
        cups_job_t* jobs = nullptr;
        // The 0 asks for the jobs of all users, and CUPS_WHICHJOBS_ALL includes finished ones,
        // since a job may be done before the test looks. On an error the count is -1, the loop is
        // skipped and the result is empty.
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
        std::optional<Job> newest;
        for (int i = 0; i < count; ++i) {
            // Takes the highest id instead of relying on the list's order: ids 4, 7, 5 give 7.
            if (!newest || jobs[i].id > newest->id) {
                // CUPS hands out C strings, and building a std::string from a null pointer is
                // undefined, so null becomes empty text.
                newest = Job{jobs[i].id, jobs[i].title ? jobs[i].title : "", jobs[i].format ? jobs[i].format : ""};
            }
        }
        if (count > 0) cupsFreeJobs(count, jobs);
        return newest;
    }

    CupsRawPrinter _printer{vyk::runner::makeLibCupsCalls()};
    static inline vyk::test::PrivateCupsServer* _server = nullptr;
    static inline bool _started = false;
};

TEST_F(CupsRawPrinting, ListsTheQueuesAndTheDefault) {
    std::vector<std::string> names = _printer.listPrinters();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bar", "counter", "kitchen"}));
    EXPECT_EQ(_printer.defaultPrinter(), "counter");
}

TEST_F(CupsRawPrinting, BytesArriveExactAsOneRawJob) {
    std::vector<std::uint8_t> bytes;
    for (int round = 0; round < 300; ++round) {
        // Each round holds all 256 byte values in another order: round 0 starts 0, 1, 2 and round
        // 1 starts 1, 0, 3. The 300 rounds make 76800 bytes, so a changed zero, line end or
        // control byte would show up in the comparison.
        for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<std::uint8_t>(value ^ round));
    }
    // An empty string means success; a failure returns its message.
    EXPECT_EQ(_printer.printRaw("counter", bytes), "");
    const std::optional<Job> job = newestJob("counter");
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->title, "VYK POS");
    EXPECT_EQ(job->format, CUPS_FORMAT_RAW);
    const std::optional<QByteArray> captured = _server->waitForCapturedJob(job->id);
    ASSERT_TRUE(captured.has_value()) << _server->errorLog().toStdString();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())), *captured);
}

TEST_F(CupsRawPrinting, ReportsStateOfIdlePausedRefusingAndMissingQueues) {
    const vyk::runner::PrinterState idle = _printer.printerState("counter");
    EXPECT_TRUE(idle.found);
    EXPECT_FALSE(idle.offline);
    EXPECT_EQ(idle.status, 3);
    const vyk::runner::PrinterState paused = _printer.printerState("kitchen");
    EXPECT_TRUE(paused.found);
    EXPECT_TRUE(paused.offline);
    EXPECT_EQ(paused.status, 5);
    // This queue is not stopped, so offline has to cover refusal as well as a pause.
    EXPECT_TRUE(_printer.printerState("bar").offline) << "a queue that refuses jobs";
    EXPECT_FALSE(_printer.printerState("no-such-queue").found);
}

TEST_F(CupsRawPrinting, CountsJobsWaitingInAPausedQueue) {
    // Printing succeeds once the job is queued, even though the stopped queue does not send it on.
    EXPECT_EQ(_printer.printRaw("kitchen", {'A', '\n'}), "");
    EXPECT_GE(_printer.printerState("kitchen").jobs, 1);
}

TEST_F(CupsRawPrinting, AnUnknownQueueCannotBeOpened) {
    const std::string failure = _printer.printRaw("no-such-queue", {1, 2, 3});
    // Searching backwards from position 0 can match at the start only, so this tests the prefix
    // and leaves the detail after it free.
    EXPECT_EQ(failure.rfind("Không mở được máy in (OpenPrinter).", 0), 0u) << failure;
}

TEST_F(CupsRawPrinting, TheChannelPrintsIntoTheQueue) {
    vyk::channels::InProcessMessenger messenger;
    vyk::runner::RawPrinterChannel channel(messenger.abi(), _printer);
    // The zero bytes inside and at the end would cut the data short if any step treated it as a C
    // string.
    const ByteList bytes{0x1b, 0x40, 'V', 'Y', 'K', 0x00, 0x1d, 0x56, 0x00};
    const auto reply = vyk::test::callRunner(messenger.abi(), "vyk_pos/raw_printer", "printRaw",
                                             EncodableMap{{"printer", "counter"}, {"data", bytes}});
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->kind, MethodReply::Kind::Success) << reply->errorMessage.value_or("");
    const auto job = newestJob("counter");
    ASSERT_TRUE(job.has_value());
    // The length 9 is passed explicitly for the same reason. An empty result never equals the
    // array, so a job that is not captured fails here.
    EXPECT_EQ(_server->waitForCapturedJob(job->id), QByteArray(reinterpret_cast<const char*>(bytes.data()), 9));
}

/// A print system whose every step can be made to fail, recording the calls.
struct FailingCups : vyk::runner::CupsCalls {
    enum class Step { none, connect, create, start, write, finish };
    Step failAt = Step::none;
    std::vector<std::string> calls;

    std::vector<Destination> destinations() override { return {}; }
    std::optional<Destination> namedDestination(const std::string& name) override {
        // Any name is found, so a failure can come from the chosen step alone.
        return Destination{name, false, {}};
    }
    int activeJobCount(const std::string&) override { return 0; }
    bool openJobConnection() override { return record("connect", Step::connect); }
    // Closing and cancelling are logged but cannot be made to fail, as they are the clean-up after
    // a failure.
    void closeJobConnection() override { calls.push_back("close"); }
    int createJob(const std::string&, const std::string& title) override {
        // A job id of 0 stands for failure; 42 is recognisable in the later calls.
        return record("create " + title, Step::create) ? 42 : 0;
    }
    bool startRawDocument(const std::string&, int job, const std::string&) override {
        return record("start " + std::to_string(job), Step::start);
    }
    bool writeData(const std::uint8_t*, std::size_t size) override {
        return record("write " + std::to_string(size), Step::write);
    }
    bool finishDocument(const std::string&) override { return record("finish", Step::finish); }
    void cancelJob(const std::string&, int job) override { calls.push_back("cancel " + std::to_string(job)); }
    std::string lastError() override { return "Broken pipe"; }

    bool record(std::string call, Step step) {
        // Logged before the outcome is decided, so the failing step itself appears in the list.
        calls.push_back(std::move(call));
        return failAt != step;
    }
};

TEST(CupsRawPrinterFailures, EachFailingStepGivesItsTextAndLeavesNoJobBehind) {
    using Step = FailingCups::Step;
    struct Case {
        Step failAt;
        std::string text;
        std::vector<std::string> calls;
    };
    // The expected clean-up depends on how far printing got. A failed connect has nothing to
    // close, a failed create closes but has no job to cancel, and any later failure closes first
    // and then cancels job 42. Write and finish share one message.
    const std::vector<Case> cases = {
        {Step::none, "", {"connect", "create VYK POS", "start 42", "write 3", "finish", "close"}},
        {Step::connect, "Không mở được máy in (OpenPrinter). Broken pipe", {"connect"}},
        {Step::create, "StartDocPrinter thất bại. Broken pipe", {"connect", "create VYK POS", "close"}},
        {Step::start,
         "StartPagePrinter thất bại. Broken pipe",
         {"connect", "create VYK POS", "start 42", "close", "cancel 42"}},
        {Step::write,
         "WritePrinter thất bại. Broken pipe",
         {"connect", "create VYK POS", "start 42", "write 3", "close", "cancel 42"}},
        {Step::finish,
         "WritePrinter thất bại. Broken pipe",
         {"connect", "create VYK POS", "start 42", "write 3", "finish", "close", "cancel 42"}},
    };
    for (const Case& c : cases) {
        auto calls = std::make_unique<FailingCups>();
        calls->failAt = c.failAt;
        // Ownership moves into the printer on the next line, so this plain pointer is the way to
        // read the log, valid while the printer lives.
        FailingCups* seen = calls.get();
        CupsRawPrinter printer(std::move(calls));
        EXPECT_EQ(printer.printRaw("counter", {1, 2, 3}), c.text);
        EXPECT_EQ(seen->calls, c.calls) << c.text;
    }
}

}  // namespace
