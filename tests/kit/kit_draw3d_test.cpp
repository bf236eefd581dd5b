// The kit's 3D core without a window: shader files and their binding, shadow
// maps and the light's view of their area, the 3D state the backends see,
// the primitives' answers, and the particle quads the effects hand over.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "kit.h"
#include "kit_backend.h"   // Kit3D_CurrentState and the shader and shadow state it gathers
#include "kit_test.h"

namespace {

class Kit3D : public ::testing::Test {
protected:
    void SetUp() override {
        SetScreenMode(1280, 720, 32, 60);
        ASSERT_EQ(InitializeKit(), 0);
        SelectDrawTarget(-2);
        std::filesystem::create_directories("kit_draw3d_files");
    }
    void TearDown() override { ShutdownKit(); }

    static std::string Write(const char* name, const std::string& text) {
        std::string path = std::string("kit_draw3d_files/") + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        return path;
    }
};

// On the null backend loading checks only that the file holds something, so
// scenario tests see the handles the game sees with a window.
TEST_F(Kit3D, ShaderFilesGiveHandlesOnlyWhenTheyHoldSource) {
    struct Case {
        const char* what;
        const char* name;
        const char* text;   // null: no file
        bool loads;
    };
    const Case cases[] = {
        {"missing", "missing.vso", nullptr, false},
        {"empty", "empty.vso", "", false},
        {"source", "model.vso", "#version 330 core\nvoid main() {}\n", true},
    };
    for (const Case& c : cases) {
        std::string path = c.text ? Write(c.name, c.text) : std::string("kit_draw3d_files/") + c.name;
        EXPECT_EQ(LoadVertexShaderFile(path.c_str()) >= 0, c.loads) << c.what;
        EXPECT_EQ(LoadPixelShaderFile(path.c_str()) >= 0, c.loads) << c.what;
    }
    EXPECT_EQ(LoadVertexShaderFile(nullptr), -1);
}

TEST_F(Kit3D, BindingTakesOnlyShadersOfItsStageAndCountsOnlyWhileUserShadersAreOn) {
    std::string path = Write("stage.vso", "#version 330 core\nvoid main() {}\n");
    ShaderHandle vs = LoadVertexShaderFile(path.c_str()), ps = LoadPixelShaderFile(path.c_str());
    ASSERT_GE(vs, 0);
    ASSERT_GE(ps, 0);
    unsigned boundVs = 9, boundPs = 9;

    EXPECT_EQ(BindVertexShader(vs), 0);
    EXPECT_EQ(BindPixelShader(ps), 0);
    KitShader_Bound(&boundVs, &boundPs);
    EXPECT_EQ(boundVs, 0u) << "the kit's own shaders draw while user shaders are off";
    EXPECT_EQ(boundPs, 0u);

    EnableModelUserShaders(TRUE);
    KitShader_Bound(&boundVs, &boundPs);
    EXPECT_NE(boundVs, 0u);
    EXPECT_NE(boundPs, 0u);

    // A pixel shader bound as a vertex shader is refused and binds nothing,
    // so no list draws with a stale shader; -1 unbinds without complaint.
    EXPECT_EQ(BindVertexShader(ps), -1);
    KitShader_Bound(&boundVs, nullptr);
    EXPECT_EQ(boundVs, 0u);
    EXPECT_EQ(BindPixelShader(-1), 0);
    KitShader_Bound(nullptr, &boundPs);
    EXPECT_EQ(boundPs, 0u);
    EXPECT_EQ(BindVertexShader(12345), -1);
    EnableModelUserShaders(FALSE);
}

TEST_F(Kit3D, ShadowMapCallsCheckTheirHandlesAndPasses) {
    EXPECT_EQ(CreateShadowMap(0, 1024), -1);
    EXPECT_EQ(CreateShadowMap(1024, -1), -1);
    ShadowMapHandle map = CreateShadowMap(1024, 1024);
    ASSERT_GE(map, 0);
    EXPECT_EQ(SetShadowMapArea(map, {-100, -100, -100}, {100, 30, 100}), 0);
    EXPECT_EQ(SetShadowMapArea(map + 1, {0, 0, 0}, {1, 1, 1}), -1);
    EXPECT_EQ(EndShadowMapPass(), -1) << "no pass to end";
    EXPECT_EQ(BeginShadowMapPass(-1), -1);
    EXPECT_EQ(BeginShadowMapPass(map), 0);
    EXPECT_EQ(EndShadowMapPass(), 0);
    EXPECT_EQ(EndShadowMapPass(), -1);
    EXPECT_EQ(BindShadowMap(1, map), -1) << "slot 0 is the only shadow slot";
    EXPECT_EQ(BindShadowMap(0, map + 7), -1);
    EXPECT_EQ(BindShadowMap(0, map), 0);
    EXPECT_NE(Kit3D_CurrentState().shadowMap, 0u);
    // Releasing a bound map, even in the middle of its pass, leaves nothing
    // bound or drawn into.
    EXPECT_EQ(BeginShadowMapPass(map), 0);
    EXPECT_EQ(ReleaseShadowMap(map), 0);
    Kit3DState state = Kit3D_CurrentState();
    EXPECT_EQ(state.shadowMap, 0u);
    EXPECT_EQ(state.shadowPassMap, 0u);
    EXPECT_EQ(EndShadowMapPass(), -1);
    EXPECT_EQ(ReleaseShadowMap(map), -1);
    EXPECT_EQ(BindShadowMap(0, map), -1);
}

KitVector Through(KitVector p, const Matrix4& m, float* w = nullptr) {
    float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    float z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    if (w) *w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    return {x, y, z};
}

// The game's area and light: every corner of the box lands inside the map
// (x, y within -1..1, depth 0..1), the box fills it, and along the light
// depth grows. The bound map's matrix gives the same in 0..1.
TEST_F(Kit3D, TheShadowPassSeesTheWholeAreaAlongTheLight) {
    SetDirectionalLight({1, -1, -1});
    ShadowMapHandle map = CreateShadowMap(1024, 512);
    ASSERT_GE(map, 0);
    const KitVector lo{-100, -100, -100}, hi{100, 30, 100};
    SetShadowMapArea(map, hi, lo);   // the corners either way round name the same box
    SetCameraLookAt({0, 20, -105}, {0, 15, -30});
    const Matrix4 cameraView = GetViewMatrix();

    BeginShadowMapPass(map);
    Kit3DState pass = Kit3D_CurrentState();
    EndShadowMapPass();
    EXPECT_NE(pass.shadowPassMap, 0u);
    Matrix4 light = MultiplyMatrix(pass.view, pass.projection);
    float minX = 9, maxX = -9, minZ = 9, maxZ = -9;
    for (int corner = 0; corner < 8; ++corner) {
        KitVector p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
        float w = 0;
        KitVector q = Through(p, light, &w);
        EXPECT_FLOAT_EQ(w, 1.0f) << "the light's projection is orthographic";
        EXPECT_GE(q.x, -1.0001f);
        EXPECT_LE(q.x, 1.0001f);
        EXPECT_GE(q.y, -1.0001f);
        EXPECT_LE(q.y, 1.0001f);
        EXPECT_GE(q.z, -0.0001f);
        EXPECT_LE(q.z, 1.0001f);
        minX = std::min(minX, q.x), maxX = std::max(maxX, q.x), minZ = std::min(minZ, q.z), maxZ = std::max(maxZ, q.z);
    }
    EXPECT_NEAR(minX, -1.0f, 1e-4);
    EXPECT_NEAR(maxX, 1.0f, 1e-4);
    EXPECT_NEAR(minZ, 0.0f, 1e-4);
    EXPECT_NEAR(maxZ, 1.0f, 1e-4);
    KitVector nearer = Through({0, 10, 0}, light), farther = Through({10, 0, -10}, light);   // 10 along the light
    EXPECT_LT(nearer.z, farther.z);

    // After the pass the camera is the game's again.
    Kit3DState after = Kit3D_CurrentState();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(after.view.m[i][j], cameraView.m[i][j]);

    BindShadowMap(0, map);
    Kit3DState bound = Kit3D_CurrentState();
    EXPECT_EQ(bound.shadowWidth, 1024);
    EXPECT_EQ(bound.shadowHeight, 512);
    KitVector q = Through({100, -100, -100}, bound.shadowMatrix);
    EXPECT_GE(q.x, -0.0001f);
    EXPECT_LE(q.x, 1.0001f);
    EXPECT_GE(q.y, -0.0001f);
    EXPECT_LE(q.y, 1.0001f);
    BindShadowMap(0, -1);
    EXPECT_EQ(Kit3D_CurrentState().shadowMap, 0u);
    ReleaseShadowMap(map);
}

TEST_F(Kit3D, DepthSwitchesAndTheLightReachTheBackends) {
    EnableDepthTest3D(TRUE);
    EnableDepthWrite3D(FALSE);
    SetDirectionalLight({0, -2, 0});
    Kit3DState s = Kit3D_CurrentState();
    EXPECT_EQ(s.depthTest, 1);
    EXPECT_EQ(s.depthWrite, 0);
    EXPECT_FLOAT_EQ(s.lightDirection.y, -1.0f) << "the light's direction is made unit length";
    EXPECT_EQ(SetDirectionalLight({0, 0, 0}), -1) << "a light going nowhere is refused";
    EXPECT_FLOAT_EQ(Kit3D_CurrentState().lightDirection.y, -1.0f);
}

// The state is kept between drawings and worked out again only after a
// change: every call that changes what it is made from must reach the next
// drawing, and the camera's part must be what the kit's queries give.
TEST_F(Kit3D, EveryChangeReachesTheStateOfTheNextDrawing) {
    ShadowMapHandle map = CreateShadowMap(256, 128);
    ASSERT_GE(map, 0);
    struct Row {
        const char* change;
        std::function<void()> make;
    };
    // In this order, each changing what the one before left.
    const Row rows[] = {
        {"the camera moves", [] { SetCameraLookAt({10, 20, -30}, {0, 5, 0}); }},
        {"the field of view", [] { SetPerspectiveFov(0.8f); }},
        {"the clip distances", [] { SetClipDistances(3.5f, 777.0f); }},
        {"the screen's size", [] { SetScreenMode(640, 480, 32, 60); }},
        {"the depth test", [] { EnableDepthTest3D(!Kit3D_CurrentState().depthTest); }},
        {"the depth write", [] { EnableDepthWrite3D(!Kit3D_CurrentState().depthWrite); }},
        {"the light", [] { SetDirectionalLight({0.3f, -1, 0.2f}); }},
        {"a shadow map bound", [=] { BindShadowMap(0, map); }},
        {"the bound map's area", [=] { SetShadowMapArea(map, {-50, -50, -50}, {50, 10, 50}); }},
        {"a shadow pass begins", [=] { BeginShadowMapPass(map); }},
        {"it ends", [] { EndShadowMapPass(); }},
        {"the map is unbound", [] { BindShadowMap(0, -1); }},
        {"it is bound again", [=] { BindShadowMap(0, map); }},
        {"the bound map is released", [=] { ReleaseShadowMap(map); }},
        {"the camera is reset", [] { SelectDrawTarget(-2); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        const Kit3DState before = Kit3D_CurrentState();
        row.make();
        const Kit3DState& after = Kit3D_CurrentState();
        EXPECT_NE(std::memcmp(&before, &after, sizeof before), 0) << "the change is not seen";
        if (after.shadowPassMap) continue;   // the light's view, not the camera's
        const Matrix4 view = GetViewMatrix(), projection = GetProjectionMatrix();
        EXPECT_EQ(std::memcmp(&after.view, &view, sizeof view), 0);
        EXPECT_EQ(std::memcmp(&after.projection, &projection, sizeof projection), 0);
        KitVector camera{};
        GetCameraPosition(&camera);
        EXPECT_EQ(std::memcmp(&after.cameraPosition, &camera, sizeof camera), 0);
    }
    SetScreenMode(1280, 720, 32, 60);
}

TEST_F(Kit3D, PrimitivesNeedTheKitAndRefuseBadImages) {
    const PackedColor red = PackColor(255, 0, 0);
    EXPECT_EQ(DrawSphere({0, 0, 0}, 210, 32, red, red, 0), 0);
    EXPECT_EQ(DrawSphere({0, 0, 0}, 0, 32, red, red, 1), 0) << "a sphere without a radius draws nothing";
    EXPECT_EQ(DrawCapsule({0, 0, 0}, {0, 10, 0}, 5, 30, red, red, 0), 0);
    EXPECT_EQ(DrawCapsule({0, 0, 0}, {0, 0, 0}, 5, 100000, red, red, 1), 0);
    EXPECT_EQ(DrawWorldLine({0, 0, 0}, {1, 1, 1}, red), 0);
    EXPECT_EQ(DrawImageBillboard({0, 0, 0}, -1, 1), -1);
    EXPECT_EQ(DrawImageBillboard({0, 0, 0}, 99, 1), -1);
    ShutdownKit();
    EXPECT_EQ(DrawSphere({0, 0, 0}, 210, 32, red, red, 0), -1);
    EXPECT_EQ(DrawWorldLine({0, 0, 0}, {1, 1, 1}, red), -1);
    EXPECT_EQ(CreateShadowMap(1024, 1024), -1);
    ASSERT_EQ(InitializeKit(), 0);
}

// The effects hand over whole quads only; anything else would make the
// backend read past the array or draw half a quad.
TEST_F(Kit3D, ParticleQuadsAreWholeQuadsOfAKnownBlendAndRecorded) {
    const KitParticleVertex quad[8] = {};
    const Matrix4 view = GetViewMatrix(), projection = GetProjectionMatrix();
    struct Case {
        const char* what;
        const KitParticleVertex* vertices;
        int count, blend, result;
    } cases[] = {
        {"two quads blended", quad, 8, KIT_PARTICLE_BLEND_ALPHA, 0},
        {"one quad added", quad, 4, KIT_PARTICLE_BLEND_ADD, 0},
        {"no vertices", nullptr, 4, KIT_PARTICLE_BLEND_ADD, -1},
        {"nothing to draw", quad, 0, KIT_PARTICLE_BLEND_ADD, -1},
        {"a negative count", quad, -4, KIT_PARTICLE_BLEND_ADD, -1},
        {"half a quad", quad, 6, KIT_PARTICLE_BLEND_ADD, -1},
        {"an unknown blend", quad, 4, 2, -1},
    };
    KitRecorder_Start();
    for (const Case& c : cases)
        EXPECT_EQ(DrawParticleQuads(c.vertices, c.count, c.blend, view, projection), c.result) << c.what;
    KitRecorder_Stop();
    const std::vector<KitCall>& calls = KitRecorder_Calls();
    ASSERT_EQ(calls.size(), std::size(cases));
    EXPECT_EQ(calls[0].name, "DrawParticleQuads");
    EXPECT_EQ(calls[0].args, (std::vector<double>{8, KIT_PARTICLE_BLEND_ALPHA}));

    ShutdownKit();
    EXPECT_EQ(DrawParticleQuads(quad, 4, KIT_PARTICLE_BLEND_ADD, view, projection), -1) << "no kit, nothing to draw on";
    ASSERT_EQ(InitializeKit(), 0);
}

}  // namespace
