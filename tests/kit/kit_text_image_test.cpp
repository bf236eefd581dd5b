// The kit's backend-free image table and fonts on the null backend: real
// image sizes, font registration and faces, text measures, and the outcome
// of missing or broken files.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kit.h"
#include "kit_font.h"
#include "kit_internal.h"
#include "kit_test.h"
#include "support/scratch_dir.h"

namespace {

// Font files read from the system's font folder. The font tests need both files present, and with
// nothing registered the kit falls back to the family of the first one.
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Writes a filled picture and returns its path.
std::string WritePng(const std::string& path, int width, int height) {
    // Every byte is 200, so each texel has alpha 200 and none is fully clear. The size is worked
    // out in size_t: 37 by 11 gives 1,628 bytes.
    std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4, 200);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 lets libpng take rows packed at width times 4 bytes. A failed write is
    // reported, but the path is still returned, so the load that follows fails on its own.
    EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) << path;
    return path;
}

// Each test starts the kit at 1280 by 720 and ends it afterwards. files_ gives paths in a folder
// of the test's own.
class KitRunning : public ::testing::Test {
protected:
    void SetUp() override {
        SetScreenMode(1280, 720, 32, 60);
        ASSERT_EQ(InitializeKit(), 0);
    }
    void TearDown() override { ShutdownKit(); }

    ScratchDir files_;
};

TEST_F(KitRunning, ImagesKeepTheirSizeAndHandlesOnEveryBackend) {
    ImageHandle logo = LoadImageFile(WritePng(files_.File("logo.png"), 37, 11).c_str(), 0);
    ASSERT_GE(logo, 0);
    int w = 0, h = 0;
    EXPECT_EQ(GetImageSize(logo, &w, &h), 0);
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 11);
    EXPECT_EQ(DrawImage(190, 220, logo, 1), 0);
    EXPECT_EQ(ReleaseImage(logo), 0);
    // A refused size query still writes 0 into its outputs.
    EXPECT_EQ(GetImageSize(logo, &w, &h), -1);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(DrawImage(190, 220, logo, 1), -1);
    EXPECT_EQ(ReleaseImage(logo), -1);
}

TEST_F(KitRunning, UnreadableImagesGiveMinusOne) {
    // Three ways to fail: no file, text in place of a picture, and a file cut after 16 bytes. The
    // explicit length keeps the zero bytes in the string.
    const std::string paths[] = {
        files_.File("no_such_image.png"),
        files_.Write("not_an_image.png", "this is text, not a picture"),
        files_.Write("truncated.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)),
    };
    for (const std::string& path : paths) {
        EXPECT_EQ(LoadImageFile(path.c_str(), 0), -1) << path;
    }
    EXPECT_EQ(LoadImageFile(nullptr, 0), -1);
    // The size query takes null outputs; only the bad handle makes it fail.
    EXPECT_EQ(GetImageSize(-1, nullptr, nullptr), -1);
    EXPECT_EQ(DrawImage(0, 0, -1, 1), -1);
}

// A model, image or font the game loads that cannot be read is named on
// stderr, one line for the file; one that is read says nothing.
TEST_F(KitRunning, AFileThatCannotBeReadIsNamedOnce) {
    files_.Write("not_a_model.mv1", "MV11 and then nothing a reader can take");
    files_.Write("not_an_image.png", "this is text, not a picture");
    files_.Write("not_a_font.ttf", "no glyphs here");
    WritePng(files_.File("small.png"), 2, 3);
    // Each loader releases what it read at once, so only the load's own stderr is captured and
    // nothing stays loaded into the next case.
    const auto model = [](const char* path) {
        const ModelHandle m = LoadModelFile(path);
        if (m >= 0) ReleaseModel(m);
        return m >= 0;
    };
    const auto image = [](const char* path) {
        const ImageHandle i = LoadImageFile(path, 0);
        if (i >= 0) ReleaseImage(i);
        return i >= 0;
    };
    const auto font = [](const char* path) {
        const int faces = AddFontResourceA(path);
        // Unregistering after each try leaves the next case with no fonts registered; more than
        // zero faces means the file was read.
        KitFont_UnregisterAll();
        return faces > 0;
    };
    struct Case {
        std::string path;
        std::function<bool(const char*)> load;
        bool read;
    };
    const Case cases[] = {
        {"data/model/Player/Player.mv1", model, true},
        {files_.File("no_such_model.mv1"), model, false},
        {files_.File("not_a_model.mv1"), model, false},
        {files_.File("small.png"), image, true},
        {files_.File("no_such_image.png"), image, false},
        {files_.File("not_an_image.png"), image, false},
        {kDejaVuMono, font, true},
        {files_.File("no_such_font.ttf"), font, false},
        {files_.File("not_a_font.ttf"), font, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        testing::internal::CaptureStderr();
        const bool read = c.load(c.path.c_str());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(read, c.read);
        if (c.read) {
            EXPECT_EQ(said, "");
        } else {
            // Exactly one newline means one line, and it must name the path.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find(c.path), std::string::npos) << said;
        }
    }
}

TEST_F(KitRunning, ShutdownReleasesEveryImage) {
    ImageHandle a = LoadImageFile(WritePng(files_.File("small.png"), 2, 3).c_str(), 0);
    ASSERT_GE(a, 0);
    ShutdownKit();
    ASSERT_EQ(InitializeKit(), 0);
    // A handle from before the restart is refused, even though the new table starts empty again.
    EXPECT_EQ(GetImageSize(a, nullptr, nullptr), -1);
}

// A transparent billboard covers only the cells of its image where a texel,
// or one beside it, is not fully clear.
TEST_F(KitRunning, ImageCellsShowWhereATexelOrItsNeighbourHasAlpha) {
    struct Case {
        const char* name;
        int width, height;
        // Alpha 1 is the smallest value that is not fully clear.
        std::vector<std::pair<int, int>> texels;   // with alpha 1; the rest fully clear
        bool allOpaque;
        int columns, rows;
        std::vector<std::pair<int, int>> shown;    // (column, row)
    };
    const Case cases[] = {
        {"all clear", 32, 32, {}, false, 16, 16, {}},
        // Texel 10 starts column 5 (texels 10-11) and lies beside column 4.
        {"one texel", 32, 32, {{10, 20}}, false, 16, 16, {{4, 9}, {5, 9}, {4, 10}, {5, 10}}},
        {"smaller than the grid", 5, 3, {}, true, 5, 3, {}},
        // Columns of 2 or 3 texels (edge i at 40 i / 16); the last texel.
        {"uneven columns", 40, 8, {{39, 7}}, false, 16, 8, {{15, 6}, {15, 7}}},
    };
    for (const Case& c : cases) {
        // allOpaque gives every byte 255; otherwise every byte, alpha included, starts at 0.
        std::vector<unsigned char> rgba(size_t(c.width) * size_t(c.height) * 4, c.allOpaque ? 255 : 0);
        for (auto [x, y] : c.texels) rgba[(size_t(y) * size_t(c.width) + size_t(x)) * 4 + 3] = 1;
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(c.width);
        image.height = png_uint_32(c.height);
        image.format = PNG_FORMAT_RGBA;
        const std::string path = files_.File("cells.png");
        ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr));
        ImageHandle handle = LoadImageFile(path.c_str(), 0);
        ASSERT_GE(handle, 0) << c.name;
        const KitImageCells* cells = KitImage_ShownCells(handle);
        ASSERT_NE(cells, nullptr) << c.name;
        EXPECT_EQ(cells->columns, c.columns) << c.name;
        EXPECT_EQ(cells->rows, c.rows) << c.name;
        // For "one texel", 32 texels over 16 cells puts 2 in each. Texel 10 is in column 5 and its
        // neighbour 9 in column 4; row 20 is in row 10 and its neighbour 19 in row 9. That gives
        // the four cells listed. The 5 by 3 image gets one cell per texel.
        std::vector<unsigned char> want(size_t(c.columns) * size_t(c.rows), c.allOpaque ? 1 : 0);
        for (auto [column, row] : c.shown) want[size_t(row) * size_t(c.columns) + size_t(column)] = 1;
        EXPECT_EQ(cells->shown, want) << c.name;
        // The right edge of the last column lands at texture coordinate 1, including when the
        // columns are uneven.
        EXPECT_FLOAT_EQ(cells->EdgeU(cells->columns), 1.0f) << c.name;
        ReleaseImage(handle);
    }
    EXPECT_EQ(KitImage_ShownCells(-1), nullptr);
}

class Fonts : public ::testing::Test {
protected:
    // No kit is started here. Clearing the registrations on both sides leaves each test with only
    // the system font.
    void SetUp() override { KitFont_UnregisterAll(); }
    void TearDown() override { KitFont_UnregisterAll(); }

    ScratchDir files_;
};

TEST_F(Fonts, RegistrationCountsFacesAndRejectsWhatIsNotAFont) {
    EXPECT_EQ(AddFontResourceA(files_.File("no_such_font.ttf").c_str()), 0);
    EXPECT_EQ(AddFontResourceA(files_.Write("not_a_font.ttf", "no glyphs here").c_str()), 0);
    EXPECT_EQ(AddFontResourceA(nullptr), 0);
    // The mono file holds one face. A missing file, a file that is not a font and a null path all
    // count 0.
    EXPECT_EQ(AddFontResourceA(kDejaVuMono), 1);
}

TEST_F(Fonts, UnknownFaceFallsBackToTheLastRegisteredFont) {
    ASSERT_EQ(AddFontResourceA(kDejaVuSans), 1);
    ASSERT_EQ(AddFontResourceA(kDejaVuMono), 1);
    EXPECT_EQ(SetFontFace("DejaVu Sans", -1), 0);
    EXPECT_EQ(KitFont_CurrentFamily(), "DejaVu Sans");
    // The game's face is not among the registered ones.
    EXPECT_EQ(SetFontFace("Phantom of the Opera", -1), -1);
    // A failed choice leaves the last registered family current, not the one chosen before it.
    EXPECT_EQ(KitFont_CurrentFamily(), "DejaVu Sans Mono");
    EXPECT_EQ(SetFontFace(nullptr, -1), -1);
}

TEST_F(Fonts, WithoutARegisteredFontTheSystemFontIsUsed) {
    EXPECT_EQ(SetFontFace("Phantom of the Opera", -1), -1);
    EXPECT_EQ(KitFont_CurrentFamily(), "DejaVu Sans");
    SetTextSize(20);
    EXPECT_GT(GetTextWidth("Push Enter Key"), 0);
}

TEST_F(Fonts, TextWidthsFollowTheSizeAndTheGlyphs) {
    ASSERT_EQ(AddFontResourceA(kDejaVuMono), 1);
    ASSERT_EQ(SetFontFace("DejaVu Sans Mono", -1), 0);
    SetTextSize(20);
    int one = GetTextWidth("W");
    ASSERT_GT(one, 0);
    // Spaces advance as far as letters in this face, so five glyphs give five widths.
    EXPECT_EQ(GetTextWidth("W I N"), 5 * one);   // a monospaced face
    EXPECT_EQ(GetTextWidth(""), 0);
    EXPECT_EQ(GetTextWidth(nullptr), 0);
    // Only the widest line counts: "cdef" is 4 glyphs.
    EXPECT_EQ(GetTextWidth("ab\ncdef"), 4 * one);   // the widest line
    SetTextSize(80);
    // Size 80 is 4 times 20, so the width is about four times as large; the 2 pixels allow for
    // rounding.
    EXPECT_NEAR(GetTextWidth("W"), 4 * one, 2);
    // Code page 932 text (not in the face) still advances, by the missing
    // glyph or a fallback's; a broken double-byte sequence is no fault.
    EXPECT_GT(GetTextWidth("\x82\xa0\x82\xa2"), 0);
    // A lone lead byte gives 0 or more, never an error.
    EXPECT_GE(GetTextWidth("\x82"), 0);
}

TEST_F(KitRunning, TextDrawsAreRecordedAndNeedTheKit) {
    KitRecorder_Start();
    SetTextSize(62);
    EXPECT_EQ(DrawPlainText(425, 450, "Push Enter Key", PackColor(255, 255, 255), 0), 0);
    EXPECT_EQ(DrawFormattedText(448, 510, PackColor(255, 255, 255), "Game Mode"), 0);
    EXPECT_EQ(DrawFormattedText(10, 10, PackColor(255, 255, 255), "HP %d / %.1f", 120, 2.5), 0);
    KitRecorder_Stop();
    const auto& calls = KitRecorder_Calls();
    // SetTextSize is recorded too, so the three draws follow it and the last one sits at index 3.
    ASSERT_EQ(calls.size(), 4u);
    // The recorded text is the formatted result, not the format string.
    EXPECT_EQ(calls[3].text, "HP 120 / 2.5");
    ShutdownKit();
    EXPECT_EQ(DrawPlainText(0, 0, "x", 0, 0), -1);
    // Ending the kit puts the text size back to 16.
    EXPECT_EQ(GetTextSize(), 16);   // the kit's default again after it ended
    ASSERT_EQ(InitializeKit(), 0);
}

}  // namespace
