// The game on displays of the sizes players have, each an Xvfb server of its
// own with a window manager (openbox) placing the windows: at start the game
// window lies whole on the display, centred; in the edit mode the panel's
// window lies whole on it too, 1280 pixels right of the game window's corner
// where the display has room, else over the game window's right part with
// its right edge at the display's; and a click on "Save" where the panel
// shows it writes both tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "own_display.h"

namespace {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(const Rect& r) const {
        return r.x >= x && r.y >= y && r.x + r.width <= x + width && r.y + r.height <= y + height;
    }
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << r.width << " x " << r.height << " at (" << r.x << ", " << r.y << ")";
}

// What the probe printed: "name x y w h" lines and "saved 0|1".
struct ProbeReport {
    std::map<std::string, Rect> rects;
    int saved = -1;
};

ProbeReport ParseReport(const std::string& text) {
    ProbeReport report;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        if (name == "saved") {
            fields >> report.saved;
            continue;
        }
        Rect r;
        if (fields >> r.x >> r.y >> r.width >> r.height) report.rects[name] = r;
    }
    return report;
}

struct DisplayCase {
    int width, height;
    bool panelBeside;   // room for the panel right of the centred game window
};

TEST(DisplaySizes, GameWindowAndEditPanelLieWholeOnTheDisplay) {
    const int gameWidth = 1280, gameHeight = 720, panelWidth = 500, panelHeight = 800, panelOffset = 1280;
    // 1366 x 768: the most common laptop display. A centred 1280-pixel game
    // window leaves room for the panel beside it from 2280 pixels on.
    const DisplayCase cases[] = {
        {1366, 768, false}, {1920, 1080, false}, {2048, 1024, false}, {2560, 1440, true}};
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::string output;
        own_display::PlayOnOwnDisplay(EDIT_WINDOW_PROBE, c.width, c.height, &output);
        if (IsSkipped() || HasFatalFailure()) return;
        const ProbeReport report = ParseReport(output);
        ASSERT_EQ(report.rects.size(), 4u) << output;

        const Rect screen{0, 0, c.width, c.height};
        const Rect area = report.rects.at("display");
        const Rect start = report.rects.at("start"), game = report.rects.at("game"), panel = report.rects.at("panel");
        EXPECT_TRUE(screen.Contains(area)) << area;
        // The game window: whole and centred (its frame's corner is centred;
        // the title bar puts the picture a little lower), never moved.
        EXPECT_TRUE(area.Contains(start)) << start;
        EXPECT_EQ(start.width, gameWidth);
        EXPECT_EQ(start.height, gameHeight);
        EXPECT_NEAR(start.x + gameWidth / 2, area.x + area.width / 2, 8) << start;
        EXPECT_NEAR(start.y + gameHeight / 2, area.y + area.height / 2, 32) << start;
        EXPECT_EQ(game.x, start.x);
        EXPECT_EQ(game.y, start.y);
        // The panel's window: whole on the display, as tall as it fits.
        EXPECT_TRUE(area.Contains(panel)) << panel;
        EXPECT_EQ(panel.width, panelWidth);
        EXPECT_EQ(panel.height, std::min(panelHeight, area.height));
        if (c.panelBeside) {
            EXPECT_EQ(panel.x, game.x + panelOffset) << panel;
            EXPECT_EQ(panel.y, game.y) << panel;
        } else {
            EXPECT_EQ(panel.x + panel.width, area.x + area.width) << panel;
            EXPECT_LT(panel.x, game.x + game.width) << panel;
        }
        EXPECT_EQ(report.saved, 1) << "the click on \"Save\" wrote no tables";
    }
}

}  // namespace
