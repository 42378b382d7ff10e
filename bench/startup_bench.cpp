// Start-up of the whole program: the runner started offscreen with
// "--exit-after-first-frame" on a throw-away profile, timed from
// QProcess::start to the line it prints once the first page has painted.
// Profiles: empty, and a catalogue of 100 000 products. Goals: under 1 s and
// 200 MB peak resident, the large profile within 10 % of the empty one.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>

#include "data/local/pos_database.h"
#include "data/local/product_rows.h"
#include "data/repositories/local_product_repository.h"
#include "bench_app.h"

namespace startup_bench {

namespace {

using namespace vyk;

// Follows the /proc/self/exe link, so the result depends on where this benchmark's binary lies and
// not on the working directory. The runner is looked for one folder up: a benchmark in /b/bench
// gives /b/bench/../vyk_pos.
QString runnerPath() {
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    return QDir(QString::fromStdString(self.parent_path().string())).filePath(QStringLiteral("../vyk_pos"));
}

/// A profile folder whose documents hold a database of `products` products.
struct Profile {
    QTemporaryDir dir;

    explicit Profile(int products) {
        QDir(dir.path()).mkpath(QStringLiteral("home/Documents"));
        QDir(dir.path()).mkpath(QStringLiteral("runtime"));
        // The XDG rules want the runtime folder open to its owner alone, and Qt checks this when
        // it looks the folder up.
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // This path has to agree with the HOME set in environment(), or the runner would start on
        // another database than the one filled here.
        db::PosDatabase database(dir.filePath(QStringLiteral("home/Documents/vyk_pos.sqlite")));
        LocalProductRepository repository(database);
        // Page-sized transactions, as a pull writes them.
        for (int start = 0; start < products; start += 5000) {
            // 100 000 products make 20 transactions; with 0 the loop body never runs.
            database.transaction([&] {
                for (int i = start; i < std::min(products, start + 5000); ++i) {
                    // Ids are padded to six digits, so 42 becomes P000042. Prices cycle through 97
                    // steps from 1000 to 49000: product 100 costs 1000 + 3 * 500 = 2500.
                    repository.upsert({.productId = QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')),
                                       .productCode = QStringLiteral("SP%1").arg(i),
                                       .productName = QStringLiteral("Sản phẩm %1").arg(i),
                                       .price = Decimal(1000 + (i % 97) * 500),
                                       .unitName = QStringLiteral("Cái"),
                                       .locationId = QStringLiteral("L1"),
                                       .dispStatus = QStringLiteral("1")});
                }
            });
        }
        if (products == 0) database.schemaVersion();
    }

    // Starts from the caller's environment and replaces only what would lead the runner to a real
    // display or the user's own folders.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home/.config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("home/.local/share")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("home/.cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
        return env;
    }
};

void StartToFirstFrame(benchmark::State& state) {
    vyk::bench::benchApplication();
    // Built once, outside the timed loop, so all iterations start on the same folder, with
    // whatever earlier runs left in it.
    Profile profile(int(state.range(0)));
    double peakKiB = 0;
    for (auto _ : state) {
        QProcess runner;
        runner.setProcessEnvironment(profile.environment());
        runner.setProgram(runnerPath());
        runner.setArguments({QStringLiteral("--exit-after-first-frame")});
        QElapsedTimer clock;
        clock.start();
        runner.start();
        QByteArray output;
        bool painted = false;
        // The 20 s limit holds for each wait, not for the whole start. Output is gathered because
        // the awaited line may arrive in pieces.
        while (!painted && runner.waitForReadyRead(20000)) {
            output += runner.readAllStandardOutput();
            painted = output.contains("first frame painted");
        }
        // Read before the output is parsed and the runner's exit awaited, so neither counts as
        // start-up.
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (!painted) {
            runner.kill();
            runner.waitForFinished(5000);
            state.SkipWithError("the runner printed no first frame");
            break;
        }
        state.SetIterationTime(seconds);
        const auto match = QRegularExpression(QStringLiteral("peak resident (\\d+) KiB")).match(QString::fromUtf8(output));
        // Keeps the highest peak of all iterations, not the last.
        if (match.hasMatch()) peakKiB = std::max(peakKiB, match.captured(1).toDouble());
        // Lets this runner exit before the next one opens the same profile.
        runner.waitForFinished(10000);
    }
    state.counters["peak_MB"] = peakKiB / 1024.0;
}
// Manual time makes the report use the seconds given to SetIterationTime rather than the whole
// loop body.
BENCHMARK(StartToFirstFrame)->Arg(0)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

}  // namespace startup_bench
