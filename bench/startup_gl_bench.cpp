// startup_gl_bench.cpp - from starting the game to its first presented frame,
// on the gl backend in a real window (llvmpipe under Xvfb here).
//
// Each sample starts this program again as a new process that runs what
// vorlix runs (the data folder's choice, then WinMain: window, kit, panels,
// effects, every model and animation, stages, shaders, font, images,
// captions); the new copy notes the time of its first flip (the first frame
// shown, paced as the game paces it), then holds Backspace so the game shuts
// down. The time counts from just before the fork, so it includes starting
// the process and loading its libraries. Goal: < 300 ms. Run from build/
// under xvfb-run; prints "skipped" without a display.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/win_main.h"
#include "kit.h"
#include "kit_gl_test.h"

namespace {

constexpr int Samples = 11;

double NowMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);   // one clock for every process of the machine
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2.0;
}

// The started copy: the game as vorlix runs it; writes "MAIN FIRST_FRAME"
// (monotonic milliseconds) to the pipe.
int RunAsGame(int reportFd) {
    const double mainStart = NowMilliseconds();
    double firstFrame = 0;
    KitGlTest_SetFrameHook([&](int frame) {
        if (frame == 0) {
            firstFrame = NowMilliseconds();
            KitGlTest_SetKey(KEY_BACK, true);
        }
    });
    FindGameDataFolder();
    const int code = WinMain();
    const std::string report = std::to_string(mainStart) + " " + std::to_string(firstFrame) + "\n";
    if (write(reportFd, report.data(), report.size()) < 0) return 1;
    return code;
}

struct Sample {
    double toMain = 0, toFirstFrame = 0;
    bool ok = false;
};

Sample StartOnce(const char* self) {
    Sample sample;
    int fds[2];
    if (pipe(fds) != 0) return sample;
    const double start = NowMilliseconds();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execl(self, self, "--game", fd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buffer[128] = {};
    const ssize_t got = pid > 0 ? read(fds[0], buffer, sizeof buffer - 1) : -1;
    close(fds[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    double mainStart = 0, firstFrame = 0;
    if (got > 0 && std::sscanf(buffer, "%lf %lf", &mainStart, &firstFrame) == 2 && firstFrame > 0 &&
        WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        sample.toMain = mainStart - start;
        sample.toFirstFrame = firstFrame - start;
        sample.ok = true;
    }
    return sample;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--game") return RunAsGame(std::atoi(argv[2]));
    if (!KitGlTest_HasDisplay()) {
        std::puts("startup_gl_bench: skipped (no display; run under xvfb-run)");
        return 0;
    }
    std::vector<double> toMain, toFirstFrame;
    for (int i = 0; i < Samples; ++i) {
        const Sample s = StartOnce("/proc/self/exe");
        if (!s.ok) {
            std::puts("startup_gl_bench: a started copy did not show its first frame and end normally");
            return 1;
        }
        toMain.push_back(s.toMain);
        toFirstFrame.push_back(s.toFirstFrame);
    }
    std::printf("start to first presented frame, median of %d: %8.1f ms\n", Samples, Median(toFirstFrame));
    std::printf("  of which process start and libraries:   %8.1f ms\n", Median(toMain));
    std::printf("  fastest / slowest:                       %8.1f / %.1f ms\n",
                *std::min_element(toFirstFrame.begin(), toFirstFrame.end()),
                *std::max_element(toFirstFrame.begin(), toFirstFrame.end()));
    return 0;
}
