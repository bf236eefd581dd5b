// LZ block decoding throughput, side by side with liblz4's LZ4_decompress_safe
// on LZ4_compress_default's output of the same unpacked bytes, and with memcpy
// of those bytes. Bodies: the game's own MV1 bodies (unpacked from the build's
// data/model and concatenated), model-like data, text-like data, long runs
// (the doubling copies) and incompressible bytes (literals only).
// "MB" (per second) counts unpacked bytes. After the runs a table gives both
// decoders' MB/s and their ratio; liblz4 is optional (the table then shows
// ours only).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "lz_decoder.h"
#include "mv1_writer.h"   // LzCompress

#if defined(VORLIX_HAVE_LZ4)
#include <lz4.h>
#endif

namespace {

enum Body { kGameBodies, kModelLike, kTextLike, kRuns, kRandom, kSourceText, kBodyCount };
const char* const kBodyNames[kBodyCount] = {"game MV1 bodies", "model-like", "text-like", "long runs",
                                            "incompressible", "source text"};
// 4 << 20 is 4,194,304 bytes, the size of every generated body (model-like, text-like, long runs,
// incompressible); the table divides by 1e6, so these show as 4.19 MB.
constexpr size_t kSyntheticSize = 4 << 20;

// The game's MV1 files as the content tool wrote them into the build's
// data/model, beside the bench folder or under the working directory.
std::vector<std::filesystem::path> GameModelFiles() {
    std::vector<std::filesystem::path> paths;
    std::error_code error;
    // When the link cannot be read, `error` is set and `exe` is empty, so the second candidate
    // becomes "../data/model" relative to the working directory.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // The working directory's data/model is tried first, then the one beside the folder holding
    // the executable.
    for (const std::filesystem::path& dir : {std::filesystem::path("data/model"), exe.parent_path() / "../data/model"}) {
        if (!std::filesystem::is_directory(dir, error)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, error))
            if (entry.path().extension() == ".mv1") paths.push_back(entry.path());
        // Only the first existing directory is scanned, so the same files are never collected
        // twice.
        break;
    }
    // Directory iteration order is unspecified; sorting keeps the concatenated body identical from
    // run to run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Every game file's body (what follows the 4-byte magic), unpacked, one
// after another.
std::vector<uint8_t> GameBodies() {
    std::vector<uint8_t> all;
    for (const std::filesystem::path& path : GameModelFiles()) {
        std::ifstream file(path, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (bytes.size() < 4) continue;
        // The first call, with no output buffer and zero capacity, serves as a size query: its
        // result is taken as the unpacked size, and files giving zero or less are left out.
        const int32_t size = DecodeLzBlock(bytes.data() + 4, bytes.size() - 4, nullptr, 0);
        if (size <= 0) continue;
        const size_t at = all.size();
        all.resize(at + size_t(size));
        // A second decode that does not yield exactly `size` bytes is undone by shrinking back to
        // `at`, so a failed file leaves no partial bytes.
        if (DecodeLzBlock(bytes.data() + 4, bytes.size() - 4, all.data() + at, size_t(size)) != size) all.resize(at);
    }
    return all;
}

// Prose-like words: a small vocabulary with Zipf-like frequencies, spaces,
// punctuation and line breaks.
std::vector<uint8_t> TextLike(std::mt19937& random) {
    std::vector<std::string> words;
    const char* const letters = "etaoinshrdlucmfwypvbgkjqxz";
    for (int i = 0; i < 2000; ++i) {
        std::string word;
        const int length = 2 + int(random() % 8);
        // Taking the smaller of two draws favours letters near the front of `letters`, so early
        // letters appear more often than late ones.
        for (int k = 0; k < length; ++k) word += letters[std::min<unsigned>(random() % 26, random() % 26)];
        words.push_back(word);
    }
    std::vector<uint8_t> body;
    size_t line = 0;
    while (body.size() < kSyntheticSize) {
        const double u = double(random()) / double(random.max());
        // Cubing `u` skews choices toward low indices: u = 0.5 gives 1999 × 0.125 → word 249. Half
        // of all picks therefore fall in the first eighth of the vocabulary; u = 1 gives index
        // 1999, still in range.
        const std::string& word = words[size_t(double(words.size() - 1) * u * u * u)];
        body.insert(body.end(), word.begin(), word.end());
        // The +1 counts the mark pushed after each word.
        line += word.size() + 1;
        // One mark in 20 is a full stop, one in 20 a comma, and the rest are spaces.
        const unsigned mark = random() % 20;
        body.push_back(mark == 0 ? '.' : mark == 1 ? ',' : ' ');
        // A line break follows the first word that takes the running length past 72; the break
        // itself is not counted.
        if (line > 72) {
            body.push_back('\n');
            line = 0;
        }
    }
    // The loop stops only after passing the size, so the last word is cut to give exactly
    // kSyntheticSize bytes.
    body.resize(kSyntheticSize);
    return body;
}

std::vector<uint8_t> SourceText() {
    std::vector<std::filesystem::path> paths;
    // No error_code is passed here, so a missing src, tools or tests folder makes the iterator
    // throw. This body is not cut to a fixed size.
    for (const char* dir : {"src", "tools", "tests"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(VORLIX_SOURCE_DIR) / dir))
            if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h") paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<uint8_t> all;
    for (const auto& path : paths) {
        std::ifstream file(path, std::ios::binary);
        all.insert(all.end(), std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return all;
}

std::vector<uint8_t> MakeBody(Body kind) {
    if (kind == kGameBodies) return GameBodies();
    if (kind == kSourceText) return SourceText();
    // A fixed seed makes every generated body the same on each run. TextLike draws from this same
    // generator.
    std::mt19937 random(7);
    if (kind == kTextLike) return TextLike(random);
    std::vector<uint8_t> body(kSyntheticSize);
    if (kind == kRandom) {
        for (uint8_t& b : body) b = uint8_t(random());
    } else if (kind == kRuns) {
        for (size_t i = 0; i < body.size();) {
            // Each run is 64 to 4159 bytes of one value. The last run is clipped at the body's end
            // by the inner loop's bound.
            size_t run = 64 + random() % 4096;
            uint8_t value = uint8_t(random());
            for (size_t k = 0; k < run && i < body.size(); ++k) body[i++] = value;
        }
    } else {
        // Vertex-like records: positions on a grid, unit normals, small
        // indices, repeated colours; much repeats with small variations.
        size_t i = 0;
        // Records are 40 bytes: seven floats (28 bytes) and three uint32 (12 bytes). 4,194,304 /
        // 40 gives 104,857 whole records, leaving 24 trailing bytes at their zero initial value.
        for (uint32_t n = 0; i + 40 <= body.size(); ++n) {
            float values[7] = {float(n % 64) * 0.25f, float((n / 64) % 64) * 0.25f, 0.0f, 0.0f, 1.0f, 0.0f,
                               float(random() % 4) * 0.5f};
            std::memcpy(&body[i], values, sizeof values);
            // The middle word is the same in every record; the first and last cycle with periods
            // 256 and 3.
            uint32_t tail[3] = {n & 0xFF, 0xFFFFFFFFu, n % 3};
            std::memcpy(&body[i + 28], tail, sizeof tail);
            i += 40;
        }
    }
    return body;
}

// `block` holds LzCompress output. `lz4Block` stays empty without liblz4 or when its compression
// fails.
struct Fixture {
    bool made = false;
    std::vector<uint8_t> body, block, lz4Block;
};

// Each body is built lazily on first use and shared by every benchmark and by PrintTable.
const Fixture& Get(Body kind) {
    static Fixture fixtures[kBodyCount];
    Fixture& f = fixtures[kind];
    if (!f.made) {
        // `made` is set before building, so an empty body (no game data) is not searched for
        // again.
        f.made = true;
        f.body = MakeBody(kind);
        f.block = LzCompress(f.body);
#if defined(VORLIX_HAVE_LZ4)
        // The buffer starts at liblz4's worst-case bound and is shrunk to the packed size below; a
        // result of 0 or less leaves it empty.
        f.lz4Block.resize(size_t(LZ4_compressBound(int(f.body.size()))));
        const int packed = LZ4_compress_default(reinterpret_cast<const char*>(f.body.data()),
                                                reinterpret_cast<char*>(f.lz4Block.data()), int(f.body.size()),
                                                int(f.lz4Block.size()));
        f.lz4Block.resize(size_t(std::max(packed, 0)));
#endif
    }
    return f;
}

void Report(benchmark::State& state, const Fixture& f, size_t packedBytes) {
    // Throughput counts unpacked bytes for every decoder, whatever its packed size.
    const double bytes = double(f.body.size()) * double(state.iterations());
    state.SetBytesProcessed(int64_t(bytes));
    // kIsRate divides by elapsed time, so "MB" becomes millions of bytes per second.
    state.counters["MB"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
    // The ratio is unpacked over packed. For memcpy `packedBytes` is the body size, giving 1; zero
    // packed bytes give 0.
    state.counters["ratio"] = packedBytes ? double(f.body.size()) / double(packedBytes) : 0.0;
}

// Runs on a body that could not be made (no game data built) are skipped.
bool Usable(benchmark::State& state, const Fixture& f) {
    if (!f.body.empty()) return true;
    state.SkipWithError("no body (the game's data/model is not built: the content tool writes it)");
    return false;
}

void BM_LzDecode(benchmark::State& state) {
    const Fixture& f = Get(Body(state.range(0)));
    if (!Usable(state, f)) return;
    // The output buffer is allocated outside the timed loop. The decoder's return value is not
    // checked inside it.
    std::vector<uint8_t> out(f.body.size());
    for (auto _ : state) {
        int32_t n = DecodeLzBlock(f.block.data(), f.block.size(), out.data(), out.size());
        benchmark::DoNotOptimize(n);
        // ClobberMemory keeps the writes into `out` from being treated as dead.
        benchmark::ClobberMemory();
    }
    // Only the last iteration's output is compared. A mismatch marks the run as an error, which
    // also drops it from the closing table.
    if (out != f.body) state.SkipWithError("the decoded body differs from the original");
    Report(state, f, f.block.size());
}

#if defined(VORLIX_HAVE_LZ4)
void BM_Lz4Decode(benchmark::State& state) {
    const Fixture& f = Get(Body(state.range(0)));
    if (!Usable(state, f)) return;
    if (f.lz4Block.empty()) {
        state.SkipWithError("LZ4_compress_default failed");
        return;
    }
    std::vector<uint8_t> out(f.body.size());
    for (auto _ : state) {
        int n = LZ4_decompress_safe(reinterpret_cast<const char*>(f.lz4Block.data()), reinterpret_cast<char*>(out.data()),
                                    int(f.lz4Block.size()), int(out.size()));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    if (out != f.body) state.SkipWithError("liblz4 decoded a different body");
    Report(state, f, f.lz4Block.size());
}
#endif

void BM_Memcpy(benchmark::State& state) {
    const Fixture& f = Get(Body(state.range(0)));
    if (!Usable(state, f)) return;
    std::vector<uint8_t> out(f.body.size());
    for (auto _ : state) {
        std::memcpy(out.data(), f.body.data(), f.body.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Report(state, f, f.body.size());
}

// Keeps each run's MB/s by function and body for the closing table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by benchmark function name, then by body index (-1 when the run has no argument).
    std::map<std::string, std::map<int, double>> mbPerSecond;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto mb = run.counters.find("MB");
            // Errored or skipped runs, and runs without an "MB" counter, are left out of the
            // table.
            if (run.error_occurred || mb == run.counters.end()) continue;
            const std::string& args = run.run_name.args;
            // With DenseRange the argument text is the body number, e.g. "3", which std::stoi
            // turns into the index.
            mbPerSecond[run.run_name.function_name][args.empty() ? -1 : std::stoi(args)] = mb->second.value;
        }
        // Passing the runs on keeps the normal console output.
        ConsoleReporter::ReportRuns(runs);
    }
};

void PrintTable(const TableReporter& reporter) {
    // Returns 0 for a function or body with no kept run, e.g. without liblz4.
    auto figure = [&](const char* function, int body) {
        const auto f = reporter.mbPerSecond.find(function);
        if (f == reporter.mbPerSecond.end()) return 0.0;
        const auto b = f->second.find(body);
        return b == f->second.end() ? 0.0 : b->second;
    };
    std::printf("\n%-16s %9s %9s %9s %11s %11s %8s %11s\n", "body", "size MB", "ours x", "lz4 x", "ours MB/s",
                "liblz4 MB/s", "ours/lz4", "memcpy MB/s");
    for (int body = 0; body < kBodyCount; ++body) {
        const Fixture& f = Get(Body(body));
        // Get builds any fixture not made yet, so a body whose runs were filtered out still
        // appears, with 0 MB/s. Bodies with no data are skipped.
        if (f.body.empty()) continue;
        const double ours = figure("BM_LzDecode", body), lz4 = figure("BM_Lz4Decode", body);
        const double size = double(f.body.size());
        // The "x" columns are compression ratios. Where lz4 has no block or no figure, its ratio
        // and ours/lz4 print as 0.
        std::printf("%-16s %9.2f %9.2f %9.2f %11.0f %11.0f %8.2f %11.0f\n", kBodyNames[body], size / 1e6,
                    size / double(f.block.size()), f.lz4Block.empty() ? 0.0 : size / double(f.lz4Block.size()), ours,
                    lz4, lz4 > 0 ? ours / lz4 : 0.0, figure("BM_Memcpy", body));
    }
}

}  // namespace

// Argument: the body (0 the game's bodies, 1 model-like, 2 text-like, 3 long
// runs, 4 incompressible).
BENCHMARK(BM_LzDecode)->DenseRange(0, kBodyCount - 1)->Unit(benchmark::kMicrosecond);
#if defined(VORLIX_HAVE_LZ4)
BENCHMARK(BM_Lz4Decode)->DenseRange(0, kBodyCount - 1)->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK(BM_Memcpy)->DenseRange(0, kBodyCount - 1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Unrecognised command-line arguments end the program with status 1 before any run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The table is printed after all runs, from the figures the reporter collected.
    PrintTable(reporter);
    return 0;
}
