// The attack test's "AttackButton" window dragged with the real pointer on a
// 1366 x 768 display with openbox: from the game window to past the display's
// right edge; then, held again where its own OS window shows it (moved onto
// the display), further past the edge and back onto the display; then a
// little where its OS window lies over it and moves along with the pointer.
// A drag follows the pointer one to one at each step; what is drawn under the
// pointer is what the pointer acts on; the window's OS window lies over what
// of it is on the display, so past the edge the window slides off the
// display; and a click on "Light" where the window shows it then starts the
// boss's light attack.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "own_display.h"

namespace {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << r.width << " x " << r.height << " at (" << r.x << ", " << r.y << ")";
}

// The part of `r` on `area` (0 wide: none).
Rect Overlap(const Rect& r, const Rect& area) {
    const int left = std::max(r.x, area.x), top = std::max(r.y, area.y);
    const int right = std::min(r.x + r.width, area.x + area.width);
    const int bottom = std::min(r.y + r.height, area.y + area.height);
    return right > left && bottom > top ? Rect{left, top, right - left, bottom - top} : Rect{};
}

// One line of the probe's: after a step of travel with the button held.
struct Step {
    int dx = 0, dy = 0;
    int posX = 0, posY = 0;       // the window on the ImGui plane
    int mouseX = 0, mouseY = 0;   // the point the pointer maps to
    int drawnX = 0, drawnY = 0;   // the point drawn under the pointer
    std::string on;               // the window under the pointer
    Rect own;                     // the window's own OS window (0 wide: none)
};

struct Drag {
    // At the press: the window on the ImGui plane, the point the pointer
    // maps to, the pointer on the desktop; and the window's size.
    int posX = 0, posY = 0, mouseX = 0, mouseY = 0, grabX = 0, grabY = 0, width = 0, height = 0;
    std::vector<Step> steps;
    bool released = false;
};

struct DragReport {
    Rect display;
    Drag drags[3];   // press A, B, C
    std::string lightOn;
    int lightBefore = -1, lightAfter = -1;   // 1: in its light attack
};

DragReport ParseReport(const std::string& text) {
    DragReport report;
    Drag* drag = nullptr;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream f(line);
        std::string what;
        f >> what;
        if (what == "display") {
            f >> report.display.x >> report.display.y >> report.display.width >> report.display.height;
        } else if (what == "press") {
            std::string which;
            f >> which;
            drag = which.size() == 1 && which[0] >= 'A' && which[0] <= 'C' ? &report.drags[which[0] - 'A'] : nullptr;
            if (drag)
                f >> drag->posX >> drag->posY >> drag->mouseX >> drag->mouseY >> drag->grabX >> drag->grabY >>
                    drag->width >> drag->height;
        } else if (what == "step" && drag) {
            Step s;
            f >> s.dx >> s.dy >> s.posX >> s.posY >> s.mouseX >> s.mouseY >> s.drawnX >> s.drawnY >> s.on >> s.own.x >>
                s.own.y >> s.own.width >> s.own.height;
            drag->steps.push_back(s);
        } else if (what == "release" && drag) {
            drag->released = true;
            drag = nullptr;
        } else if (what == "light") {
            f >> report.lightOn >> report.lightBefore >> report.lightAfter;
        }
    }
    return report;
}

TEST(AttackWindowDrag, FollowsThePointerPastTheDisplaysEdgeAndBack) {
    std::string output;
    own_display::PlayOnOwnDisplay(ATTACK_DRAG_PROBE, 1366, 768, &output);
    if (IsSkipped() || HasFatalFailure()) return;
    SCOPED_TRACE(output);
    const DragReport report = ParseReport(output);
    const Rect area = report.display;
    ASSERT_GT(area.width, 0) << "the probe never reached the attack test";
    ASSERT_EQ(report.drags[0].steps.size(), 6u);
    ASSERT_EQ(report.drags[1].steps.size(), 8u);
    ASSERT_EQ(report.drags[2].steps.size(), 3u);

    const char* const held[] = {"held in the game window", "held in its OS window, moved onto the display",
                                "held in its OS window, lying over it"};
    bool pastTheEdge = false;
    for (int d = 0; d < 3; ++d) {
        const Drag& drag = report.drags[d];
        SCOPED_TRACE(held[d]);
        EXPECT_TRUE(drag.released);
        for (const Step& s : drag.steps) {
            SCOPED_TRACE("travel " + std::to_string(s.dx) + ", " + std::to_string(s.dy));
            // One to one: the window moved as far as the pointer, and the
            // pointer still holds the title bar where it took it.
            EXPECT_EQ(s.posX - drag.posX, s.dx);
            EXPECT_EQ(s.posY - drag.posY, s.dy);
            EXPECT_EQ(s.mouseX - s.posX, drag.mouseX - drag.posX);
            EXPECT_EQ(s.mouseY - s.posY, drag.mouseY - drag.posY);
            // Under the pointer is drawn what it acts on, where the window
            // shows in the game window or in its own (the edit panel's
            // window may lie over the game window there: that shows
            // another window).
            if (s.on != "other") {
                EXPECT_EQ(s.drawnX, s.mouseX) << "on " << s.on;
                EXPECT_EQ(s.drawnY, s.mouseY) << "on " << s.on;
            }
            // The window shows on the desktop with the title bar's point
            // under the pointer; its OS window lies over what of it is on
            // the display, and the rest is off the display, as a window
            // going off the screen.
            const Rect shown{drag.grabX + s.dx - (drag.mouseX - drag.posX),
                             drag.grabY + s.dy - (drag.mouseY - drag.posY), drag.width, drag.height};
            if (s.own.width > 0) {
                EXPECT_EQ(s.own, Overlap(shown, area)) << "shown " << shown;
            }
            pastTheEdge = pastTheEdge || (s.own.width > 0 && shown.x + shown.width > area.x + area.width);
        }
        // Held in its own OS window, the window never leaves the pointer.
        if (d > 0) {
            for (const Step& s : drag.steps) EXPECT_EQ(s.on, "attack");
        }
    }
    EXPECT_TRUE(pastTheEdge) << "no step took the window past the display's right edge";
    // Back: whole on the display, in an OS window of its own lying over it.
    for (int d = 1; d < 3; ++d) {
        const Drag& drag = report.drags[d];
        EXPECT_EQ(drag.steps.back().own.width, drag.width) << held[d];
    }
    EXPECT_EQ(report.drags[2].grabX, report.drags[2].mouseX) << "the window does not lie over itself";

    EXPECT_EQ(report.lightOn, "attack");
    EXPECT_EQ(report.lightBefore, 0) << "the boss was in its light attack before the click";
    EXPECT_EQ(report.lightAfter, 1) << "the click on \"Light\" started no light attack";
}

}  // namespace
