// The caption file reader and the title screen's typewriter: its rhythm (one
// character every 11 frames), the three rows of 20 characters, the end, and
// captions that do not fit the two-bytes-per-character rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/telops.h"
#include "support/scratch_dir.h"

namespace {

using Lines = std::vector<std::string>;

// ---------------------------------------------------------------------------
// ReadTextLines

struct LinesCase {
    const char* name;
    std::string bytes;
    Lines lines;
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class ReadTextLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ReadTextLinesTest, SplitsAtLineFeeds) {
    ScratchDir dir;
    EXPECT_EQ(ReadTextLines(dir.Write("captions.txt", GetParam().bytes)), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadTextLinesTest,
    ::testing::Values(
        LinesCase{"EmptyFileIsOneEmptyLine", "", {""}},
        LinesCase{"NoFinalLineFeed", "ab\ncd", {"ab", "cd"}},
        LinesCase{"FinalLineFeedGivesEmptyLastLine", "ab\ncd\n", {"ab", "cd", ""}},
        LinesCase{"CrLfLines", "ab\r\ncd\r\n", {"ab", "cd", ""}},
        LinesCase{"OnlyTheCrBeforeTheFeedGoes", "a\rb\r\r\nc\r", {"a\rb\r", "c\r"}},
        LinesCase{"EmptyLinesKept", "\n\nx", {"", "", "x"}},
        LinesCase{"BytesUnchanged", std::string("\x82\xA0\x82\xA2\n\x00z", 7),
                  {"\x82\xA0\x82\xA2", std::string("\x00z", 2)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadTextLines, UnreadablePathGivesNoLines) {
    ScratchDir dir;
    EXPECT_TRUE(ReadTextLines(dir.File("missing.txt")).empty());
    EXPECT_TRUE(ReadTextLines(dir.Path().string()).empty()) << "a folder is not a caption file";
    // A device never reaches its end; reading must still end.
    EXPECT_TRUE(ReadTextLines("/dev/zero").empty());
}

// ---------------------------------------------------------------------------
// The typewriter

// Row r of the buffer as text, up to its first zero byte.
std::string Row(int r) { return std::string(telopText[r]); }

// All typewriter state, to show that a frame changed nothing.
struct Snapshot {
    int index, bytePos, counter, column, row;
    std::string text;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take() {
    return {telopIndex, telopBytePos, telopFrameCounter, telopColumn, telopRow,
            std::string(&telopText[0][0], sizeof telopText)};
}

// A caption of n characters "A", "B", ... each doubled to two bytes ("AABB..").
std::string Caption(int characters) {
    std::string text;
    for (int i = 0; i < characters; ++i) text.append(2, static_cast<char>('A' + i % 26));
    return text;
}

class Typewriter : public ::testing::Test {
protected:
    // Loads a caption file of the given bytes, as the game does at start-up.
    void Load(const std::string& bytes) {
        telopFrameCounter = 0;
        LoadTelops(dir_.Write("TutorialTelops.txt", bytes));
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            StepTelops();
            // The terminating byte of every row stays zero whatever happens.
            for (int r = 0; r < TelopRows; ++r) ASSERT_EQ(telopText[r][TelopColumns * 2], '\0');
        }
    }

    ScratchDir dir_;
};

TEST_F(Typewriter, FirstCharacterOnTheEleventhFrame) {
    Load("abcd\n");
    Frames(10);
    EXPECT_EQ(Row(0), "");
    EXPECT_EQ(telopFrameCounter, 10);
    Frames(1);
    EXPECT_EQ(Row(0), "ab");
    EXPECT_EQ(telopBytePos, 2);
    Frames(10);
    EXPECT_EQ(Row(0), "ab");
    Frames(1);
    EXPECT_EQ(Row(0), "abcd");
}

TEST_F(Typewriter, TwentyCharactersFillARowAndTheTwentyFirstStartsTheNext) {
    const std::string caption = Caption(21);
    Load(caption);
    Frames(20 * 11);
    EXPECT_EQ(Row(0), caption.substr(0, 40));
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(telopRow, 1);
    EXPECT_EQ(telopColumn, 0);
    Frames(11);
    EXPECT_EQ(Row(0), caption.substr(0, 40));
    EXPECT_EQ(Row(1), caption.substr(40, 2));
}

TEST_F(Typewriter, WholeCaptionStandsElevenFramesThenTheNextBegins) {
    Load("ab\r\ncd\r\nef");  // CR LF lines reveal the same as LF lines
    Frames(11);
    EXPECT_EQ(Row(0), "ab");
    Frames(10);
    EXPECT_EQ(Row(0), "ab") << "the whole caption stays for 11 frames";
    EXPECT_EQ(telopIndex, 0);
    Frames(1);
    EXPECT_EQ(Row(0), "cd") << "the buffer empties and the next caption's first character comes in one step";
    EXPECT_EQ(telopIndex, 1);
    EXPECT_EQ(telopBytePos, 2);
}

TEST_F(Typewriter, StopsAfterTheLastCaption) {
    Load("ab\ncdef");
    Frames(11 + 11 + 11);
    EXPECT_EQ(Row(0), "cdef");
    EXPECT_EQ(telopIndex, 1);
    const Snapshot done = Take();
    Frames(500);
    EXPECT_EQ(Take(), done) << "after the last character nothing moves, the counter included";
}

TEST_F(Typewriter, LoadingAgainStartsOverButKeepsTheFrameCounter) {
    Load("abcd");
    Frames(15);
    LoadTelops(dir_.File("TutorialTelops.txt"));
    EXPECT_EQ(telopIndex, 0);
    EXPECT_EQ(telopBytePos, 0);
    EXPECT_EQ(Row(0), "");
    EXPECT_EQ(telopFrameCounter, 4);
}

// Captions the two-byte rule does not fit. Each case: the file, then the
// frames to run and what the rows hold after them.
struct Step {
    int frames;
    int index;
    std::string row0, row1, row2;
};

struct OddCase {
    const char* name;
    std::string file;
    std::vector<Step> steps;
    bool finished;  // after the steps, further frames change nothing
};

void PrintTo(const OddCase& c, std::ostream* os) { *os << c.name; }

class TypewriterOddCaptions : public Typewriter, public ::testing::WithParamInterface<OddCase> {};

TEST_P(TypewriterOddCaptions, StaysWithinCaptionAndRows) {
    Load(GetParam().file);
    int frame = 0;
    for (const Step& step : GetParam().steps) {
        Frames(step.frames);
        frame += step.frames;
        SCOPED_TRACE("after frame " + std::to_string(frame));
        EXPECT_EQ(telopIndex, step.index);
        EXPECT_EQ(Row(0), step.row0);
        EXPECT_EQ(Row(1), step.row1);
        EXPECT_EQ(Row(2), step.row2);
    }
    if (GetParam().finished) {
        const Snapshot done = Take();
        Frames(200);
        EXPECT_EQ(Take(), done);
    }
}

const std::string Long = Caption(65);  // 130 bytes: more than the three rows hold

INSTANTIATE_TEST_SUITE_P(
    Captions, TypewriterOddCaptions,
    ::testing::Values(
        // An empty file is one empty caption: nothing to reveal.
        OddCase{"EmptyFile", "", {{11, 0, "", "", ""}}, true},
        // A final line feed leaves an empty last caption: the buffer empties
        // after the last real caption's hold and the typewriter ends.
        OddCase{"FinalLineFeed", "ab\n", {{11, 0, "ab", "", ""}, {11, 1, "", "", ""}}, true},
        // An empty caption between two others shows as an empty buffer for one step.
        OddCase{"EmptyCaptionBetween", "ab\n\ncd",
                {{11, 0, "ab", "", ""}, {11, 1, "", "", ""}, {11, 2, "cd", "", ""}}, true},
        // An empty first caption stands (empty) from the start for 11 frames.
        OddCase{"EmptyFirstCaption", "\nab", {{10, 0, "", "", ""}, {1, 1, "ab", "", ""}}, true},
        // The lone last byte of an odd caption is copied with a zero byte.
        OddCase{"OddLength", "abc\nde",
                {{22, 0, "abc", "", ""}, {10, 0, "abc", "", ""}, {1, 1, "de", "", ""}}, true},
        OddCase{"SingleByte", "x", {{11, 0, "x", "", ""}}, true},
        // A caption longer than the rows stops at the end of the third row,
        // stands whole for one step, then the next caption begins.
        OddCase{"LongerThanThreeRows", Long + "\nab",
                {{60 * 11, 0, Long.substr(0, 40), Long.substr(40, 40), Long.substr(80, 40)},
                 {10, 0, Long.substr(0, 40), Long.substr(40, 40), Long.substr(80, 40)},
                 {1, 1, "ab", "", ""}},
                true},
        OddCase{"LongLastCaption", Long,
                {{60 * 11, 0, Long.substr(0, 40), Long.substr(40, 40), Long.substr(80, 40)}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Typewriter, NoCaptionsAtAll) {
    LoadTelops(dir_.File("missing.txt"));
    EXPECT_TRUE(telops.empty());
    const Snapshot before = Take();
    Frames(100);
    EXPECT_EQ(Take(), before);
}

}  // namespace
