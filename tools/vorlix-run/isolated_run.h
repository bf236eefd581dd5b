// isolated_run.h - scripted runs of the game each in a child process of its
// own and a scratch working folder, so that any number of runs in one test
// program start from the program's start, as the game does, and never share
// the "imgui.ini" that the game writes into its working folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "scenario_run.h"

// A fresh folder under the system's temporary folder with a "data" folder in
// it whose entries link to those of a data folder (by default the working
// folder's data/, where the build puts the game's data), but for "csv", which
// is copied: the edit mode's Save writes there. Removed with everything in it
// on destruction; the links are removed, never followed.
class RunFolder {
public:
    explicit RunFolder(const std::filesystem::path& data = std::filesystem::current_path() / "data");
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct ChildRun {
    int exitStatus = -1;   // as a shell reports it: 0-255 (the game's -1 is 255), 128 + signal
                           // after a crash; -1 when no child could be started
    std::string output;    // everything the child wrote to its standard output
};

// Forks; the child moves into folder, sends its standard output to the parent
// and exits with body's result (through exit, so the program's end runs as
// after WinMain). The parent waits for it and collects its output.
ChildRun RunInChildProcess(const std::filesystem::path& folder, const std::function<int()>& body);

// RunScript in a child process, in a fresh RunFolder.
ChildRun RunScriptIsolated(const InputScript& script, const RunOptions& options);
