// scenario_run.cpp - the scripted run of the game and the vorlix-run command.
#include "scenario_run.h"

#include <charconv>
#include <climits>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "app/win_main.h"
#include "frame_state.h"
#include "input_script_file.h"
#include "kit_file.h"     // MakePrintableText
#include "kit_system.h"

// Printed alone for --help, and after the message when a command line is refused.
const char* const RunUsage = "usage: vorlix-run SCRIPT [--frames N] [--every K] [--seed S] [--resources]\n";

// A refused command line or script: nothing has run.
static constexpr int RefusedExitCode = 2;

// The resident size in kB (VmRSS of /proc/self/status), -1 where there is none.
static long ResidentKilobytes() {
    // Where this file does not exist, the stream fails, the loop never runs and the result is -1.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// The state line with a "resources" object before its closing brace: what a
// long run watches for leaks.
static std::string WithResources(std::string line) {
    KitHandleCounts counts;
    GetKitHandleCounts(&counts);
    const std::string resources = ",\"resources\":{\"rss_kb\":" + std::to_string(ResidentKilobytes()) +
                                  ",\"models\":" + std::to_string(counts.models) +
                                  ",\"model_bases\":" + std::to_string(counts.modelBases) +
                                  ",\"images\":" + std::to_string(counts.images) +
                                  ",\"shaders\":" + std::to_string(counts.shaders) +
                                  ",\"shadow_maps\":" + std::to_string(counts.shadowMaps) +
                                  ",\"files\":" + std::to_string(counts.files) + "}";
    // Inserting before the last character, the outer object's closing brace, keeps the line one
    // JSON object with "resources" as its last member. This needs a line ending in '}', which
    // FormatFrameState always writes.
    line.insert(line.size() - 1, resources);
    return line;
}

int RunScript(const InputScript& script, const RunOptions& options, std::ostream& out) {
    ScenarioOptions scenario;
    scenario.seed = options.seed;
    // A negative frame count means running until the game ends, expressed as INT_MAX.
    scenario.maxFrames = options.frames < 0 ? INT_MAX : options.frames;
    // A non-positive value is treated as 1, which also keeps the modulo below from dividing by
    // zero.
    const int every = options.every > 0 ? options.every : 1;
    return RunScenario(script, [] { return WinMain(); },
                       [&](int frame) {
                           // Frame 0 is always printed. With every = 3, frames 0, 3, 6 and so on
                           // are printed.
                           if (frame % every != 0) return;
                           // The default argument captures the game's globals at the time of this
                           // call, after the frame has run.
                           const std::string line = FormatFrameState(frame);
                           // endl flushes each line, so output already written survives a later
                           // crash.
                           out << (options.resources ? WithResources(line) : line) << std::endl;
                       },
                       scenario);
}

// A whole argument as a decimal number within [low, high].
static bool ReadNumber(const std::string& text, long long low, long long high, long long& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && value >= low && value <= high;
}

CommandLine ReadCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    struct Option {
        const char* name;
        long long low, high;
        const char* range;
    };
    const Option options[] = {
        {"--frames", 0, INT_MAX, "a non-negative integer"},
        {"--every", 1, INT_MAX, "a positive integer"},
        {"--seed", 0, UINT_MAX, "an integer from 0 to 4294967295"},
    };
    // The loop stops at the first error, so "--bogus --help" reports the unknown option instead of
    // printing help.
    for (size_t i = 0; i < args.size() && line.error.empty(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            line.help = true;
            return line;
        }
        if (arg == "--resources") {
            line.options.resources = true;
            continue;
        }
        const Option* option = nullptr;
        for (const Option& o : options)
            if (arg == o.name) option = &o;
        if (option) {
            long long value = 0;
            if (i + 1 >= args.size()) {
                line.error = arg + " needs a value";
            } else if (!ReadNumber(args[++i], option->low, option->high, value)) {
                line.error = arg + " takes " + option->range + ", not '" + args[i] + "'";
            } else if (arg == "--frames") {
                line.options.frames = static_cast<int>(value);
            } else if (arg == "--every") {
                line.options.every = static_cast<int>(value);
            } else {
                line.options.seed = static_cast<unsigned int>(value);
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            line.error = "unknown option '" + arg + "'";
        } else if (!line.scriptPath.empty()) {
            line.error = "one script only, not also '" + arg + "'";
        } else {
            line.scriptPath = arg;
        }
    }
    if (line.error.empty() && line.scriptPath.empty()) line.error = "no script given";
    return line;
}

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandLine line = ReadCommandLine(args);
    if (line.help) {
        out << RunUsage;
        return 0;
    }
    if (!line.error.empty()) {
        err << "vorlix-run: " << line.error << '\n' << RunUsage;
        return RefusedExitCode;
    }
    std::ifstream file(line.scriptPath);
    std::error_code ignored;
    // The path is made printable before it is echoed in any message.
    const std::string shownPath = MakePrintableText(line.scriptPath);
    // Opening a directory can succeed with ifstream, so a directory is checked for separately.
    if (!file || std::filesystem::is_directory(line.scriptPath, ignored)) {
        err << "vorlix-run: cannot open " << shownPath << '\n';
        return RefusedExitCode;
    }
    ScriptReadResult script = ReadInputScript(file);
    // bad() separates a real read error from the normal end of the file, which only sets eof and
    // fail.
    if (file.bad()) {
        err << "vorlix-run: cannot read " << shownPath << '\n';
        return RefusedExitCode;
    }
    if (!script.Ok()) {   // the error quotes the script's own words
        err << shownPath << ':' << script.errorLine << ": " << MakePrintableText(script.error) << '\n';
        return RefusedExitCode;
    }
    return RunScript(script.script, line.options, out);
}
