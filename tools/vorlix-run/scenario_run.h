// scenario_run.h - runs the real game (WinMain, on the null backend) with
// input from a script and prints its state line after every K-th frame; the
// vorlix-run command line.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "null/kit_scenario.h"

struct RunOptions {
    int frames = -1;          // frames to run at most; -1: until the game ends
    int every = 1;            // print frames 0, K, 2K, ...
    unsigned int seed = 1;    // RandomUpTo's seed
    bool resources = false;   // each printed line also tells the process's memory and the kit's live handles
};

// Runs WinMain in this process with the script's input, no frame pacing and
// the seed, and writes the state line of every printed frame to out (flushed
// line by line, so a crash keeps what came before it). The game reads data/
// under the working folder. Returns WinMain's result.
//
// The game's globals start as the program's start leaves them only in the
// first run of a process; RunScriptIsolated gives every run a fresh process.
int RunScript(const InputScript& script, const RunOptions& options, std::ostream& out);

struct CommandLine {
    std::string scriptPath;
    RunOptions options;
    std::string error;        // empty when the arguments are sound
    bool help = false;        // --help: print the usage only
};

// Reads "SCRIPT [--frames N] [--every K] [--seed S] [--resources]" (args without the program name).
CommandLine ReadCommandLine(const std::vector<std::string>& args);

extern const char* const RunUsage;

// The whole vorlix-run command: the arguments, the script file, the run.
// Returns the game's exit code, or 2 with a message on err when the command
// line or the script is refused (before anything runs); "FILE:LINE: what" for
// a malformed script line.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
