// The kit's live handle counts: each kind counts what is loaded and not yet
// released, a failed load counts nothing, and the kit's end frees them all.
#include <gtest/gtest.h>

#include "kit.h"

namespace {

bool operator==(const KitHandleCounts& a, const KitHandleCounts& b) {
    return a.models == b.models && a.modelBases == b.modelBases && a.images == b.images && a.shaders == b.shaders &&
           a.shadowMaps == b.shadowMaps && a.files == b.files;
}

KitHandleCounts Counts() {
    KitHandleCounts counts;
    EXPECT_EQ(GetKitHandleCounts(&counts), 0);
    return counts;
}

TEST(HandleCounts, EachKindCountsWhatIsLoadedAndNotYetReleased) {
    if (!IsKitInitialized()) {
        ASSERT_EQ(InitializeKit(), 0);
    }
    const KitHandleCounts before = Counts();

    const ModelHandle model = LoadModelFile("data/model/Stage/Stage.mv1");
    const ImageHandle image = LoadImageFile("data/image/TargetMarker.png", 0);
    const ShaderHandle shader = LoadPixelShaderFile("data/Shader/ps_model.pso");
    const ShadowMapHandle map = CreateShadowMap(64, 64);
    const FileHandle file = OpenReadFile("data/csv/BossStatus.csv", 0);
    ASSERT_GE(model, 0);
    ASSERT_GE(image, 0);
    ASSERT_GE(shader, 0);
    ASSERT_GE(map, 0);
    ASSERT_NE(file, 0);
    KitHandleCounts loaded = Counts();
    EXPECT_EQ(loaded.models, before.models + 1);
    EXPECT_EQ(loaded.modelBases, before.modelBases + 1);
    EXPECT_EQ(loaded.images, before.images + 1);
    EXPECT_EQ(loaded.shaders, before.shaders + 1);
    EXPECT_EQ(loaded.shadowMaps, before.shadowMaps + 1);
    EXPECT_EQ(loaded.files, before.files + 1);

    // Loads that fail leave nothing behind.
    EXPECT_EQ(LoadModelFile("data/model/none.mv1"), -1);
    EXPECT_EQ(LoadModelFile("data/csv/BossStatus.csv"), -1);   // not a model
    EXPECT_EQ(LoadImageFile("data/image/none.png", 0), -1);
    EXPECT_EQ(OpenReadFile("data/none.txt", 0), 0);
    EXPECT_TRUE(Counts() == loaded);

    ReleaseModel(model);
    ReleaseImage(image);
    ReleaseShadowMap(map);
    CloseReadFile(file);
    KitHandleCounts released = Counts();
    released.shaders -= 1;   // shaders live until the kit ends
    EXPECT_TRUE(released == before);

    EXPECT_EQ(GetKitHandleCounts(nullptr), -1);
    ShutdownKit();
    const KitHandleCounts ended = Counts();
    EXPECT_EQ(ended.models + ended.modelBases + ended.images + ended.shaders + ended.shadowMaps, 0);
}

}  // namespace
