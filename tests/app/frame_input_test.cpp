// The frame input's rules: pressed and released against the frame before.
#include <gtest/gtest.h>

#include <cstring>

#include "common/frame_input.h"
#include "kit.h"
#include "null/kit_null.h"

namespace {

// One row: the key and left-button value this frame and the frame before, with the pressed and
// released answers expected from them.
struct InputCase {
    char now, before;
    bool pressed, released;
};

TEST(FrameInput, PressedAndReleasedCompareTheTwoSnapshots) {
    const InputCase cases[] = {
        {1, 0, true, false},
        {1, 1, false, false},
        {0, 1, false, true},
        {0, 0, false, false},
    };
    for (const InputCase& c : cases) {
        keyState[KEY_RETURN] = c.now;
        prevKeyState[KEY_RETURN] = c.before;
        EXPECT_EQ(IsKeyPressed(KEY_RETURN), c.pressed) << int(c.now) << int(c.before);
        EXPECT_EQ(IsKeyReleased(KEY_RETURN), c.released) << int(c.now) << int(c.before);
        // The mouse reuses the row: a click is the same rising edge as a key press.
        mouseLeft = c.now;
        prevMouseLeft = c.before;
        EXPECT_EQ(IsMouseLeftClicked(), c.pressed);
    }
}

TEST(FrameInput, CodesOutsideTheTableAreNeverPressed) {
    // Every key held now and none before, so only a code outside the table can read as not
    // pressed; 255, the last slot, still does.
    std::memset(keyState, 1, sizeof keyState);
    std::memset(prevKeyState, 0, sizeof prevKeyState);
    for (int code : {-1, 256, 100000}) {
        EXPECT_FALSE(IsKeyPressed(code)) << code;
        EXPECT_FALSE(IsKeyReleased(code)) << code;
    }
    EXPECT_TRUE(IsKeyPressed(255));
    // Left cleared so later tests do not start with every key held.
    std::memset(keyState, 0, sizeof keyState);
}

// The snapshot holds still while the kit's keys change; the copy keeps it.
TEST(FrameInput, SnapshotIsTakenOnceAndKeptAsTheFrameBefore) {
    SetScreenMode(1280, 720, 32, 60);
    ASSERT_EQ(InitializeKit(), 0);
    std::memset(prevKeyState, 0, sizeof prevKeyState);
    prevMouseLeft = false;
    KitNull_SetKey(KEY_K, true);
    KitNull_SetMouseButtons(MOUSE_INPUT_LEFT | MOUSE_INPUT_RIGHT);
    TakeInputSnapshot();
    // K released in the kit after the snapshot: keyState must keep the 1 it took.
    KitNull_SetKey(KEY_K, false);
    EXPECT_EQ(keyState[KEY_K], 1);
    EXPECT_TRUE(IsKeyPressed(KEY_K));
    EXPECT_EQ(IsKeyDown(KEY_K), 0);   // held-now asks the kit
    EXPECT_TRUE(mouseLeft);
    KeepInputSnapshot();
    EXPECT_EQ(prevKeyState[KEY_K], 1);
    EXPECT_TRUE(prevMouseLeft);
    // K now reads released against the kept frame, while the left button, still held in both,
    // gives no click.
    TakeInputSnapshot();
    EXPECT_TRUE(IsKeyReleased(KEY_K));
    EXPECT_FALSE(IsMouseLeftClicked());
    KitNull_SetMouseButtons(0);
    ShutdownKit();
}

}  // namespace
