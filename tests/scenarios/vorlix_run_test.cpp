// vorlix-run: reading scripts (and refusing malformed ones before anything
// runs), the command line, the state line, and runs that end where the script
// ends them and repeat exactly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "frame_state.h"
#include "input_script_file.h"
#include "isolated_run.h"
#include "kit.h"
#include "null/kit_null.h"

namespace {

// Splits on '\n' with getline, so a final line without a newline is still kept, a trailing newline
// adds no empty entry, and empty text gives no lines; the run tests count printed state lines with
// it.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A failed read only records a non-fatal failure showing the error line and message, and whatever
// script was read is still returned, so the calling test goes on running.
InputScript Script(const std::string& text) {
    std::istringstream in(text);
    ScriptReadResult read = ReadInputScript(in);
    EXPECT_TRUE(read.Ok()) << read.errorLine << ": " << read.error;
    return read.script;
}

// The unnamed ofstream is destroyed at the end of the statement, which flushes and closes the file
// before the path is handed to the program; a failed open is not checked here.
std::string WriteFile(const RunFolder& folder, const std::string& name, const std::string& text) {
    std::string path = (folder.Path() / name).string();
    std::ofstream(path) << text;
    return path;
}

// The vorlix-run program itself, in a child process and a scratch folder.
ChildRun RunProgram(const std::vector<std::string>& args) {
    // The folder is the child's scratch working directory and is removed when this function
    // returns, after the child has finished.
    RunFolder folder;
    return RunInChildProcess(folder.Path(), [&] {
        // argv[0] is the program's own path, then each argument, then the null end marker execv
        // needs; the const_casts only satisfy execv's char* parameters, and the strings in args
        // outlive the call.
        std::vector<char*> argv{const_cast<char*>(VORLIX_RUN_PATH)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(VORLIX_RUN_PATH, argv.data());
        // Reached only if execv failed, since a successful execv never returns to the lambda.
        return 127;
    });
}

// ---- Scripts --------------------------------------------------------------------

// Every malformed line is refused with its line number before anything runs:
// exit code 2, the message on the error stream, nothing printed.
TEST(ScriptFile, MalformedLineIsRefusedWithItsLineNumber) {
    // message need only appear somewhere in the error text, not match it whole.
    struct Case {
        const char* line;
        const char* message;   // part of the message
    };
    const Case cases[] = {
        {"4 jump", "unknown event 'jump'"},
        {"4 keys W down", "unknown event 'keys'"},
        {"4", "a frame without an event"},
        {"x key W down", "the frame 'x' is not a non-negative integer"},
        {"-1 key W down", "the frame '-1'"},
        {"1.5 key W down", "the frame '1.5'"},
        {"+3 key W down", "the frame '+3'"},
        {"99999999999 key W down", "the frame '99999999999'"},
        {"4 key", "key needs a key name and down or up"},
        {"4 key W", "key needs a key name and down or up"},
        {"4 key Q down", "unknown key 'Q'"},
        {"4 key 256 down", "unknown key '256'"},
        {"4 key -1 down", "unknown key '-1'"},
        {"4 key W pressed", "'pressed' is neither down nor up"},
        {"4 key W down now", "unexpected 'now' after the event"},
        {"4 button middle down", "unknown button 'middle'"},
        {"4 button left", "button needs left or right and down or up"},
        {"4 button left held", "'held' is neither down nor up"},
        {"4 mouse 10", "mouse needs X and Y"},
        {"4 mouse ten 20", "mouse X and Y must be integers"},
        {"4 mouse 10 20.5", "mouse X and Y must be integers"},
        {"4 mouse 10 20 30", "unexpected '30' after the event"},
        {"4 close now", "unexpected 'now' after the event"},
        {"4 panel", "panel needs the item's path"},
        {"4 slider Edit Mode/Status/Hp", "the slider value 'Mode/Status/Hp' is not a number"},
        {"4 slider 120", "slider needs the slider's path and a value"},
        {"4 slider Edit Mode/Status/Hp high", "the slider value 'high' is not a number"},
        {"4 slider Edit Mode/Status/Hp 1,5", "the slider value '1,5' is not a number"},
        {"4 slider Edit Mode/Status/Hp nan", "the slider value 'nan' is not a number"},
        {"4 slider Edit Mode/Status/Hp inf", "the slider value 'inf' is not a number"},
    };
    // One folder serves every case; each case overwrites bad.script.
    RunFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Comments, blank lines and good events before it still count as lines.
        std::string path = WriteFile(folder, "bad.script",
                                     "# a comment\n\n0 key Enter down   # a trailing comment\n" + std::string(c.line) +
                                         "\n9 close\n");
        std::ostringstream out, err;
        EXPECT_EQ(RunCommand({path}, out, err), 2);
        EXPECT_EQ(out.str(), "");
        // rfind with start 0 only tests for a prefix, so the message must begin "path:4: ".
        EXPECT_EQ(err.str().rfind(path + ":4: ", 0), 0u) << err.str();
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}

TEST(ScriptFile, KeyNamesAndCodes) {
    // Names match without regard to case ("enter", "LSHIFT"), a decimal number is taken as the
    // code itself ("0", "255"), and anything unknown gives -1: an unlisted name, empty text or a
    // hex number.
    const std::pair<const char*, int> keys[] = {
        {"W", KEY_W},           {"A", KEY_A},        {"S", KEY_S},          {"D", KEY_D},
        {"K", KEY_K},           {"Y", KEY_Y},        {"Space", KEY_SPACE},  {"LShift", KEY_LSHIFT},
        {"Enter", KEY_RETURN},  {"Escape", KEY_ESCAPE}, {"Up", KEY_UP},     {"Down", KEY_DOWN},
        {"F1", KEY_F1},         {"Backspace", KEY_BACK}, {"enter", KEY_RETURN}, {"LSHIFT", KEY_LSHIFT},
        {"0", 0},               {"255", 255},        {"14", KEY_BACK},      {"Return", -1},
        {"", -1},               {"0x10", -1},
    };
    for (const auto& [name, code] : keys) EXPECT_EQ(FindScriptKey(name), code) << name;
}

// The events reach the kit's input state at their frame, in file order, and
// stay until changed.
TEST(ScriptFile, EventsApplyAtTheirFrameInFileOrder) {
    InputScript script = Script(
        "0 key w down\n"
        "0 key 57 down\n"
        "0 key 57 up\n"           // the later line of a frame wins
        "0 button left down\n"
        "0 button RIGHT down\n"
        "0 mouse -5 700\n"
        "2 key W up\n"            // frames need not be in order
        "1 button left up\n"
        "\r\n"                    // a line ending CR LF is a blank line
        "1 mouse 3 4\r\n");
    // Frame 0's lines apply in file order, so the key 57 pressed and then released in the same
    // frame ends up released, "w" in lower case reaches KEY_W, and "RIGHT" in capitals is
    // accepted.
    script.Apply(0);
    EXPECT_EQ(IsKeyDown(KEY_W), 1);
    EXPECT_EQ(IsKeyDown(KEY_SPACE), 0);
    EXPECT_EQ(ReadMouseButtons(), MOUSE_INPUT_LEFT | MOUSE_INPUT_RIGHT);
    int x = 0, y = 0;
    ReadMousePosition(&x, &y);
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, 700);
    // Frame 1's lines apply although they follow the frame 2 line in the file; W stays down
    // because frame 2 has not been applied yet, and x of 3 shows the CR LF line was read as a
    // mouse event.
    script.Apply(1);
    EXPECT_EQ(IsKeyDown(KEY_W), 1);
    EXPECT_EQ(ReadMouseButtons(), MOUSE_INPUT_RIGHT);
    ReadMousePosition(&x, &y);
    EXPECT_EQ(x, 3);
    script.Apply(2);
    EXPECT_EQ(IsKeyDown(KEY_W), 0);
    // LastFrame is the highest frame in the script, here 2, whatever the file order.
    EXPECT_EQ(script.LastFrame(), 2);
    // The kit's input state is shared by every test in this process, so W and the buttons are put
    // back up for the tests after this one.
    KitNull_SetKey(KEY_W, false);
    KitNull_SetMouseButtons(0);
}

// ---- Command line ---------------------------------------------------------------

TEST(CommandLine, ReadsOptionsInAnyOrder) {
    // The script path may sit between options; 4294967295 is the largest 32-bit unsigned value and
    // is accepted, and --frames 0 is allowed.
    CommandLine line = ReadCommandLine({"--every", "5", "a.script", "--seed", "4294967295", "--frames", "0"});
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.scriptPath, "a.script");
    EXPECT_EQ(line.options.every, 5);
    EXPECT_EQ(line.options.seed, 4294967295u);
    EXPECT_EQ(line.options.frames, 0);
    EXPECT_FALSE(line.options.resources);
    EXPECT_TRUE(ReadCommandLine({"--resources", "a.script"}).options.resources);
    // With only a path: frames -1, which leaves the end to the script, a line for every frame, and
    // seed 1.
    CommandLine plain = ReadCommandLine({"a.script"});
    EXPECT_EQ(plain.options.frames, -1);
    EXPECT_EQ(plain.options.every, 1);
    EXPECT_EQ(plain.options.seed, 1u);
}

TEST(CommandLine, RefusesBadArgumentsWithExitCode2) {
    // In order: nothing, no script path, two paths, an option without its value, a negative or
    // non-numeric frame count, --every 0, a seed one past the 32-bit range, a negative seed, an
    // unknown option, a script in a missing folder, and a folder given as the script.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--frames", "10"},
        {"a.script", "b.script"},
        {"a.script", "--frames"},
        {"a.script", "--frames", "-1"},
        {"a.script", "--frames", "ten"},
        {"a.script", "--every", "0"},
        {"a.script", "--seed", "4294967296"},
        {"a.script", "--seed", "-1"},
        {"a.script", "--fast"},
        {"/no/such/folder/a.script"},
        {"/"},
    };
    for (const auto& args : cases) {
        std::ostringstream out, err;
        std::string shown;
        // The arguments joined by spaces only label the trace; the empty case shows as nothing.
        for (const std::string& a : args) shown += a + " ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(RunCommand(args, out, err), 2);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str().rfind("vorlix-run: ", 0), 0u) << err.str();
    }
    // --help alone succeeds and prints the usage text on the output stream, not the error stream.
    std::ostringstream out, err;
    EXPECT_EQ(RunCommand({"--help"}, out, err), 0);
    EXPECT_EQ(out.str(), RunUsage);
}

// ---- State lines ----------------------------------------------------------------

// Every field of the line, by path; values as the constructed game holds
// them before start-up.
TEST(StateLine, HoldsEveryFieldAndReadsBack) {
    // Nested objects flatten to dot-joined paths, so comparing the whole set of paths fails on any
    // field added, removed or renamed.
    std::map<std::string, std::string> fields = ReadStateFields(FormatFrameState(7));
    std::set<std::string> paths;
    for (const auto& [path, value] : fields) paths.insert(path);
    const std::set<std::string> wanted = {
        "frame", "scene", "fade", "fading_in", "fading_out", "menu_choice", "title_step", "blink", "time_scale",
        "hit_stop", "debug", "camera.position", "camera.target", "camera.yaw", "camera.pitch",
        "player.position", "player.rotation_y", "player.state", "player.time", "player.total", "player.speed",
        "player.bar", "player.dead", "player.attacking", "player.combo_step", "player.rolling", "player.invincible",
        "player.blown_off", "player.getting_up", "player.locked_on", "player.run_speed", "player.attack_power",
        "player.window_start", "player.window_end", "player.chain_start", "player.chain_end",
        "player.hit_registered", "player.loop",
        "boss.position", "boss.rotation_y", "boss.state", "boss.time", "boss.total", "boss.speed", "boss.hp",
        "boss.bar", "boss.dead", "boss.light", "boss.heavy", "boss.combo", "boss.down", "boss.react",
        "boss.blown_off", "boss.flash", "boss.accumulator", "boss.react_count", "boss.attack_power",
        "boss.window_start", "boss.window_end", "boss.hit_registered", "boss.loop", "boss.turn_direction",
        "boss.down_counter", "boss.effect", "boss.effect_started",
        "edit.camera.position", "edit.camera.target", "edit.test",
        "edit.status.Hp", "edit.status.LightAttackPower", "edit.status.HeavyAttackPower",
        "edit.status.ComboAttackPower", "edit.status.JumpAttackPower", "edit.status.MoveSpeed",
        "edit.status.CollSize", "edit.coll.Body", "edit.coll.fist.top", "edit.coll.fist.under",
        "edit.coll.fist.size", "edit.coll.claw.top", "edit.coll.claw.under", "edit.coll.claw.size",
    };
    EXPECT_EQ(paths, wanted);
    EXPECT_EQ(fields["frame"], "7");
    // Strings keep their JSON quotes and vectors print as bracketed arrays.
    EXPECT_EQ(fields["scene"], "\"Title\"");
    EXPECT_EQ(fields["title_step"], "\"PressEnter\"");
    EXPECT_EQ(fields["blink"], "255");
    EXPECT_EQ(fields["player.position"], "[-1,-1,-1]");
    // operator[] on a missing path inserts and returns an empty string; the paths were already
    // compared above, so the insert changes nothing checked.
    EXPECT_EQ(fields["boss.viewConeAngle"], "");
    // The edit records as built, before any entry into the edit mode read the tables.
    EXPECT_EQ(fields["edit.status.Hp"], "-1");
    EXPECT_EQ(fields["edit.coll.Body"], "-1");
    EXPECT_EQ(fields["edit.coll.claw.under"], "[-1,-1,-1]");
    EXPECT_EQ(fields["edit.coll.claw.size"], "0");
}

TEST(StateLine, ReadsNothingFromAMalformedLine) {
    // Empty text, an unclosed object, text after the object, an unclosed array, a key without a
    // value, a top-level array and a missing value each give an empty map.
    for (const char* line : {"", "{", "{\"a\":1", "{\"a\":1}x", "{\"a\":[1,2}", "{\"a\"}", "[1]", "{\"a\":}"})
        EXPECT_TRUE(ReadStateFields(line).empty()) << line;
    // "{}" is well formed yet also gives an empty map, so an empty result alone does not mark bad
    // input.
    EXPECT_EQ(ReadStateFields("{}").size(), 0u);
    // Flattening stops at non-objects: the empty array stays the raw text "[]" under "a.b", and
    // the string keeps its quotes.
    EXPECT_EQ(ReadStateFields("{\"a\":{\"b\":[]},\"c\":\"x\"}"),
              (std::map<std::string, std::string>{{"a.b", "[]"}, {"c", "\"x\""}}));
}

// Floats print short and read back to the very same float.
TEST(StateLine, FloatsRoundTrip) {
    // Both zeros, fractions with no exact binary form, values near float's extremes including the
    // smallest denormal, and 16777217.0f, which as a float literal already rounds to 16777216.
    const float values[] = {0.0f, -0.0f, 1.0f, 0.1f, 0.3f, -12.5f, 22.33005f, 1.0f / 3.0f, 1e-8f, 3.4e38f,
                            std::numeric_limits<float>::denorm_min(), 16777217.0f, 1180.0f};
    for (float v : values) {
        std::string text = FormatStateFloat(v);
        // strtof must give back exactly the same float; the sign is checked separately because
        // -0.0f compares equal to 0.0f.
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
        EXPECT_EQ(std::signbit(std::strtof(text.c_str(), nullptr)), std::signbit(v)) << text;
    }
    // The shortest text that reads back: "0.1", not its longer exact expansion, and whole values
    // without a decimal point.
    EXPECT_EQ(FormatStateFloat(0.1f), "0.1");
    EXPECT_EQ(FormatStateFloat(80.0f), "80");
    // Non-finite values are written as quoted strings, since a JSON number has no form for them.
    EXPECT_EQ(FormatStateFloat(std::numeric_limits<float>::quiet_NaN()), "\"nan\"");
    EXPECT_EQ(FormatStateFloat(std::numeric_limits<float>::infinity()), "\"inf\"");
    EXPECT_EQ(FormatStateFloat(-std::numeric_limits<float>::infinity()), "\"-inf\"");
}

// ---- Runs -----------------------------------------------------------------------

const char* const MenuScript =
    "0 key Enter down\n1 key Enter up\n2 key Down down\n3 key Down up\n"
    "4 key Enter down\n5 key Enter up\n70 close\n";

// The run ends where the script or --frames ends it; the last frame printed
// is the last that reached its flip.
TEST(Run, EndsWhereTheScriptEndsIt) {
    // frames -1 means no limit from the command line; printed is the expected number of state
    // lines.
    struct Case {
        const char* script;
        int frames;
        size_t printed;
    };
    // A close at frame 5 prints frames 0 to 4, as its own frame never reaches its flip; Backspace
    // down ends the run the same way; an empty script runs exactly --frames frames; with both set,
    // the earlier end wins: 5 close with 9 frames and 9 close with 5 frames both print 5.
    const Case cases[] = {
        {"5 close\n", -1, 5},
        {"0 close\n", -1, 0},
        {"5 key Backspace down\n", -1, 5},
        {"0 key Backspace down\n", -1, 0},
        {"", 12, 12},
        {"", 0, 0},
        {"5 close\n", 9, 5},
        {"9 close\n", 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " frames " + std::to_string(c.frames));
        RunOptions options;
        options.frames = c.frames;
        ChildRun run = RunScriptIsolated(Script(c.script), options);
        EXPECT_EQ(run.exitStatus, 0);
        std::vector<std::string> lines = Lines(run.output);
        // An ASSERT returns from the whole test body, so a wrong count skips the remaining cases.
        ASSERT_EQ(lines.size(), c.printed);
        // Each line's frame equals its index, so the lines start at 0 with none skipped or
        // repeated.
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(ReadStateFields(lines[i])["frame"], std::to_string(i));
    }
}

// The same script gives the same lines, in this process's runs and in the
// program's own (each program a fresh process with its own memory layout).
TEST(Run, RepeatsExactly) {
    InputScript script = Script(MenuScript);
    ChildRun first = RunScriptIsolated(script, {});
    ChildRun second = RunScriptIsolated(script, {});
    EXPECT_EQ(first.exitStatus, 0);
    // The close at frame 70 leaves frames 0 to 69, seventy lines.
    ASSERT_EQ(Lines(first.output).size(), 70u);
    EXPECT_EQ(first.output, second.output);

    RunFolder folder;
    std::string path = WriteFile(folder, "menu.script", MenuScript);
    // The real program's output must equal the in-process runner's byte for byte, and a second
    // program run must give the same again.
    ChildRun program = RunProgram({path});
    EXPECT_EQ(program.exitStatus, 0);
    EXPECT_EQ(program.output, first.output);
    EXPECT_EQ(RunProgram({path}).output, first.output);
}

// --every K prints frames 0, K, 2K, ... exactly as a full run prints them.
TEST(Run, EveryKthFrame) {
    RunFolder folder;
    std::string path = WriteFile(folder, "menu.script", MenuScript);
    // The full run prints every frame of the script, 0 to 69.
    std::vector<std::string> all = Lines(RunProgram({path}).output);
    // Frames 0 to 59 run; seed 9 differs from the default 1 used for the full run, so the selected
    // lines must be the same under either seed.
    ChildRun run = RunProgram({path, "--every", "7", "--frames", "60", "--seed", "9"});
    EXPECT_EQ(run.exitStatus, 0);
    std::vector<std::string> some = Lines(run.output);
    ASSERT_EQ(some.size(), 9u);   // 0, 7, ..., 56
    // at() bounds-checks the index; the largest, 56, lies inside the 70 full lines.
    for (size_t i = 0; i < some.size(); ++i) EXPECT_EQ(some[i], all.at(i * 7));
}

// --resources ends each line with the memory and the kit's live handles and
// changes nothing before them.
TEST(Run, ResourcesFollowTheStateOfTheSameLine) {
    RunFolder folder;
    std::string path = WriteFile(folder, "menu.script", MenuScript);
    std::vector<std::string> plain = Lines(RunProgram({path, "--frames", "3"}).output);
    ChildRun run = RunProgram({path, "--frames", "3", "--resources"});
    EXPECT_EQ(run.exitStatus, 0);
    std::vector<std::string> lines = Lines(run.output);
    ASSERT_EQ(lines.size(), plain.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        // The resources object comes last, so cutting the line before it and closing the brace
        // must give back the plain line exactly.
        const size_t at = lines[i].find(",\"resources\":{\"rss_kb\":");
        ASSERT_NE(at, std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].substr(0, at) + "}", plain[i]);
        // Both fighters, both stages and their animations are loaded at the title.
        EXPECT_NE(lines[i].find("\"shadow_maps\":1,\"files\":0}}"), std::string::npos) << lines[i].substr(at);
        EXPECT_EQ(lines[i].find("\"models\":0,"), std::string::npos) << lines[i].substr(at);
    }
}

// A refused script runs nothing, also through the program.
TEST(Run, ProgramRefusesAMalformedScript) {
    RunFolder folder;
    std::string path = WriteFile(folder, "bad.script", "0 key Enter down\n1 jump\n");
    ChildRun run = RunProgram({path});
    EXPECT_EQ(run.exitStatus, 2);
    // Nothing is printed, not even frame 0, so the whole script is read before the run starts.
    EXPECT_EQ(run.output, "");
}

}  // namespace
