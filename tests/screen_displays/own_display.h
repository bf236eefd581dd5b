// own_display.h - a display of the test's own: an Xvfb server of a given size
// with a window manager (openbox) placing the windows, so a test neither needs
// nor takes the shared display; and a probe program played on it in a working
// folder as build/ is, whose printed lines the test reads.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace own_display {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline bool OnPath(const std::string& program) {
    std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string dir; std::getline(path, dir, ':');)
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// A program started by the test and ended with it: asked to end, then, if it
// has not within two seconds, killed.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    // stdout goes to `out` (-1: /dev/null); `keep` stays open in the child.
    bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
               const fs::path& folder = {}, int out = -1, int keep = -1) {
        std::vector<char*> argv;
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ != 0) return pid_ > 0;
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
        int null = open("/dev/null", O_WRONLY);
        dup2(out >= 0 ? out : null, 1);
        if (out < 0) dup2(null, 2);
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keep) close(fd);
        execvp(argv[0], argv.data());
        _exit(127);
    }

    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            usleep(10 * 1000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// Reads what `fd` gives until it closes, a line ends (when asked) or the
// deadline passes.
inline std::string Read(int fd, Clock::time_point deadline, bool oneLine) {
    std::string text;
    char buffer[512];
    while (!oneLine || text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, int(left)) <= 0) break;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, size_t(n));
    }
    return text;
}

// An Xvfb server on the first free display number, which it reports itself.
inline std::string StartDisplay(Child& server, int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const bool started =
        server.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"}, {},
                     {}, -1, fds[1]);
    close(fds[1]);
    std::string number = started ? Read(fds[0], Clock::now() + std::chrono::seconds(10), true) : "";
    close(fds[0]);
    number = number.substr(0, number.find('\n'));
    return number.empty() ? "" : ":" + number;
}

// Waits until a window manager runs on the display: it announces itself on
// the root window. False when none has within ten seconds.
inline bool WaitForWindowManager(const std::string& display) {
    Display* server = XOpenDisplay(display.c_str());
    if (!server) return false;
    const Atom check = XInternAtom(server, "_NET_SUPPORTING_WM_CHECK", False);
    bool running = false;
    for (auto deadline = Clock::now() + std::chrono::seconds(10); !running && Clock::now() < deadline;) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(server, DefaultRootWindow(server), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                               &after, &value) == Success)
            running = count == 1;
        if (value) XFree(value);
        if (!running) usleep(20 * 1000);
    }
    XCloseDisplay(server);
    return running;
}

// A working folder as build/ is, with data/ whose tables are copies: a
// probe's Save writes them there.
inline void MakeWorkingFolder(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder / "data");
    for (const fs::directory_entry& entry : fs::directory_iterator(VORLIX_DATA_DIR)) {
        const fs::path name = entry.path().filename();
        if (name == "csv")
            fs::copy(entry.path(), folder / "data" / name, fs::copy_options::recursive);
        else
            fs::create_directory_symlink(entry.path(), folder / "data" / name);
    }
}

// Plays `probe` (with `args`) on a display of its own of width x height with
// openbox, in a working folder of its own, and gives what it printed within a
// minute. Skips the test without Xvfb or openbox.
inline void PlayOnOwnDisplay(const char* probe, int width, int height, std::string* output,
                             const std::vector<std::string>& args = {}) {
    if (!OnPath("Xvfb") || !OnPath("openbox")) GTEST_SKIP() << "needs Xvfb and openbox (scripts/deps.sh)";
    Child server, windowManager, program;
    const std::string display = StartDisplay(server, width, height);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    ASSERT_TRUE(windowManager.Start({"openbox", "--sm-disable"}, {"DISPLAY=" + display}));
    ASSERT_TRUE(WaitForWindowManager(display)) << "openbox did not start on " << display;

    const fs::path folder = fs::temp_directory_path() / ("vorlix_display_" + std::to_string(getpid()) + "_" +
                                                         fs::path(probe).filename().string() + "_" +
                                                         std::to_string(width));
    MakeWorkingFolder(folder);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // The probe's own lock folder: a game someone plays meanwhile is another
    // copy. Its leak check is off: the display libraries' caches.
    std::vector<std::string> command = {probe};
    command.insert(command.end(), args.begin(), args.end());
    const bool started = program.Start(
        command, {"DISPLAY=" + display, "XDG_RUNTIME_DIR=" + folder.string(), "ASAN_OPTIONS=detect_leaks=0"}, folder,
        out[1]);
    close(out[1]);
    *output = started ? Read(out[0], Clock::now() + std::chrono::seconds(60), false) : "";
    close(out[0]);
    program.Stop();   // at once when it has ended; killed when it hangs
    fs::remove_all(folder);
}

}  // namespace own_display
