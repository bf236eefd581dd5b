// The "Edit Mode" panel: Save writes both tables in the game's own format and
// never loses one, the tables' faults are named once however often they are
// read, the sliders sit in their trees, and the panel stays beside the game
// window.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/boss_tables.h"
#include "edit_test_support.h"
#include "editor/edit_mode.h"
#include "fighters/boss.h"
#include "null/kit_null.h"

namespace {

using namespace edit_test;

// Header lines as the game has always written them, in code page 932.
const std::string StatusHeader =
    "HP,\x8E\xE3\x8D\x55\x8C\x82\x97\xCD,\x8B\xAD\x8D\x55\x8C\x82\x97\xCD,"
    "\x83\x52\x83\x93\x83\x7B\x8D\x55\x8C\x82\x97\xCD,\x83\x57\x83\x83\x83\x93\x83\x76\x8D\x55\x8C\x82\x97\xCD,"
    "\x88\xDA\x93\xAE\x91\xAC\x93\x78,\x93\x96\x82\xBD\x82\xE8\x94\xBB\x92\xE8\x82\xCC\x83\x54\x83\x43\x83\x59";

// The values line of a table file, split at its commas.
std::vector<std::string> ValueFields(const std::string& file) {
    const size_t start = file.find("\r\n") + 2;
    return SplitCsvLine(file.substr(start, file.find("\r\n", start) - start));
}

std::string JoinFields(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
    return line;
}

std::string HeaderOf(const std::string& file) { return file.substr(0, file.find("\r\n")); }

class EditPanelTest : public EditModeTest {};

// Typed values reach the edit records, and Save writes both files whole:
// the header bytes, "%g" values, CR LF after each line. Untouched columns
// come back exactly as the file held them.
TEST_F(EditPanelTest, SaveWritesBothTablesByteExact) {
    InputScript script = EnterEditMode();
    script.At(60).PressPanel("Edit Mode/Status");
    script.At(61).TypePanel("Edit Mode/Status/Hp", "123.456789");
    script.At(61).TypePanel("Edit Mode/Status/MoveSpeed", "0.00001");
    script.At(61).TypePanel("Edit Mode/Status/CollSize", "1000000");
    script.At(61).PressPanel("Edit Mode/Collision");
    script.At(61).PressPanel("Edit Mode/Collision/Fist");
    script.At(61).TypePanel("Edit Mode/Collision/Fist/TopX", "-3.5");
    script.At(61).PressPanel("Edit Mode/Collision/Claw");
    script.At(61).TypePanel("Edit Mode/Collision/Claw/UnderZ", "42");
    script.At(61).TypePanel("Edit Mode/Collision/Body", "7");
    script.At(100).PressPanel("Edit Mode/Save");
    script.At(102).PressPanel("Edit Mode/StartTest");
    script.At(103).PressPanel("Edit Mode/FinishTest");
    GameRun run = RunGame(script, 104);
    ASSERT_EQ(run.frames.size(), 104u);

    const BossStatus& typed = run.frames[99].state.editStatus;
    EXPECT_FLOAT_EQ(typed.Hp, 123.456789f);
    EXPECT_FLOAT_EQ(typed.CollSize, 1000000.0f);
    EXPECT_FLOAT_EQ(run.frames[99].state.editColl.claw.root.z, 42.0f);

    std::vector<std::string> status = ValueFields(OriginalStatus());
    ASSERT_EQ(status.size(), 7u);
    status[0] = "123.457";
    status[5] = "1e-05";
    status[6] = "1e+06";
    EXPECT_EQ(ReadBytes(StatusTable), StatusHeader + "\r\n" + JoinFields(status) + "\r\n");

    std::vector<std::string> coll = ValueFields(OriginalColl());
    ASSERT_EQ(coll.size(), 15u);
    coll[0] = "7";
    coll[1] = "-3.5";
    coll[13] = "42";
    EXPECT_EQ(ReadBytes(CollTable), HeaderOf(OriginalColl()) + "\r\n" + JoinFields(coll) + "\r\n");
    EXPECT_EQ(HeaderOf(OriginalColl()).size(), 157u);

    // Save changes neither the boss's records nor the panel's values.
    EXPECT_EQ(run.frames[101].state.boss.status.Hp, run.frames[99].state.boss.status.Hp);
    EXPECT_FLOAT_EQ(run.frames[101].state.editStatus.Hp, 123.456789f);

    // FinishTest has the boss read both saved tables, to six digits.
    const Boss& after = run.frames[103].state.boss;
    EXPECT_FLOAT_EQ(after.status.Hp, 123.457f);
    EXPECT_FLOAT_EQ(after.hp, 123.457f);
    EXPECT_FLOAT_EQ(after.status.MoveSpeed, 0.00001f);
    EXPECT_EQ(after.collision.bodySize, 7.0f);
    EXPECT_EQ(after.collision.fist.tip.x, -3.5f);
    EXPECT_EQ(after.collision.claw.root.z, 42.0f);
}

// Both tables missing at the first entry: the panel keeps the records' first
// values, and Save writes exactly those.
TEST_F(EditPanelTest, FirstEntryWithoutTablesSavesTheFirstValues) {
    fs::remove(StatusTable);
    fs::remove(CollTable);
    InputScript script = EnterEditMode();
    script.At(PanelReady).PressPanel("Edit Mode/Save");
    GameRun run = RunGame(script, PanelReady + 2);

    EXPECT_EQ(run.frames[EditModeFrame].state.editStatus.Hp, -1.0f);
    EXPECT_EQ(ReadBytes(StatusTable), StatusHeader + "\r\n-1,0,0,0,0,0,0\r\n");
    EXPECT_EQ(ValueFields(ReadBytes(CollTable)),
              (std::vector<std::string>{"-1", "-1", "-1", "-1", "-1", "-1", "-1", "0", "-1", "-1", "-1", "-1", "-1",
                                        "-1", "0"}));
}

// The boss reads the tables at load, and the entry reads them twice more
// (the boss's reset and the edit records): a fault is still named once.
TEST_F(EditPanelTest, EachTableFaultIsNamedOnceThoughTheEntryReadsThemAgain) {
    std::ofstream(StatusTable, std::ios::binary) << StatusHeader << "\r\n150,ten,20,30,15,0.5,20\r\n";
    fs::remove(CollTable);
    testing::internal::CaptureStderr();
    RunGame(EnterEditMode(), PanelReady);
    std::istringstream said(testing::internal::GetCapturedStderr());
    std::vector<std::string> tableLines;
    for (std::string line; std::getline(said, line);)
        if (line.rfind("data/csv/", 0) == 0) tableLines.push_back(line);
    ASSERT_EQ(tableLines.size(), 2u) << said.str();
    EXPECT_EQ(tableLines[0].rfind("data/csv/BossStatus.csv: line 2, LightAttackPower: \"ten\" is not a finite number; ",
                                  0),
              0u)
        << tableLines[0];
    EXPECT_EQ(tableLines[1], "data/csv/BossColl.csv: cannot be read; its 15 columns keep their values");
}

// A Save that cannot complete leaves both old tables whole, and the game
// plays on to the end of the run.
TEST_F(EditPanelTest, InterruptedSaveKeepsTheOldTablesAndTheGameRunning) {
    struct Case {
        const char* name;
        bool needsNonRoot;            // permissions do not bind the superuser
        void (*before)();             // at the end of the frame before the Save
        void (*after)();              // at the end of the Save's frame
    };
    static rlimit savedLimit{};
    const Case cases[] = {
        {"missing folder", false, [] { fs::rename("data/csv", "data/csv.away"); },
         [] { fs::rename("data/csv.away", "data/csv"); }},
        {"full disk (a 64-byte file-size limit)", false,
         [] {
             getrlimit(RLIMIT_FSIZE, &savedLimit);
             rlimit small = savedLimit;
             small.rlim_cur = 64;
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [] { setrlimit(RLIMIT_FSIZE, &savedLimit); }},
        {"read-only tables", true,
         [] {
             fs::permissions(StatusTable, fs::perms::owner_read);
             fs::permissions(CollTable, fs::perms::owner_read);
         },
         [] {
             fs::permissions(StatusTable, fs::perms::owner_read | fs::perms::owner_write);
             fs::permissions(CollTable, fs::perms::owner_read | fs::perms::owner_write);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && geteuid() == 0) continue;
        SetUp();
        InputScript script = EnterEditMode();
        script.At(PanelReady).PressPanel("Edit Mode/Status");
        script.At(PanelReady + 1).TypePanel("Edit Mode/Status/Hp", "250");
        script.At(PanelReady + 6).PressPanel("Edit Mode/Save");
        GameRun run = RunGame(script, PanelReady + 20, [&](int frame) {
            if (frame == PanelReady + 5) c.before();
            if (frame == PanelReady + 6) c.after();
        });
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.frames.size(), size_t(PanelReady + 20));
        EXPECT_FLOAT_EQ(run.frames.back().state.editStatus.Hp, 250.0f);
        EXPECT_EQ(ReadBytes(StatusTable), OriginalStatus());
        EXPECT_EQ(ReadBytes(CollTable), OriginalColl());
        EXPECT_EQ(std::distance(fs::directory_iterator("data/csv"), fs::directory_iterator()), 2)
            << "no temporary file is left behind";
    }
}

// The Fist and Claw sliders share their labels and live inside "Collision":
// closed, Collision hides both; open, each writes its own capsule.
TEST_F(EditPanelTest, CapsuleSlidersLiveInTheirOwnTrees) {
    InputScript script = EnterEditMode();
    script.At(60).PressPanel("Edit Mode/Collision");
    script.At(61).PressPanel("Edit Mode/Collision/Fist");
    script.At(62).PressPanel("Edit Mode/Collision/Claw");
    script.At(63).TypePanel("Edit Mode/Collision/Claw/TopY", "9");   // lands in 64
    script.At(70).PressPanel("Edit Mode/Collision");                 // closed again
    script.At(71).TypePanel("Edit Mode/Collision/Fist/TopY", "8");   // not drawn: nothing
    script.At(76).PressPanel("Edit Mode/StartTest");                 // the requests go on
    GameRun run = RunGame(script, 80);

    const BossColl& before = run.frames[62].state.editColl;
    const BossColl& typed = run.frames[69].state.editColl;
    EXPECT_EQ(typed.claw.tip.y, 9.0f);
    EXPECT_EQ(typed.fist.tip.y, before.fist.tip.y);
    EXPECT_EQ(run.frames[79].state.editColl.fist.tip.y, before.fist.tip.y);
    EXPECT_FALSE(run.frames[75].state.testRunning);
    EXPECT_TRUE(run.frames[76].state.testRunning);
}

// The panel sits 1280 pixels right of the game window's corner in every
// frame, so it follows the window; its first size is 500 x 800.
TEST_F(EditPanelTest, PanelStaysBesideTheGameWindow) {
    KitNull_SetWindowOrigin(100, 50);
    std::vector<ImVec2> positions, sizes;
    GameRun run = RunGame(EnterEditMode(), 70, [&](int frame) {
        if (frame == 64) KitNull_SetWindowOrigin(300, 10);
        ImGuiWindow* panel = ImGui::FindWindowByName("Edit Mode");
        positions.push_back(panel ? panel->Pos : ImVec2(-1, -1));
        sizes.push_back(panel ? panel->Size : ImVec2(-1, -1));
    });
    KitNull_SetWindowOrigin(0, 0);
    ASSERT_EQ(positions.size(), 70u);
    EXPECT_EQ(positions[EditModeFrame].x, 1380.0f);
    EXPECT_EQ(positions[EditModeFrame].y, 50.0f);
    EXPECT_EQ(sizes[EditModeFrame].x, 500.0f);
    EXPECT_EQ(sizes[EditModeFrame].y, 800.0f);
    EXPECT_EQ(positions[65].x, 1580.0f);
    EXPECT_EQ(positions[65].y, 10.0f);
}

}  // namespace
