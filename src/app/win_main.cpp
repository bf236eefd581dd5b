// win_main.cpp - start-up, frame loop and shut-down.
#include "app/win_main.h"

#include "kit.h"

int WinMain() {
    SetWindowedMode(TRUE);
    SetScreenMode(1280, 720, 32, 60);
    SetClearColor(32, 32, 64, 0);
    SetWindowTitle("Vorlix");
    if (InitializeKit() == -1) return -1;
    SelectDrawTarget(-2);
    while (PumpWindowMessages() == 0) {
        if (IsKeyDown(KEY_BACK)) break;
        FlipScreen();
        ClearDrawTarget(nullptr);
    }
    ShutdownKit();
    return 0;
}
