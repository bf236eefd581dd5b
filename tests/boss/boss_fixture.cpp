// boss_fixture.cpp - the loaded boss and the test's own working folder.
#include "boss_fixture.h"

#include <stdlib.h>

#include <fstream>

#include "app/win_main.h"
#include "effects.h"
#include "kit.h"

namespace {

// The path is relative to the current folder, so tests that change folder must load the boss
// before doing so.
constexpr const char* BossModelFile = "data/model/Boss/Boss.mv1";

// One kit and one effects runtime for the whole program, as the game has.
class KitAndEffects : public ::testing::Environment {
public:
    // InitializeKit and InitEffects both return 0 on success; the effects runtime reads its files
    // through the shell's callbacks.
    void SetUp() override {
        ASSERT_EQ(InitializeKit(), 0);
        ASSERT_EQ(InitEffects(8000, OpenEffectFile, GetEffectFileSize), 0);
    }
    // Teardown runs in reverse order: the effects end before the kit shuts down.
    void TearDown() override {
        EndEffects();
        ShutdownKit();
    }
};

// Registered during static initialisation; gtest owns the environment, so the pointer is never
// read.
[[maybe_unused]] ::testing::Environment* const kitAndEffects = ::testing::AddGlobalTestEnvironment(new KitAndEffects);

}  // namespace

void LoadedBossTest::SetUp() {
    ASSERT_TRUE(std::filesystem::exists(BossModelFile)) << "build the game's data first (target vorlix_content_data)";
    boss_.Load(BossModelFile);
    boss_.target = &player_;
    player_.position = Vec3(0.0f, 0.0f, -80.0f);
}

void LoadedBossTest::TearDown() { boss_.DeleteModels(); }

// The time is set after ChangeState, so the first update starts from the given time.
void LoadedBossTest::Enter(int state, float time) {
    boss_.ChangeState(state);
    boss_.animations.current.time = time;
}

// Returns 0 when the boss is not in the state to begin with.
int LoadedBossTest::UpdateWhileIn(int state, int limit) {
    int updates = 0;
    while (boss_.state == state && updates < limit) {
        boss_.Update(1.0f);
        ++updates;
    }
    return updates;
}

WorkingFolder::WorkingFolder() : home_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlix_boss_XXXXXX").string();
    // mkdtemp replaces the six X's in place with a unique name and makes the folder.
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a scratch folder under " << pattern;
    path_ = pattern;
    std::filesystem::current_path(path_);
}

WorkingFolder::~WorkingFolder() {
    // Leaves the folder before removing it; the error_code form keeps the destructor from
    // throwing.
    std::filesystem::current_path(home_);
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::string WorkingFolder::Write(const std::string& relativePath, const std::string& bytes) const {
    std::filesystem::path file = path_ / relativePath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
}
