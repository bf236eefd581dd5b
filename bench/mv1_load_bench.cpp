// MV1 loading speed on a set shaped like the game's 36 files: two skinned
// humanoids (26 frames, 3000 vertices), two larger stage-like models and 32
// animation files (24 bones x 3 key sets, 30-100 keys, half of them packed),
// all compressed as the content tool writes them. Reported beside the time
// to only read the same bytes from disk, measured in the same run; and the
// game's own 36 files when the build holds them, loaded and only read.
// "MB" counts file bytes per second; "s_per_file" the time per file of the set.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit_file.h"
#include "kit_model.h"
#include "model_services.h"
#include "mv1_reader.h"
#include "mv1_samples.h"

namespace {

enum Set { kAll, kModels, kAnimations };

struct GameFiles {
    std::filesystem::path dir;
    std::vector<std::string> paths[3];
    std::vector<std::string> bytes[3];
    size_t total[3] = {};
};

void Add(GameFiles& g, const std::string& name, const std::vector<uint8_t>& file, Set kind) {
    const std::string path = (g.dir / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    for (Set s : {kAll, kind}) {
        g.paths[s].push_back(path);
        g.bytes[s].emplace_back(file.begin(), file.end());
        g.total[s] += file.size();
    }
}

const GameFiles& Files() {
    static GameFiles g;
    if (!g.paths[kAll].empty()) return g;
    g.dir = std::filesystem::temp_directory_path() / "vorlix_mv1_load_bench";
    std::filesystem::create_directories(g.dir);
    SampleHumanoidSpec fighter;
    SampleHumanoidSpec stage;
    stage.bones = 1;
    stage.rings = 100;
    stage.segments = 100;
    Add(g, "Player.mv1", PackMv1Compressed(MakeSampleHumanoid(fighter).Build().image), kModels);
    Add(g, "Boss.mv1", PackMv1Compressed(MakeSampleHumanoid(fighter).Build().image), kModels);
    Add(g, "Stage.mv1", PackMv1Compressed(MakeSampleHumanoid(stage).Build().image), kModels);
    Add(g, "TrainingStage.mv1", PackMv1Compressed(MakeSampleHumanoid(stage).Build().image), kModels);
    for (int i = 0; i < 32; ++i) {
        SampleAnimationSpec anim;
        anim.keys = 30 + (i * 70) / 31;
        anim.totalTime = float(anim.keys);
        anim.seed = uint32_t(i + 1);
        anim.packed = i % 2 == 1;
        Add(g, "Anim" + std::to_string(i) + ".mv1", PackMv1Compressed(MakeSampleAnimation(anim).Build().image),
            kAnimations);
    }
    return g;
}

void Report(benchmark::State& state, Set set) {
    const GameFiles& g = Files();
    const double files = double(g.paths[set].size()) * double(state.iterations());
    state.counters["MB"] = benchmark::Counter(double(g.total[set]) * double(state.iterations()) / 1e6,
                                              benchmark::Counter::kIsRate);
    // Seconds per file (printed with an SI prefix: u for microseconds).
    state.counters["s_per_file"] =
        benchmark::Counter(files, benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    state.counters["files"] = double(g.paths[set].size());
    state.counters["file_KB"] = double(g.total[set]) / 1024.0;
}

// Reading the files' bytes only: the floor under any loading.
void BM_ReadBytesFromDisk(benchmark::State& state) {
    const Set set = Set(state.range(0));
    const GameFiles& g = Files();
    std::string bytes;
    for (auto _ : state)
        for (const std::string& path : g.paths[set]) {
            if (ReadWholeFile(path.c_str(), bytes) != 0) state.SkipWithError("a file cannot be read");
            benchmark::DoNotOptimize(bytes.data());
        }
    Report(state, set);
}

// What the game does: LoadModelFile (disk, reader, completion, instance) and ReleaseModel.
void BM_LoadModelFile(benchmark::State& state) {
    const Set set = Set(state.range(0));
    const GameFiles& g = Files();
    for (auto _ : state)
        for (const std::string& path : g.paths[set]) {
            ModelHandle model = LoadModelFile(path.c_str());
            if (model < 0) state.SkipWithError(MV1LastReadError());
            ReleaseModel(model);
        }
    Report(state, set);
}

// The reader alone, from bytes already in memory.
void BM_ReadModelFileFromMemory(benchmark::State& state) {
    const Set set = Set(state.range(0));
    const GameFiles& g = Files();
    for (auto _ : state)
        for (const std::string& bytes : g.bytes[set]) {
            ModelLoadRequest request;
            request.image = bytes.data();
            request.size = bytes.size();
            ModelBaseHandle base = MV1ReadModelFile(request, 0);
            if (base < 0) state.SkipWithError(MV1LastReadError());
            ReleaseHandle(HANDLE_KIND_MODEL_BASE, base);
        }
    Report(state, set);
}

// The game's own files, as the content tool wrote them into the build's
// data/model (beside the bench folder), when they have been built.
const std::vector<std::string>& GameModelFiles() {
    static std::vector<std::string> paths;
    static bool searched = false;
    if (searched) return paths;
    searched = true;
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    for (const std::filesystem::path& dir : {std::filesystem::path("data/model"), exe.parent_path() / "../data/model"}) {
        if (!std::filesystem::is_directory(dir, error)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, error))
            if (entry.path().extension() == ".mv1") paths.push_back(entry.path().string());
        break;
    }
    return paths;
}

void ReportGameFiles(benchmark::State& state, const std::vector<std::string>& paths) {
    size_t bytes = 0;
    for (const std::string& path : paths) bytes += std::filesystem::file_size(path);
    const double iterations = double(state.iterations());
    state.counters["MB"] = benchmark::Counter(double(bytes) * iterations / 1e6, benchmark::Counter::kIsRate);
    state.counters["s_per_file"] = benchmark::Counter(double(paths.size()) * iterations,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["files"] = double(paths.size());
    state.counters["file_KB"] = double(bytes) / 1024.0;
}

// The game's 36 files through LoadModelFile (read, unpack, build, complete).
void BM_LoadTheGamesFiles(benchmark::State& state) {
    const std::vector<std::string>& paths = GameModelFiles();
    if (paths.empty()) {
        state.SkipWithError("the game's data/model is not built (the content tool writes it)");
        return;
    }
    for (auto _ : state)
        for (const std::string& path : paths) {
            ModelHandle model = LoadModelFile(path.c_str());
            if (model < 0) state.SkipWithError(MV1LastReadError());
            ReleaseModel(model);
        }
    ReportGameFiles(state, paths);
}

// Reading the same 36 files' bytes only: the floor under loading them.
void BM_ReadTheGamesBytes(benchmark::State& state) {
    const std::vector<std::string>& paths = GameModelFiles();
    if (paths.empty()) {
        state.SkipWithError("the game's data/model is not built (the content tool writes it)");
        return;
    }
    std::string bytes;
    for (auto _ : state)
        for (const std::string& path : paths) {
            if (ReadWholeFile(path.c_str(), bytes) != 0) state.SkipWithError("a file cannot be read");
            benchmark::DoNotOptimize(bytes.data());
        }
    ReportGameFiles(state, paths);
}

}  // namespace

BENCHMARK(BM_ReadTheGamesBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTheGamesFiles)->Unit(benchmark::kMillisecond);
// Argument: 0 the whole set of 36 files, 1 the 4 models, 2 the 32 animations.
BENCHMARK(BM_ReadBytesFromDisk)->Arg(kAll)->Arg(kModels)->Arg(kAnimations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadModelFile)->Arg(kAll)->Arg(kModels)->Arg(kAnimations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadModelFileFromMemory)->Arg(kAll)->Arg(kModels)->Arg(kAnimations)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
