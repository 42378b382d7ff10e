// Throughput of the application log: records formatted with redaction, and
// records written end to end into a day file (one flushed batch per 1000).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

#include "core/app_log.h"
#include "core/log_file_sink.h"
#include "core/log_record.h"
#include "bench_app.h"

namespace log_bench {

namespace {

using namespace vyk;

// One benchmark times formatLogRecord alone on a prepared record; the other sends messages through
// AppLog into a LogFileSink in a temporary folder and waits for each batch to flush. The messages
// of both carry the token listed in kSecrets, so the redaction has something to find. AppLog is
// shared state: the second benchmark installs it, adds the secrets, logs, and resets it at the
// end.
const QStringList kSecrets{QStringLiteral("s3cret-password-1"), QStringLiteral("tok_0123456789abcdef")};

LogRecord sampleRecord(int i) {
    LogRecord record;
    record.time = DateTime::now();
    record.level = i % 10 == 0 ? LogLevel::Warn : LogLevel::Info;
    record.tag = QStringLiteral("http");
    // The first arg fills %1 and the second %2: i = 301 gives page=301 and 1 ms.
    record.message = QStringLiteral(
                         "GET https://api.example.vn/v3/orders?page=%1&token=tok_0123456789abcdef "
                         "-> 200 in %2 ms, customer_name=\"Nguyen Van A\"")
                         .arg(i)
                         .arg(i % 300);
    record.context = LogContext{QStringLiteral("1001"), QStringLiteral("7"), QStringLiteral("thu ngan")};
    return record;
}

void FormatRecordWithRedaction(benchmark::State& state) {
    // Built before the loop, so reading the clock and filling the strings stay out of the timing.
    const LogRecord record = sampleRecord(1);
    for (auto _ : state) benchmark::DoNotOptimize(formatLogRecord(record, kSecrets));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FormatRecordWithRedaction);

void LogLinesIntoADayFile(benchmark::State& state) {
    vyk::bench::benchApplication();
    QTemporaryDir folder;
    const QString path = folder.path();
    AppLog::install(std::make_shared<LogFileSink>([path] { return path; }), {}, std::chrono::hours(1));
    for (const QString& secret : kSecrets) AppLog::addSecret(secret);
    constexpr int kBatch = 1000;
    // Runs on across batches: the second iteration starts at 1001, so no number repeats.
    int serial = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            // Distinct messages: nothing collapses into bursts.
            AppLog::info(QStringLiteral("sync"), QStringLiteral("pulled page %1 with token tok_0123456789abcdef from "
                                                                "https://api.example.vn/v3/products?page=%1")
                                                     .arg(++serial));
        }
        // Waiting inside the timed loop makes each iteration cover the flush of its own 1000
        // messages.
        AppLog::flush().waitForFinished();
    }
    // Must come before the function returns, because the destructor of folder removes the
    // directory the sink was given.
    AppLog::reset();
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(LogLinesIntoADayFile)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace log_bench
