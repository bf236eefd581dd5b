// Every kit and effects call that takes memory, made to fail at each of its
// allocations in turn: for k = 0, 1, 2, ... the call's k-th operator new
// throws std::bad_alloc (allocation_count.h), until a try no longer reaches
// it; then once more with every block above 4 KiB refused, as when memory
// stays short. Each try must let no exception out and return the call's
// success or its failure value, the latter with a line on stderr; leave no
// trace of what it failed to make (the kit's live handles, the open file
// descriptors and the row's own state are as before); and the same call
// made again, with memory to spare, must work. The rows run on the null
// backend; what a row needs is made before each try, outside the failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "effects.h"
#include "effects_test.h"
#include "kit.h"
#include "kit_call_tries.h"
#include "kit_font.h"
#include "kit_internal.h"
#include "kit_test.h"

namespace {

const char* const kModel = "data/model/Player/Player.mv1";   // skinned, with a texture
const char* const kAnimation = "data/model/Player/Animation/Player_Idle.mv1";
const char* const kImage = "data/image/TargetMarker.png";
const char* const kFont = "data/font/phantom.ttf";
// "Roaring - コピー.efkefc" in code page 932, as the game names it.
const char* const kEffect = "data/effect/boss/Roaring - \x83\x52\x83\x73\x81\x5B.efkefc";
const char* const kText = "Push Enter Key \x83\x65\x83\x58\x83\x67";   // "... テスト"
// Glyphs enough to fill several shelves of an atlas at 96 pixels.
const char* const kManyGlyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\nabcdefghijklmnopqrstuvwxyz\n0123456789 \x83\x65\x83\x58\x83\x67";
constexpr int kEffectLimit = 8000;   // the game's

FileHandle OpenEffectFile(const char* path) { return OpenReadFile(path, 0); }

class OutOfMemory : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SetScreenMode(1280, 720, 32, 60);
        ASSERT_EQ(InitializeKit(), 0);
        SelectDrawTarget(-2);
    }
    static void TearDownTestSuite() {
        EndEffects();
        ShutdownKit();
    }
};

TEST_F(OutOfMemory, EveryAllocationOfAKitCallMayFail) {
    ModelHandle model = -1, animation = -1;
    ImageHandle image = -1;
    std::string title;
    const auto loadModels = [&] {
        model = LoadModelFile(kModel);
        animation = LoadModelFile(kAnimation);
        ASSERT_GE(model, 0);
        ASSERT_GE(animation, 0);
    };
    const auto releaseModels = [&] {
        ReleaseModel(animation);
        ReleaseModel(model);
    };
    const auto startEffects = [] { ASSERT_EQ(InitEffects(kEffectLimit, OpenEffectFile, QueryFileSize), 0); };
    const auto endEffects = [] { EndEffects(); };
    const auto freshFonts = [] { KitFonts_ReleaseAll(); };   // the glyph atlases are made again
    const auto fontsFromNothing = [] { KitFont_UnregisterAll(); };

    const Row rows[] = {
        {"LoadModelFile", nullptr, [] { return LoadModelFile(kModel); }, IsHandle, -1,
         [](long long m) { ReleaseModel(int(m)); }, nullptr},
        {"AttachModelAnimation by name", loadModels, [&] { return AttachModelAnimation(model, 0, animation, TRUE); },
         IsHandle, -1, [&](long long a) { DetachModelAnimation(model, int(a)); }, releaseModels,
         [&] { return "attached: " + std::to_string(GetAnimationLength(model, 0)); }},
        {"AttachModelAnimation, the model's own by number", loadModels,
         [&] { return AttachModelAnimation(animation, 0, -1, FALSE); }, IsHandle, -1,
         [&](long long a) { DetachModelAnimation(animation, int(a)); }, releaseModels,
         [&] { return "attached: " + std::to_string(GetAnimationLength(animation, 0)); }},
        {"DrawModelTriangleList, every list of a posed model",
         [&] {
             loadModels();
             SetAnimationTime(model, AttachModelAnimation(model, 0, animation, TRUE), 5.0f);
         },
         [&] {
             int result = 0;
             for (int mesh = 0; mesh < GetModelMeshCount(model); ++mesh)
                 for (int n = 0; n < GetMeshTriangleListCount(model, mesh); ++n)
                     if (DrawModelTriangleList(model, GetMeshTriangleList(model, mesh, n)) != 0) result = -1;
             return result;
         },
         IsZero, -1, Nothing, releaseModels, nullptr, /*takesMemory=*/false},
        {"LoadImageFile", nullptr, [] { return LoadImageFile(kImage, 0); }, IsHandle, -1,
         [](long long i) { ReleaseImage(int(i)); }, nullptr},
        {"LoadVertexShaderFile", nullptr, [] { return LoadVertexShaderFile("data/Shader/vs_model_0.vso"); }, IsHandle,
         -1, [](long long) { KitShaders_ReleaseAll(); }, nullptr},
        {"CreateShadowMap", nullptr, [] { return CreateShadowMap(256, 256); }, IsHandle, -1,
         [](long long m) { ReleaseShadowMap(int(m)); }, nullptr},
        {"AddFontResourceA", fontsFromNothing, [] { return AddFontResourceA(kFont); }, IsPositive, 0, Nothing,
         fontsFromNothing},
        {"DrawPlainText with an edge, code page 932 text, large enough to grow the glyph atlas",
         [&] {
             freshFonts();
             SetTextSize(96);
         },
         [] { return DrawPlainText(40, 40, kManyGlyphs, PackColor(255, 255, 255), PackColor(0, 0, 0)); }, IsZero,
         -1, Nothing, freshFonts},
        {"DrawFormattedText", freshFonts,
         [] { return DrawFormattedText(40, 80, PackColor(255, 255, 0), "HP %d / %s", 1180, "Boss"); }, IsZero, -1,
         Nothing, freshFonts},
        {"GetTextWidth", freshFonts, [] { return GetTextWidth(kText); }, IsPositive, 0, Nothing, freshFonts},
        {"DrawCapsule", nullptr,
         [] {
             return DrawCapsule({0, 0, 0}, {0, 50, 0}, 10.0f, 16, PackColor(255, 0, 0), PackColor(0, 0, 0), TRUE);
         },
         IsZero, -1, Nothing, nullptr},
        {"DrawWorldLine", nullptr, [] { return DrawWorldLine({0, 0, 0}, {0, 50, 0}, PackColor(0, 255, 0)); }, IsZero,
         -1, Nothing, nullptr},
        {"DrawImageBillboard, transparent", [&] { image = LoadImageFile(kImage, 0); },
         [&] { return DrawImageBillboard({0, 20, 0}, image, TRUE); }, IsZero, -1, Nothing,
         [&] { ReleaseImage(image); }, nullptr, /*takesMemory=*/false},   // the null backend keeps no textures
        {"DrawFilledBox", nullptr, [] { return DrawFilledBox(0, 0, 1280, 720, PackColor(0, 0, 0)); }, IsZero, -1,
         Nothing, nullptr, nullptr, /*takesMemory=*/false},
        // The recorder takes memory for every call it logs, and never makes a call fail for it.
        {"SetCameraLookAt while recording", [] { KitRecorder_Start(); },
         [] { return SetCameraLookAt({0, 100, -300}, {0, 50, 0}); }, IsZero, -1, Nothing,
         [] {
             KitRecorder_Stop();
             KitRecorder_Clear();
         },
         nullptr, true, /*canFail=*/false},
        {"DrawPlainText while recording",
         [&] {
             freshFonts();
             KitRecorder_Start();
         },
         [] { return DrawPlainText(40, 40, kText, PackColor(255, 255, 255), 0); }, IsZero, -1, Nothing,
         [&] {
             KitRecorder_Stop();
             KitRecorder_Clear();
             freshFonts();
         }},
        {"SetWindowTitle", [&] { title = KitGetConfig().title; },
         [] { return SetWindowTitle("Vorlix: a title longer than any string keeps without memory"); }, IsZero, -1,
         Nothing, [&] { SetWindowTitle(title.c_str()); }},
        {"OpenReadFile", nullptr, [] { return OpenReadFile("data/csv/BossStatus.csv", 0); }, IsPositive, 0,
         [](long long f) { CloseReadFile(FileHandle(f)); }, nullptr},
        {"QueryFileSize", nullptr, [] { return QueryFileSize(kEffect); }, IsPositive, -1, Nothing, nullptr},
        {"ReadWholeFile", nullptr,
         [] {
             std::string bytes;
             return ReadWholeFile(kModel, bytes);
         },
         IsZero, -1, Nothing, nullptr},
        {"FindDataFolder", nullptr,
         [] {
             const char* content[] = {kModel, kEffect};
             return FindDataFolder(content, 2);
         },
         IsZero, -1, Nothing, nullptr},
        {"InitEffects", endEffects, [] { return InitEffects(kEffectLimit, OpenEffectFile, QueryFileSize); }, IsZero, -1,
         [](long long) { EndEffects(); }, nullptr, [] { return std::string(UpdateEffects() == 0 ? "running" : "ended"); }},
        {"LoadEffect", startEffects, [] { return LoadEffect(kEffect, 1.0f); }, IsHandle, -1, Nothing, endEffects,
         [] { return "effect 0 frames: " + std::to_string(EffectsTest_EffectLength(0)); }},
        // A frame of a playing effect takes no memory: InitEffects took it all.
        {"PlayEffect, then a frame of UpdateEffects and DrawEffects",
         [&] {
             startEffects();
             ASSERT_EQ(LoadEffect(kEffect, 1.0f), 0);
         },
         [] {
             if (PlayEffect(0) < 0) return -1;
             for (int frame = 0; frame < 3; ++frame)
                 if (UpdateEffects() != 0 || SyncEffectCamera() != 0 || DrawEffects() != 0) return -1;
             return 0;
         },
         IsZero, -1, Nothing, endEffects, nullptr, /*takesMemory=*/false},
    };

    for (const Row& row : rows) TryEveryAllocation(row);
}

}  // namespace
