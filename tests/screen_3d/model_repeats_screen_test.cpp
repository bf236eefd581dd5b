// Small files that name much on the gl backend: a texture record that the
// texture chain names at many positions is one GL texture, and meshes that
// all name the same triangle lists are drawn meshes x lists times, every
// draw made, while the draws waiting to be made stay within the renderer's
// bounds (their count, and the bytes of vertices skinned on the processor).
#include "model_base.h"   // the list kinds and their vertex layout
#include "scene_3d.h"
#include "screen_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* const kFolder = "screen_3d_repeats";

ModelHandle LoadBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(kFolder);
    const std::string path = std::string(kFolder) + "/" + name + ".mv1";
    return scene3d::WriteFile(path, bytes) ? LoadModelFile(path.c_str()) : -1;
}

// `count` meshes on one frame, each the same square facing the camera at -z
// in its own list of `kind` (3: skinned on the processor, to the frame
// itself); the first mesh's list holds `quadsInFirst` copies of the square.
Mv1Builder Squares(int count, uint16_t kind, const MaterialSpec& material, int quadsInFirst = 1) {
    Mv1Builder b;
    const bool skinned = kind == LIST_SKIN_FREE;
    const std::vector<std::pair<int, float>> weight = scene3d::AddOneBoneFrame(b, "Squares", skinned);
    const Vec3f corners[4] = {{-10, 10, 0}, {10, 10, 0}, {10, -10, 0}, {-10, -10, 0}};
    scene3d::MeshGeometry square;
    square.Quad(corners, {0, 0, -1}, {weight, weight, weight, weight}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    std::vector<scene3d::MeshGeometry> meshes(size_t(count), square);
    for (int q = 1; q < quadsInFirst; ++q)
        meshes[0].Quad(corners, {0, 0, -1}, {weight, weight, weight, weight}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    scene3d::AddFrameMeshes(b, 0, meshes, std::vector<int>(size_t(count), 0), std::vector<uint16_t>(size_t(count), kind),
                            {}, skinned ? 2 : 0);
    b.materials = {material};
    return b;
}

// Every mesh names the first `lists` lists instead of its own.
std::vector<uint8_t> OverlapLists(const Mv1Builder& b, uint32_t lists) {
    Mv1Layout l = b.Build();
    for (uint32_t mesh : l.meshes) {
        l.Put32(mesh + 48, lists);
        l.Put32(mesh + 52, l.lists[0]);
    }
    return l.File();
}

// Every list of every mesh, as the game's shaded drawing goes through them.
void DrawMeshesByLists(ModelHandle model) {
    SetCameraLookAt({0, 0, -100}, {0, 0, 0});
    for (int mesh = 0; mesh < GetModelMeshCount(model); ++mesh)
        for (int number = 0; number < GetMeshTriangleListCount(model, mesh); ++number)
            DrawModelTriangleList(model, GetMeshTriangleList(model, mesh, number));
}

MaterialSpec Plain(std::array<float, 4> color, int32_t blendParam = 255) {
    MaterialSpec m;
    m.name = "Plain";
    m.diffuse = color;
    m.blendParam = blendParam;
    return m;
}

class ModelRepeatsTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SetClipDistances(1.0f, 1000.0f);
        EnableDepthTest3D(TRUE);
        EnableDepthWrite3D(TRUE);
    }
};

TEST_F(ModelRepeatsTest, ATextureNamedAtManyPositionsIsOneGlTexture) {
    std::filesystem::create_directories(kFolder);
    ASSERT_TRUE(scene3d::WritePng(std::string(kFolder) + "/red.png", 1, 1, {255, 0, 0, 255}));
    const uint32_t positions = 1000;
    MaterialSpec material = Plain({1, 1, 1, 1});
    material.layerCounts[0] = 1;
    material.layers[0][0].texture = int32_t(positions - 1);
    Mv1Builder b = Squares(1, LIST_RIGID, material);
    TextureSpec red;
    red.name = "Red";
    red.colorPath = "red.png";
    b.textures = {red};
    Mv1Layout l = b.Build();
    l.Put32(l.textures[0] + 4, l.textures[0]);
    l.Put32(Mv1HeaderField::TextureCount, positions);
    ModelHandle model = LoadBytes("RedSquare", l.File());
    ASSERT_GE(model, 0);
    DecodedImage image;
    RunFrame([&] { DrawMeshesByLists(model); }, CapturePath("screen_3d_repeated_texture.png").c_str(), &image);
    EXPECT_EQ(KitGlTest_ModelCounts().textures, 1);
    const Rgb centre = PixelAt(image, 640, 360);
    EXPECT_GT(centre.r, 100) << "the square is not drawn with the texture at the last position";
    EXPECT_LT(centre.g, 20);
    EXPECT_LT(centre.b, 20);
    ReleaseModel(model);
    EXPECT_EQ(KitGlTest_ModelCounts().textures, 0) << "the texture goes with its model";
}

// Opaque lists wait in the run (drawn last first), semi-transparent ones of
// a model in their order, lists skinned on the processor with their
// vertices: whichever wait they go through, the frame draws meshes x lists
// lists, and never holds more than the bounds.
TEST_F(ModelRepeatsTest, DrawsOfMeshesThatShareListsAllGoAndWaitWithinBounds) {
    struct Case {
        const char* name;
        uint16_t kind;
        int32_t blendParam;
        int meshes;
        uint32_t lists;     // the first lists, that every mesh names
        int quadsInFirst;
    };
    // 40 meshes x 40 lists pass the bound on waiting draws; 160 meshes
    // drawing one list of 500 squares skinned on the processor stream 23 MB
    // of vertices, past the bound on their bytes.
    const Case cases[] = {
        {"opaque", LIST_RIGID, 255, 40, 40, 1},
        {"semi-transparent", LIST_RIGID, 128, 40, 40, 1},
        {"skinned on the processor", LIST_SKIN_FREE, 255, 160, 1, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelHandle model = LoadBytes(
            "Squares", OverlapLists(Squares(c.meshes, c.kind, Plain({0, 1, 0, 1}, c.blendParam), c.quadsInFirst), c.lists));
        ASSERT_GE(model, 0);
        KitGlTest_ResetModelCounts();
        DecodedImage image;
        RunFrame([&] { DrawMeshesByLists(model); }, CapturePath("screen_3d_shared_lists.png").c_str(), &image);
        const KitGlTestModelCounts counts = KitGlTest_ModelCounts();
        EXPECT_EQ(counts.listsDrawn, (long long)c.meshes * c.lists) << "every draw is made";
        EXPECT_LE(counts.mostQueued, counts.queueLimit);
        EXPECT_GT(counts.mostQueued, 0u);
        const size_t listBytes = size_t(c.quadsInFirst) * 4 * sizeof(ListVertex);
        EXPECT_LT(counts.mostStreamBytes, counts.streamByteLimit + listBytes);
        if (c.kind == LIST_SKIN_FREE) {
            EXPECT_GE(counts.mostStreamBytes, counts.streamByteLimit);
        }
        EXPECT_GT(PixelAt(image, 640, 360).g, 100) << "the square is missing";
        ReleaseModel(model);
    }
}

}  // namespace
