// The game's scenario tests as data: each NAME.script in this folder is played
// by the real game (as vorlix-run plays it) and checked against the facts in
// NAME.expect, one per line:
//
//   FRAME FIELD VALUE          the field of that frame's state line, as printed
//   FIRST..LAST FIELD VALUE    the same value in every frame of the range
//   frames N                   the run printed exactly N frames (0 .. N-1)
//   exit N                     the run's exit code
//
// FIELD is a dotted path into the state line (scene, camera.position,
// boss.hp); VALUE is compared with the printed text, spaces ignored. '#'
// starts a comment. A script must end the game by itself (close, or
// Backspace held).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "frame_state.h"
#include "input_script_file.h"
#include "isolated_run.h"

namespace {

// More than any scenario needs; reaching it means the script never ends the game.
constexpr int FrameLimit = 20000;

std::vector<std::string> ScriptNames() {
    std::vector<std::string> names;
    std::istringstream list(SCENARIO_SCRIPTS);
    for (std::string file; std::getline(list, file, ',');)
        if (file.size() > 7) names.push_back(file.substr(0, file.size() - 7));   // less ".script"
    return names;
}

std::string WithoutSpaces(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }), text.end());
    return text;
}

class ScenarioFile : public ::testing::TestWithParam<std::string> {};

TEST_P(ScenarioFile, MeetsItsExpectations) {
    const std::string base = std::string(SCENARIO_DIR) + "/" + GetParam();
    std::ifstream scriptFile(base + ".script");
    ScriptReadResult script = ReadInputScript(scriptFile);
    ASSERT_TRUE(script.Ok()) << GetParam() << ".script:" << script.errorLine << ": " << script.error;
    std::ifstream expectFile(base + ".expect");
    ASSERT_TRUE(expectFile) << "every scenario needs its facts in " << GetParam() << ".expect";

    RunOptions options;
    options.frames = FrameLimit;
    ChildRun run = RunScriptIsolated(script.script, options);

    // Every line a state line, frames counted from 0.
    std::vector<std::map<std::string, std::string>> frames;
    std::istringstream output(run.output);
    for (std::string line; std::getline(output, line);) {
        frames.push_back(ReadStateFields(line));
        ASSERT_EQ(frames.back()["frame"], std::to_string(frames.size() - 1)) << line;
    }
    ASSERT_LT(frames.size(), size_t(FrameLimit)) << "the script never ends the game: add a close";

    int number = 0;
    for (std::string line; std::getline(expectFile, line);) {
        ++number;
        std::istringstream words(line.substr(0, line.find('#')));
        std::string frameText, field, value;
        if (!(words >> frameText)) continue;
        const std::string where = GetParam() + ".expect:" + std::to_string(number) + ": ";
        if (frameText == "exit" || frameText == "frames") {
            int wanted = -1;
            ASSERT_TRUE(words >> wanted) << where << frameText << " needs a number";
            int got = frameText == "exit" ? run.exitStatus : int(frames.size());
            EXPECT_EQ(got, wanted) << where << frameText;
            continue;
        }
        std::getline(words >> field, value);
        value = WithoutSpaces(value);
        ASSERT_FALSE(value.empty()) << where << "expected FRAME FIELD VALUE";
        size_t dots = frameText.find("..");
        int first = -1, last = -1;
        try {
            first = std::stoi(frameText.substr(0, dots));
            last = dots == std::string::npos ? first : std::stoi(frameText.substr(dots + 2));
        } catch (const std::exception&) {
            FAIL() << where << "'" << frameText << "' is not a frame or a range FIRST..LAST";
        }
        for (int frame = first; frame <= last; ++frame) {
            ASSERT_TRUE(frame >= 0 && frame < int(frames.size())) << where << "frame " << frame << " was not printed";
            auto found = frames[size_t(frame)].find(field);
            ASSERT_TRUE(found != frames[size_t(frame)].end()) << where << "no field '" << field << "'";
            EXPECT_EQ(found->second, value) << where << "frame " << frame << " " << field;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScenarioFile, ::testing::ValuesIn(ScriptNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
