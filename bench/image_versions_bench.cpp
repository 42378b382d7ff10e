// Reading the picture-version list of a large store (50 000 products) with
// the product-image gateway's own reader. Goal: decoding and reading at most
// twice the bare ordered_json::parse of the same bytes (BareParse*), measured
// in the same run.
#include <benchmark/benchmark.h>

#include <QByteArray>

#include "data/remote/v3/product_image_gateway_v3.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/json.h"

namespace image_versions_bench {

namespace {

using namespace vyk;

QByteArray versionsPage() {
    QByteArray page = R"({"success":true,"data":{"items":[)";
    for (int i = 0; i < 50000; ++i) {
        if (i) page += ',';
        page += R"({"product_id":)" + QByteArray::number(2024120500050000000LL + i) + R"(,"version":"v)" +
                QByteArray::number(i % 7 + 1) + R"(-)" + QByteArray::number(1700000000 + i) + R"("})";
    }
    page += "]}}";
    return page;
}

void BareParseVersions(benchmark::State& state) {
    const QByteArray page = versionsPage();
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(page.constData(), page.constData() + page.size()));
    state.counters["bytes"] = static_cast<double>(page.size());
}
BENCHMARK(BareParseVersions)->Unit(benchmark::kMillisecond);

void ParseVersions(benchmark::State& state) {
    const QByteArray page = versionsPage();
    const ProductImageGatewayV3 gateway(nullptr);
    for (auto _ : state) {
        const auto body = v3::safeJsonDecode(page);
        auto versions = gateway.parseVersions(*body);
        benchmark::DoNotOptimize(versions);
    }
}
BENCHMARK(ParseVersions)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace image_versions_bench
