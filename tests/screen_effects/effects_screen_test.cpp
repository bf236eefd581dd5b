// The effects drawn by the gl backend: the warp gate and the slash show where
// they are played, over the fade box, and hidden behind what stands in front.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "effects.h"
#include "screen_fixture.h"

namespace {

FileHandle OpenEffectFile(const char* path) { return OpenReadFile(path, 0); }
long long GetEffectFileSize(const char* path) { return QueryFileSize(path); }

// The screen pixel of a world point under the kit's current camera.
void Project(KitVector p, int* x, int* y) {
    Matrix4 m = MultiplyMatrix(GetViewMatrix(), GetProjectionMatrix());
    float cx = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    float cy = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    float cw = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    *x = int((cx / cw * 0.5f + 0.5f) * 1280.0f);
    *y = int((0.5f - cy / cw * 0.5f) * 720.0f);
}

struct Changes {
    int pixels = 0;              // pixels that changed by more than 24 in some channel
    long long red = 0, green = 0, blue = 0;   // summed change per channel
};

// What an effect changed in a box of the frame, against the frame without it.
Changes Compare(const DecodedImage& before, const DecodedImage& after, int x0, int y0, int x1, int y1) {
    Changes c;
    for (int y = std::max(y0, 0); y < std::min(y1, after.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, after.width); ++x) {
            Rgb a = PixelAt(before, x, y), b = PixelAt(after, x, y);
            int dr = b.r - a.r, dg = b.g - a.g, db = b.b - a.b;
            if (std::abs(dr) > 24 || std::abs(dg) > 24 || std::abs(db) > 24) ++c.pixels;
            c.red += dr;
            c.green += dg;
            c.blue += db;
        }
    return c;
}

class EffectsScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SetClipDistances(0.01f, 3000.0f);
        ASSERT_EQ(InitEffects(8000, OpenEffectFile, GetEffectFileSize), 0);
    }
    void TearDown() override {
        EndEffects();
        ScreenTest::TearDown();
    }

    // Plays an effect at a point, lets it run some frames, and captures the
    // frame without it and the frame with it, both seen from eye.
    void Capture(const char* path, float scale, KitVector at, KitVector eye, KitVector look, int frames,
                 DecodedImage& without, DecodedImage& with, const std::function<void()>& under = nullptr) {
        SetCameraLookAt(eye, look);
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        RunFrame(under, ("screen_effects_" + name + "_without.png").c_str(), &without);
        EffectInstanceHandle instance = PlayEffect(LoadEffect(path, scale));
        ASSERT_GE(instance, 0) << path;
        SetEffectPosition(instance, at.x, at.y, at.z);
        for (int f = 0; f < frames; ++f) UpdateEffects();
        SyncEffectCamera();
        RunFrame([&] {
            if (under) under();
            DrawEffects();
        }, ("screen_effects_" + name + "_with.png").c_str(), &with);
    }
};

TEST_F(EffectsScreenTest, TheWarpGateIsABlueColumnAtTheGate) {
    const KitVector gate{0, 0, -200};
    DecodedImage without, with;
    Capture("data/effect/warp/Warp2.efkefc", 15, gate, {0, 25, -110}, {0, 15, -200}, 40, without, with);
    int x = 0, y = 0;
    Project({gate.x, gate.y + 15, gate.z}, &x, &y);
    Changes column = Compare(without, with, x - 60, y - 80, x + 60, y + 60);
    EXPECT_GT(column.pixels, 1500);
    EXPECT_GT(column.blue, column.red * 2);   // blue light
    EXPECT_GT(column.blue, 0);
    // Far to the side of the gate nothing changed.
    EXPECT_EQ(Compare(without, with, 0, 0, 300, 720).pixels, 0);
    EXPECT_EQ(Compare(without, with, 980, 0, 1280, 720).pixels, 0);
}

TEST_F(EffectsScreenTest, TheSlashIsABrightArcAtTheHitPoint) {
    const KitVector hit{0, 15, 30};
    DecodedImage without, with;
    Capture("data/effect/player/Slash.efkefc", 10, hit, {0, 25, -30}, hit, 2, without, with);
    int x = 0, y = 0;
    Project(hit, &x, &y);
    Changes arc = Compare(without, with, x - 150, y - 150, x + 150, y + 150);
    EXPECT_GT(arc.pixels, 3000);
    // Near white: every channel rose.
    EXPECT_GT(arc.red, 0);
    EXPECT_GT(arc.green, 0);
    EXPECT_GT(arc.blue, 0);
    EXPECT_EQ(Compare(without, with, 0, 0, 1280, 100).pixels, 0);
}

TEST_F(EffectsScreenTest, EffectsShowOverTheFadeBox) {
    // The game draws the fade box before the effects, so a full fade hides the
    // scene but never the effects.
    auto fade = [] {
        SetBlendMode(1, 255);
        DrawFilledBox(0, 0, 1280, 720, PackColor(0, 0, 0));
        SetBlendMode(0, 255);
    };
    const KitVector hit{0, 15, 30};
    DecodedImage without, with;
    Capture("data/effect/player/Slash.efkefc", 10, hit, {0, 25, -30}, hit, 2, without, with, fade);
    EXPECT_TRUE(PixelIs(without, 640, 360, {0, 0, 0}));
    EXPECT_TRUE(PixelIs(with, 5, 5, {0, 0, 0}));
    int x = 0, y = 0;
    Project(hit, &x, &y);
    EXPECT_GT(Compare(without, with, x - 150, y - 150, x + 150, y + 150).pixels, 3000);
}

TEST_F(EffectsScreenTest, ParticlesWriteNoDepthSoAFartherOneDrawnLaterStillShows) {
    // Additive particles are drawn in the order they were made: the near red
    // dot first, then the far green one behind it. With depth writes the green
    // one would fail the depth test where the two overlap.
    std::filesystem::create_directories("effects_test_files");
    auto dot = [](const char* name, const char* colour) {
        std::string path = std::string("effects_test_files/") + name + ".efkefc";
        std::ofstream(path) << "vorlix-effect 1\nemitter e\nburst 1\nlife 10 10\nsize 0 20\ncolor 0 " << colour
                            << " 255\n";
        return path;
    };
    std::string red = dot("near red", "255 0 0"), green = dot("far green", "0 255 0");
    SetCameraLookAt({0, 0, 0}, {0, 0, 1});
    SyncEffectCamera();
    SetEffectPosition(PlayEffect(LoadEffect(red.c_str(), 1)), 0, 0, 50);
    SetEffectPosition(PlayEffect(LoadEffect(green.c_str(), 1)), 0, 0, 100);
    DecodedImage frame;
    RunFrame([] {
        DrawEffects();
        DrawFilledBox(10, 10, 20, 20, PackColor(255, 255, 255));   // 2D drawing still works after the effects
    }, "screen_effects_depth.png", &frame);
    Rgb centre = PixelAt(frame, 640, 360);
    EXPECT_GT(centre.r, 200);
    EXPECT_GT(centre.g, 200);
    EXPECT_TRUE(PixelIs(frame, 15, 15, {255, 255, 255}, 0));
}

}  // namespace
