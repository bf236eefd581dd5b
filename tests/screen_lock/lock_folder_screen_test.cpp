// The screen tests beside a game the user plays: the programs that open kit
// windows keep the one-copy locks of their games in a runtime folder of their
// own, so they pass while a copy holds the game's lock where the user's game
// keeps it, leave the user's runtime folder (or, without one, /tmp) as it was,
// and remove the folders they made for their locks when they end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kit_gl_test.h"
#include "own_display.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Where the game keeps its one-copy lock for a user with this runtime folder
// (empty: none, so the lock lies in /tmp).
std::string UsualLockFile(const std::string& runtimeFolder) {
    if (runtimeFolder.empty()) return "/tmp/kit-" + std::to_string(getuid()) + "-Vorlix.lock";
    return runtimeFolder + "/kit-Vorlix.lock";
}

// The game's lock held as a running copy holds it: an exclusive flock on its
// file. A file made here is removed again, one that was there stays; one that
// another copy holds (the user plays) is held all the same.
class HeldLock {
public:
    explicit HeldLock(std::string path) : path_(std::move(path)) {
        fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        made_ = fd_ >= 0;
        if (!made_) fd_ = open(path_.c_str(), O_RDWR | O_CLOEXEC);
        held_ = fd_ >= 0 && (flock(fd_, LOCK_EX | LOCK_NB) == 0 || errno == EWOULDBLOCK);
    }
    ~HeldLock() {
        if (made_) unlink(path_.c_str());
        if (fd_ >= 0) close(fd_);
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    bool Held() const { return held_; }

private:
    std::string path_;
    int fd_ = -1;
    bool made_ = false, held_ = false;
};

// Some tests of a program that opens kit windows, and how many they are.
struct ProgramTests {
    const char* program;
    const char* filter;
    int count;
};

// The game in the test program, then a first and a second copy of vorlix.
const ProgramTests kGameTests = {TEST_SCREEN_GAME_PROGRAM, "GameScreen.*", 2};

const ProgramTests kWindowPrograms[] = {
    {TEST_SCREEN_PROGRAM, "WindowScreen.SecondCopyIsRefusedWhileTheFirstRuns", 1},   // and its probe copies
    {TEST_SCREEN_3D_PROGRAM, "Primitives3DTest.TheWorldIsLeftHandedWithYUpAndSixtyDegreesOfView", 1},
    {TEST_SCREEN_EFFECTS_PROGRAM, "EffectsScreenTest.TheWarpGateIsABlueColumnAtTheGate", 1},
    {TEST_OUT_OF_MEMORY_WINDOW_PROGRAM, "PanelWindowOutOfMemory.*", 1},
    kGameTests,
};

// Names in a folder, sorted; only those of folders when asked.
std::vector<std::string> NamesIn(const fs::path& folder, bool foldersOnly) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (!foldersOnly || entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class BesideARunningGame : public ::testing::Test {
protected:
    void SetUp() override {
        if (!KitGlTest_HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
        own_display::MakeWorkingFolder(RunFolder());
        fs::create_directory(RuntimeFolder());
        fs::create_directory(TempFolder());
    }

    // Where the programs run: data/ beside them, as in build/.
    fs::path RunFolder() const { return scratch_.Path() / "run"; }
    // The user's runtime folder, when the user has one.
    fs::path RuntimeFolder() const { return scratch_.Path() / "runtime"; }
    // The temporary folder the programs make their own folders in.
    fs::path TempFolder() const { return scratch_.Path() / "tmp"; }

    // The environment of a user with this runtime folder (empty: none; putenv
    // of a bare name removes the variable).
    std::vector<std::string> UserEnvironment(const std::string& runtimeFolder) const {
        return {runtimeFolder.empty() ? "XDG_RUNTIME_DIR" : "XDG_RUNTIME_DIR=" + runtimeFolder,
                "TMPDIR=" + TempFolder().string()};
    }

    // What a program printed until it ended, or printed its first line when
    // asked; a minute at most.
    std::string Printed(const std::vector<std::string>& args, const std::vector<std::string>& env, bool firstLine) {
        own_display::Child program;
        int out[2];
        if (pipe(out) != 0) return "<no pipe>";
        const bool started = program.Start(args, env, RunFolder(), out[1]);
        close(out[1]);
        std::string printed =
            started ? own_display::Read(out[0], own_display::Clock::now() + std::chrono::seconds(60), firstLine) : "";
        close(out[0]);
        return printed;
    }

    // A copy of the game started as the user starts it is refused: the held
    // lock is the one the game sees.
    void ExpectAGameStartedByTheUserRefused(const std::vector<std::string>& env) {
        std::vector<std::string> probeEnv = env;
        probeEnv.push_back("ASAN_OPTIONS=detect_leaks=0");
        EXPECT_EQ(Printed({KIT_START_PROBE, "Vorlix", "hold"}, probeEnv, true), "")
            << "a copy started beside the held lock";
    }

    void ExpectAllPass(const ProgramTests& tests, const std::vector<std::string>& env) {
        const std::string printed = Printed({tests.program, std::string("--gtest_filter=") + tests.filter}, env, false);
        const std::string passed =
            "[  PASSED  ] " + std::to_string(tests.count) + (tests.count == 1 ? " test." : " tests.");
        EXPECT_THAT(printed, ::testing::HasSubstr(passed)) << tests.program << " " << tests.filter;
    }

    ScratchDir scratch_;
};

TEST_F(BesideARunningGame, EveryWindowProgramPassesAndLeavesTheUsersRuntimeFolderAsItWas) {
    const std::string runtime = RuntimeFolder().string();
    HeldLock game(UsualLockFile(runtime));
    ASSERT_TRUE(game.Held());
    const std::vector<std::string> env = UserEnvironment(runtime);
    ExpectAGameStartedByTheUserRefused(env);
    for (const ProgramTests& tests : kWindowPrograms) ExpectAllPass(tests, env);
    EXPECT_EQ(NamesIn(RuntimeFolder(), false), std::vector<std::string>{"kit-Vorlix.lock"});
    EXPECT_EQ(NamesIn(TempFolder(), true), std::vector<std::string>{}) << "a lock folder was not removed";
}

TEST_F(BesideARunningGame, WithoutARuntimeFolderTheGameTestsPassBesideTheLockInTmp) {
    HeldLock game(UsualLockFile(""));
    ASSERT_TRUE(game.Held());
    const std::vector<std::string> env = UserEnvironment("");
    ExpectAGameStartedByTheUserRefused(env);
    ExpectAllPass(kGameTests, env);
    EXPECT_EQ(NamesIn(TempFolder(), true), std::vector<std::string>{}) << "a lock folder was not removed";
}

}  // namespace
