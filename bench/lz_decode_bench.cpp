// LZ block decoding throughput next to memcpy of the same bytes, on three
// kinds of body: model-like data, long runs (the doubling copies) and
// incompressible bytes (literals only). "MB" (per second) counts unpacked bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "lz_decoder.h"
#include "mv1_writer.h"   // LzCompress

namespace {

enum Body { kModelLike, kRuns, kRandom };

std::vector<uint8_t> MakeBody(Body kind) {
    const size_t size = 4 << 20;
    std::vector<uint8_t> body(size);
    std::mt19937 random(7);
    if (kind == kRandom) {
        for (uint8_t& b : body) b = uint8_t(random());
    } else if (kind == kRuns) {
        for (size_t i = 0; i < size;) {
            size_t run = 64 + random() % 4096;
            uint8_t value = uint8_t(random());
            for (size_t k = 0; k < run && i < size; ++k) body[i++] = value;
        }
    } else {
        // Vertex-like records: positions on a grid, unit normals, small
        // indices, repeated colours; much repeats with small variations.
        size_t i = 0;
        for (uint32_t n = 0; i + 40 <= size; ++n) {
            float values[7] = {float(n % 64) * 0.25f, float((n / 64) % 64) * 0.25f, 0.0f, 0.0f, 1.0f, 0.0f,
                               float(random() % 4) * 0.5f};
            std::memcpy(&body[i], values, sizeof values);
            uint32_t tail[3] = {n & 0xFF, 0xFFFFFFFFu, n % 3};
            std::memcpy(&body[i + 28], tail, sizeof tail);
            i += 40;
        }
    }
    return body;
}

struct Fixture {
    std::vector<uint8_t> body, block;
};

const Fixture& Get(Body kind) {
    static Fixture fixtures[3];
    Fixture& f = fixtures[kind];
    if (f.body.empty()) {
        f.body = MakeBody(kind);
        f.block = LzCompress(f.body);
    }
    return f;
}

void Report(benchmark::State& state, const Fixture& f) {
    const double bytes = double(f.body.size()) * double(state.iterations());
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["MB"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
    state.counters["ratio"] = double(f.body.size()) / double(f.block.size());
}

void BM_LzDecode(benchmark::State& state) {
    const Fixture& f = Get(Body(state.range(0)));
    std::vector<uint8_t> out(f.body.size());
    for (auto _ : state) {
        int32_t n = DecodeLzBlock(f.block.data(), f.block.size(), out.data(), out.size());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    if (out != f.body) state.SkipWithError("the decoded body differs from the original");
    Report(state, f);
}

void BM_Memcpy(benchmark::State& state) {
    const Fixture& f = Get(Body(state.range(0)));
    std::vector<uint8_t> out(f.body.size());
    for (auto _ : state) {
        std::memcpy(out.data(), f.body.data(), f.body.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Report(state, f);
}

}  // namespace

// Arguments: 0 model-like data, 1 long runs, 2 incompressible bytes.
BENCHMARK(BM_LzDecode)->Arg(kModelLike)->Arg(kRuns)->Arg(kRandom)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Arg(kModelLike)->Arg(kRuns)->Arg(kRandom)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
