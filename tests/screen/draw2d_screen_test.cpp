// The title and battle overlays drawn through the kit in a real window: boxes,
// health bars, lines, text, an image with alpha and the fade box land on the
// exact pixels the game names.
#include "screen_fixture.h"

#include <png.h>

#include <algorithm>
#include <vector>

namespace {

// The colour every frame starts from, seen wherever nothing was drawn.
const Rgb kClear{32, 32, 64};
const Rgb kWhite{255, 255, 255};
const Rgb kGreen{0, 255, 0};
const Rgb kOrange{255, 128, 64};
const Rgb kBlack{0, 0, 0};

// What a colour becomes under a black box of alpha a.
Rgb Faded(Rgb c, int a) {
    // A black box leaves c*(255-a)/255, rounded to nearest by the +127: 255 under alpha 128 gives
    // (32385+127)/255 = 127; alpha 0 changes nothing, alpha 255 gives black.
    auto f = [a](int v) { return (v * (255 - a) + 127) / 255; };
    return {f(c.r), f(c.g), f(c.b)};
}

// Src over dst with alpha a (0..255).
Rgb Over(Rgb src, Rgb dst, int a) {
    // Rounded like Faded: white over kClear at 128 gives red (32640+4064+127)/255 = 144, green
    // 144, blue 160.
    auto f = [a](int s, int d) { return (s * a + d * (255 - a) + 127) / 255; };
    return {f(src.r, dst.r), f(src.g, dst.g), f(src.b, dst.b)};
}

// A 40 x 20 logo: columns 0-19 opaque red, 20-29 green at alpha 128, 30-39
// blue at alpha 0.
const char* WriteLogo() {
    // A static path keeps the returned pointer valid; the file sits in the working directory and
    // is rewritten on each call.
    static const char* path = "screen_logo.png";
    // Rows are packed top to bottom at four bytes a pixel, so pixel (x, y) starts at byte
    // (y*40+x)*4.
    std::vector<unsigned char> rgba(40 * 20 * 4);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            unsigned char* p = &rgba[size_t(y * 40 + x) * 4];
            if (x < 20) { p[0] = 255; p[1] = 0; p[2] = 0; p[3] = 255; }
            else if (x < 30) { p[0] = 0; p[1] = 255; p[2] = 0; p[3] = 128; }
            else { p[0] = 0; p[1] = 0; p[2] = 255; p[3] = 0; }
        }
    }
    // libpng's simplified API wants the struct zeroed and its version set; a row stride of 0 means
    // packed rows, and a failed write shows up as the load below returning -1.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 40;
    image.height = 20;
    image.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&image, path, 0, rgba.data(), 0, nullptr);
    return path;
}

// The title menu, both health bars, the debug cross, the logo (with and
// without its alpha) and the fade box at the given alpha, in the game's order.
void DrawOverlays(ImageHandle logo, int fadeAlpha) {
    const PackedColor white = PackColor(255, 255, 255);
    SetTextSize(62);
    // Mode 1 at alpha 128 blends the box halfway over the clear colour, as Over(kWhite, kClear,
    // 128) expects; each alpha draw is followed by mode 0 at 255 so later draws are opaque.
    SetBlendMode(1, 128);
    DrawFilledBox(445, 502, 810, 564, white);   // the blinking highlight box
    SetBlendMode(0, 255);
    DrawFormattedText(448, 510, white, "Game Mode");
    DrawFormattedText(480, 590, white, "Edit Mode");
    SetTextSize(14);
    DrawFormattedText(588, 430, white, "Push Any Key");
    DrawScreenLine(640, 0, 640, 720, PackColor(0, 0, 255), 1);
    DrawScreenLine(0, 360, 1280, 360, PackColor(255, 0, 0), 1);
    // The last argument 1 uses the image's alpha; the second logo, drawn with 0, shows even its
    // transparent columns in full.
    DrawImage(190, 220, logo, 1);
    DrawImage(190, 300, logo, 0);
    // Player::DrawUI and Boss::DrawUI with full bars.
    DrawOutlineBox(4, 2, 306, 31, white);
    DrawRectangle(5, 3, 305, 30, PackColor(0, 255, 0), 1);
    DrawOutlineBox(99, 699, 1181, 716, white);
    DrawRectangle(100, 700, 1180, 715, PackColor(255, 128, 64), 1);
    // Drawn last over the whole screen, so every pixel in the table is darkened by the same alpha.
    SetBlendMode(1, fadeAlpha);
    DrawFilledBox(0, 0, 1280, 720, PackColor(0, 0, 0));
    SetBlendMode(0, 255);
}

// colour is the expected pixel at fade 0; the test passes it through Faded for each alpha.
struct PixelCase {
    const char* what;
    int x, y;
    Rgb colour;   // before the fade
};

// Most edges pair a pixel just inside with one just outside, so an off-by-one fails; logo x 215 is
// column 25, the half-transparent green, and 225 is column 35, the clear blue.
const PixelCase kPixels[] = {
    {"clear colour", 1000, 100, kClear},
    {"player bar fill, left end", 5, 3, kGreen},
    {"player bar fill, right end", 304, 29, kGreen},
    {"player bar fill, middle", 150, 16, kGreen},
    {"player outline, left", 4, 16, kWhite},
    {"player outline, right", 305, 16, kWhite},
    {"player outline, top", 150, 2, kWhite},
    {"player outline, bottom", 150, 30, kWhite},
    {"left of the player bar", 3, 16, kClear},
    {"right of the player bar", 306, 16, kClear},
    {"below the player bar", 150, 31, kClear},
    {"boss bar fill, left end", 100, 700, kOrange},
    {"boss bar fill, right end", 1179, 714, kOrange},
    {"boss outline, left", 99, 707, kWhite},
    {"boss outline, right", 1180, 707, kWhite},
    {"boss outline, bottom", 900, 715, kWhite},
    {"right of the boss bar", 1181, 707, kClear},
    {"below the boss bar", 900, 716, kClear},
    {"blink box, top-left", 445, 502, Over(kWhite, kClear, 128)},
    {"blink box, right end", 809, 505, Over(kWhite, kClear, 128)},
    {"left of the blink box", 444, 505, kClear},
    {"right of the blink box", 810, 505, kClear},
    {"vertical line", 640, 100, {0, 0, 255}},
    {"beside the vertical line", 641, 100, kClear},
    {"before the vertical line", 639, 100, kClear},
    {"horizontal line", 100, 360, {255, 0, 0}},
    {"above the horizontal line", 100, 359, kClear},
    {"below the horizontal line", 100, 361, kClear},
    {"logo, opaque part", 190, 220, {255, 0, 0}},
    {"logo, half-transparent part", 215, 225, Over({0, 255, 0}, kClear, 128)},
    {"logo, transparent part", 225, 225, kClear},
    {"logo, last row", 195, 239, {255, 0, 0}},
    {"below the logo", 195, 240, kClear},
    {"logo without alpha, clear part", 229, 305, {0, 0, 255}},
    {"right of the logo", 230, 305, kClear},
    {"logo without alpha, half part", 215, 305, {0, 255, 0}},
};

// The bounding box of pixels brighter than a threshold within a region.
struct Box {
    // x2 stays -1 until a bright pixel is found, which is what Empty tests.
    int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
    bool Empty() const { return x2 < 0; }
};
// The region is half-open, [rx1, rx2) by [ry1, ry2), and a pixel counts only if its smallest
// channel reaches the threshold, so white ink counts and the green or orange bars do not.
Box BrightBox(const DecodedImage& image, int rx1, int ry1, int rx2, int ry2, int threshold) {
    Box box;
    for (int y = ry1; y < ry2; ++y)
        for (int x = rx1; x < rx2; ++x) {
            Rgb p = PixelAt(image, x, y);
            if (std::min({p.r, p.g, p.b}) >= threshold) {
                box.x1 = std::min(box.x1, x);
                box.y1 = std::min(box.y1, y);
                box.x2 = std::max(box.x2, x);
                box.y2 = std::max(box.y2, y);
            }
        }
    return box;
}

class Draw2DScreen : public ScreenTest {};

TEST_F(Draw2DScreen, OverlaysLandOnTheirPixelsAndTheFadeDarkensThemAll) {
    ImageHandle logo = LoadImageFile(WriteLogo(), 0);
    ASSERT_NE(logo, -1);
    // Fade 0 keeps every expected colour, 128 roughly halves it, and 255 makes every pixel black.
    for (int fade : {0, 128, 255}) {
        SCOPED_TRACE(testing::Message() << "fade alpha " << fade);
        DecodedImage frame;
        // A file name per fade keeps each alpha's picture apart.
        std::string path = "screen_overlays_fade" + std::to_string(fade) + ".png";
        RunFrame([&] { DrawOverlays(logo, fade); }, path.c_str(), &frame);
        ASSERT_EQ(frame.width, 1280);
        ASSERT_EQ(frame.height, 720);
        for (const PixelCase& c : kPixels) EXPECT_TRUE(PixelIs(frame, c.x, c.y, Faded(c.colour, fade))) << c.what;
    }
}

TEST_F(Draw2DScreen, TextTopLeftCornerIsAtThePoint) {
    const PackedColor white = PackColor(255, 255, 255);
    struct TextCase {
        int size, x, y;
        const char* text;
    };
    // The last text starts with a space, so its ink is allowed to start half a size further right.
    const TextCase cases[] = {{62, 448, 510, "Game Mode"}, {14, 588, 430, "Push Any Key"}, {84, 490, 260, " W I N "}};
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        DecodedImage frame;
        int width = 0;
        RunFrame(
            [&] {
                SetTextSize(c.size);
                width = GetTextWidth(c.text);
                DrawPlainText(c.x, c.y, c.text, white, 0);
            },
            "screen_text.png", &frame);
        // The darkest channel of kClear is 32, so a threshold of 200 picks only the near-white
        // glyph ink.
        Box ink = BrightBox(frame, 0, 0, 1280, 720, 200);
        ASSERT_FALSE(ink.Empty()) << "no text drawn";
        // Glyphs start at the point (a side bearing of a few pixels at most)
        // and hang below it within one line of the size.
        EXPECT_GE(ink.x1, c.x);
        // For size 62 at x 448 the first ink must lie in 448..459, allowing 62/6+1 pixels of side
        // bearing.
        EXPECT_LE(ink.x1, c.x + c.size / 6 + 1 + (c.text[0] == ' ' ? c.size / 2 : 0));
        EXPECT_GE(ink.y1, c.y);
        EXPECT_LE(ink.y1, c.y + c.size / 2);
        // For size 62 at y 510 the ink must end by 510+62+15 = 587.
        EXPECT_LE(ink.y2, c.y + c.size + c.size / 4);
        EXPECT_LE(ink.x2, c.x + width);
        // The right edge lies within the measured width yet less than one size short of it.
        EXPECT_GT(ink.x2, c.x + width - c.size);
    }
}

TEST_F(Draw2DScreen, TextFollowsTheBlendModeAndItsEdgeColour) {
    DecodedImage frame;
    RunFrame(
        [] {
            SetTextSize(40);
            SetBlendMode(1, 0);   // the blink at its bottom: nothing shows
            DrawPlainText(100, 100, "Push Enter Key", PackColor(255, 255, 255), 0);
            SetBlendMode(0, 255);
            DrawPlainText(100, 300, "Edge", PackColor(255, 255, 255), PackColor(255, 0, 0));
        },
        "screen_text_blend.png", &frame);
    // 60 is above every channel of kClear, so any faint glyph pixel in that region would make the
    // box non-empty.
    EXPECT_TRUE(BrightBox(frame, 80, 80, 700, 160, 60).Empty()) << "text at alpha 0 must not show";
    // At 250 only the white glyph cores count, not the red edge.
    Box ink = BrightBox(frame, 80, 280, 400, 360, 250);
    ASSERT_FALSE(ink.Empty());
    // The red edge lies one pixel round the white glyphs.
    bool redFound = false;
    // Searches the ink box grown by one pixel on each side and stops at the first red pixel.
    for (int y = ink.y1 - 1; y <= ink.y2 + 1 && !redFound; ++y)
        for (int x = ink.x1 - 1; x <= ink.x2 + 1 && !redFound; ++x) {
            Rgb p = PixelAt(frame, x, y);
            redFound = p.r > 200 && p.g < 60 && p.b < 60;
        }
    EXPECT_TRUE(redFound);
}

TEST_F(Draw2DScreen, ClearColourFillsTheWholeFrameAfterAFlip) {
    DecodedImage frame;
    // The white frame is flipped first; the next frame draws nothing and must show only the clear
    // colour at the corners and centre, with no tolerance.
    RunFrame([] { DrawFilledBox(0, 0, 1280, 720, PackColor(255, 255, 255)); });
    RunFrame(nullptr, "screen_cleared.png", &frame);
    for (auto [x, y] : {std::pair{0, 0}, {1279, 0}, {0, 719}, {1279, 719}, {640, 360}})
        EXPECT_TRUE(PixelIs(frame, x, y, kClear, 0));
}

TEST_F(Draw2DScreen, SwappedCornersAndBadImagesDrawSafely) {
    DecodedImage frame;
    RunFrame(
        [] {
            // With its corners given in reverse it fills the same 5..304 by 3..29, and (305, 30)
            // stays clear.
            DrawRectangle(305, 30, 5, 3, PackColor(0, 255, 0), 1);     // corners in the other order
            // Fill flag 0 draws only the outline: columns 400 and 419 are yellow, the inside stays
            // clear.
            DrawRectangle(400, 400, 420, 420, PackColor(255, 255, 0), 0);   // an outline
            // A bad handle, -1 or never loaded, draws nothing and returns -1, as does loading a
            // missing file.
            EXPECT_EQ(DrawImage(0, 0, -1, 1), -1);
            EXPECT_EQ(DrawImage(0, 0, 12345, 1), -1);
            EXPECT_EQ(LoadImageFile("data/image/NoSuchImage.png", 0), -1);
        },
        "screen_swapped.png", &frame);
    EXPECT_TRUE(PixelIs(frame, 5, 3, kGreen));
    EXPECT_TRUE(PixelIs(frame, 304, 29, kGreen));
    EXPECT_TRUE(PixelIs(frame, 305, 30, kClear));
    EXPECT_TRUE(PixelIs(frame, 400, 410, {255, 255, 0}));
    EXPECT_TRUE(PixelIs(frame, 419, 410, {255, 255, 0}));
    EXPECT_TRUE(PixelIs(frame, 410, 410, kClear));
}

}  // namespace
