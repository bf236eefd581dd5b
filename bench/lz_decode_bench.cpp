// LZ block decoding throughput next to memcpy of the same bytes, on three
// kinds of body: model-like data, long runs (the doubling copies) and
// incompressible bytes (literals only). "MB" (per second) counts unpacked bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "model/lz_decoder.h"

namespace {

// A greedy LZ encoder for the block format: 4-byte hash, one candidate per
// hash, distances up to 64 KiB, the rarest byte as the escape.
std::vector<uint8_t> Encode(const std::vector<uint8_t>& body) {
    size_t counts[256] = {};
    for (uint8_t b : body) ++counts[b];
    uint8_t escape = 0;
    for (int b = 1; b < 256; ++b)
        if (counts[b] < counts[escape]) escape = uint8_t(b);

    std::vector<uint8_t> out(9, 0);
    std::vector<int64_t> table(1 << 16, -1);
    size_t last = 0;
    auto hash = [&](size_t i) {
        uint32_t v;
        std::memcpy(&v, &body[i], 4);
        return (v * 2654435761u) >> 16;
    };
    for (size_t i = 0; i < body.size();) {
        size_t length = 0, distance = 0;
        if (i + 4 <= body.size()) {
            uint32_t h = hash(i);
            int64_t candidate = table[h];
            table[h] = int64_t(i);
            if (candidate >= 0 && i - size_t(candidate) <= 65536) {
                size_t n = 0;
                while (i + n < body.size() && n < 8195 && body[size_t(candidate) + n] == body[i + n]) ++n;
                if (n >= 4) {
                    length = n;
                    distance = i - size_t(candidate);
                }
            }
        }
        if (length == 0) {
            out.push_back(body[i]);
            if (body[i] == escape) out.push_back(escape);
            ++i;
            continue;
        }
        unsigned code = distance == last + 1 ? 3 : distance - 1 < 256 ? 0 : 1;
        unsigned v;
        for (;;) {
            size_t field = length - 4;
            v = unsigned(field & 31) << 3 | (field > 31 ? 4u : 0u) | code;
            if (v != 255) break;   // the one value no code byte can hold
            --length;
        }
        out.push_back(escape);
        out.push_back(uint8_t(v >= escape ? v + 1 : v));
        if (v & 4) out.push_back(uint8_t((length - 4) >> 5));
        for (unsigned k = 0; code != 3 && k <= code; ++k) out.push_back(uint8_t((distance - 1) >> (8 * k)));
        last = distance;
        i += length;
    }
    uint32_t unpacked = uint32_t(body.size()), packed = uint32_t(out.size());
    std::memcpy(&out[0], &unpacked, 4);
    std::memcpy(&out[4], &packed, 4);
    out[8] = escape;
    return out;
}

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
        f.block = Encode(f.body);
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
