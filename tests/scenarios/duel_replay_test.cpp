// The scripted duels (duel_win, duel_lose) replayed: the same script gives
// the same frames on every run, and the F1 view, which draws the capsules
// during the hit tests, changes nothing in how the duel goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "frame_state.h"
#include "input_script_file.h"
#include "isolated_run.h"
#include "kit_input.h"

namespace {

// F1 goes down in the battle's second frame, for one frame.
const int BattleFrame = 651;

InputScript ReadDuel(const std::string& name) {
    std::ifstream file(std::string(SCENARIO_DIR) + "/" + name + ".script");
    ScriptReadResult read = ReadInputScript(file);
    EXPECT_TRUE(read.Ok()) << name << ".script:" << read.errorLine << ": " << read.error;
    return read.script;
}

std::vector<std::map<std::string, std::string>> Frames(const std::string& output) {
    std::vector<std::map<std::string, std::string>> frames;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) frames.push_back(ReadStateFields(line));
    return frames;
}

class DuelReplay : public ::testing::TestWithParam<const char*> {};

TEST_P(DuelReplay, SameScriptSameFrames) {
    const InputScript script = ReadDuel(GetParam());
    const ChildRun first = RunScriptIsolated(script, {});
    const ChildRun second = RunScriptIsolated(script, {});
    EXPECT_EQ(first.exitStatus, 0);
    ASSERT_GT(Frames(first.output).size(), size_t(BattleFrame));
    EXPECT_TRUE(first.output == second.output) << "two runs of one script differ";
}

TEST_P(DuelReplay, DebugViewChangesNothingButItsFlag) {
    const InputScript plain = ReadDuel(GetParam());
    InputScript debug = plain;
    debug.At(BattleFrame).Press(KEY_F1).At(BattleFrame + 1).Release(KEY_F1);
    auto without = Frames(RunScriptIsolated(plain, {}).output);
    auto with = Frames(RunScriptIsolated(debug, {}).output);
    ASSERT_EQ(with.size(), without.size());
    ASSERT_EQ(with[BattleFrame - 1]["scene"], "\"Battle\"") << "the script no longer reaches the battle here";
    for (size_t frame = 0; frame < with.size(); ++frame) {
        // The view stays on to the end: nothing but F1 in the battle turns it off.
        EXPECT_EQ(with[frame]["debug"], frame >= size_t(BattleFrame) ? "true" : "false") << "frame " << frame;
        with[frame]["debug"] = without[frame]["debug"];
        if (with[frame] != without[frame]) {
            ADD_FAILURE() << "frame " << frame << " differs with the F1 view on";
            break;
        }
    }
}

// A hand-edited table may give the boss powers that heal: each strike then
// adds a billion points to the player's bar, and the sum stops at the end of
// the int range instead of wrapping round to a bar that kills.
TEST(DuelWithEditedTable, StrikesThatHealNeverWrapThePlayersBar) {
    RunFolder folder;
    const std::filesystem::path table = folder.Path() / "data" / "csv" / "BossStatus.csv";
    std::string header;
    {
        std::ifstream in(table, std::ios::binary);
        std::getline(in, header);
        ASSERT_FALSE(header.empty()) << "no status table in " << table;
    }
    std::ofstream(table, std::ios::binary | std::ios::trunc) << header << "\n150,-1e30,-1e30,-1e30,-1e30,0.5,20\r\n";

    const InputScript script = ReadDuel("duel_lose");
    const ChildRun run = RunInChildProcess(folder.Path(), [&] { return RunScript(script, {}, std::cout); });
    EXPECT_EQ(run.exitStatus, 0);
    const auto frames = Frames(run.output);
    ASSERT_GT(frames.size(), size_t(BattleFrame));
    int strikes = 0;
    long long last = 305;
    for (size_t frame = 0; frame < frames.size(); ++frame) {
        auto fields = frames[frame];
        const long long bar = std::stoll(fields["player.bar"]);
        ASSERT_GE(bar, 305) << "frame " << frame;
        ASSERT_EQ(fields["player.dead"], "false") << "frame " << frame;
        if (bar != last) ++strikes;
        last = bar;
    }
    EXPECT_GE(strikes, 3) << "the boss struck too seldom to pass the int range";
    EXPECT_EQ(last, 2147483647);
}

INSTANTIATE_TEST_SUITE_P(Duels, DuelReplay, ::testing::Values("duel_win", "duel_lose"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
