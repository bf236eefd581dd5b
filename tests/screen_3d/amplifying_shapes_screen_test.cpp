// The gl backend draws files that name far more than they store at the cost
// of what they store (mv1_amplifying_shapes.h): a texture record chained to
// itself 1,000 times makes one texture, not one per entry, and 128 meshes
// over the same 128 triangle lists (16,384 draws in one frame) hold no more
// memory than the model and a bounded batch of draws. Counted, not timed:
// GL textures live after the drawing, and peak bytes live through operator
// new while the lists are drawn and sent (allocation_count.h).
#include <GL/gl.h>

#include <filesystem>
#include <functional>
#include <string>

#include "allocation_count.h"
#include "amplifying_budget.h"
#include "model_workout.h"
#include "mv1_amplifying_shapes.h"
#include "screen_fixture.h"

namespace {

// GL textures in use. A fresh name lies above every name in use when names
// rise, and the names in use lie low when freed ones are given out again;
// either way they lie below the fresh name plus what the caller may have made.
int LiveTextures(int mayHaveMade) {
    GLuint fresh = 0;
    glGenTextures(1, &fresh);
    glDeleteTextures(1, &fresh);
    int live = 0;
    for (GLuint name = 1; name < fresh + GLuint(mayHaveMade) + 64; ++name) live += glIsTexture(name) ? 1 : 0;
    return live;
}

class AmplifyingShapesScreen : public ScreenTest {
protected:
    // Loads the shape and draws it in one frame; the cost of the drawing
    // and of sending it, and the textures it made.
    struct Drawn {
        bool loaded = false;
        AllocationCount memory;
        int texturesMade = 0;
    };
    Drawn LoadAndDraw(const AmplifyingFile& shape, const std::string& name, int mayHaveMade) {
        Drawn drawn;
        const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / (name + ".mv1");
        if (!WriteAmplifyingFile(shape, path)) return drawn;
        const ModelHandle model = LoadModelFile(path.c_str());
        std::filesystem::remove(path);
        if (!shape.besideName.empty()) std::filesystem::remove(path.parent_path() / shape.besideName);
        drawn.loaded = model >= 0;
        if (!drawn.loaded) return drawn;
        RunFrame([&] {
            SetCameraLookAt({0.3f, 0.3f, -3.0f}, {0.3f, 0.3f, 0.0f});
            EnableDepthTest3D(TRUE);
            EnableDepthWrite3D(TRUE);
            const int before = LiveTextures(mayHaveMade);
            AllocationMeter meter;
            DrawListByList(model);
            KitGlTest_FinishDrawing();
            drawn.memory = meter.Read();
            drawn.texturesMade = LiveTextures(mayHaveMade) - before;
        });
        ReleaseModel(model);
        return drawn;
    }
};

TEST_F(AmplifyingShapesScreen, DrawAtTheCostOfWhatTheyStore) {
    // The first drawing of each kind makes the programs, the driver's shader
    // variants and the backend's own textures: not the files' cost.
    ASSERT_TRUE(LoadAndDraw(MakeRepeatedTextureChain(1), "warm_texture", 16).loaded);
    ASSERT_TRUE(LoadAndDraw(MakeOverlappingListRanges(1), "warm_lists", 16).loaded);

    struct Row {
        const char* shape;
        std::function<AmplifyingFile()> make;
        int mayHaveMade;   // textures a drawing could make today: bounds the search for them
    };
    const Row rows[] = {
        {"a texture record chained to itself 1,000 times", [] { return MakeRepeatedTextureChain(1000); }, 1000},
        {"128 meshes over the same 128 triangle lists", [] { return MakeOverlappingListRanges(128); }, 0},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shape);
        const AmplifyingFile shape = row.make();
        const Budget budget = BudgetFor(shape.imageBytes);
        const Drawn drawn = LoadAndDraw(shape, "amplifying_screen" + std::to_string(n++), row.mayHaveMade);
        ASSERT_TRUE(drawn.loaded);
        EXPECT_LE(drawn.memory.peakLive, budget.live + kDrawBatchBytes) << "peak bytes live while drawing";
        EXPECT_LE(drawn.texturesMade, budget.textures) << "GL textures made";
    }
}

}  // namespace
