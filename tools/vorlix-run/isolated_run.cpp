// isolated_run.cpp - runs in child processes and scratch folders.
#include "isolated_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>

RunFolder::RunFolder(const std::filesystem::path& data) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlix_run_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::cerr << "vorlix-run: cannot make a scratch folder " << pattern << '\n';
        return;
    }
    path_ = pattern;
    namespace fs = std::filesystem;
    std::error_code ignored;
    if (!fs::is_directory(data, ignored)) return;
    // The edit mode's Save writes data/csv: the run gets its own copy of that
    // folder, so it never changes the tables other runs read; everything else
    // is a link to the shared data.
    fs::create_directory(path_ / "data", ignored);
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::absolute(data), ignored)) {
        const fs::path name = entry.path().filename();
        if (name == "csv")
            fs::copy(entry.path(), path_ / "data" / name, fs::copy_options::recursive, ignored);
        else
            fs::create_symlink(entry.path(), path_ / "data" / name, ignored);
    }
}

RunFolder::~RunFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

ChildRun RunInChildProcess(const std::filesystem::path& folder, const std::function<int()>& body) {
    ChildRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return run;
    // Buffered output of this process would otherwise be written twice.
    std::cout.flush();
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return run;
    }
    if (child == 0) {
        close(pipeEnds[0]);
        if (dup2(pipeEnds[1], STDOUT_FILENO) < 0 || chdir(folder.c_str()) != 0) _exit(126);
        close(pipeEnds[1]);
        int code = body();
        std::cout.flush();
        std::exit(code);
    }
    close(pipeEnds[1]);
    char buffer[65536];
    for (;;) {
        ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0)
            run.output.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return run;
    if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.exitStatus = 128 + WTERMSIG(status);
    return run;
}

ChildRun RunScriptIsolated(const InputScript& script, const RunOptions& options) {
    RunFolder folder;
    return RunInChildProcess(folder.Path(), [&] { return RunScript(script, options, std::cout); });
}
