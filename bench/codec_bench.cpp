// The standard method codec on the two shapes the channels carry: a raw print
// job (a 64 KiB byte list) and a nested map of arguments.
#include <benchmark/benchmark.h>

#include "standard_codec.h"

namespace codec_bench {

namespace {

using namespace vyk::channels;

EncodableValue printJob() {
    ByteList bytes(64 * 1024);
    // The cast keeps the low eight bits: index 9 gives 279, stored as 23. As 31 is odd, each run
    // of 256 bytes holds every byte value once.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31);
    return EncodableMap{{"printer", "XP-80C (copy 1)"}, {"data", std::move(bytes)}};
}

// Mixes the value kinds: 64-bit and small integers, doubles, booleans, null, non-ASCII text, and
// lists and maps inside one another. The id is made through int64 explicitly, as 1.7 trillion does
// not fit in 32 bits.
EncodableValue nestedMap() {
    EncodableList lines;
    for (int i = 0; i < 50; ++i) {
        lines.emplace_back(EncodableMap{
            {"id", EncodableValue::int64(1'700'000'000'000LL + i)},
            {"name", "Cà phê sữa đá " + std::to_string(i)},
            {"qty", 1.5 + i},
            {"flags", EncodableList{true, false, nullptr}},
            {"options", EncodableMap{{"size", "L"}, {"sugar", 2}, {"notes", EncodableList{"ít đá", "mang đi"}}}},
        });
    }
    return EncodableMap{{"method", "onOrder"}, {"lines", std::move(lines)}, {"vk", 80}, {"alt", true}};
}

// Each round makes a new buffer, so its allocation is part of the time. Sizes are summed over the
// rounds because SetBytesProcessed expects the total.
void Encode(benchmark::State& state, const EncodableValue& value) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> encoded = StandardCodec::encode(value);
        bytes += encoded.size();
        benchmark::DoNotOptimize(encoded.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// Encodes once outside the loop. The rate counts encoded bytes read, so it can be set beside that
// of Encode.
void Decode(benchmark::State& state, const EncodableValue& value) {
    const std::vector<std::uint8_t> encoded = StandardCodec::encode(value);
    for (auto _ : state) benchmark::DoNotOptimize(StandardCodec::decode(encoded));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoded.size()));
}

void EncodePrintJob(benchmark::State& state) {
    Encode(state, printJob());
}
void DecodePrintJob(benchmark::State& state) {
    Decode(state, printJob());
}
void EncodeNestedMap(benchmark::State& state) {
    Encode(state, nestedMap());
}
void DecodeNestedMap(benchmark::State& state) {
    Decode(state, nestedMap());
}
BENCHMARK(EncodePrintJob);
BENCHMARK(DecodePrintJob);
BENCHMARK(EncodeNestedMap);
BENCHMARK(DecodeNestedMap);

}  // namespace

}  // namespace codec_bench
