// Model drawing with the game's shaders: which vertex shader each triangle
// list binds, the user-shader switch around every mesh, and loading the
// shaders once however often a model's owner asks.
#include <gtest/gtest.h>

#include "fighter_fixture.h"
#include "scene_3d.h"

namespace {

// A skinned figure (the screen tests' stand-in skeleton) with one box mesh
// per entry of kinds; a kind of 4 or more gets a material with a normal map.
std::vector<uint8_t> FigureWithKinds(const std::vector<uint16_t>& kinds) {
    using namespace scene3d;
    Mv1Builder b;
    AddSkeletonFrames(b);
    const int bones = AddSkinBones(b);
    std::vector<uint16_t> palette;
    for (int k = 0; k < bones; ++k) palette.push_back(uint16_t(k));
    TextureSpec bumps;
    bumps.name = "Bumps";
    bumps.colorPath = "Bumps.png";
    b.textures = {bumps};
    MaterialSpec plain, bumpy;
    plain.name = "Plain";
    bumpy.name = "Bumpy";
    bumpy.layerCounts[2] = 1;   // the normal-map layer
    bumpy.layers[2][0].texture = 0;
    b.materials = {plain, bumpy};

    std::vector<MeshGeometry> meshes;
    std::vector<int> materials;
    std::vector<uint16_t> skinning;
    for (size_t m = 0; m < kinds.size(); ++m) {
        MeshGeometry g;
        const std::vector<std::pair<int, float>> hips{{0, 1.0f}};
        float x = float(m) * 20.0f;
        g.Box({x, 90, 0}, {x + 10, 100, 10}, hips, hips);
        meshes.push_back(g);
        materials.push_back(kinds[m] >= 4 ? 1 : 0);
        skinning.push_back(uint16_t(kinds[m] % 4));
    }
    AddFrameMeshes(b, 0, meshes, materials, skinning, palette, 2);
    return b.File();
}

// Shader handles that no kit call would give, so the binds show which entry was read.
ShadedModel ModelWithMarkedShaders(ModelHandle model) {
    ShadedModel shaded;
    shaded.model = model;
    shaded.vertexShaders = {100, 101, 102, 103, 104, 105, 106, 107};
    shaded.pixelShader = 200;
    return shaded;
}

TEST(ShadedModelTest, EachListBindsTheVertexShaderOfItsKind) {
    struct Case {
        std::vector<uint16_t> kinds;
    };
    const Case cases[] = {{{0}}, {{0, 4}}, {{1, 5}}, {{2, 3, 6, 7}}};
    for (const Case& c : cases) {
        FixtureModel figure(FigureWithKinds(c.kinds), "figure");
        ASSERT_GE(figure, 0);
        ASSERT_EQ(GetModelMeshCount(figure), int(c.kinds.size()));
        ShadedModel shaded = ModelWithMarkedShaders(figure);
        KitRecorder_Start();
        shaded.Draw();
        KitRecorder_Stop();
        std::vector<KitCall> binds = RecordedCalls("BindVertexShader");
        ASSERT_EQ(binds.size(), c.kinds.size());
        for (size_t m = 0; m < c.kinds.size(); ++m) {
            SCOPED_TRACE(c.kinds[m]);
            EXPECT_EQ(GetTriangleListVertexKind(figure, int(m)), c.kinds[m]);
            EXPECT_EQ(binds[m].args[0], 100 + c.kinds[m]);
        }
        for (const KitCall& call : RecordedCalls("BindPixelShader")) EXPECT_EQ(call.args[0], 200);
        EXPECT_EQ(RecordedCalls("DrawModelTriangleList").size(), c.kinds.size());
    }
}

TEST(ShadedModelTest, UserShadersAreOnOnlyWhileAMeshIsDrawn) {
    FixtureModel figure(FigureWithKinds({1, 0, 5}), "figure");
    ShadedModel shaded = ModelWithMarkedShaders(figure);
    KitRecorder_Start();
    shaded.Draw();
    shaded.Draw();
    KitRecorder_Stop();
    std::vector<std::string> names;
    for (const KitCall& call : KitRecorder_Calls())
        names.push_back(call.name == "EnableModelUserShaders" ? (call.args[0] != 0 ? "on" : "off") : call.name);
    std::vector<std::string> mesh = {"on", "BindVertexShader", "BindPixelShader", "DrawModelTriangleList", "off"};
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) expected.insert(expected.end(), mesh.begin(), mesh.end());
    EXPECT_EQ(names, expected);
}

// Without loaded shaders (or for a kind the kit does not know) a list binds
// -1 and is drawn with the kit's own shader, never with a stray handle.
TEST(ShadedModelTest, KindWithoutALoadedShaderBindsTheKitsOwn) {
    struct Case {
        size_t loaded;   // shaders in the list
        int kind;
        ShaderHandle bound;
    };
    const Case cases[] = {{0, 0, -1}, {8, -1, -1}, {8, 8, -1}, {8, 7, 107}, {3, 2, 102}, {3, 5, -1}};
    for (const Case& c : cases) {
        ShadedModel shaded = ModelWithMarkedShaders(-1);
        shaded.vertexShaders.resize(c.loaded);
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(shaded.VertexShaderFor(c.kind), c.bound);
    }
    FixtureModel figure(FigureWithKinds({5}), "figure");
    ShadedModel empty;
    empty.model = figure;
    KitRecorder_Start();
    empty.Draw();
    KitRecorder_Stop();
    ASSERT_EQ(RecordedCalls("BindVertexShader").size(), 1u);
    EXPECT_EQ(RecordedCalls("BindVertexShader")[0].args[0], -1);
}

TEST(ShadedModelTest, ModelWithoutAHandleDrawsNothing) {
    ShadedModel shaded = ModelWithMarkedShaders(-1);
    KitRecorder_Start();
    shaded.Draw();
    KitRecorder_Stop();
    EXPECT_TRUE(KitRecorder_Calls().empty());
}

TEST(ShadedModelTest, ShadersLoadOnceInKindOrder) {
    ShadedModel shaded;
    KitRecorder_Start();
    shaded.LoadShaders();
    shaded.LoadShaders();
    KitRecorder_Stop();
    std::vector<KitCall> vertex = RecordedCalls("LoadVertexShaderFile");
    ASSERT_EQ(vertex.size(), 8u);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(vertex[size_t(k)].text, "data/Shader/vs_model_" + std::to_string(k) + ".vso");
    std::vector<KitCall> pixel = RecordedCalls("LoadPixelShaderFile");
    ASSERT_EQ(pixel.size(), 1u);
    EXPECT_EQ(pixel[0].text, "data/Shader/ps_model.pso");
    EXPECT_EQ(shaded.vertexShaders.size(), 8u);
}

}  // namespace
