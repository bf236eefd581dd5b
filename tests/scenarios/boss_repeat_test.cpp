// The boss's duel repeats exactly: its walk, its sight and its random choice
// of attack give the same frames on every run of the same script and seed.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "input_script_file.h"
#include "isolated_run.h"

namespace {

TEST(BossDuel, SameScriptTwiceGivesTheSameFrames) {
    std::ifstream file(std::string(SCENARIO_DIR) + "/boss_entry_and_first_attack.script");
    ScriptReadResult script = ReadInputScript(file);
    ASSERT_TRUE(script.Ok()) << script.errorLine << ": " << script.error;

    ChildRun first = RunScriptIsolated(script.script, {});
    ChildRun second = RunScriptIsolated(script.script, {});
    EXPECT_EQ(first.exitStatus, 0);
    ASSERT_GT(first.output.size(), 2u);
    // The run ends in the boss's first strike (state 8).
    std::string lastLine = first.output.substr(first.output.rfind('\n', first.output.size() - 2) + 1);
    std::string lastBoss = lastLine.substr(lastLine.find("\"boss\":"));
    ASSERT_NE(lastBoss.find("\"state\":8,"), std::string::npos) << lastBoss;
    EXPECT_EQ(first.output, second.output);
}

}  // namespace
