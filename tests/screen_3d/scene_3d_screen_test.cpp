// The 3D drawing in a real window: the duel seen from the title camera
// through the game's shaders with the shadow pass, the lock-on marker, the
// arena's edge and a debug capsule; the same scene with the kit's own
// shaders; and the camera's axes and depth rules on plain primitives.
#include "scene_3d.h"
#include "screen_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

struct ScreenPoint {
    int x, y;
    bool visible;
};

// Where the current camera shows a world point on the 1280 x 720 screen.
ScreenPoint Project(KitVector p) {
    Matrix4 m = MultiplyMatrix(GetViewMatrix(), GetProjectionMatrix());
    float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    if (w <= 0.0f) return {0, 0, false};
    int sx = int(std::floor((x / w * 0.5f + 0.5f) * 1280.0f)), sy = int(std::floor((0.5f - y / w * 0.5f) * 720.0f));
    return {sx, sy, sx >= 0 && sy >= 0 && sx < 1280 && sy < 720};
}

float Luminance(Rgb c) { return 0.299f * float(c.r) + 0.587f * float(c.g) + 0.114f * float(c.b); }

// The mean colour of the pixels within `radius` of a point.
Rgb MeanAround(const DecodedImage& image, ScreenPoint p, int radius) {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = p.y - radius; y <= p.y + radius; ++y)
        for (int x = p.x - radius; x <= p.x + radius; ++x) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            Rgb c = PixelAt(image, x, y);
            r += c.r, g += c.g, b += c.b, ++n;
        }
    if (!n) return {0, 0, 0};
    return {int(r / n), int(g / n), int(b / n)};
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Pixels in a box (clipped to the screen) whose colour is near `want`.
int CountNear(const DecodedImage& image, int x1, int y1, int x2, int y2, Rgb want, int tolerance) {
    int count = 0;
    for (int y = std::max(y1, 0); y < std::min(y2, image.height); ++y)
        for (int x = std::max(x1, 0); x < std::min(x2, image.width); ++x)
            count += Near(PixelAt(image, x, y), want, tolerance) ? 1 : 0;
    return count;
}

// Pixels in a box that differ between two captures by more than `tolerance`.
int CountChanged(const DecodedImage& a, const DecodedImage& b, int x1, int y1, int x2, int y2, int tolerance) {
    int count = 0;
    for (int y = std::max(y1, 0); y < std::min(y2, a.height); ++y)
        for (int x = std::max(x1, 0); x < std::min(x2, a.width); ++x)
            count += Near(PixelAt(a, x, y), PixelAt(b, x, y), tolerance) ? 0 : 1;
    return count;
}

const Rgb kClear{32, 32, 64};

KitVector FrameOrigin(ModelHandle model, const char* frame) {
    Matrix4 m = GetFrameWorldMatrix(model, FindModelFrame(model, frame));
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

class Scene3DTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        paths_ = scene3d::FindOrMakeContent("screen_3d_fixtures", &fromContent_);
        std::printf("scene from %s\n", fromContent_ ? "the game's content" : "the stand-in models");
    }
    void TearDown() override {
        scene3d::ReleaseScene(scene_);
        ScreenTest::TearDown();
    }

    // Draws the duel twice (the first frame settles nothing, but the capture
    // is of a frame like any other) and captures the second; then the arena
    // alone from the same camera, for comparison.
    void Capture(const std::string& shaderFolder, bool extras, const char* path, DecodedImage* image) {
        scene_ = scene3d::LoadScene(paths_, shaderFolder);
        ASSERT_GE(scene_.arena, 0);
        ASSERT_GE(scene_.boss, 0);
        ASSERT_GE(scene_.player, 0);
        ASSERT_GE(scene_.shadowMap, 0);
        RunFrame([&] { scene3d::DrawFrame(scene_, extras); });
        RunFrame([&] { scene3d::DrawFrame(scene_, extras); }, path, image);
        RunFrame(
            [&] {
                SetCameraLookAt(scene3d::kCameraPosition, scene3d::kCameraTarget);
                scene3d::DrawShaded(scene_, scene_.arena);
            },
            "screen_3d_arena_alone.png", &arenaAlone_);
    }

    // Both figures drawn and not black; the boss's shadow darkens the floor.
    void ExpectFiguresLitAndShadowOnTheFloor(const DecodedImage& image) {
        SetCameraLookAt(scene3d::kCameraPosition, scene3d::kCameraTarget);
        for (ModelHandle figure : {scene_.boss, scene_.player}) {
            KitVector chest = FrameOrigin(figure, "mixamorig:Spine");
            ScreenPoint p = Project(chest);
            ASSERT_TRUE(p.visible) << "the figure's chest lies off the screen";
            EXPECT_GT(CountChanged(image, arenaAlone_, p.x - 2, p.y - 2, p.x + 3, p.y + 3, 12), 20)
                << "nothing drawn at the chest (" << p.x << ", " << p.y << ")";
            EXPECT_GT(Luminance(MeanAround(image, p, 2)), 30.0f) << "the figure is black at (" << p.x << ", " << p.y << ")";
        }
        // The light comes down along (1, -1, -1): a point at height h casts
        // its shadow h along +x and h along -z onto the floor (y = 0). Round
        // where the boss's hips and chest cast theirs the floor is darker than
        // the same floor drawn without the figures.
        for (const char* frame : {"mixamorig:Hips", "mixamorig:Spine"}) {
            KitVector p = FrameOrigin(scene_.boss, frame);
            ScreenPoint shadow = Project({p.x + p.y, 0.0f, p.z - p.y});
            ASSERT_TRUE(shadow.visible);
            float dark = Luminance(MeanAround(image, shadow, 4)), bright = Luminance(MeanAround(arenaAlone_, shadow, 4));
            EXPECT_LT(dark, bright * 0.8f) << "the floor where the boss's " << frame << " casts its shadow, ("
                                           << shadow.x << ", " << shadow.y << "), is not darker than without the boss";
            EXPECT_GT(bright, 50.0f) << "the lit floor is dark";
        }
    }

    DecodedImage arenaAlone_;
    scene3d::Paths paths_;
    bool fromContent_ = false;
    scene3d::Scene scene_;
};

TEST_F(Scene3DTest, TheDuelShowsLitFiguresAndTheBossShadowOnTheFloor) {
    DecodedImage image;
    Capture("data/Shader", false, "screen_3d_duel.png", &image);
    ASSERT_FALSE(HasFatalFailure());
    for (ShaderHandle vs : scene_.vertexShaders) EXPECT_GE(vs, 0) << "a game vertex shader did not load";
    EXPECT_GE(scene_.pixelShader, 0);
    ExpectFiguresLitAndShadowOnTheFloor(image);
}

TEST_F(Scene3DTest, TheMarkerTheArenaEdgeAndADebugCapsuleShowOverTheDuel) {
    DecodedImage plain, extras;
    Capture("data/Shader", false, "screen_3d_plain.png", &plain);
    ASSERT_FALSE(HasFatalFailure());
    scene3d::ReleaseScene(scene_);
    Capture("data/Shader", true, "screen_3d_extras.png", &extras);
    ASSERT_FALSE(HasFatalFailure());
    SetCameraLookAt(scene3d::kCameraPosition, scene3d::kCameraTarget);

    // The marker: 32 world units wide at (0, 30, 80), facing the camera.
    int width = 0, height = 0;
    GetImageSize(scene_.marker, &width, &height);
    ScreenPoint left = Project({-width / 2.0f, 30, 80}), right = Project({width / 2.0f, 30, 80});
    ScreenPoint centre = Project({0, 30, 80});
    int half = (right.x - left.x) / 2;
    ASSERT_GT(half, 4) << "the marker would be smaller than a few pixels";
    EXPECT_GT(CountChanged(plain, extras, centre.x - half, centre.y - half, centre.x + half, centre.y + half, 8),
              half * 2)
        << "no marker around (" << centre.x << ", " << centre.y << ")";

    // The arena's edge: a wire sphere of radius 210 in (128, 24, 24). Its
    // lines rise from the floor all round; the camera stands inside it.
    EXPECT_GT(CountNear(extras, 0, 0, 1280, 720, {128, 24, 24}, 10), 2000) << "few edge lines in (128, 24, 24)";
    EXPECT_LT(CountNear(plain, 0, 0, 1280, 720, {128, 24, 24}, 10), 50);

    // The debug capsule: white wire round the segment (-20, 3.5..10.5, -60..-70).
    ScreenPoint a = Project({-20, 3.5f, -60}), b = Project({-20, 10.5f, -70});
    int x1 = std::min(a.x, b.x) - 60, x2 = std::max(a.x, b.x) + 60, y1 = std::min(a.y, b.y) - 60,
        y2 = std::max(a.y, b.y) + 60;
    EXPECT_GT(CountNear(extras, x1, y1, x2, y2, {255, 255, 255}, 30), 150) << "no white capsule wire";
}

// The stand-ins hold what the game's content does not: lists skinned with 8
// bones a vertex and on the processor, and a normal-mapped wall.
TEST_F(Scene3DTest, TheStandInsDrawEverySkinningKindLitAndShadowed) {
    paths_ = scene3d::MakeStandIns("screen_3d_fixtures");
    DecodedImage image;
    Capture("data/Shader", false, "screen_3d_stand_ins.png", &image);
    ASSERT_FALSE(HasFatalFailure());
    int kinds[8] = {};
    for (ModelHandle model : {scene_.arena, scene_.boss, scene_.player})
        for (int m = 0; m < GetModelMeshCount(model); ++m)
            for (int j = 0; j < GetMeshTriangleListCount(model, m); ++j)
                ++kinds[GetTriangleListVertexKind(model, GetMeshTriangleList(model, m, j))];
    for (int kind : {0, 1, 2, 3, 4}) EXPECT_GT(kinds[kind], 0) << "no list of vertex kind " << kind;
    ExpectFiguresLitAndShadowOnTheFloor(image);
}

TEST_F(Scene3DTest, WithEveryShaderFileMissingTheKitsOwnShadersDrawTheDuel) {
    DecodedImage image;
    Capture("screen_3d_no_shaders", false, "screen_3d_kit_shaders.png", &image);
    ASSERT_FALSE(HasFatalFailure());
    for (ShaderHandle vs : scene_.vertexShaders) EXPECT_EQ(vs, -1);
    EXPECT_EQ(scene_.pixelShader, -1);
    ExpectFiguresLitAndShadowOnTheFloor(image);
}

// ---- Camera, depth and blending on plain primitives ----------------------------------------

class Primitives3DTest : public ScreenTest {};

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

TEST_F(Primitives3DTest, TheWorldIsLeftHandedWithYUpAndSixtyDegreesOfView) {
    DecodedImage image;
    SetClipDistances(1.0f, 1000.0f);
    EnableDepthTest3D(TRUE);
    EnableDepthWrite3D(TRUE);
    RunFrame(
        [] {
            // From (0, 0, -100) looking along +z: +x is on the right, +y up.
            SetCameraLookAt({0, 0, -100}, {0, 0, 0});
            DrawWorldLine({0, 0, 0}, {40, 0, 0}, PackColor(255, 0, 0));
            DrawWorldLine({0, 0, 0}, {0, 40, 0}, PackColor(0, 255, 0));
            // 60 degrees of vertical view: y = 100 tan 30 is the top edge,
            // so y = 28.87 lies a quarter of the screen above the centre.
            DrawWorldLine({-60, 28.8675f, 0}, {-50, 28.8675f, 0}, PackColor(0, 0, 255));
        },
        "screen_3d_axes.png", &image);
    // A line along a pixel edge may land on either side of it.
    auto lineAt = [&](int x, int y, Rgb want, bool vertical) {
        return PixelIs(image, x, y, want, 40) || PixelIs(image, vertical ? x - 1 : x, vertical ? y : y - 1, want, 40);
    };
    EXPECT_TRUE(lineAt(700, 360, kRed, false)) << "+x is not to the right";
    EXPECT_TRUE(lineAt(640, 320, kGreen, true)) << "+y is not up";
    EXPECT_TRUE(PixelIs(image, 580, 360, kClear));
    EXPECT_TRUE(PixelIs(image, 640, 420, kClear));
    int x = 640 - int(55 / 57.735f * 360);   // x = -55 at the same scale as y
    EXPECT_TRUE(lineAt(x, 180, kBlue, false));
}

TEST_F(Primitives3DTest, DepthTestHidesFartherDrawingUnlessItIsOff) {
    SetClipDistances(1.0f, 1000.0f);
    SetDirectionalLight({1, -1, 1});
    EnableDepthWrite3D(TRUE);
    auto draw = [] {
        SetCameraLookAt({0, 0, -100}, {0, 0, 0});
        DrawSphere({0, 0, 0}, 20, 24, PackColor(255, 0, 0), PackColor(0, 0, 0), 1);     // near
        DrawSphere({0, 0, 60}, 40, 24, PackColor(0, 255, 0), PackColor(0, 0, 0), 1);    // farther, drawn later
    };
    DecodedImage on, off;
    EnableDepthTest3D(TRUE);
    RunFrame(draw, "screen_3d_depth_on.png", &on);
    EnableDepthTest3D(FALSE);
    RunFrame(draw, "screen_3d_depth_off.png", &off);
    Rgb front = PixelAt(on, 640, 360), covered = PixelAt(off, 640, 360);
    EXPECT_GT(front.r, 100) << "the near red sphere is not in front";
    EXPECT_LT(front.g, 20);
    EXPECT_GT(covered.g, 100) << "without the depth test the later green sphere covers the red one";
    EXPECT_LT(covered.r, 20);
    // A lit sphere is brighter where it faces the light.
    SetDirectionalLight({0, 0, 1});   // along the view: the centre faces it
    DecodedImage lit;
    EnableDepthTest3D(TRUE);
    RunFrame(draw, "screen_3d_lit.png", &lit);
    EXPECT_GT(PixelAt(lit, 640, 360).r, PixelAt(lit, 640 + 80, 360).r);
}

// A model of two rigid quads (corners in order round each), one mesh each
// with materials 0 and 1, facing the camera at -z when clockwise.
Mv1Builder TwoQuads(const Vec3f (&a)[4], const Vec3f (&b)[4], std::vector<MaterialSpec> materials) {
    Mv1Builder m;
    FrameSpec frame;
    frame.name = "Quads";
    m.frames.push_back(frame);
    scene3d::MeshGeometry first, second;
    const std::vector<std::pair<int, float>> none;
    first.Quad(a, {0, 0, -1}, {none, none, none, none}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    second.Quad(b, {0, 0, -1}, {none, none, none, none}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    scene3d::AddFrameMeshes(m, 0, {first, second}, {0, 1}, {0, 0}, {}, 0);
    m.materials = std::move(materials);
    return m;
}

ModelHandle LoadFixtureModel(const std::string& name, const Mv1Builder& b) {
    std::filesystem::create_directories("screen_3d_fixtures");
    std::string path = "screen_3d_fixtures/" + name + ".mv1";
    return scene3d::WriteFile(path, b.File()) ? LoadModelFile(path.c_str()) : -1;
}

MaterialSpec GlowingMaterial(const char* name, std::array<float, 4> color) {
    MaterialSpec m;
    m.name = name;
    m.diffuse = color;
    m.emissive = {color[0], color[1], color[2], 0};
    return m;
}

// A one-sided mesh (the mesh's back-culling switch on, as the model files
// write it) shows its front only; a two-sided one shows from both sides.
TEST_F(Primitives3DTest, OneSidedMeshesShowOnlyTheirFront) {
    // Counter-clockwise as the camera sees them: their backs.
    Mv1Builder b = TwoQuads({{-30, -10, 0}, {-10, -10, 0}, {-10, 10, 0}, {-30, 10, 0}},
                            {{10, -10, 0}, {30, -10, 0}, {30, 10, 0}, {10, 10, 0}},
                            {GlowingMaterial("Card", {1, 1, 1, 1}), GlowingMaterial("Card2", {1, 1, 1, 1})});
    b.meshes[0].backCulling = 1;   // one-sided
    b.meshes[1].backCulling = 0;   // two-sided
    ModelHandle model = LoadFixtureModel("Cards", b);
    ASSERT_GE(model, 0);
    SetClipDistances(1.0f, 1000.0f);
    EnableDepthTest3D(TRUE);
    DecodedImage image;
    RunFrame(
        [&] {
            SetCameraLookAt({0, 0, -100}, {0, 0, 0});
            for (int m = 0; m < 2; ++m) DrawModelTriangleList(model, GetMeshTriangleList(model, m, 0));
        },
        "screen_3d_cards.png", &image);
    const int offset = int(20 / 57.735f * 360);   // x = 20 on the screen
    EXPECT_TRUE(PixelIs(image, 640 - offset, 360, kClear)) << "the one-sided card shows its back";
    EXPECT_GT(PixelAt(image, 640 + offset, 360).r, 200) << "the two-sided card is missing";
    ReleaseModel(model);
}

// A released model's GPU copy goes with it: the next model, which takes the
// freed handles, draws its own lists, not the old ones.
TEST_F(Primitives3DTest, AModelLoadedAfterAReleaseDrawsItsOwnGeometry) {
    SetClipDistances(1.0f, 1000.0f);
    EnableDepthTest3D(TRUE);
    const Vec3f left[4] = {{-30, 10, 0}, {-10, 10, 0}, {-10, -10, 0}, {-30, -10, 0}};
    const Vec3f right[4] = {{10, 10, 0}, {30, 10, 0}, {30, -10, 0}, {10, -10, 0}};
    const Vec3f none[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    auto drawBoth = [](ModelHandle model) {
        return [model] {
            SetCameraLookAt({0, 0, -100}, {0, 0, 0});
            for (int m = 0; m < GetModelMeshCount(model); ++m) DrawModelTriangleList(model, GetMeshTriangleList(model, m, 0));
        };
    };
    const int offset = int(20 / 57.735f * 360);
    ModelHandle first = LoadFixtureModel("LeftCard", TwoQuads(left, none, {GlowingMaterial("A", {1, 1, 1, 1}),
                                                                           GlowingMaterial("B", {1, 1, 1, 1})}));
    ASSERT_GE(first, 0);
    DecodedImage before, after;
    RunFrame(drawBoth(first), "screen_3d_left_card.png", &before);
    EXPECT_GT(PixelAt(before, 640 - offset, 360).g, 200);
    ReleaseModel(first);
    ModelHandle second = LoadFixtureModel("RightCard", TwoQuads(none, right, {GlowingMaterial("A", {0, 1, 0, 1}),
                                                                              GlowingMaterial("B", {0, 1, 0, 1})}));
    ASSERT_EQ(second, first) << "the freed handle is taken again";
    RunFrame(drawBoth(second), "screen_3d_right_card.png", &after);
    EXPECT_TRUE(PixelIs(after, 640 - offset, 360, kClear)) << "the released model's quad is still drawn";
    EXPECT_TRUE(PixelIs(after, 640 + offset, 360, kGreen, 8));
    ReleaseModel(second);
}

// Opaque models show as if drawn in the game's order, whatever order the
// kit sends them in: the nearer surface wins, and of two at the very same
// depth the one drawn later.
TEST_F(Primitives3DTest, OpaqueModelsShowTheNearerAndAtEqualDepthTheLaterDrawn) {
    const Vec3f none[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    ModelHandle back = LoadFixtureModel(
        "BackWall", TwoQuads({{-30, 10, 10}, {30, 10, 10}, {30, -10, 10}, {-30, -10, 10}}, none,
                             {GlowingMaterial("Green", {0, 1, 0, 1}), GlowingMaterial("Unused", {0, 1, 0, 1})}));
    ModelHandle front = LoadFixtureModel(
        "FrontCards", TwoQuads({{-10, 10, 0}, {10, 10, 0}, {10, -10, 0}, {-10, -10, 0}},
                               {{15, 10, 10}, {30, 10, 10}, {30, -10, 10}, {15, -10, 10}},   // on the wall's plane
                               {GlowingMaterial("Red", {1, 0, 0, 1}), GlowingMaterial("Blue", {0, 0, 1, 1})}));
    ASSERT_GE(back, 0);
    ASSERT_GE(front, 0);
    SetClipDistances(1.0f, 1000.0f);
    EnableDepthTest3D(TRUE);
    EnableDepthWrite3D(TRUE);
    auto drawAll = [](ModelHandle model) {
        for (int m = 0; m < GetModelMeshCount(model); ++m) DrawModelTriangleList(model, GetMeshTriangleList(model, m, 0));
    };
    const int x20 = int(20 / 57.735f * 360) * 100 / 110;   // x = +-20 on the plane z = 10
    struct Case { const char* name; ModelHandle first, second; Rgb onTheTie; };
    for (const Case& c : {Case{"screen_3d_back_then_front.png", back, front, kBlue},
                          Case{"screen_3d_front_then_back.png", front, back, kGreen}}) {
        DecodedImage image;
        RunFrame(
            [&] {
                SetCameraLookAt({0, 0, -100}, {0, 0, 0});
                drawAll(c.first);
                drawAll(c.second);
            },
            c.name, &image);
        EXPECT_TRUE(PixelIs(image, 640, 360, kRed, 8)) << c.name << ": the nearer card is not in front";
        EXPECT_TRUE(PixelIs(image, 640 - x20, 360, kGreen, 8)) << c.name << ": the wall is missing";
        EXPECT_TRUE(PixelIs(image, 640 + x20, 360, c.onTheTie, 8)) << c.name << ": the earlier of two equal depths shows";
    }
    ReleaseModel(front);
    ReleaseModel(back);
}

// A semi-transparent mesh drawn before an opaque one behind it still shows
// the opaque one through it: its list waits until the model's other lists
// are drawn.
TEST_F(Primitives3DTest, ASemiTransparentListWaitsForTheModelsOpaqueLists) {
    MaterialSpec red = GlowingMaterial("Glass", {1, 0, 0, 1});
    red.blendParam = 128;   // half transparent
    Mv1Builder b = TwoQuads({{-10, 10, 0}, {10, 10, 0}, {10, -10, 0}, {-10, -10, 0}},
                            {{-20, 20, 10}, {20, 20, 10}, {20, -20, 10}, {-20, -20, 10}},
                            {red, GlowingMaterial("Wall", {0, 0, 1, 1})});
    ModelHandle model = LoadFixtureModel("Panes", b);
    ASSERT_GE(model, 0);
    EnableDepthTest3D(TRUE);
    EnableDepthWrite3D(TRUE);
    SetClipDistances(1.0f, 1000.0f);
    DecodedImage image;
    RunFrame(
        [&] {
            SetCameraLookAt({0, 0, -100}, {0, 0, 0});
            DrawModelTriangleList(model, GetMeshTriangleList(model, 0, 0));   // the glass first
            DrawModelTriangleList(model, GetMeshTriangleList(model, 1, 0));
        },
        "screen_3d_glass.png", &image);
    Rgb through = PixelAt(image, 640, 360), wallOnly = PixelAt(image, 640 + 90, 360);
    EXPECT_GT(wallOnly.b, 200);
    EXPECT_GT(through.r, 90) << "the glass is missing";
    EXPECT_GT(through.b, 90) << "the wall does not show through the glass";
    ReleaseModel(model);
}

}  // namespace
