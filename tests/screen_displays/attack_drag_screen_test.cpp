// The edit mode's panels worked with the real pointer on a 1366 x 768 display
// with openbox, the pointer moved by relative motion, by absolute motion and
// by warps (a mouse, a tablet or remote desktop, an automation tool):
// - the "Hp" slider follows the pointer whichever way it moves;
// - the "AttackButton" window dragged by its title bar follows the pointer
//   one to one at every step: from the game window to past the display's
//   right edge, held again where its own OS window shows it, back onto the
//   display, back into the game window across the "Edit Mode" panel's
//   window, and to the edge again. What is drawn under the pointer is what
//   the pointer acts on, and it is the held window, never another window over
//   it. Past the edge, its OS window lies over what of it is on the display,
//   so it slides off the display as a window going off the screen;
// - dropped, it stays where it was dropped, or is moved whole onto the
//   display when dropped partly off it, and its own window lies over it (or
//   it shows in the game window, clear of the panel's window);
// - the "Edit Mode" panel's window shows the panel alone, also with
//   "AttackButton" held beside it at the display's edge;
// - a click on "Light" where the window shows it then starts the boss's
//   light attack.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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

// The window as it stood at one moment.
struct State {
    int posX = 0, posY = 0;       // the window on the ImGui plane
    int mouseX = 0, mouseY = 0;   // the point the pointer maps to
    int drawnX = 0, drawnY = 0;   // the point drawn under the pointer
    std::string on;               // the window under the pointer
    Rect own;                     // the window's own OS window (0 wide: none)
};

std::istream& operator>>(std::istream& in, State& s) {
    return in >> s.posX >> s.posY >> s.mouseX >> s.mouseY >> s.drawnX >> s.drawnY >> s.on >> s.own.x >> s.own.y >>
           s.own.width >> s.own.height;
}

// One line of the probe's: after a step of travel with the button held.
struct Step {
    int dx = 0, dy = 0;
    State state;
};

struct Drag {
    std::string how;   // relative, absolute or warp
    // At the press: the window on the ImGui plane, the point the pointer
    // maps to, the pointer on the desktop; and the window's size.
    int posX = 0, posY = 0, mouseX = 0, mouseY = 0, grabX = 0, grabY = 0, width = 0, height = 0;
    std::vector<Step> steps;
    bool released = false;
    State rest;   // once dropped
};

struct Slider {
    float before = 0, after = 0;
};

struct Report {
    Rect display, game;
    std::map<std::string, Slider> sliders;   // by the way the pointer moved
    std::map<char, Drag> drags;              // press A, B, ...
    long editDiffering = -1, editPixels = 0;
    std::string lightOn;
    int lightBefore = -1, lightAfter = -1;   // 1: in its light attack
};

Report ParseReport(const std::string& text) {
    Report report;
    Drag* drag = nullptr;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream f(line);
        std::string what;
        f >> what;
        if (what == "display" || what == "game") {
            Rect& r = what == "display" ? report.display : report.game;
            f >> r.x >> r.y >> r.width >> r.height;
        } else if (what == "slider") {
            std::string how;
            f >> how;
            f >> report.sliders[how].before >> report.sliders[how].after;
        } else if (what == "press") {
            std::string which;
            f >> which;
            drag = which.size() == 1 ? &report.drags[which[0]] : nullptr;
            if (drag)
                f >> drag->how >> drag->posX >> drag->posY >> drag->mouseX >> drag->mouseY >> drag->grabX >>
                    drag->grabY >> drag->width >> drag->height;
        } else if (what == "step" && drag) {
            Step s;
            f >> s.dx >> s.dy >> s.state;
            drag->steps.push_back(s);
        } else if (what == "release" && drag) {
            f >> drag->rest;
            drag->released = true;
            drag = nullptr;
        } else if (what == "edit_window") {
            f >> report.editDiffering >> report.editPixels;
        } else if (what == "light") {
            f >> report.lightOn >> report.lightBefore >> report.lightAfter;
        }
    }
    return report;
}

// The pointer works on what is drawn under it, and that is the window it
// holds or points at, shown in its own OS window or in the game window:
// never hidden under another.
void ExpectPointerOnTheWindow(const State& s) {
    EXPECT_TRUE(s.on == "attack" || s.on == "game") << "under the pointer: " << s.on;
    EXPECT_EQ(s.drawnX, s.mouseX) << "on " << s.on;
    EXPECT_EQ(s.drawnY, s.mouseY) << "on " << s.on;
}

// Every check of one drag and its drop; `previous` is the drag before it.
// True when some step had the window's OS window cut at the display area's
// edge: the window partly off it.
bool ExpectDragFollowsThePointer(const Drag& drag, const Drag* previous, const Rect& area) {
    EXPECT_TRUE(drag.released);
    // The press holds the title bar where the pointer took it, 40 pixels in:
    // the pointer maps to what it is on.
    EXPECT_EQ(drag.mouseX - drag.posX, 40);
    // A dropped window stays where it was dropped, or is moved whole onto the
    // display when dropped partly off it.
    if (previous) {
        EXPECT_EQ(drag.posX, previous->rest.posX) << "the window moved between its drop and the next press";
        EXPECT_EQ(drag.posY, previous->rest.posY) << "the window moved between its drop and the next press";
    }
    bool cut = false;
    for (const Step& s : drag.steps) {
        SCOPED_TRACE("travel " + std::to_string(s.dx) + ", " + std::to_string(s.dy));
        // One to one: the window moved as far as the pointer, and the pointer
        // still holds the title bar where it took it.
        EXPECT_EQ(s.state.posX - drag.posX, s.dx);
        EXPECT_EQ(s.state.posY - drag.posY, s.dy);
        EXPECT_EQ(s.state.mouseX - s.state.posX, drag.mouseX - drag.posX);
        EXPECT_EQ(s.state.mouseY - s.state.posY, drag.mouseY - drag.posY);
        ExpectPointerOnTheWindow(s.state);
        // The window shows on the desktop where it lies on the ImGui plane;
        // its OS window lies over what of it is on the display area, and the
        // rest is off it, as a window going off the screen.
        const Rect shown{s.state.posX, s.state.posY, drag.width, drag.height};
        if (s.state.own.width > 0) {
            EXPECT_EQ(s.state.own, Overlap(shown, area)) << "shown " << shown;
        }
        cut = cut || (s.state.own.width > 0 && !(Overlap(shown, area) == shown));
    }
    // Dropped: whole on the display, where the last step left it when it was
    // whole there; in an OS window of its own lying over it, or in the game
    // window.
    const State& rest = drag.rest;
    const int lastX = drag.steps.empty() ? drag.posX : drag.steps.back().state.posX;
    const int lastY = drag.steps.empty() ? drag.posY : drag.steps.back().state.posY;
    EXPECT_EQ(rest.posX, std::clamp(lastX, area.x, area.x + area.width - drag.width));
    EXPECT_EQ(rest.posY, std::clamp(lastY, area.y, area.y + area.height - drag.height));
    if (rest.own.width > 0) {
        EXPECT_EQ(rest.own, (Rect{rest.posX, rest.posY, drag.width, drag.height})) << "dropped";
    }
    ExpectPointerOnTheWindow(rest);
    return cut;
}

TEST(PanelsUnderThePointer, FollowAnyMoveAndStayWhereDropped) {
    std::string output;
    own_display::PlayOnOwnDisplay(ATTACK_DRAG_PROBE, 1366, 768, &output);
    if (IsSkipped() || HasFatalFailure()) return;
    SCOPED_TRACE(output);
    const Report report = ParseReport(output);
    const Rect area = report.display;
    ASSERT_GT(area.width, 0) << "the probe never reached the attack test";

    // The slider: the same travel moves the value as far whichever way the
    // pointer moved.
    ASSERT_EQ(report.sliders.size(), 3u);
    const Slider reference = report.sliders.at("relative");
    EXPECT_GT(reference.after, reference.before) << "80 pixels of travel did not move the slider";
    for (const auto& [how, slider] : report.sliders) {
        SCOPED_TRACE("slider moved by " + how);
        EXPECT_EQ(slider.before, reference.before);
        EXPECT_EQ(slider.after, reference.after);
    }

    ASSERT_EQ(report.drags.size(), 5u);
    const std::map<char, size_t> stepCounts = {{'A', 6}, {'B', 8}, {'C', 3}, {'D', 28}, {'E', 1}};
    bool pastTheEdge = false;
    const Drag* previous = nullptr;
    for (const auto& [which, drag] : report.drags) {
        SCOPED_TRACE(std::string("press ") + which + ", the pointer moved by " + drag.how);
        ASSERT_EQ(drag.steps.size(), stepCounts.at(which));
        pastTheEdge = ExpectDragFollowsThePointer(drag, previous, area) || pastTheEdge;
        previous = &drag;
    }
    EXPECT_TRUE(pastTheEdge) << "no step took the window past the display's right edge";
    // Held again in its own OS window, it never leaves the pointer.
    for (char which : {'B', 'C'}) {
        for (const Step& s : report.drags.at(which).steps) EXPECT_EQ(s.state.on, "attack") << "press " << which;
    }
    // Across the "Edit Mode" panel's window and into the game window it
    // stays on top; dropped clear of the panel's window, it shows in the
    // game window.
    const Drag& back = report.drags.at('D');
    EXPECT_LT(back.rest.posX + back.width, report.game.x + report.game.width);
    EXPECT_EQ(back.rest.own.width, 0) << "dropped inside the game window, clear of the panel, it has an OS window";
    EXPECT_EQ(back.rest.on, "game");

    // The panel's window shows the panel alone.
    EXPECT_GT(report.editPixels, 0) << "the \"Edit Mode\" panel's window was not captured";
    EXPECT_EQ(report.editDiffering, 0) << "\"AttackButton\" at the display's edge shows in the panel's window";

    EXPECT_EQ(report.lightOn, "attack");
    EXPECT_EQ(report.lightBefore, 0) << "the boss was in its light attack before the click";
    EXPECT_EQ(report.lightAfter, 1) << "the click on \"Light\" started no light attack";
}

// Over a dock (a taskbar along the display's bottom edge) a dragged window
// shows its part above the dock and slides under it, and dropped there it
// comes whole above it.
TEST(PanelsUnderThePointer, OverADockShowTheirPartAboveIt) {
    std::string output;
    own_display::PlayOnOwnDisplay(ATTACK_DRAG_PROBE, 1366, 768, &output, {"dock"});
    if (IsSkipped() || HasFatalFailure()) return;
    SCOPED_TRACE(output);
    const Report report = ParseReport(output);
    const Rect area = report.display;
    ASSERT_GT(area.width, 0) << "the probe never reached the attack test";
    ASSERT_EQ(area.height, 768 - 60) << "the window manager leaves the dock's edge usable";
    ASSERT_EQ(report.drags.size(), 1u);
    const Drag& drag = report.drags.begin()->second;
    ASSERT_EQ(drag.steps.size(), 3u);
    EXPECT_TRUE(ExpectDragFollowsThePointer(drag, nullptr, area)) << "no step took the window over the dock";
}

}  // namespace
