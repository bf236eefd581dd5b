// amplifying_shapes_gl_bench.cpp - files that name far more than they store,
// on the gl backend (amplifying_shapes_bench.h): each drawing is one frame,
// unpaced, timed until the rasteriser has finished it. Run under
// xvfb-run -a -s "-screen 0 2048x1024x24"; without a display every case
// says the kit did not start.
#include "amplifying_shapes_bench.h"
#include "kit_gl_test.h"

int main(int argc, char** argv) {
    const amplifying::Backend gl{
        "gl",
        [] {
            if (!KitGlTest_HasDisplay()) return false;
            SetWindowedMode(TRUE);
            SetScreenMode(1280, 720, 32, 60);
            SetWindowTitle("Vorlix amplifying shapes benchmark");
            SetDepthBufferBits(32);
            if (InitializeKit() != 0) return false;
            SelectDrawTarget(-2);
            KitGlTest_SetPacing(false);
            return true;
        },
        [] {
            PumpWindowMessages();
            SetCameraLookAt({0.3f, 0.3f, -3.0f}, {0.3f, 0.3f, 0.0f});
            EnableDepthTest3D(TRUE);
            EnableDepthWrite3D(TRUE);
        },
        [] {
            KitGlTest_FinishDrawing();
            FlipScreen();
        }};
    return amplifying::Main(gl, argc, argv);
}
