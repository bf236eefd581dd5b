// Small files that name far more than they store (records that overlap,
// references repeated, a chain link that comes back to its record) cost
// what they store, not how often they name it. Each shape loads (or is
// refused with -1), attaches every animation set by number and by name,
// plays each over its whole length asking for the pose, and draws list by
// list on the null backend; every phase stays within a budget set by the
// file's unpacked image, in counts rather than times: bytes allocated and
// peak bytes live (operator new, allocation_count.h), texture files read,
// key sets read, frame names looked up and key tracks evaluated (the kit's
// counters, kit_test.h); files like the game's keep within the
// same budgets. mv1dump prints such a file as it goes.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "allocation_count.h"
#include "amplifying_budget.h"
#include "kit_test.h"
#include "model_workout.h"
#include "mv1_amplifying_shapes.h"
#include "mv1_reader.h"
#include "mv1_samples.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORLIX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLIX_ASAN 1
#endif
#endif

namespace {

constexpr int kPlaySteps = 8;

int g_textureReads = 0;

// Reads through stdio, whose buffers come from malloc: what the kit itself
// allocates for a texture file is its own cost, the reading is not.
int CountingTextureReader(const char* path, std::string& bytes) {
    ++g_textureReads;
    FILE* f = std::fopen(path, "rb");
    if (!f) return -1;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    bytes.resize(size_t(size > 0 ? size : 0));
    const bool read = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    return read ? 0 : -1;
}

// What one phase cost, counted from the phase's start.
struct Cost {
    AllocationCount memory;
    KitAnimationWork work;
    int textureReads = 0;
};

class Phase {
public:
    Phase() : reads_(g_textureReads), work_(KitTest_AnimationWork()) {}
    Cost Read() const {
        const KitAnimationWork now = KitTest_AnimationWork();
        const KitAnimationWork work{now.keySetsRead - work_.keySetsRead,
                                    now.frameNamesMatched - work_.frameNamesMatched,
                                    now.tracksEvaluated - work_.tracksEvaluated};
        return {meter_.Read(), work, g_textureReads - reads_};
    }

private:
    int reads_;
    KitAnimationWork work_;
    AllocationMeter meter_;   // last: it starts counting after the members above
};

// poses: the pose updates the phase asked for (each may evaluate its own
// tracks); frames: the model's frames, each of whose names an attach by name
// may look up once, however many animations name it.
void ExpectWithin(const Cost& c, const Budget& b, const std::string& phase, int poses = 1, int frames = 0) {
    EXPECT_LE(c.memory.bytes, b.bytes) << phase << ": bytes allocated";
    EXPECT_LE(c.memory.peakLive, b.live) << phase << ": peak bytes live";
    EXPECT_LE(c.textureReads, b.textures) << phase << ": texture files read";
    EXPECT_LE(c.work.keySetsRead, b.steps) << phase << ": key sets read";
    EXPECT_LE(c.work.frameNamesMatched, frames) << phase << ": frame names looked up";
    EXPECT_LE(c.work.tracksEvaluated, b.steps * poses) << phase << ": key tracks evaluated";
}

// A file packed as the content tool packs the game's: what it names, it stores.
AmplifyingFile Compressed(const Mv1Builder& builder) {
    const Mv1Layout layout = builder.Build();
    return AmplifyingFile{PackMv1Compressed(layout.image), layout.image.size(), {}, {}};
}

// Each test writes its files into a folder of its own (the tests of one
// program run in parallel as separate processes) and removes it.
class AmplifyingShapes : public ::testing::Test {
protected:
    void SetUp() override {
        SetScreenMode(1280, 720, 32, 60);
        ASSERT_EQ(InitializeKit(), 0);
        SelectDrawTarget(-2);
        KitTest_SetModelTextureReader(CountingTextureReader);
        folder_ = std::string("kit_models_fixtures/amplifying_") +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        KitTest_SetModelTextureReader(nullptr);
        ShutdownKit();
        std::filesystem::remove_all(folder_);
    }

    std::string folder_;
};

TEST_F(AmplifyingShapes, CostWhatTheyStoreNotHowOftenTheyNameIt) {
    struct Row {
        const char* shape;
        std::function<AmplifyingFile()> make;
        bool loads;
    };
    SampleAnimationSpec packed;
    packed.packed = true;
    const Row rows[] = {
        // Files like the game's keep within the budgets as they stand.
        {"a skinned humanoid like the game's fighters", [] { return Compressed(MakeSampleHumanoid()); }, true},
        {"a packed animation of its bones", [&] { return Compressed(MakeSampleAnimation(packed)); }, true},
        {"a texture record chained to itself 1,000 times", [] { return MakeRepeatedTextureChain(1000); }, true},
        {"100 animations over the same 5,000 key sets", [] { return MakeSharedKeySetRuns(5000); }, true},
        {"2,000 animations over the same 2,000 key sets that bind nothing",
         [] { return MakeRunsThatBindNothing(2000); }, true},
        {"2,000 animations of a frame whose name takes 100 KB", [] { return MakeLongFrameName(100000); }, true},
        {"100 frames naming a 4 MiB UTF-8 string after a table without room for it",
         [] { return MakeUtf8NameOutsideTable(4 * kMiB, 100, false); }, false},
        {"a frame naming a 4 MiB UTF-8 string after a table with room for it",
         [] { return MakeUtf8NameOutsideTable(4 * kMiB, 1, true); }, true},
        {"128 meshes over the same 128 triangle lists", [] { return MakeOverlappingListRanges(128); }, true},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shape);
        const AmplifyingFile shape = row.make();
        const std::string path = folder_ + "/shape" + std::to_string(n++) + ".mv1";
        ASSERT_TRUE(WriteAmplifyingFile(shape, path));
        const Budget budget = BudgetFor(shape.imageBytes);

        Phase load;
        const ModelHandle model = LoadModelFile(path.c_str());
        ExpectWithin(load.Read(), budget, "load");
        EXPECT_EQ(model >= 0, row.loads) << MV1LastReadError();
        if (model < 0) continue;

        for (int set = 0; set < CountAnimationSets(model); ++set)
            for (int byName : {FALSE, TRUE}) {
                const std::string how = " of set " + std::to_string(set) + (byName ? " by name" : " by number");
                Phase attaching;
                const int attach = AttachModelAnimation(model, set, -1, byName);
                ExpectWithin(attaching.Read(), budget, "attach" + how, 1, FrameCount(model));
                EXPECT_GE(attach, 0) << how;
                if (attach < 0) continue;
                Phase playing;
                PlayOverLength(model, attach, kPlaySteps);
                ExpectWithin(playing.Read(), budget, "play" + how, kPlaySteps + 1);
                DetachModelAnimation(model, attach);
            }

        Phase drawing;
        DrawListByList(model);
        ExpectWithin(drawing.Read(), budget, "draw");
        ReleaseModel(model);
    }
}

// mv1dump on a file whose 1,100 animations each run over the same 1,100 key
// sets prints every key set of every run, 1.2 million of them, and may take
// no more memory for it than the file's data: its output goes out as it is
// made. Under AddressSanitizer no block may pass 1 MiB; without it, all the
// program's data may not pass 64 MiB.
TEST_F(AmplifyingShapes, Mv1DumpWritesAsItGoes) {
#ifndef MV1DUMP_PATH
    GTEST_SKIP() << "mv1dump is not built";
#else
    constexpr int kCount = 1100;
    const std::string path = folder_ + "/runs.mv1", out = folder_ + "/runs.json";
    ASSERT_TRUE(WriteAmplifyingFile(MakeRunsThatBindNothing(kCount), path));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!std::freopen(out.c_str(), "w", stdout)) _exit(126);
#ifdef VORLIX_ASAN
        const char* given = std::getenv("ASAN_OPTIONS");
        const std::string options = std::string(given ? given : "") + ":max_allocation_size_mb=1:allocator_may_return_null=1";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
#else
        const rlimit data{rlim_t(64 * kMiB), rlim_t(64 * kMiB)};
        setrlimit(RLIMIT_DATA, &data);
#endif
        execl(MV1DUMP_PATH, "mv1dump", path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "mv1dump ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    // Every key set prints at least its key type and data type.
    EXPECT_GE(std::filesystem::file_size(out), uint64_t(kCount) * kCount * 30);
#endif
}

}  // namespace
