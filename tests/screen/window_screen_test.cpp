// The kit's window: one running copy, no display, the message hook, key codes,
// mouse buttons and position, and the flip's pacing.
#include "screen_fixture.h"

#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <set>
#include <vector>

#include "gl_internal.h"

// Declared here because SpawnProbe builds the probe's environment from this process's own.
extern char** environ;

namespace {

// exitCode stays -1 when the probe cannot be spawned or ends by a signal rather than by exiting.
struct ProbeResult {
    int exitCode = -1;
    std::string output;   // stdout and stderr
};

// Starts the probe program as a second copy of a kit program. Its own leak
// check is off: it only reports InitializeKit's result.
pid_t SpawnProbe(const std::vector<std::string>& args, bool withDisplay, int* outputFd) {
    // Each variable of this process is passed on, except that DISPLAY and WAYLAND_DISPLAY are
    // dropped when withDisplay is false, and any inherited ASAN_OPTIONS is dropped so the one
    // added below is the only one.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (!withDisplay && (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0)) continue;
        if (v.rfind("ASAN_OPTIONS=", 0) == 0) continue;
        env.push_back(v);
    }
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    // envp and argv point into env and copy, which must stay alive until posix_spawn has run; args
    // is copied because data() on a const string gives no writable char*.
    std::vector<char*> envp, argv;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = KIT_START_PROBE;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child's stdout and stderr both go to the pipe's write end, and the child closes the read
    // end. The parent closes its write end after spawning, so that read sees end of file once the
    // probe exits; otherwise RunProbe would block forever.
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    *outputFd = fds[0];
    return pid;
}

// Reads all output before waitpid, so a probe that writes more than the pipe holds cannot block
// while the parent waits for it to exit.
ProbeResult RunProbe(const std::vector<std::string>& args, bool withDisplay = true) {
    ProbeResult result;
    int fd = -1;
    pid_t pid = SpawnProbe(args, withDisplay, &fd);
    if (pid < 0) return result;
    char buffer[512];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) result.output.append(buffer, size_t(n));
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// These are the exit codes kit_start_probe returns when InitializeKit succeeds and when it returns
// nonzero.
constexpr int kProbeStarted = 0, kProbeRefused = 3;

// The probe gets no display variables, so InitializeKit must refuse and explain why.
TEST(KitStart, WithoutADisplayTheStartFailsWithAClearMessage) {
    ProbeResult r = RunProbe({"VorlixNoDisplay"}, false);
    EXPECT_EQ(r.exitCode, kProbeRefused) << r.output;
    EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
}

// Title() rebuilds the title that ScreenTest::SetUp gave this window, so a probe given it competes
// for the same one-copy lock.
class WindowScreen : public ScreenTest {
protected:
    std::string Title() const {
        return std::string("VorlixScreen-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
};

// While the fixture's window runs, a probe with its title is refused. After ShutdownKit, started_
// is cleared so TearDown does not shut the kit down a second time.
TEST_F(WindowScreen, SecondCopyIsRefusedWhileTheFirstRuns) {
    ProbeResult second = RunProbe({Title()});
    EXPECT_EQ(second.exitCode, kProbeRefused) << second.output;
    EXPECT_NE(second.output.find("already running"), std::string::npos) << second.output;
    // Another title is another program.
    EXPECT_EQ(RunProbe({Title() + "-other"}).exitCode, kProbeStarted);
    // Once the first copy ends, a new one starts.
    ShutdownKit();
    started_ = false;
    EXPECT_EQ(RunProbe({Title()}).exitCode, kProbeStarted);
}

// The fixture's own copy is shut down first so the holding probe can take the lock. Waiting for
// "ready" ensures the probe holds the lock before InitializeKit is tried. SIGKILL gives the probe
// no chance to run ShutdownKit, so the final successful start shows the lock does not outlive its
// process.
TEST_F(WindowScreen, CrashedCopyLeavesNoLockBehind) {
    ShutdownKit();
    started_ = false;
    int fd = -1;
    pid_t pid = SpawnProbe({Title(), "hold"}, true, &fd);
    ASSERT_GT(pid, 0);
    char buffer[64] = {};
    ASSERT_GT(read(fd, buffer, sizeof buffer - 1), 0);
    EXPECT_NE(std::strstr(buffer, "ready"), nullptr) << buffer;
    EXPECT_EQ(InitializeKit(), -1);   // the held copy runs
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(fd);
    EXPECT_EQ(InitializeKit(), 0);
    // Set again so TearDown shuts down the copy started here.
    started_ = true;
}

// The window must carry Title() and the 1280x720 size set in SetUp, and GetWindowOrigin must agree
// with SDL's window position.
TEST_F(WindowScreen, WindowHasTheAskedTitleSizeAndDevice) {
    auto* window = static_cast<SDL_Window*>(GetWindowHandle());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Title(), SDL_GetWindowTitle(window));
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    EXPECT_NE(GetD3D11Device(), nullptr);
    EXPECT_EQ(GetD3D11Device(), GetD3D11DeviceContext());
    int ox = -1, oy = -1, sx = -2, sy = -2;
    EXPECT_EQ(GetWindowOrigin(&ox, &oy), 0);
    SDL_GetWindowPosition(window, &sx, &sy);
    EXPECT_EQ(ox, sx);
    EXPECT_EQ(oy, sy);
    // SetUp asks for 32 depth bits; any depth of 24 or more passes.
    int depth = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    EXPECT_GE(depth, 24);
}

// Every event reaches the hook before the kit has acted on it.
struct HookLog {
    // keyStateAtHook stays -1 until a W key-down reaches the hook. It then holds IsKeyDown(KEY_W)
    // as it stood at that moment, so 0 means the kit had not yet recorded the press.
    int events = 0;
    int keyDownsSeen = 0;
    int keyStateAtHook = -1;
};
// Global because the hook is a plain function pointer with no user data; InputScreen::SetUp resets
// it for each test.
HookLog g_hookLog;

// Only native events for the kit's window are counted; for these, lparam carries a pointer to the
// SDL_Event.
intptr_t RecordingHook(void* window, unsigned int message, uintptr_t, intptr_t lparam) {
    if (message != KIT_MESSAGE_NATIVE_EVENT || window != GetWindowHandle()) return 0;
    const SDL_Event* e = reinterpret_cast<const SDL_Event*>(lparam);
    ++g_hookLog.events;
    if (e->type == SDL_KEYDOWN && e->key.keysym.scancode == SDL_SCANCODE_W) {
        ++g_hookLog.keyDownsSeen;
        g_hookLog.keyStateAtHook = IsKeyDown(KEY_W);
    }
    return 1;   // the kit ignores the result
}

// The kit's window ID is set on the event so that the pushed key counts as input to that window.
void PushKey(SDL_Scancode scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(GetWindowHandle()));
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    SDL_PushEvent(&e);
}

class InputScreen : public ScreenTest {
protected:
    // hook_ must be set before ScreenTest::SetUp, which passes it to SetWindowMessageHook before
    // InitializeKit.
    void SetUp() override {
        g_hookLog = {};
        hook_ = RecordingHook;
        ScreenTest::SetUp();
    }
};

TEST_F(InputScreen, TheHookSeesEveryEventBeforeTheKit) {
    PushKey(SDL_SCANCODE_W, true);
    PumpWindowMessages();
    EXPECT_EQ(g_hookLog.keyDownsSeen, 1);
    EXPECT_EQ(g_hookLog.keyStateAtHook, 0);
    EXPECT_EQ(IsKeyDown(KEY_W), 1);
    EXPECT_GE(g_hookLog.events, 1);
}

TEST_F(InputScreen, GameKeysArriveAsTheirScanCodes) {
    struct KeyCase {
        SDL_Scancode scancode;
        int code;
    };
    // Each scancode is paired with the code the kit is expected to report for it.
    const KeyCase cases[] = {
        {SDL_SCANCODE_ESCAPE, 1}, {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_W, 17}, {SDL_SCANCODE_Y, 21},
        {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_A, 30}, {SDL_SCANCODE_S, 31}, {SDL_SCANCODE_D, 32},
        {SDL_SCANCODE_K, 37}, {SDL_SCANCODE_LSHIFT, 42}, {SDL_SCANCODE_SPACE, 57}, {SDL_SCANCODE_F1, 59},
        {SDL_SCANCODE_UP, 200}, {SDL_SCANCODE_DOWN, 208}, {SDL_SCANCODE_1, 2}, {SDL_SCANCODE_0, 11},
        {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157}, {SDL_SCANCODE_LEFT, 203},
        {SDL_SCANCODE_RIGHT, 205}, {SDL_SCANCODE_DELETE, 211}, {SDL_SCANCODE_F12, 88},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        PushKey(c.scancode, true);
        PumpWindowMessages();
        // All 256 entries are checked, so a scancode that also set some other code would fail.
        // Each key is released before the next case so that presses do not accumulate.
        char keys[256] = {};
        ReadKeyboard(keys);
        EXPECT_EQ(IsKeyDown(c.code), 1);
        for (int i = 0; i < 256; ++i) EXPECT_EQ(keys[i], i == c.code ? 1 : 0) << "key " << i;
        PushKey(c.scancode, false);
        PumpWindowMessages();
        EXPECT_EQ(IsKeyDown(c.code), 0);
    }
}

// GlKeyCodeFromScancode returns 0 for an unmapped scancode, and every mapped code must lie in
// 1..255.
TEST(KeyMap, EveryKeyOfAStandardKeyboardHasItsOwnCode) {
    std::set<int> codes;
    int mapped = 0;
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        int code = GlKeyCodeFromScancode(SDL_Scancode(s));
        if (!code) continue;
        ++mapped;
        EXPECT_GT(code, 0);
        EXPECT_LT(code, 256);
        codes.insert(code);
    }
    // 105 keys of an ISO keyboard; the ISO "#" key shares backslash's code.
    EXPECT_GE(int(codes.size()), 105);
    // Mapped scancodes outnumber distinct codes by exactly one, so only one pair of scancodes may
    // share a code.
    EXPECT_EQ(mapped, int(codes.size()) + 1);
    // Each named key constant must be among the codes some scancode maps to.
    for (int code : {KEY_ESCAPE, KEY_0, KEY_EQUALS, KEY_BACK, KEY_TAB, KEY_P, KEY_RETURN, KEY_LCONTROL, KEY_L,
                     KEY_GRAVE, KEY_LSHIFT, KEY_BACKSLASH, KEY_SLASH, KEY_RSHIFT, KEY_MULTIPLY, KEY_LALT, KEY_SPACE,
                     KEY_CAPSLOCK, KEY_F10, KEY_NUMLOCK, KEY_SCROLL, KEY_NUMPAD0, KEY_DECIMAL, KEY_F11, KEY_F12,
                     KEY_NUMPADENTER, KEY_RCONTROL, KEY_DIVIDE, KEY_RALT, KEY_PAUSE, KEY_HOME, KEY_PGUP, KEY_END,
                     KEY_PGDN, KEY_INSERT, KEY_DELETE, KEY_LWIN, KEY_RWIN})
        EXPECT_EQ(codes.count(code), 1u) << "key code " << code;
}

// Buttons are pushed at screen positions (origin plus offset) and must read back as client pixels.
// Button 0 is left, 1 is right and 2 is middle.
TEST_F(InputScreen, MouseButtonsAndPositionAreClientPixels) {
    int ox = 0, oy = 0;
    GetWindowOrigin(&ox, &oy);
    // The real pointer leaves the window, and what it reported is taken, so
    // the queued events below are the only pointer input.
    KitGlTest_WarpPointer(0, 0);
    // Five pumps with short delays drain the motion events caused by the warp.
    for (int i = 0; i < 5; ++i) {
        PumpWindowMessages();
        SDL_Delay(5);
    }
    ASSERT_EQ(KitGlTest_PushMouseButton(ox + 100, oy + 50, 1, true), 0);   // right
    PumpWindowMessages();
    EXPECT_EQ(ReadMouseButtons(), MOUSE_INPUT_RIGHT);
    int x = -1, y = -1;
    ReadMousePosition(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    KitGlTest_PushMouseButton(ox + 101, oy + 51, 0, true);
    KitGlTest_PushMouseButton(ox + 102, oy + 52, 2, true);
    PumpWindowMessages();
    EXPECT_EQ(ReadMouseButtons(), MOUSE_INPUT_LEFT | MOUSE_INPUT_RIGHT | MOUSE_INPUT_MIDDLE);
    for (int b : {0, 1, 2}) KitGlTest_PushMouseButton(ox + 10, oy + 10, b, false);
    PumpWindowMessages();
    EXPECT_EQ(ReadMouseButtons(), 0);
    // A press at a point left of and above the origin lies outside every kit window and is
    // rejected.
    EXPECT_EQ(KitGlTest_PushMouseButton(ox - 5, oy - 5, 0, true), -1);   // outside every kit window
}

// A tap whose press and release both arrive between two frames (a slow frame
// on a loaded machine) shows as held in the next snapshot and as released in
// the one after, for keys and mouse buttons alike; a release that is not part
// of such a tap takes effect at once.
TEST_F(InputScreen, QuickTapBetweenTwoFramesCountsAsHeldForOneFrame) {
    // events holds the downs (true) and ups (false) queued before a single pump. For example,
    // "held, released, tapped" queues up, down, up: the final down-up is a tap, so the key shows
    // held after the first pump and released after the second.
    struct TapCase {
        const char* what;
        bool heldBefore;
        std::vector<bool> events;   // downs and ups queued before one pump
        int afterFirstPump, afterSecondPump;
    };
    const TapCase cases[] = {
        {"press and release", false, {true, false}, 1, 0},
        {"two taps", false, {true, false, true, false}, 1, 0},
        {"tap, then pressed again and kept", false, {true, false, true}, 1, 1},
        {"held, released", true, {false}, 0, 0},
        {"held, released and pressed again", true, {false, true}, 1, 1},
        {"held, released, tapped", true, {false, true, false}, 1, 0},
    };
    int ox = 0, oy = 0;
    GetWindowOrigin(&ox, &oy);
    auto pushAll = [&](const std::vector<bool>& events) {
        for (bool down : events) {
            PushKey(SDL_SCANCODE_SPACE, down);
            // Both the space key and the left button get every event, so the same expectations
            // cover keys and mouse buttons.
            ASSERT_EQ(KitGlTest_PushMouseButton(ox + 20, oy + 20, 0, down), 0);
        }
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Two pumps let any release held back by the tap rule take effect before the case's
        // starting state is checked.
        pushAll({c.heldBefore});
        PumpWindowMessages();
        PumpWindowMessages();
        ASSERT_EQ(IsKeyDown(KEY_SPACE), c.heldBefore ? 1 : 0);
        pushAll(c.events);
        PumpWindowMessages();
        EXPECT_EQ(IsKeyDown(KEY_SPACE), c.afterFirstPump);
        EXPECT_EQ(ReadMouseButtons() & MOUSE_INPUT_LEFT, c.afterFirstPump ? MOUSE_INPUT_LEFT : 0);
        PumpWindowMessages();
        EXPECT_EQ(IsKeyDown(KEY_SPACE), c.afterSecondPump);
        EXPECT_EQ(ReadMouseButtons() & MOUSE_INPUT_LEFT, c.afterSecondPump ? MOUSE_INPUT_LEFT : 0);
        // The release and the two pumps leave both inputs up before the next case.
        pushAll({false});   // released for the next case
        PumpWindowMessages();
        PumpWindowMessages();
    }
}

// MoveMouseCursor takes client pixels, so the global pointer should sit at the window origin plus
// (640, 360).
TEST_F(InputScreen, MoveMouseCursorPutsTheRealPointerThere) {
    int ox = 0, oy = 0;
    GetWindowOrigin(&ox, &oy);
    EXPECT_EQ(MoveMouseCursor(640, 360), 0);
    for (int i = 0; i < 5; ++i) {
        PumpWindowMessages();
        SDL_Delay(5);
    }
    int x = -1, y = -1;
    ReadMousePosition(&x, &y);
    EXPECT_EQ(x, 640);
    EXPECT_EQ(y, 360);
    int gx = 0, gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    EXPECT_EQ(gx, ox + 640);
    EXPECT_EQ(gy, oy + 360);
}

TEST_F(WindowScreen, PacedFlipsKeepToSixtyAFrameAtMost) {
    // Xvfb has no vertical refresh: the kit's own pacing must keep a loop that
    // counts frames from running faster than 60 a second.
    KitGlTest_SetPacing(true);
    // The first frame runs before the clock starts. Thirty paced flips at no more than 60 a second
    // then take at least 29/60 of a second, which leaves one frame of slack.
    RunFrame(nullptr);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i) RunFrame(nullptr);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 29.0 / 60.0);
}

}  // namespace
