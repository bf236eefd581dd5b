// A panel's OS window opened while memory runs out, on the gl backend in a
// real window (under xvfb-run; skips without a display): every allocation of
// the frames that open it may fail, and afterwards no OS window is open that
// the glue does not know of. While memory stays out, frame after frame fails
// to open it and no window piles up. Only ImGui's frame and the glue's
// panel windows run inside the failure: no GL drawing, so that no failure
// lands in the GL driver, which is not ours.
#include <SDL.h>

#include <string>

#include "kit_call_tries.h"
#include "panel_fixture.h"

namespace {

// The OS windows SDL has open. Window ids count up from 1, one a window
// made; this program makes far fewer than the ids looked at.
int OpenSdlWindows() {
    int open = 0;
    for (Uint32 id = 1; id <= 4096; ++id)
        if (SDL_GetWindowFromID(id)) ++open;
    return open;
}

// Frames of ImGui as the game makes them, with a panel of that name outside
// the game window or none, up to the glue's panel windows; the count of those.
long long PanelFrames(int frames, const char* panel) {
    for (int i = 0; i < frames; ++i) {
        ImGui_ImplDX11_NewFrame();
        ImGui_ImplWin32_NewFrame();
        ImGui::NewFrame();
        if (panel) {
            int x = 0, y = 0;
            GetWindowOrigin(&x, &y);
            ImGui::SetNextWindowPos(ImVec2(float(x + 1280), float(y)), ImGuiCond_Always);
            ImGui::SetNextWindowSize(ImVec2(500, 300), ImGuiCond_Always);
            ImGui::Begin(panel);
            ImGui::Button("Save");
            ImGui::End();
        }
        ImGui::Render();
        ImGui::UpdatePlatformWindows();
    }
    return KitGlTest_PanelWindowCount();
}

class PanelWindowOutOfMemory : public PanelScreenTest {
protected:
    void SetUp() override {
        PanelScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The renderer makes its GL objects in its first frame, outside any failure.
        PanelFrames(1, nullptr);
    }
};

TEST_F(PanelWindowOutOfMemory, APanelWindowThatFailsToOpenLeavesNoWindowBehind) {
    // A title longer than a string keeps without memory takes some for the
    // window's title; a short one takes none, and the list of windows is
    // the first to take memory.
    const char* const panels[] = {"Edit Mode, a panel of its own##out of memory", "Edit Mode##out of memory"};
    ASSERT_EQ(OpenSdlWindows(), 1) << "the game window alone";
    for (const char* panel : panels) {
        SCOPED_TRACE(panel);
        Row row{"three frames with a panel outside the game window: its window opens",
                // A glue started afresh: its list of windows must grow for the window.
                [] {
                    ImGui_ImplWin32_Shutdown();
                    ASSERT_TRUE(ImGui_ImplWin32_Init(GetWindowHandle()));
                },
                [panel] { return PanelFrames(3, panel); },
                [](long long windows) { return windows == 1; },
                0,
                [](long long) {
                    PanelFrames(1, nullptr);   // the panel gone, its window closes
                    PumpWindowMessages();
                },
                nullptr};
        row.backendHoldings = [] {
            return "OS windows " + std::to_string(OpenSdlWindows()) + ", the glue's panel windows " +
                   std::to_string(KitGlTest_PanelWindowCount());
        };
        TryEveryAllocation(row);
        // Memory that stays out: each of the frames tries to open the window
        // and fails, and leaves nothing.
        Try(row, AllocationFailure::Above{0}, "every allocation, frame after frame");
        EXPECT_EQ(OpenSdlWindows(), 1);
    }
}

}  // namespace
