// Fuzz target: every input the MV1 reader accepts, worked through the kit as
// the game works a model, on the null backend: LoadModelFile, every
// animation set attached by number and by name and played over its whole
// length asking for the pose, then the model drawn mesh by mesh, list by
// list (model_workout.h). Texture files come from memory: a path ending in
// ".png" reads as a 1 x 1 PNG, any other as missing, so a texture record
// costs a decode as it would from the disk. run.sh gives this target a
// memory limit and a timeout, so a stall or a blow-up is a finding too.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit.h"
#include "kit_test.h"
#include "model_workout.h"
#include "mv1_amplifying_shapes.h"

namespace {

std::string g_modelPath;   // each input is written here: the kit loads models from files
std::string g_png;

int ServePng(const char* path, std::string& bytes) {
    const std::string p = path;
    if (p.size() < 4 || p.compare(p.size() - 4, 4, ".png") != 0) return -1;
    bytes = g_png;
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetScreenMode(1280, 720, 32, 60);
    if (InitializeKit() != 0) return -1;
    const AmplifyingFile withPng = MakeRepeatedTextureChain(1);
    g_png.assign(withPng.beside.begin(), withPng.beside.end());
    KitTest_SetModelTextureReader(ServePng);
    g_modelPath = (std::filesystem::temp_directory_path() / ("vorlix_kit_fuzz_" + std::to_string(getpid()) + ".mv1"))
                      .string();
    std::atexit([] { std::remove(g_modelPath.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(g_modelPath.c_str(), "wb");
    if (!f) return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) return 0;
    const ModelHandle model = LoadModelFile(g_modelPath.c_str());
    if (model < 0) return 0;
    for (int set = 0; set < CountAnimationSets(model); ++set)
        for (int byName : {FALSE, TRUE}) {
            const int attach = AttachModelAnimation(model, set, -1, byName);
            if (attach < 0) continue;
            PlayOverLength(model, attach, 4);
            DetachModelAnimation(model, attach);
        }
    DrawListByList(model);
    ReleaseModel(model);
    return 0;
}
