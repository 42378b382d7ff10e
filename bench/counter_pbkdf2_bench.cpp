// The offline PIN check's cost: pbkdf2Sha256 at 100 000 iterations against a
// floor of 400 000 64-byte blocks through one QCryptographicHash in the same
// run (four compressions per iteration: Qt 6.4 cannot copy a hash state, so
// each HMAC compresses its key blocks again). Reports ms per match and the
// ratio to the floor; the goal is within 2x.
#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <chrono>
#include <functional>

#include "core/password_digest.h"

namespace counter_pbkdf2_bench {

namespace {

constexpr int kIterations = 100000;
constexpr int kFloorBlocks = 4 * kIterations;

double millisecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Pbkdf2AgainstHashFloor(benchmark::State& state) {
    const QByteArray block(64, 'x');
    double floorTotal = 0;
    double matchTotal = 0;
    for (auto _ : state) {
        const double match = millisecondsOf(
            [] { benchmark::DoNotOptimize(vyk::pbkdf2Sha256("482917", "per-store-salt", kIterations)); });
        const double floor = millisecondsOf([&] {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            for (int i = 0; i < kFloorBlocks; ++i) hash.addData(block);
            benchmark::DoNotOptimize(hash.result());
        });
        state.SetIterationTime(match / 1000.0);
        matchTotal += match;
        floorTotal += floor;
    }
    state.counters["ms_per_match"] = benchmark::Counter(matchTotal, benchmark::Counter::kAvgIterations);
    state.counters["floor_ms"] = benchmark::Counter(floorTotal, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = floorTotal > 0 ? matchTotal / floorTotal : 0;
}
BENCHMARK(Pbkdf2AgainstHashFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

}  // namespace counter_pbkdf2_bench
