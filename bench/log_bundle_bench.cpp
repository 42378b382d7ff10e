// A support bundle of 7 logs of 5 MiB, and the longest gap of a 10 ms timer
// on the event loop while the worker zips (goal under 50 ms).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include "bench_app.h"
#include "core/log_bundle.h"

namespace log_bundle_bench {

namespace {

using namespace vyk;

// Writes seven log files once, untimed, then bundles the same files in every iteration. The build
// runs as a coroutine while a timer ticks on the same event loop, and the widest interval between
// ticks becomes a counter beside the time.
void BundleOfSevenLogs(benchmark::State& state) {
    vyk::bench::benchApplication();
    QTemporaryDir dir;
    const QString logs = QDir(dir.path()).filePath(QStringLiteral("logs"));
    QDir().mkpath(logs);
    QByteArray line = "2024-05-02 09:05:30.123 INFO  [sync] uploaded invoice HD000123 in 182 ms status=ok\n";
    for (int day = 1; day <= 7; ++day) {
        QFile file(QDir(logs).filePath(QStringLiteral("pos-2024-05-0%1.log").arg(day)));
        file.open(QIODevice::WriteOnly);
        QByteArray chunk;
        while (chunk.size() < 5 * 1024 * 1024) {
            chunk += line;
            // Random digits after each fixed line keep the file from being one repeated pattern,
            // which would compress far more easily.
            chunk += QByteArray::number(QRandomGenerator::global()->generate());
            chunk += '\n';
        }
        file.write(chunk);
    }
    LogBundle bundle([logs] { return logs; }, [&dir] { return QDir(dir.path()).filePath(QStringLiteral("support")); });
    // Kept outside the loop, so the counter is the worst gap of all iterations, not an average.
    qint64 longestGap = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(10);
        // restart() returns the milliseconds since the last tick and begins the next interval, so
        // a loop held for 40 ms shows as a gap of at least 40.
        QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        bool done = false;
        auto run = [&]() -> QCoro::Task<> {
            const LogBundleInfo info;  // named: see scripts/check-await-temporaries
            co_await bundle.build(info);
            done = true;
            loop.quit();
        };
        sinceTick.start();
        ticker.start();
        auto task = run();
        // A build that completes without suspending has already called quit() on a loop not yet
        // running; exec() would then wait forever.
        if (!done) loop.exec();
    }
    state.counters["longest_tick_gap_ms"] = double(longestGap);
}
BENCHMARK(BundleOfSevenLogs)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace log_bundle_bench
