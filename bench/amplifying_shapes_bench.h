// amplifying_shapes_bench.h - the files that name far more than they store
// (mv1_amplifying_shapes.h) at the sizes that hurt, each loaded, attached
// (every set, by number and by name), played over its whole length and
// drawn list by list in a process of its own, so that its peak memory is
// its own. Shared by the null and the gl benchmark, which differ only in
// how the kit starts and how a drawing is finished.
//
// Run without arguments (from the build folder), the program writes every
// case's files into a scratch folder and runs itself once per case as
// `PROGRAM --case NAME FILE`; a case is stopped after 60 s or at 6 GB of
// memory (--seconds S, --megabytes M change the caps; any other argument
// picks the cases whose name contains it). The child prints each phase's
// time as it ends; the parent reads them, watches the child's memory and
// prints one line per case: file size, the phases' times, the peak resident
// memory, and what became of it. The null one also runs mv1dump on one of
// them (its output discarded), timed from start to exit. The goal: every
// case done (or refused with -1) within 1 s and 300 MB. Figures only: the
// program never fails.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "model_workout.h"
#include "mv1_amplifying_shapes.h"

namespace amplifying {

// What differs between the backends.
struct Backend {
    const char* name;
    std::function<bool()> start;          // configures and starts the kit; false when it cannot
    std::function<void()> beginFrame;     // before a frame's drawing
    std::function<void()> finishFrame;    // after it: everything drawn (and shown)
};

struct Case {
    const char* name;
    std::function<AmplifyingFile()> make;
    bool dump = false;   // run mv1dump on the file instead of the kit
};

// The sizes that hurt: where each shape was first seen to stall or blow up.
inline std::vector<Case> Cases() {
    return {
        {"triangle (baseline)", [] { return MakeOverlappingListRanges(1); }},
        {"texture chain x 200,000", [] { return MakeRepeatedTextureChain(200000); }},
        {"texture chain x 2,000,000", [] { return MakeRepeatedTextureChain(2000000); }},
        {"100 anims x 100,000 shared key sets", [] { return MakeSharedKeySetRuns(100000); }},
        {"100 anims x 1,000,000 shared key sets", [] { return MakeSharedKeySetRuns(1000000); }},
        {"20,000 anims x 20,000 key sets binding nothing", [] { return MakeRunsThatBindNothing(20000); }},
        {"100,000 anims x 100,000 key sets binding nothing", [] { return MakeRunsThatBindNothing(100000); }},
        {"2,000 anims of a frame named by 10 MB", [] { return MakeLongFrameName(10000000); }},
        {"UTF-8 name of 450 MB outside the table, refused",
         [] { return MakeUtf8NameOutsideTable(450000000, 100, false); }},
        {"UTF-8 name of 300 MB outside the table, accepted",
         [] { return MakeUtf8NameOutsideTable(300000000, 1, true); }},
        {"1,000 meshes x the same 1,000 lists", [] { return MakeOverlappingListRanges(1000); }},
        {"3,000 meshes x the same 3,000 lists", [] { return MakeOverlappingListRanges(3000); }},
        {"mv1dump, 20,000 anims x 20,000 key sets", [] { return MakeRunsThatBindNothing(20000); }, true},
    };
}

// ---- The child: one case ------------------------------------------------------

inline void Report(const char* phase, double ms) {
    std::printf("%s %.3f\n", phase, ms);
    std::fflush(stdout);
}

inline void Begin(const char* phase) {
    std::printf("begin %s\n", phase);
    std::fflush(stdout);
}

inline int RunCase(const Backend& backend, const char* path) {
    if (!backend.start()) {
        std::printf("result the kit did not start\n");
        return 0;
    }
    using Clock = BenchClock;
    Begin("load");
    Clock::time_point t = Clock::now();
    const ModelHandle model = LoadModelFile(path);
    Report("load", Milliseconds(Clock::now() - t));
    if (model < 0) {
        std::printf("result refused (-1)\n");
        return 0;
    }
    double attachMs = 0, playMs = 0;
    Begin("attach");
    for (int set = 0; set < CountAnimationSets(model); ++set)
        for (int byName : {FALSE, TRUE}) {
            t = Clock::now();
            const int attach = AttachModelAnimation(model, set, -1, byName);
            attachMs += Milliseconds(Clock::now() - t);
            if (attach < 0) {
                std::printf("result attach refused (-1)\n");
                return 0;
            }
            Begin("play");
            t = Clock::now();
            PlayOverLength(model, attach, 10);
            playMs += Milliseconds(Clock::now() - t);
            DetachModelAnimation(model, attach);
            Begin("attach");
        }
    Report("attach", attachMs);
    Report("play", playMs);
    Begin("draw");
    t = Clock::now();
    backend.beginFrame();
    DrawListByList(model);
    backend.finishFrame();
    Report("draw", Milliseconds(Clock::now() - t));
    std::printf("result ok\n");
    return 0;
}

// ---- The parent: every case, each in a child -------------------------------------

struct Caps {
    double seconds = 60;
    double megabytes = 6144;
};

inline double ResidentMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

struct Outcome {
    std::map<std::string, double> ms;
    std::string result = "no result", running;
    double seconds = 0, peakMegabytes = 0;   // from start to exit
    bool ended = false;                      // on its own, not stopped or by a signal
};

// Runs argv in a child whose standard output (null: discarded) becomes
// lines; stops it at the caps.
inline Outcome RunChild(const std::vector<std::string>& argv, bool keepOutput, const Caps& caps) {
    Outcome o;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return o;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        o.result = "cannot start a process";
        return o;
    }
    if (pid == 0) {
        dup2(keepOutput ? pipeFds[1] : open("/dev/null", O_WRONLY), STDOUT_FILENO);
        close(pipeFds[0]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(pipeFds[1]);
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    std::string text;
    int status = 0;
    rusage usage{};
    std::string stopped;
    for (;;) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
        if (wait4(pid, &status, WNOHANG, &usage) == pid) break;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double megabytes = ResidentMegabytes(pid);
        o.peakMegabytes = std::max(o.peakMegabytes, megabytes);
        if (stopped.empty() && (seconds > caps.seconds || megabytes > caps.megabytes)) {
            char why[96];
            std::snprintf(why, sizeof why, seconds > caps.seconds ? "stopped after %.0f s" : "stopped at %.0f MB",
                          seconds > caps.seconds ? caps.seconds : caps.megabytes);
            stopped = why;
            kill(pid, SIGKILL);
        }
        usleep(5000);
    }
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    close(pipeFds[0]);
    o.peakMegabytes = std::max(o.peakMegabytes, double(usage.ru_maxrss) / 1024.0);

    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        const std::string key = line.substr(0, space), value = line.substr(space + 1);
        if (key == "begin") o.running = value;
        else if (key == "result") o.result = value;
        else o.ms[key] = std::atof(value.c_str());
    }
    const std::string during = o.running.empty() ? "" : " in " + o.running;
    o.ended = stopped.empty() && WIFEXITED(status);
    if (!stopped.empty()) o.result = stopped + during;
    else if (WIFSIGNALED(status)) o.result = std::string("ended by ") + strsignal(WTERMSIG(status)) + during;
    else if (!keepOutput) o.result = WEXITSTATUS(status) == 0 ? "ok" : "exit " + std::to_string(WEXITSTATUS(status));
    return o;
}

inline int RunAll(const Backend& backend, int argc, char** argv) {
    Caps caps;
    std::vector<std::string> picks;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) caps.seconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--megabytes") == 0 && i + 1 < argc) caps.megabytes = std::atof(argv[++i]);
        else picks.push_back(argv[i]);
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (std::string("vorlix_amplifying_shapes_") + backend.name);
    std::filesystem::create_directories(folder);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::printf("Files that name far more than they store, %s backend; each case in a process of its own,\n"
                "stopped after %.0f s or at %.0f MB. Goal: each within 1 s and 300 MB (or refused as fast).\n\n",
                backend.name, caps.seconds, caps.megabytes);
    std::printf("%-50s %9s %9s %9s %9s %9s %9s %8s  %s\n", "case", "file KB", "load ms", "attach ms", "play ms",
                "draw ms", "total ms", "peak MB", "result");
    int number = 0;
    for (const Case& c : Cases()) {
        bool picked = picks.empty();
        for (const std::string& p : picks) picked = picked || std::strstr(c.name, p.c_str()) != nullptr;
        if (!picked || (c.dump && std::strcmp(backend.name, "null") != 0)) continue;
#ifndef MV1DUMP_PATH
        if (c.dump) continue;
#endif
        const std::filesystem::path path = folder / ("case" + std::to_string(number++) + ".mv1");
        uint64_t fileBytes = 0;
        {
            const AmplifyingFile shape = c.make();
            fileBytes = shape.file.size();
            if (!WriteAmplifyingFile(shape, path)) {
                std::printf("%-50s cannot write %s\n", c.name, path.c_str());
                continue;
            }
        }
        Outcome o;
#ifdef MV1DUMP_PATH
        if (c.dump) o = RunChild({MV1DUMP_PATH, path.string()}, false, caps);
        else
#endif
            o = RunChild({self, "--case", c.name, path.string()}, true, caps);
        double total = 0;
        for (const auto& [phase, ms] : o.ms) total += ms;
        if (c.dump || !o.ended) total = o.seconds * 1000.0;   // until it was stopped, too
        auto cell = [&](const char* phase) {
            char text[32];
            auto it = o.ms.find(phase);
            if (it == o.ms.end()) std::snprintf(text, sizeof text, "-");
            else std::snprintf(text, sizeof text, "%.1f", it->second);
            return std::string(text);
        };
        std::printf("%-50s %9.1f %9s %9s %9s %9s %9.1f %8.0f  %s\n", c.name, double(fileBytes) / 1024.0,
                    cell("load").c_str(), cell("attach").c_str(), cell("play").c_str(), cell("draw").c_str(), total,
                    o.peakMegabytes, o.result.c_str());
        std::fflush(stdout);
        std::filesystem::remove(path);
    }
    std::filesystem::remove_all(folder);
    return 0;
}

inline int Main(const Backend& backend, int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--case") == 0) return RunCase(backend, argv[3]);
    return RunAll(backend, argc, argv);
}

}  // namespace amplifying
