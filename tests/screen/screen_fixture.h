// screen_fixture.h - a real kit window for screen tests, its one-copy lock in
// a folder of the test program's own, frame capture and pixel checks. Tests
// skip when no display can be opened.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <functional>
#include <string>

#include "image_decode.h"
#include "kit.h"
#include "kit_gl_test.h"
#include "support/scratch_dir.h"

// The one-copy lock of every kit program a test program runs (its own
// windows, and the game and probes it starts, which inherit its environment)
// lies in a runtime folder of the test program's own, made before main runs
// and removed when it ends: a game the user plays meanwhile keeps its lock in
// the user's runtime folder (or /tmp) and is no copy of the tests' games, and
// that folder is left as it was.
class OwnLockFolder {
public:
    OwnLockFolder() { setenv("XDG_RUNTIME_DIR", folder_.Path().c_str(), 1); }

private:
    ScratchDir folder_;
};
inline const OwnLockFolder ownLockFolder;

// Keeps every library loaded so far (the GL driver among them) loaded until
// the process ends, so that the leak checker can name the frames of what the
// system's graphics libraries keep for good (see lsan.supp).
inline void PinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

struct Rgb {
    int r, g, b;
};

inline Rgb PixelAt(const DecodedImage& image, int x, int y) {
    size_t i = (size_t(y) * size_t(image.width) + size_t(x)) * 4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
}

// Where a test writes its captures: the test framework's scratch folder.
inline std::string CapturePath(const char* name) { return std::string(::testing::TempDir()) + name; }

// Pixels inside a rectangle (clipped to the capture) that a test's colour
// rule accepts.
inline int CountPixels(const DecodedImage& image, int x1, int y1, int x2, int y2,
                       const std::function<bool(Rgb)>& wanted) {
    int count = 0;
    for (int y = std::max(y1, 0); y < y2 && y < image.height; ++y)
        for (int x = std::max(x1, 0); x < x2 && x < image.width; ++x)
            if (wanted(PixelAt(image, x, y))) ++count;
    return count;
}

// Pixels are compared with a small tolerance for the rounding of blending.
inline ::testing::AssertionResult PixelIs(const DecodedImage& image, int x, int y, Rgb want, int tolerance = 2) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the capture";
    Rgb got = PixelAt(image, x, y);
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << got.r << ", " << got.g << ", "
                                         << got.b << "), expected (" << want.r << ", " << want.g << ", " << want.b
                                         << ")";
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!KitGlTest_HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
        // Each test its own title, so its one-copy lock is its own.
        std::string title = std::string("VorlixScreen-") +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name();
        SetWindowedMode(TRUE);
        SetScreenMode(1280, 720, 32, 60);
        SetClearColor(32, 32, 64, 0);
        SetWindowTitle(title.c_str());
        SetDepthBufferBits(32);
        SetWindowMessageHook(hook_);
        SetRunWhenInactive(TRUE);
        ASSERT_EQ(InitializeKit(), 0);
        started_ = true;
        PinLoadedLibraries();
        SelectDrawTarget(-2);
        KitGlTest_SetPacing(false);
    }

    void TearDown() override {
        if (started_) ShutdownKit();
    }

    // One frame as the game runs it: messages, drawing, flip, clear. With a
    // path, the finished frame is captured and decoded into *capture.
    void RunFrame(const std::function<void()>& draw, const char* capturePath = nullptr,
                  DecodedImage* capture = nullptr) {
        PumpWindowMessages();
        if (draw) draw();
        if (capturePath) KitTest_CaptureNextFrame(capturePath);
        FlipScreen();
        ClearDrawTarget(nullptr);
        if (capturePath && capture) {
            ASSERT_EQ(DecodeImageFile(capturePath, *capture), 0) << capturePath;
        }
    }

    WindowMessageHook hook_ = nullptr;   // set before SetUp runs to see every message
    bool started_ = false;
};
