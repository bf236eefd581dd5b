// The game in a real window: the title screen as a player first sees it, the
// Backspace quit, and the one-copy rule of the real program.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "app/win_main.h"
#include "image_decode.h"
#include "kit.h"
#include "kit_gl_test.h"
#include "screen_fixture.h"

namespace {

// Bright pixels inside a rectangle: where white text was drawn.
int CountBrightPixels(const DecodedImage& image, int x1, int y1, int x2, int y2) {
    return CountPixels(image, x1, y1, x2, y2, [](Rgb p) { return p.r > 150 && p.g > 150 && p.b > 150; });
}

TEST(GameScreen, TitleShowsPushEnterKeyAndBackspaceQuits) {
    if (!KitGlTest_HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    const std::string capture = CapturePath("vorlix_title.png");
    std::remove(capture.c_str());
    int lastFrame = -1;
    KitGlTest_SetFrameHook([&](int frame) {
        lastFrame = frame;
        if (frame == 0) PinLoadedLibraries();
        if (frame == 2) KitTest_CaptureNextFrame(capture.c_str());
        if (frame == 5) KitGlTest_SetKey(KEY_BACK, true);
    });
    int code = WinMain();
    KitGlTest_SetFrameHook(nullptr);
    KitGlTest_SetKey(KEY_BACK, false);

    EXPECT_EQ(code, 0);
    EXPECT_EQ(lastFrame, 5);   // Backspace held when frame 6 began: nothing more was drawn
    DecodedImage image;
    ASSERT_EQ(DecodeImageFile(capture.c_str(), image), 0);
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 720);
    // The clear colour in the sky above the arena, and the arena's floor
    // drawn behind the title from the camera's start.
    EXPECT_TRUE(PixelIs(image, 5, 5, {32, 32, 64}));
    EXPECT_FALSE(PixelIs(image, 640, 650, {32, 32, 64}));
    // "Push Enter Key" at (425, 450), 62 pixels high, still bright early in its blink.
    EXPECT_GT(CountBrightPixels(image, 425, 450, 1000, 530), 500);
    // Nothing bright in the sky, where neither the logo nor the prompt lies.
    EXPECT_EQ(CountBrightPixels(image, 0, 0, 1280, 120), 0);
}

pid_t StartGame() {
    pid_t pid = fork();
    if (pid == 0) {
        // The whole program's exit also frees the display libraries' own
        // caches, which the leak checker would report as the game's.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        execl(VORLIX_PROGRAM, VORLIX_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// The exit code, or -1000 - signal; a copy still running after the deadline
// is killed so a test never hangs on it.
int WaitExit(pid_t pid, int seconds) {
    int status = 0;
    for (int waited = 0; waited < seconds * 20; ++waited) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
        if (r < 0) return -2000;
        usleep(50 * 1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -3000;   // still running at the deadline
}

TEST(GameScreen, ASecondCopyEndsAtOnceWithMinusOne) {
    if (!KitGlTest_HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    pid_t first = StartGame();
    ASSERT_GT(first, 0);
    // Every exit below is bounded: a copy that started when it should not have
    // (another game already held the lock) is killed, not waited for.
    // Give the first copy time to open its window and take the lock.
    usleep(2500 * 1000);
    pid_t second = StartGame();
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitExit(second, 20), 255);   // the game's -1 as the shell sees it
    // Closing the window (the session's end request) lets the first copy shut down normally.
    kill(first, SIGTERM);
    EXPECT_EQ(WaitExit(first, 20), 0);
}

}  // namespace
