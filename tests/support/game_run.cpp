// game_run.cpp - scripted runs of the real game with the call recorder.
#include "support/game_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/win_main.h"

namespace {

// The build's data/, which every test program reads and none may write.
std::filesystem::path sharedData;

// Each test program runs in a folder of its own. The game writes Dear ImGui's
// "imgui.ini" into its working folder, and test programs run side by side: in
// one shared folder one could read the file while another is rewriting it.
// The folder's data/ links every folder of the build's data/ but csv/, which
// is a copy: a Save in a test must never rewrite the build's tables.
class PrivateWorkingFolder : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = std::filesystem::current_path();
        folder_ = std::filesystem::temp_directory_path() / ("vorlix_game_test_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        if (std::filesystem::exists(home_ / "data")) {
            sharedData = home_ / "data";
            std::filesystem::create_directory(folder_ / "data");
            for (const auto& entry : std::filesystem::directory_iterator(sharedData))
                if (entry.path().filename() != "csv")
                    std::filesystem::create_symlink(entry.path(), folder_ / "data" / entry.path().filename());
        }
        std::filesystem::current_path(folder_);
        RestoreTables();
    }
    void TearDown() override {
        std::filesystem::current_path(home_);
        std::filesystem::remove_all(folder_);
    }

private:
    std::filesystem::path home_, folder_;
};

[[maybe_unused]] ::testing::Environment* const privateFolder =
    ::testing::AddGlobalTestEnvironment(new PrivateWorkingFolder);

}  // namespace

void RestoreTables() {
    if (sharedData.empty()) return;
    std::filesystem::remove_all("data/csv");
    if (std::filesystem::exists(sharedData / "csv"))
        std::filesystem::copy(sharedData / "csv", "data/csv", std::filesystem::copy_options::recursive);
}

GameRun RunGame(InputScript script, int maxFrames, const std::function<void(int)>& atFrameEnd) {
    GameRun run;
    ScenarioOptions options;
    options.maxFrames = maxFrames;
    KitRecorder_Start();
    run.exitCode = RunScenario(script, [] { return WinMain(); },
                               [&](int frame) {
                                   run.frames.push_back(FrameRecord{{}, CaptureGameState()});
                                   if (atFrameEnd) atFrameEnd(frame);
                               },
                               options);
    KitRecorder_Stop();
    run.all = KitRecorder_Calls();

    // Each frame ends with its ClearDrawTarget, which start-up never calls;
    // the first frame begins with its shadow pass, the first call of every
    // frame's drawing.
    std::vector<size_t> ends;
    for (size_t i = 0; i < run.all.size(); ++i)
        if (run.all[i].name == "ClearDrawTarget") ends.push_back(i + 1);
    auto at = [&](size_t i) { return run.all.begin() + static_cast<std::ptrdiff_t>(i); };
    size_t begin = run.all.size();
    if (!ends.empty()) {
        auto first = std::find_if(run.all.begin(), run.all.end(),
                                  [](const KitCall& c) { return c.name == "BeginShadowMapPass"; });
        begin = static_cast<size_t>(first - run.all.begin());
    }
    run.startup.assign(run.all.begin(), at(begin));
    for (size_t f = 0; f < ends.size() && f < run.frames.size(); ++f) {
        run.frames[f].calls.assign(at(begin), at(ends[f]));
        begin = ends[f];
    }
    run.shutdown.assign(at(begin), run.all.end());
    return run;
}

std::vector<KitCall> GameRun::Calls(int frame, const std::string& name) const {
    std::vector<KitCall> found;
    for (const KitCall& c : frames.at(static_cast<size_t>(frame)).calls)
        if (c.name == name) found.push_back(c);
    return found;
}

std::vector<KitCall> GameRun::AllCalls(const std::string& name) const {
    std::vector<KitCall> found;
    for (const KitCall& c : all)
        if (c.name == name) found.push_back(c);
    return found;
}

std::vector<std::string> Names(const std::vector<KitCall>& calls) {
    std::vector<std::string> names;
    for (const KitCall& c : calls) names.push_back(c.name);
    return names;
}

bool ContainsInOrder(const std::vector<KitCall>& calls, const std::vector<std::string>& wanted) {
    size_t next = 0;
    for (const KitCall& c : calls)
        if (next < wanted.size() && c.name == wanted[next]) ++next;
    return next == wanted.size();
}
