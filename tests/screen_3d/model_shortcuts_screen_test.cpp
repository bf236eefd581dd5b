// The model renderer's shortcuts change no pixel: within a batch a list sets
// only the GL state that differs from the list before it, and a run of
// opaque lists leaves out a list that comes again the same in everything
// (it is drawn once, at its last place). Each scene is drawn with both
// shortcuts and with neither (every list setting all of its state, every
// draw made), and the two captures must be equal to the bit: the duel with
// its shadow pass, and lists shared by meshes in an order where the last
// of equal-depth lists wins, opaque, skinned on the GPU, semi-transparent
// and cast into a shadow map. A run of many distinct skinned lists keeps
// within the bound on its palettes' bytes.
#include "model_base.h"   // the list kinds
#include "scene_3d.h"
#include "screen_fixture.h"

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

const char* const kFolder = "screen_3d_shortcuts";

struct Drawn {
    DecodedImage image;
    KitGlTestModelCounts counts;
};

// ---- Lists shared by meshes ----------------------------------------------------------

// Six squares side by side at the same depth, facing the camera at -z, each
// overlapping the next two: where they overlap, the last drawn shows. They
// are seen from both sides (the grey wall behind them from its front only).
constexpr int kSquares = 6;
const std::array<float, 4> kColors[kSquares] = {{0.9f, 0.1f, 0.1f, 1}, {0.1f, 0.8f, 0.1f, 1}, {0.1f, 0.2f, 0.9f, 1},
                                                {0.9f, 0.9f, 0.1f, 1}, {0.8f, 0.1f, 0.8f, 1}, {0.1f, 0.8f, 0.9f, 1}};

// The lists (first, count) that mesh m names instead of its own square's:
// 13 draws in the order 2 3 4 5, 0 1 2, 4 5, 1, 3 4, 0. Kept at their last
// places the squares go 2 5 1 3 4 0; at their first, 2 3 4 5 0 1.
const std::pair<uint32_t, uint32_t> kRanges[kSquares] = {{2, 4}, {0, 3}, {4, 2}, {1, 1}, {3, 2}, {0, 1}};
constexpr int kDrawsPerPass = 13;

std::vector<uint8_t> SharedSquares(uint16_t kind, int32_t blendParam) {
    Mv1Builder b;
    const bool skinned = kind != LIST_RIGID;
    const std::vector<std::pair<int, float>> weight = scene3d::AddOneBoneFrame(b, "Squares", skinned);
    std::vector<scene3d::MeshGeometry> squares(kSquares);
    std::vector<int> materials;
    for (int j = 0; j < kSquares; ++j) {
        const float x = (float(j) - 2.5f) * 7.0f;
        const Vec3f corners[4] = {{x - 10, 10, 0}, {x + 10, 10, 0}, {x + 10, -10, 0}, {x - 10, -10, 0}};
        squares[size_t(j)].Quad(corners, {0, 0, -1}, {weight, weight, weight, weight}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        MaterialSpec m;
        m.name = "Square" + std::to_string(j);
        m.diffuse = kColors[j];
        m.blendParam = blendParam;
        b.materials.push_back(m);
        materials.push_back(j);
    }
    scene3d::AddFrameMeshes(b, 0, squares, materials, std::vector<uint16_t>(kSquares, kind),
                            skinned ? std::vector<uint16_t>{0} : std::vector<uint16_t>{}, skinned ? 2 : 0);
    for (MeshSpec& mesh : b.meshes) mesh.backCulling = 0;   // both sides, so that they cast shadows
    Mv1Layout l = b.Build();
    for (int m = 0; m < kSquares; ++m) {
        l.Put32(l.meshes[size_t(m)] + 48, kRanges[m].second);
        l.Put32(l.meshes[size_t(m)] + 52, l.lists[kRanges[m].first]);
    }
    return l.File();
}

// `count` squares skinned on the GPU, one on the other, each in a list of
// its own with a whole palette (every entry the one skin bone).
std::vector<uint8_t> SkinnedSquares(int count) {
    Mv1Builder b;
    FrameSpec frame;
    frame.name = "Squares";
    b.frames.push_back(frame);
    SkinBoneSpec bone;
    bone.frame = 0;
    bone.users = {{0, 0}};
    b.skinBones.push_back(bone);
    b.frames[0].usedSkinBones = {0};
    const std::vector<std::pair<int, float>> weight = {{0, 1.0f}};
    const Vec3f corners[4] = {{-10, 10, 0}, {10, 10, 0}, {10, -10, 0}, {-10, -10, 0}};
    scene3d::MeshGeometry square;
    square.Quad(corners, {0, 0, -1}, {weight, weight, weight, weight}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    scene3d::AddFrameMeshes(b, 0, std::vector<scene3d::MeshGeometry>(size_t(count), square),
                            std::vector<int>(size_t(count), 0), std::vector<uint16_t>(size_t(count), LIST_SKIN_4),
                            std::vector<uint16_t>(kMaxListBones, 0), 2);
    MaterialSpec green;
    green.name = "Green";
    green.diffuse = {0.1f, 0.8f, 0.1f, 1};
    b.materials = {green};
    return b.File();
}

// A grey wall behind the squares, for their shadows, and a white square in
// front of them that turns its back to the camera; both show one side only.
constexpr int kWallLists = 2;
std::vector<uint8_t> Wall() {
    Mv1Builder b;
    FrameSpec frame;
    frame.name = "Wall";
    b.frames.push_back(frame);
    scene3d::MeshGeometry wall, back;
    const Vec3f wallCorners[4] = {{-60, 40, 30}, {60, 40, 30}, {60, -40, 30}, {-60, -40, 30}};
    wall.Quad(wallCorners, {0, 0, -1}, {{}, {}, {}, {}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const Vec3f backCorners[4] = {{-20, 5, -10}, {-30, 5, -10}, {-30, -5, -10}, {-20, -5, -10}};
    back.Quad(backCorners, {0, 0, 1}, {{}, {}, {}, {}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    scene3d::AddFrameMeshes(b, 0, {wall, back}, {0, 1}, {LIST_RIGID, LIST_RIGID}, {}, 0);
    MaterialSpec grey, white;
    grey.name = "Grey";
    grey.diffuse = {0.7f, 0.7f, 0.7f, 1};
    white.name = "White";
    b.materials = {grey, white};
    return b.File();
}

ModelHandle LoadBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(kFolder);
    const std::string path = std::string(kFolder) + "/" + name + ".mv1";
    return scene3d::WriteFile(path, bytes) ? LoadModelFile(path.c_str()) : -1;
}

// Every list of every mesh, as the game's shaded drawing goes through them.
void DrawMeshesByLists(ModelHandle model) {
    for (int mesh = 0; mesh < GetModelMeshCount(model); ++mesh)
        for (int number = 0; number < GetMeshTriangleListCount(model, mesh); ++number)
            DrawModelTriangleList(model, GetMeshTriangleList(model, mesh, number));
}

class ModelShortcutsTest : public ScreenTest {
protected:
    // One frame drawn with the shortcuts on or off, captured.
    Drawn DrawWith(bool shortcuts, const std::function<void()>& draw, const char* name) {
        Drawn drawn;
        KitGlTest_SetModelShortcuts(shortcuts, shortcuts);
        KitGlTest_ResetModelCounts();
        RunFrame(draw, CapturePath(name).c_str(), &drawn.image);
        drawn.counts = KitGlTest_ModelCounts();
        KitGlTest_SetModelShortcuts(true, true);
        return drawn;
    }

    static void ExpectSamePicture(const Drawn& with, const Drawn& without) {
        ASSERT_EQ(with.image.rgba.size(), without.image.rgba.size());
        size_t differ = 0;
        for (size_t i = 0; i < with.image.rgba.size(); ++i) differ += with.image.rgba[i] != without.image.rgba[i];
        EXPECT_EQ(differ, 0u) << "channel values that the shortcuts change";
    }
};

TEST_F(ModelShortcutsTest, ListsSharedByMeshesDrawThePictureOfEveryDrawMade) {
    // Drawn a second time in the same frame: a list's placement, colour and
    // light are part of what it draws, so a list drawn again larger (about
    // the same origin), elsewhere, in other colours or under another light
    // is no twin of itself.
    enum class Again { No, Larger, Elsewhere, Recoloured, Relit };
    constexpr long long kTwinsPerDrawing = kDrawsPerPass - kSquares;
    struct Case {
        const char* name;
        uint16_t kind;
        int32_t blendParam;
        bool shadowPass;
        Again again;
        long long twins;   // left out by the runs of the frame
    };
    const Case cases[] = {
        {"opaque", LIST_RIGID, 255, false, Again::No, kTwinsPerDrawing},
        {"skinned on the GPU", LIST_SKIN_4, 255, false, Again::No, kTwinsPerDrawing},
        {"semi-transparent: every blend is made", LIST_RIGID, 128, false, Again::No, 0},
        {"cast into a shadow map and drawn over their shadows", LIST_RIGID, 255, true, Again::No, 2 * kTwinsPerDrawing},
        {"drawn again larger", LIST_RIGID, 255, false, Again::Larger, 2 * kTwinsPerDrawing},
        {"skinned and drawn again elsewhere", LIST_SKIN_4, 255, false, Again::Elsewhere, 2 * kTwinsPerDrawing},
        {"drawn again in other colours", LIST_RIGID, 255, false, Again::Recoloured, 2 * kTwinsPerDrawing},
        {"drawn again under another light", LIST_RIGID, 255, false, Again::Relit, 2 * kTwinsPerDrawing},
    };
    const ModelHandle wall = LoadBytes("Wall", Wall());
    ASSERT_GE(wall, 0);
    const ShadowMapHandle map = CreateShadowMap(1024, 1024);
    ASSERT_GE(map, 0);
    SetShadowMapArea(map, {-60, -40, -20}, {60, 40, 40});
    SetClipDistances(1.0f, 1000.0f);
    EnableDepthTest3D(TRUE);
    EnableDepthWrite3D(TRUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelHandle squares = LoadBytes("SharedSquares", SharedSquares(c.kind, c.blendParam));
        ASSERT_GE(squares, 0);
        auto place = [&](bool again) {
            SetModelScale(squares, again && c.again == Again::Larger ? KitVector{1.3f, 1.2f, 1} : KitVector{1, 1, 1});
            SetModelPosition(squares, again && c.again == Again::Elsewhere ? KitVector{4, 3, 0} : KitVector{0, 0, 0});
            SetDirectionalLight(again && c.again == Again::Relit ? KitVector{-0.8f, 0.3f, 1.0f} : KitVector{0.3f, -0.4f, 1.0f});
            for (int j = 0; j < kSquares; ++j) {
                const std::array<float, 4>& rgba = kColors[again && c.again == Again::Recoloured ? (j + 1) % kSquares : j];
                SetMaterialDiffuse(squares, j, {rgba[0], rgba[1], rgba[2], rgba[3]});
            }
        };
        auto draw = [&] {
            SetCameraLookAt({0, 0, -100}, {0, 0, 0});
            place(false);
            if (c.shadowPass) {
                BeginShadowMapPass(map);
                DrawMeshesByLists(wall);
                DrawMeshesByLists(squares);
                EndShadowMapPass();
                BindShadowMap(0, map);
            }
            DrawMeshesByLists(wall);
            DrawMeshesByLists(squares);
            if (c.again != Again::No) {
                place(true);
                DrawMeshesByLists(squares);
            }
            BindShadowMap(0, -1);
        };
        const Drawn with = DrawWith(true, draw, "screen_3d_shortcuts_shared.png");
        const Drawn without = DrawWith(false, draw, "screen_3d_shortcuts_shared_every_draw.png");
        ExpectSamePicture(with, without);
        const long long draws =
            (c.shadowPass ? 2 : 1) * (kWallLists + kDrawsPerPass) + (c.again != Again::No ? kDrawsPerPass : 0);
        EXPECT_EQ(with.counts.listsDrawn, draws) << "every draw is made or left out as a twin";
        EXPECT_EQ(with.counts.twinsLeftOut, c.twins);
        EXPECT_EQ(without.counts.listsDrawn, draws);
        EXPECT_EQ(without.counts.twinsLeftOut, 0);
        ReleaseModel(squares);
    }
    ReleaseShadowMap(map);
    ReleaseModel(wall);
}

// A run holds many distinct lists, but no more of their palettes than the
// bound on their bytes: 1,200 lists of 54 bones (4 MB) go in two runs.
TEST_F(ModelShortcutsTest, SkinnedListsWaitWithinTheBoundOnTheirPalettes) {
    const int lists = 1200;
    const ModelHandle squares = LoadBytes("SkinnedSquares", SkinnedSquares(lists));
    ASSERT_GE(squares, 0);
    SetClipDistances(1.0f, 1000.0f);
    EnableDepthTest3D(TRUE);
    EnableDepthWrite3D(TRUE);
    KitGlTest_ResetModelCounts();
    DecodedImage image;
    RunFrame(
        [&] {
            SetCameraLookAt({0, 0, -100}, {0, 0, 0});
            DrawMeshesByLists(squares);
        },
        CapturePath("screen_3d_shortcuts_palettes.png").c_str(), &image);
    const KitGlTestModelCounts counts = KitGlTest_ModelCounts();
    const size_t palette = kMaxListBones * sizeof(Matrix4);
    ASSERT_GT(lists * palette, counts.paletteByteLimit) << "the lists' palettes must pass the bound";
    EXPECT_EQ(counts.listsDrawn, lists);
    EXPECT_EQ(counts.twinsLeftOut, 0) << "lists of their own are no twins";
    EXPECT_GE(counts.mostPaletteBytes, counts.paletteByteLimit);
    EXPECT_LT(counts.mostPaletteBytes, counts.paletteByteLimit + palette);
    EXPECT_LT(counts.mostQueued, size_t(lists));
    EXPECT_GT(PixelAt(image, 640, 360).g, 100) << "the squares are missing";
    ReleaseModel(squares);
}

// ---- The duel ------------------------------------------------------------------------

// The arena (textured, normal-mapped), the figures skinned with 4 and 8
// bones on the GPU and on the processor, through the game's shaders and
// through the kit's own, with the shadow pass, the marker and the edge.
TEST_F(ModelShortcutsTest, TheDuelLooksTheSameWithEveryListSettingAllItsState) {
    const scene3d::Paths paths = scene3d::FindOrMakeContent(std::string(kFolder) + "/duel");
    for (const char* shaders : {"data/Shader", "no such folder"}) {
        SCOPED_TRACE(shaders);
        scene3d::Scene scene = scene3d::LoadScene(paths, shaders);
        ASSERT_GE(scene.arena, 0);
        auto draw = [&] { scene3d::DrawFrame(scene, true); };
        const Drawn with = DrawWith(true, draw, "screen_3d_shortcuts_duel.png");
        const Drawn without = DrawWith(false, draw, "screen_3d_shortcuts_duel_every_state.png");
        ExpectSamePicture(with, without);
        EXPECT_GT(with.counts.listsDrawn, 0);
        EXPECT_EQ(with.counts.listsDrawn, without.counts.listsDrawn);
        scene3d::ReleaseScene(scene);
    }
}

}  // namespace
