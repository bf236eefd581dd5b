// The boss's tuning tables: the CSV format byte for byte, the forgiving reading
// rules (columns set one by one, garbage fields skipped, what leaves columns as
// they were named once on stderr), and saves that never leave a broken table
// behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_state.h"   // ResetGameGlobals: a new run
#include "data/boss_tables.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// The header lines as the game writes them: code page 932, CR LF after each.
const std::string StatusHeaderBytes =
    "HP,\x8E\xE3\x8D\x55\x8C\x82\x97\xCD,\x8B\xAD\x8D\x55\x8C\x82\x97\xCD,\x83\x52\x83\x93\x83\x7B"
    "\x8D\x55\x8C\x82\x97\xCD,\x83\x57\x83\x83\x83\x93\x83\x76\x8D\x55\x8C\x82\x97\xCD,\x88\xDA\x93"
    "\xAE\x91\xAC\x93\x78,\x93\x96\x82\xBD\x82\xE8\x94\xBB\x92\xE8\x82\xCC\x83\x54\x83\x43\x83\x59";
// Ends in a comma, yet still splits into 15 fields, one per BossColl column, because a final comma
// opens no field; ExactBytes pins its length at 157 bytes.
const std::string CollHeaderBytes =
    "\x83\x7B\x83\x66\x83\x42\x82\xCC\x83\x54\x83\x43\x83\x59,\x8C\x9D\x82\xCC\x90\xE6\x92\x5BX,"
    "\x8C\x9D\x82\xCC\x90\xE6\x92\x5BY,\x8C\x9D\x82\xCC\x90\xE6\x92\x5BZ,\x8C\x9D\x82\xCC\x8D\xAA"
    "\x96\x7BX,\x8C\x9D\x82\xCC\x8D\xAA\x96\x7BY,\x8C\x9D\x82\xCC\x8D\xAA\x96\x7BZ,\x8C\x9D\x82\xCC"
    "\x83\x54\x83\x43\x83\x59,\x92\xDC\x82\xCC\x90\xE6\x92\x5BX,\x92\xDC\x82\xCC\x90\xE6\x92\x5BY,"
    "\x92\xDC\x82\xCC\x90\xE6\x92\x5BZ,\x92\xDC\x82\xCC\x8D\xAA\x96\x7BX,\x92\xDC\x82\xCC\x8D\xAA"
    "\x96\x7BY,\x92\xDC\x82\xCC\x8D\xAA\x96\x7BZ,\x92\xDC\x82\xCC\x83\x54\x83\x43\x83\x59,";

using StatusValues = std::array<float, 7>;
using CollValues = std::array<float, 15>;

// Records to and from plain arrays by field name, in the files' column order.
BossStatus MakeStatus(const StatusValues& v) {
    // Index i of v becomes file column i+1. With presets such as 1 to 7, a column that kept its
    // value shows its own column number, e.g. "Hp stays 1".
    BossStatus s;
    s.Hp = v[0];
    s.LightAttackPower = v[1];
    s.HeavyAttackPower = v[2];
    s.ComboAttackPower = v[3];
    s.JumpAttackPower = v[4];
    s.MoveSpeed = v[5];
    s.CollSize = v[6];
    return s;
}

// Inverse of MakeStatus in the same column order, so a record read back can be compared with a
// plain array through ExpectColumns.
StatusValues Values(const BossStatus& s) {
    return {s.Hp, s.LightAttackPower, s.HeavyAttackPower, s.ComboAttackPower,
            s.JumpAttackPower, s.MoveSpeed, s.CollSize};
}

// Column order is body size, fist tip x y z, fist root x y z, fist size, claw tip x y z, claw root
// x y z, claw size. So value 13 sits in claw.root.y, the column the reader calls "Claw UnderY".
BossColl MakeColl(const CollValues& v) {
    BossColl c;
    c.bodySize = v[0];
    c.fist.tip = Vec3(v[1], v[2], v[3]);
    c.fist.root = Vec3(v[4], v[5], v[6]);
    c.fistSize = v[7];
    c.claw.tip = Vec3(v[8], v[9], v[10]);
    c.claw.root = Vec3(v[11], v[12], v[13]);
    c.clawSize = v[14];
    return c;
}

// Overload picked by argument type; returns the 15 values in the same order MakeColl takes them.
CollValues Values(const BossColl& c) {
    return {c.bodySize, c.fist.tip.x, c.fist.tip.y, c.fist.tip.z, c.fist.root.x, c.fist.root.y,
            c.fist.root.z, c.fistSize, c.claw.tip.x, c.claw.tip.y, c.claw.tip.z, c.claw.root.x,
            c.claw.root.y, c.claw.root.z, c.clawSize};
}

// Float arrays equal column by column, NaN matching NaN.
template <size_t N>
void ExpectColumns(const std::array<float, N>& got, const std::array<float, N>& want) {
    // Reports 1-based column numbers, matching the field positions in a CSV line rather than array
    // indices.
    for (size_t i = 0; i < N; ++i) {
        // NaN never equals itself, so EXPECT_EQ would fail on it; a wanted NaN only demands that
        // the read value be NaN too.
        if (std::isnan(want[i])) {
            EXPECT_TRUE(std::isnan(got[i])) << "column " << i + 1 << " is " << got[i];
        } else {
            EXPECT_EQ(got[i], want[i]) << "column " << i + 1;
        }
    }
}

// Seven distinct values, so each column left alone by a read can be told apart from every other
// one.
const StatusValues Preset = {1, 2, 3, 4, 5, 6, 7};

// ---------------------------------------------------------------------------
// SplitCsvLine

TEST(SplitCsvLine, FieldsBetweenCommas) {
    using F = std::vector<std::string>;
    // The rules these cases fix: an empty line gives no fields. A last comma opens no field
    // ("a,b," gives two), but inner empty fields count, and a lone "," gives one empty field.
    // Spaces are kept and quotes mean nothing, so "\"x,y\"" splits at its inner comma.
    const struct {
        std::string line;
        F fields;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b"}},
        {",a", {"", "a"}},
        {",", {""}},
        {"a,,", {"a", ""}},
        {" a , b", {" a ", " b"}},
        {"\"x,y\"", {"\"x", "y\""}},
    };
    // Brackets around the line make leading and trailing spaces visible in a failure message.
    for (const auto& c : cases) EXPECT_EQ(SplitCsvLine(c.line), c.fields) << "line [" << c.line << "]";
    // The raw code page 932 headers split into exactly 15 and 7 fields, the column counts of their
    // records.
    EXPECT_EQ(SplitCsvLine(CollHeaderBytes).size(), 15u);
    EXPECT_EQ(SplitCsvLine(StatusHeaderBytes).size(), 7u);
}

// ---------------------------------------------------------------------------
// Reading

// What reading says on stderr: each line after the file's path and ": ".
using Said = std::vector<std::string>;

// One file to read onto a Preset record. want is the whole record afterwards, not only the columns
// the file sets. said lists the expected stderr lines and is empty when the read must stay silent.
struct StatusCase {
    const char* name;
    std::string file;
    StatusValues want;  // starting from Preset
    Said said = {};
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

// Runs read with stderr captured: exactly the lines said, each about path.
template <class Read>
void ExpectSaid(const std::string& path, Read read, const Said& said) {
    ::testing::internal::CaptureStderr();
    // Only what this call writes to stderr is captured. Each expected line gets the path, ": " and
    // a newline, so an empty Said demands silence.
    read();
    const std::string got = ::testing::internal::GetCapturedStderr();
    std::string want;
    for (const std::string& line : said) want += path + ": " + line + "\n";
    // Whole-string equality: the order, count and wording of the lines all matter, and a repeated
    // line fails.
    EXPECT_EQ(got, want);
}

// Each StatusCase below becomes its own test through INSTANTIATE_TEST_SUITE_P.
class ReadBossStatusTest : public ::testing::TestWithParam<StatusCase> {};

// A fresh ScratchDir per case keeps files and paths from leaking between cases.
TEST_P(ReadBossStatusTest, SetsColumnsTheFileGives) {
    ScratchDir dir;
    BossStatus status = MakeStatus(Preset);
    const std::string path = dir.Write("BossStatus.csv", GetParam().file);
    ExpectSaid(path, [&] { ReadBossStatus(path, status); }, GetParam().said);
    ExpectColumns(Values(status), GetParam().want);
}

// Only the first column is named like the game's header. The reader treats the first line as a
// header whatever it holds, as HeaderOfNumbersIsNeverValues shows.
const std::string H = "HP,a,b,c,d,e,f\r\n";
// Suffix of every whole-file message for the status table; the collision table's messages spell
// out 15 instead.
const std::string KeepAll = "; its 7 columns keep their values";

// Reading rules seen in these cases. An empty field keeps its column silently, while blanks, "-",
// "." or text are named. A numeric prefix is taken ("12abc" gives 12, "0x10" 16, "1.5.5" 1.5).
// Overflow and inf/nan are refused, but underflow reads as 0 or -0. The field-count line comes
// before the per-field lines. A later line overrides only the columns where it has fields. Case
// names double as test names, so they must stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadBossStatusTest,
    ::testing::Values(
        StatusCase{"FullLine", H + "150,10,20,30,15,0.5,20\r\n", {150, 10, 20, 30, 15, 0.5f, 20}},
        StatusCase{"EmptyFieldKeepsItsColumn", H + "10,,5\r\n", {10, 2, 5, 4, 5, 6, 7},
                   {"line 2 has 3 fields, not 7; it leaves ComboAttackPower to CollSize as they were"}},
        StatusCase{"SixFieldsKeepCollSize", H + "10,20,30,40,50,60\r\n", {10, 20, 30, 40, 50, 60, 7},
                   {"line 2 has 6 fields, not 7; it leaves CollSize as it was"}},
        StatusCase{"FieldsBeyondSevenIgnored", H + "10,20,30,40,50,60,70,80,90\r\n",
                   {10, 20, 30, 40, 50, 60, 70},
                   {"line 2 has 9 fields, not 7; the 2 fields after CollSize are ignored"}},
        // A comma at the end opens no field: eight, not nine.
        StatusCase{"OneFieldBeyondSeven", H + "10,20,30,40,50,60,70,80,\r\n", {10, 20, 30, 40, 50, 60, 70},
                   {"line 2 has 8 fields, not 7; the 1 field after CollSize is ignored"}},
        StatusCase{"LaterLineWinsWhereItHasFields", H + "10,20,30,40,50,60,70\r\n,,99,,,,-1\r\n",
                   {10, 20, 99, 40, 50, 60, -1}},
        StatusCase{"HeaderOfNumbersIsNeverValues", "9,9,9,9,9,9,9\r\n", Preset,
                   {"holds no values line after its header" + KeepAll}},
        StatusCase{"HeaderOfNumbersThenValues", "9,9,9,9,9,9,9\r\n8\r\n", {8, 2, 3, 4, 5, 6, 7},
                   {"line 2 has 1 field, not 7; it leaves LightAttackPower to CollSize as they were"}},
        StatusCase{"EmptyFile", "", Preset, {"is empty" + KeepAll}},
        StatusCase{"HeaderOnly", H, Preset, {"holds no values line after its header" + KeepAll}},
        StatusCase{"HeaderAndEmptyLines", H + "\r\n\r\n", Preset, {"holds no values line after its header" + KeepAll}},
        StatusCase{"LfLinesNoFinalLineEnd", "HP\n10,20", {10, 20, 3, 4, 5, 6, 7},
                   {"line 2 has 2 fields, not 7; it leaves HeavyAttackPower to CollSize as they were"}},
        StatusCase{"EmptyLinesBetween", H + "\r\n\r\n10\r\n\r\n", {10, 2, 3, 4, 5, 6, 7},
                   {"line 4 has 1 field, not 7; it leaves LightAttackPower to CollSize as they were"}},
        StatusCase{"LeadingWhiteSpaceAndNumericPrefix", H + " 7,12abc,\t8,+5,-.5e1,0x10,1.5.5\r\n",
                   {7, 12, 8, 5, -5, 16, 1.5f}},
        StatusCase{"NotANumberLeavesColumn", H + "abc,   ,-,.,e5,x1,1\r\n", {1, 2, 3, 4, 5, 6, 1},
                   {"line 2, Hp: \"abc\" is not a finite number; Hp stays 1",
                    "line 2, LightAttackPower: \"   \" is not a finite number; LightAttackPower stays 2",
                    "line 2, HeavyAttackPower: \"-\" is not a finite number; HeavyAttackPower stays 3",
                    "line 2, ComboAttackPower: \".\" is not a finite number; ComboAttackPower stays 4",
                    "line 2, JumpAttackPower: \"e5\" is not a finite number; JumpAttackPower stays 5",
                    "line 2, MoveSpeed: \"x1\" is not a finite number; MoveSpeed stays 6"}},
        StatusCase{"TooLargeLeavesColumn", H + "1e999,-1e999,3.5e38,1e39\r\n", {1, 2, 3, 4, 5, 6, 7},
                   {"line 2 has 4 fields, not 7; it leaves JumpAttackPower to CollSize as they were",
                    "line 2, Hp: \"1e999\" is not a finite number; Hp stays 1",
                    "line 2, LightAttackPower: \"-1e999\" is not a finite number; LightAttackPower stays 2",
                    "line 2, HeavyAttackPower: \"3.5e38\" is not a finite number; HeavyAttackPower stays 3",
                    "line 2, ComboAttackPower: \"1e39\" is not a finite number; ComboAttackPower stays 4"}},
        StatusCase{"TooSmallBecomesZero", H + "1e-50,-1e-50\r\n", {0, -0.0f, 3, 4, 5, 6, 7},
                   {"line 2 has 2 fields, not 7; it leaves HeavyAttackPower to CollSize as they were"}},
        StatusCase{"InfinityAndNotANumberLeaveColumn", H + "nan,inf,-INF,NAN(1),infinity,-nan,8\r\n",
                   {1, 2, 3, 4, 5, 6, 8},
                   {"line 2, Hp: \"nan\" is not a finite number; Hp stays 1",
                    "line 2, LightAttackPower: \"inf\" is not a finite number; LightAttackPower stays 2",
                    "line 2, HeavyAttackPower: \"-INF\" is not a finite number; HeavyAttackPower stays 3",
                    "line 2, ComboAttackPower: \"NAN(1)\" is not a finite number; ComboAttackPower stays 4",
                    "line 2, JumpAttackPower: \"infinity\" is not a finite number; JumpAttackPower stays 5",
                    "line 2, MoveSpeed: \"-nan\" is not a finite number; MoveSpeed stays 6"}},
        StatusCase{"GarbageDoesNotStopTheRest", H + "abc,20\r\n1e999,,30\r\n", {1, 20, 30, 4, 5, 6, 7},
                   {"line 2 has 2 fields, not 7; it leaves HeavyAttackPower to CollSize as they were",
                    "line 2, Hp: \"abc\" is not a finite number; Hp stays 1",
                    "line 3 has 3 fields, not 7; it leaves ComboAttackPower to CollSize as they were",
                    "line 3, Hp: \"1e999\" is not a finite number; Hp stays 1"}},
        StatusCase{"ShiftJisValuesAreNotNumbers", H + "\x82\x50\x82\x4F,5\r\n", {1, 5, 3, 4, 5, 6, 7},
                   {"line 2 has 2 fields, not 7; it leaves HeavyAttackPower to CollSize as they were",
                    "line 2, Hp: \"\\x82P\\x82O\" is not a finite number; Hp stays 1"}},
        // A mistyped value keeps its column, and the user learns which.
        StatusCase{"MistypedValueIsNamed", H + "150,ten,20,,0.5\r\n", {150, 2, 20, 4, 0.5f, 6, 7},
                   {"line 2 has 5 fields, not 7; it leaves MoveSpeed to CollSize as they were",
                    "line 2, LightAttackPower: \"ten\" is not a finite number; LightAttackPower stays 2"}},
        // Control bytes are shown escaped, and a long field is cut.
        StatusCase{"GarbledFieldIsShownSafely", H + "\x1B[2J" + std::string(100, 'z') + "\r\n", Preset,
                   {"line 2 has 1 field, not 7; it leaves LightAttackPower to CollSize as they were",
                    "line 2, Hp: \"\\x1B[2J" + std::string(36, 'z') + "...\" is not a finite number; Hp stays 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Like the shipped file, the values line ends in a comma; it still counts as exactly 15 fields, so
// nothing is said.
TEST(ReadBossColl, FifteenFieldsWithTrailingCommaReadInFull) {
    ScratchDir dir;
    BossColl coll;
    const std::string path =
        dir.Write("BossColl.csv", CollHeaderBytes + "\r\n1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,\r\n");
    ExpectSaid(path, [&] { ReadBossColl(path, coll); }, {});
    // Spot checks cover each group's first and last component, so a shifted column order would
    // show.
    EXPECT_EQ(coll.bodySize, 1);
    EXPECT_EQ(coll.fist.tip.x, 2);
    EXPECT_EQ(coll.fist.tip.z, 4);
    EXPECT_EQ(coll.fist.root.x, 5);
    EXPECT_EQ(coll.fist.root.z, 7);
    EXPECT_EQ(coll.fistSize, 8);
    EXPECT_EQ(coll.claw.tip.x, 9);
    EXPECT_EQ(coll.claw.root.z, 14);
    EXPECT_EQ(coll.clawSize, 15);
}

// Collision messages use display names with spaces ("Claw Size", "Fist TopX"), unlike the status
// table's field names. A single field leaves the range from the second column to the last.
TEST(ReadBossColl, FieldsTheLineLacksOrHasTooManyAreNamed) {
    const struct {
        std::string values;
        Said said;
    } cases[] = {
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,", {"line 2 has 14 fields, not 15; it leaves Claw Size as it was"}},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16",
         {"line 2 has 16 fields, not 15; the 1 field after Claw Size is ignored"}},
        {"1", {"line 2 has 1 field, not 15; it leaves Fist TopX to Claw Size as they were"}},
    };
    // A new directory and record per case keep one case's file from being read by the next.
    for (const auto& c : cases) {
        ScratchDir dir;
        BossColl coll;
        const std::string path = dir.Write("BossColl.csv", CollHeaderBytes + "\r\n" + c.values + "\r\n");
        ExpectSaid(path, [&] { ReadBossColl(path, coll); }, c.said);
    }
}

// Empty fields keep their columns silently; only x, - and ? are named, each by its column's
// display name and preset value.
TEST(ReadBossColl, FieldThatIsNoNumberIsNamedByItsColumn) {
    ScratchDir dir;
    BossColl coll = MakeColl({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    const std::string path = dir.Write("BossColl.csv", CollHeaderBytes + "\r\n,x,,,,,,,,,,,-,,?\r\n");
    ExpectSaid(path, [&] { ReadBossColl(path, coll); },
               {"line 2, Fist TopX: \"x\" is not a finite number; Fist TopX stays 2",
                "line 2, Claw UnderY: \"-\" is not a finite number; Claw UnderY stays 13",
                "line 2, Claw Size: \"?\" is not a finite number; Claw Size stays 15"});
    // No field was taken, so the record must come out exactly as preset.
    ExpectColumns(Values(coll), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
}

// An unreadable file changes nothing in the record and says so once, with the column count.
TEST(ReadBossTables, MissingFileLeavesRecordUnchangedAndIsNamed) {
    ScratchDir dir;
    BossStatus status = MakeStatus(Preset);
    const std::string statusPath = dir.File("BossStatus.csv");
    ExpectSaid(statusPath, [&] { ReadBossStatus(statusPath, status); }, {"cannot be read" + KeepAll});
    ExpectColumns(Values(status), Preset);

    const CollValues collPreset = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    BossColl coll = MakeColl(collPreset);
    // A missing parent folder fails the same way as a missing file.
    const std::string collPath = dir.File("missing/BossColl.csv");
    ExpectSaid(collPath, [&] { ReadBossColl(collPath, coll); }, {"cannot be read; its 15 columns keep their values"});
    // Opening a directory as a table counts as unreadable too; it is a new path, so it is named
    // again.
    const std::string folder = dir.Path().string();   // a folder is no table either
    ExpectSaid(folder, [&] { ReadBossColl(folder, coll); }, {"cannot be read; its 15 columns keep their values"});
    ExpectColumns(Values(coll), collPreset);
}

// The boss reads the tables at load, on every reset and on each entry to the
// edit mode: each fault is still named once in a run, though the records
// read hold other values; the test reset starts a new run.
TEST(ReadBossTables, EachFaultIsNamedOncePerRun) {
    // The file gives one short line with one bad field, so each read meets the same two problems.
    ScratchDir dir;
    const std::string path = dir.Write("BossStatus.csv", H + "150,ten,20,30\r\n");
    BossStatus boss = MakeStatus(Preset), edited = MakeStatus({9, 9, 9, 9, 9, 9, 9});
    const Said said = {"line 2 has 4 fields, not 7; it leaves JumpAttackPower to CollSize as they were",
                       "line 2, LightAttackPower: \"ten\" is not a finite number; LightAttackPower stays 2"};
    // Three reads onto two records with different presets still produce each message only once.
    ExpectSaid(path, [&] {
        ReadBossStatus(path, boss);
        ReadBossStatus(path, edited);
        ReadBossStatus(path, boss);
    }, said);
    const std::string missing = dir.File("BossColl.csv");
    BossColl coll;
    // The same holds for an unreadable file: read twice, named once.
    ExpectSaid(missing, [&] {
        ReadBossColl(missing, coll);
        ReadBossColl(missing, coll);
    }, {"cannot be read; its 15 columns keep their values"});
    // Without this reset the last read would say nothing, since both messages were already named
    // earlier in the run.
    ResetGameGlobals();
    ExpectSaid(path, [&] { ReadBossStatus(path, boss); }, said);
}

// ---------------------------------------------------------------------------
// Writing

TEST(WriteBossTables, ExactBytes) {
    // The asserted lengths catch a header constant that was edited or mistyped.
    ScratchDir dir;
    EXPECT_EQ(StatusHeaderBytes.size(), 76u);
    EXPECT_EQ(CollHeaderBytes.size(), 157u);

    // A saved table is the header, CR LF, the values joined by commas, then CR LF.
    WriteBossStatus(dir.File("BossStatus.csv"), MakeStatus({150, 10, 20, 30, 15, 0.5f, 20}));
    EXPECT_EQ(ReadBytes(dir.File("BossStatus.csv")),
              StatusHeaderBytes + "\r\n150,10,20,30,15,0.5,20\r\n");

    // Numbers are written like printf's %g, six significant digits: 1e6 gives "1e+06", 123456789
    // gives "1.23457e+08", 0.123456789 gives "0.123457".
    WriteBossColl(dir.File("BossColl.csv"),
                  MakeColl({20, 0, 0, 30, 0, 0, 0, 8, -1.25f, 1e6f, 1e-5f, 123456789.0f, 0.123456789f,
                            -0.0001f, 100000}));
    // The values line has no trailing comma, though the collision header ends in one.
    EXPECT_EQ(ReadBytes(dir.File("BossColl.csv")),
              CollHeaderBytes + "\r\n20,0,0,30,0,0,0,8,-1.25,1e+06,1e-05,1.23457e+08,0.123457,-0.0001,100000\r\n");
}

// Writing rounds to six significant digits: 99999.94 comes back as 99999.9 and 3.14159265 as
// 3.14159.
TEST(WriteBossTables, RoundTripKeepsSixSignificantDigits) {
    ScratchDir dir;
    const StatusValues status = {150, 0.123456789f, -7.5f, 1e6f, 1e-5f, 3.14159265f, 99999.94f};
    WriteBossStatus(dir.File("BossStatus.csv"), MakeStatus(status));
    BossStatus statusBack = MakeStatus(Preset);
    ReadBossStatus(dir.File("BossStatus.csv"), statusBack);
    ExpectColumns(Values(statusBack), {150, 0.123457f, -7.5f, 1000000.0f, 0.00001f, 3.14159f, 99999.9f});

    CollValues coll;
    // Values -4, -2.5 up to 17 in steps of 1.5 all fit in six digits, so they must come back
    // exactly.
    for (size_t i = 0; i < coll.size(); ++i) coll[i] = 1.5f * static_cast<float>(i) - 4.0f;
    WriteBossColl(dir.File("BossColl.csv"), MakeColl(coll));
    BossColl collBack;
    ReadBossColl(dir.File("BossColl.csv"), collBack);
    ExpectColumns(Values(collBack), coll);
}

// The old file is longer than the new content and is not a table, so leftover bytes or a merge
// would show.
TEST(WriteBossTables, ReplacesTheWholeOldFileAndLeavesNoTemporary) {
    ScratchDir dir;
    const std::string path = dir.Write("BossStatus.csv", std::string(500, 'x') + "\r\n1,2,3\r\nmore\r\n");
    WriteBossStatus(path, MakeStatus(Preset));
    EXPECT_EQ(ReadBytes(path), StatusHeaderBytes + "\r\n1,2,3,4,5,6,7\r\n");
    // One entry, the table itself, means no temporary file was left beside it.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 1);
}

// The missing folder is not created, and the failed save does not stop the next save.
TEST(WriteBossTables, MissingFolderWritesNothingAndTheNextTableIsStillSaved) {
    ScratchDir dir;
    WriteBossStatus(dir.File("csv/BossStatus.csv"), MakeStatus(Preset));
    EXPECT_FALSE(fs::exists(dir.File("csv")));
    WriteBossColl(dir.File("BossColl.csv"), BossColl{});
    // Only the header is compared, since BossColl{} values depend on the record's defaults.
    EXPECT_EQ(ReadBytes(dir.File("BossColl.csv")).substr(0, 157), CollHeaderBytes);
}

// A folder at the table's path is neither replaced nor emptied, and no temporary is left beside
// it.
TEST(WriteBossTables, TargetThatIsAFolderIsLeftAlone) {
    ScratchDir dir;
    fs::create_directory(dir.File("BossStatus.csv"));
    dir.Write("BossStatus.csv/keep", "kept");
    WriteBossStatus(dir.File("BossStatus.csv"), MakeStatus(Preset));
    EXPECT_TRUE(fs::is_directory(dir.File("BossStatus.csv")));
    EXPECT_EQ(ReadBytes(dir.File("BossStatus.csv/keep")), "kept");
    EXPECT_FALSE(fs::exists(dir.File("BossStatus.csv.tmp")));
}

// A save that fails part-way (the disk takes only some of the bytes) must
// leave the old table exactly as it was.
TEST(WriteBossTables, FailedSaveKeepsTheOldTableWhole) {
    // The old table is longer than 64 bytes, and the new header alone is 157, so any save hits the
    // limit.
    ScratchDir dir;
    const std::string old = CollHeaderBytes + "\r\n1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\r\n";
    const std::string path = dir.Write("BossColl.csv", old);

    // The file system accepts only 64 bytes per file: the write stops short.
    rlimit saved{};
    // The current limits are kept so they can be restored right after the save.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 64;
    // No SIGXFSZ handler of the test's own: the save must survive the
    // signal that the limit raises, as the game would.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Without a handler of its own, SIGXFSZ's default action would end the process here, unless
    // the save guards against it.
    WriteBossColl(path, BossColl{});
    // Restored at once, so that no later write in the process is cut at 64 bytes.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(ReadBytes(path), old);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 1) << "the unfinished temporary file is removed";
}

// The temporary file has a name of its own: a user's file or folder that
// happens to bear the table's name plus a suffix is never touched, and the
// save still goes through.
TEST(WriteBossTables, UsersOwnFilesBesideTheTableAreLeftAlone) {
    // The .tmp file and .new folder share the table's name plus a common suffix; the save must use
    // another name and still succeed.
    ScratchDir dir;
    const std::string path = dir.Write("BossColl.csv", "old\r\n");
    dir.Write("BossColl.csv.tmp", "mine");
    fs::create_directory(dir.File("BossColl.csv.new"));
    WriteBossColl(path, BossColl{});
    EXPECT_EQ(ReadBytes(path).substr(0, 157), CollHeaderBytes);
    EXPECT_EQ(ReadBytes(dir.File("BossColl.csv.tmp")), "mine");
    EXPECT_TRUE(fs::is_directory(dir.File("BossColl.csv.new")));
}

// Makes a folder refuse new entries while its files stay writable: by its
// permissions for an ordinary user, by the immutable flag for the superuser,
// whom permissions do not bind. False where neither can be had.
class FolderTakingNoNewFiles {
public:
    // As an ordinary user, the folder loses owner write, so nothing can be created in or renamed
    // into it. The superuser ignores that, so the immutable flag is tried instead, and active_
    // records whether it took.
    explicit FolderTakingNoNewFiles(const fs::path& folder) : folder_(folder) {
        if (geteuid() != 0) {
            fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
            active_ = true;
        } else {
            active_ = SetImmutable(true);
        }
    }
    // Undoes the lock only if it took, so ScratchDir can remove the folder later. The
    // ordinary-user branch sets owner_all rather than the folder's earlier mode.
    ~FolderTakingNoNewFiles() {
        if (!active_) return;
        if (geteuid() != 0)
            fs::permissions(folder_, fs::perms::owner_all);
        else
            SetImmutable(false);
    }
    bool Active() const { return active_; }

private:
    // Reads the inode flags, sets or clears only the immutable bit, and writes them back. It
    // returns false if open or either ioctl fails, as on a file system without such flags, and
    // closes the descriptor in every case.
    bool SetImmutable(bool on) {
        const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return ok;
    }
    fs::path folder_;
    bool active_ = false;
};

// A folder that takes no new file still lets an existing, writable table be
// saved, in place; a table that did not exist stays unwritten.
TEST(WriteBossTables, FolderTakingNoNewFileSavesInPlace) {
    ScratchDir dir;
    const std::string status = dir.Write("BossStatus.csv", std::string(300, 'x') + "\r\n");
    {
        // Scoped inside the braces, so the folder is unlocked before the checks and before
        // cleanup, even when the test is skipped.
        FolderTakingNoNewFiles locked(dir.Path());
        if (!locked.Active()) GTEST_SKIP() << "this file system cannot lock a folder";
        // No temporary can be created here, so the existing table must be rewritten in place.
        WriteBossStatus(status, MakeStatus(Preset));
        // Creating BossColl.csv needs a new entry, which the folder refuses.
        WriteBossColl(dir.File("BossColl.csv"), BossColl{});
    }
    EXPECT_EQ(ReadBytes(status), StatusHeaderBytes + "\r\n1,2,3,4,5,6,7\r\n");
    EXPECT_FALSE(fs::exists(dir.File("BossColl.csv")));
}

// A table that is itself read only is never written.
TEST(WriteBossTables, ReadOnlyTableIsKept) {
    // As superuser the read-only permission would not stop the write, so the check would prove
    // nothing.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    ScratchDir dir;
    const std::string coll = dir.Write("BossColl.csv", "old coll\r\n");
    // Owner read only: the save must leave the old content byte for byte.
    fs::permissions(coll, fs::perms::owner_read);
    WriteBossColl(coll, BossColl{});
    EXPECT_EQ(ReadBytes(coll), "old coll\r\n");
}

TEST(WriteBossTables, KeepsTheOldFilesPermissions) {
    ScratchDir dir;
    const std::string path = dir.Write("BossStatus.csv", "old\r\n");
    // Owner read and write plus group read, a mode no save would pick by default, so a copied mode
    // shows.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    WriteBossStatus(path, MakeStatus(Preset));
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The save writes the linked file and keeps the link, rather than replacing the link with a
// regular file.
TEST(WriteBossTables, SavingThroughALinkReplacesTheLinkedFile) {
    ScratchDir dir;
    const std::string real = dir.Write("real.csv", "old\r\n");
    // The link's target is the absolute path returned by Write.
    fs::create_symlink(real, dir.File("BossStatus.csv"));
    WriteBossStatus(dir.File("BossStatus.csv"), MakeStatus(Preset));
    EXPECT_TRUE(fs::is_symlink(dir.File("BossStatus.csv")));
    EXPECT_EQ(ReadBytes(real), StatusHeaderBytes + "\r\n1,2,3,4,5,6,7\r\n");
}

// ---------------------------------------------------------------------------
// The tables shipped in data/csv (copied beside the tests by the build) are in
// the game's exact format: writing their values again gives the same bytes.

TEST(ShippedTables, AreInTheGamesOwnFormat) {
    // Reading onto Preset shows every column in the shipped status table was set.
    ScratchDir dir;
    BossStatus status = MakeStatus(Preset);
    ReadBossStatus("data/csv/BossStatus.csv", status);
    ExpectColumns(Values(status), {150, 10, 20, 30, 15, 0.5f, 20});
    WriteBossStatus(dir.File("BossStatus.csv"), status);
    // Byte equality means the shipped file has the exact header, line ends and six-digit number
    // form that writing produces.
    EXPECT_EQ(ReadBytes(dir.File("BossStatus.csv")), ReadBytes("data/csv/BossStatus.csv"));

    // BossColl.csv is generated from the boss's hands by the content tool
    // (tests/content checks its values); here only its format counts.
    BossColl coll;
    ReadBossColl("data/csv/BossColl.csv", coll);
    // Positive sizes only; the collision values themselves are not checked here.
    EXPECT_GT(coll.fistSize, 0.0f);
    EXPECT_GT(coll.clawSize, 0.0f);
    WriteBossColl(dir.File("BossColl.csv"), coll);
    EXPECT_EQ(ReadBytes(dir.File("BossColl.csv")), ReadBytes("data/csv/BossColl.csv"));
}

}  // namespace
