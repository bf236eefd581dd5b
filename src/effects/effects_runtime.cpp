// effects_runtime.cpp - the effects runtime: start, load, play, advance, draw.
//
// The binding to the kit: effect files come only through the two callbacks
// given to InitEffects (so a path is the game's code page 932 string, and the
// kit's file layer decides where it is read from), the camera is the kit's,
// and the kit draws the quads after the runtime built them.
#include "effects.h"
#include "effects_test.h"
#include "particle_system.h"
#include "kit_draw3d.h"      // the kit's camera
#include "kit_file.h"        // ReadFileBytes, CloseReadFile, text for messages
#include "kit_particles.h"   // DrawParticleQuads
#include "kit_system.h"      // IsKitInitialized

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr int kMaxLimit = 1 << 20;
constexpr long long kMaxFileSize = 1 << 20;   // effect files are a few hundred bytes of text
constexpr unsigned int kRandomSeed = 0x2545F491u;

struct LoadedEffect {
    std::string path;   // as the game passed it (code page 932 bytes)
    EffectDesc desc;
};

// Everything the runtime holds; reset by InitEffects and EndEffects.
struct EffectsState {
    bool running = false;
    EffectOpenFileFn openFile = nullptr;
    EffectFileSizeFn fileSize = nullptr;
    std::vector<std::unique_ptr<LoadedEffect>> effects;   // index = EffectHandle
    ParticleSystem particles;
    EffectCamera camera{};
    std::vector<KitParticleVertex> vertices;
};
EffectsState g_effects;

// The reason may quote the file's own words.
void Report(const char* path, const std::string& what) {
    std::fprintf(stderr, "effects: %s: %s\n", MakePrintableText(ConvertCp932ToUtf8(path)).c_str(),
                 MakePrintableText(what).c_str());
}

// The game calls the runtime every frame and has no exception handlers, so
// no exception leaves a public call: the kit's rule (kit_guard.h), kept here
// because the runtime sees only the kit's public headers. Whatever the body
// throws (std::bad_alloc when memory runs out, anything else) becomes one
// line on stderr, "effects: <call> failed: <what>", and the call's failure
// value. A body leaves the runtime consistent when it throws: it builds in
// locals and hands them over last. Calls that touch no container that grows
// (positions, checks, the camera, the end) need no guard.
void ReportCallFailure(const char* call) noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "effects: %s failed: memory ran out\n", call);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "effects: %s failed: %s\n", call, e.what());
    } catch (...) {
        std::fprintf(stderr, "effects: %s failed: an exception that is no std::exception\n", call);
    }
}

template <typename Body>
auto GuardEffectsCall(const char* call, std::invoke_result_t<Body&> failure, Body&& body) noexcept
    -> std::invoke_result_t<Body&> {
    try {
        return body();
    } catch (...) {
        ReportCallFailure(call);
    }
    return failure;
}

// Reads a whole effect file through the game's callbacks; false (with a line on
// stderr) when it cannot be opened or read in full.
bool ReadThroughCallbacks(const char* path, std::string& out) {
    long long size = g_effects.fileSize(path);
    if (size < 0) {
        Report(path, "cannot be opened");
        return false;
    }
    if (size > kMaxFileSize) {
        Report(path, "is too large for an effect file (" + std::to_string(size) + " bytes)");
        return false;
    }
    out.assign(static_cast<size_t>(size), '\0');   // before the file is open: nothing throws while it is
    FileHandle file = g_effects.openFile(path);
    if (file == 0) {
        Report(path, "cannot be opened");
        return false;
    }
    long long done = 0;
    while (done < size) {
        long long n = ReadFileBytes(file, out.data() + done, size - done);
        if (n <= 0) break;
        done += n;
    }
    CloseReadFile(file);
    if (done != size) {
        Report(path, "could not be read in full");
        return false;
    }
    return true;
}

void TakeKitCamera() {
    g_effects.camera.view = GetViewMatrix();
    g_effects.camera.projection = GetProjectionMatrix();
    GetCameraPosition(&g_effects.camera.position);
    g_effects.particles.SetCamera(g_effects.camera);
}

}  // namespace

// ---- Start and end -------------------------------------------------------------------

int RegisterEffectDeviceCallbacks() { return 0; }

int InitEffects(int limit, EffectOpenFileFn openFile, EffectFileSizeFn fileSize) {
    EndEffects();
    if (limit <= 0 || limit > kMaxLimit || !openFile || !fileSize) return -1;
    if (!IsKitInitialized()) return -1;   // nothing to draw with yet
    // Everything the limit sizes is taken here, up front, so that playing and
    // drawing take no more; the runtime runs once all of it was had.
    return GuardEffectsCall("InitEffects", -1, [&] {
        EffectsState state;
        state.openFile = openFile;
        state.fileSize = fileSize;
        state.particles.Reset(limit, limit, kRandomSeed);
        state.vertices.reserve(static_cast<size_t>(limit) * 4);
        state.running = true;
        g_effects = std::move(state);
        TakeKitCamera();
        return 0;
    });
}

int EndEffects() {
    if (!g_effects.running) return -1;
    // Instances point into the loaded effects, so they go first.
    g_effects.particles.Reset(0, 0, kRandomSeed);
    g_effects = EffectsState{};
    return 0;
}

// ---- Effects and instances -----------------------------------------------------------

namespace {

EffectHandle Load(const char* path, float scale) {
    for (size_t i = 0; i < g_effects.effects.size(); ++i)
        if (g_effects.effects[i]->path == path) return static_cast<EffectHandle>(i);
    std::string text;
    if (!ReadThroughCallbacks(path, text)) return -1;
    auto effect = std::make_unique<LoadedEffect>();
    effect->path = path;
    std::string error;
    if (ParseEffectFile(text.data(), text.size(), scale, effect->desc, error) != 0) {
        Report(path, error);
        return -1;
    }
    g_effects.effects.push_back(std::move(effect));
    return static_cast<EffectHandle>(g_effects.effects.size() - 1);
}

}  // namespace

EffectHandle LoadEffect(const char* path, float scale) {
    if (!g_effects.running || !path) return -1;
    return GuardEffectsCall("LoadEffect", -1, [&] { return Load(path, scale); });
}

EffectInstanceHandle PlayEffect(EffectHandle effect) {
    if (!g_effects.running || effect < 0 || effect >= static_cast<int>(g_effects.effects.size())) return -1;
    return GuardEffectsCall("PlayEffect", -1,
                            [&] { return g_effects.particles.Play(&g_effects.effects[effect]->desc, effect); });
}

int SetEffectPosition(EffectInstanceHandle instance, float x, float y, float z) {
    if (!g_effects.running) return -1;
    return g_effects.particles.SetPosition(instance, {x, y, z});
}

int CheckEffectPlaying(EffectInstanceHandle instance) {
    return g_effects.running && g_effects.particles.IsPlaying(instance) ? 0 : -1;
}

// ---- Frame ---------------------------------------------------------------------------

int UpdateEffects() {
    if (!g_effects.running) return -1;
    return GuardEffectsCall("UpdateEffects", -1, [] {
        g_effects.particles.Update();
        return 0;
    });
}

int SyncEffectCamera() {
    if (!g_effects.running) return -1;
    TakeKitCamera();
    return 0;
}

int DrawEffects() {
    if (!g_effects.running || !IsKitInitialized()) return -1;
    return GuardEffectsCall("DrawEffects", -1, [] {
        std::vector<KitParticleVertex>& v = g_effects.vertices;
        int alpha = g_effects.particles.BuildQuads(g_effects.camera, v);
        const int total = static_cast<int>(v.size());
        const Matrix4& view = g_effects.camera.view;
        const Matrix4& projection = g_effects.camera.projection;
        // Blended ones first so the additive glow lies over them; the kit
        // restores its state after each call.
        if (alpha > 0) DrawParticleQuads(v.data(), alpha, KIT_PARTICLE_BLEND_ALPHA, view, projection);
        if (total > alpha) DrawParticleQuads(v.data() + alpha, total - alpha, KIT_PARTICLE_BLEND_ADD, view, projection);
        return 0;
    });
}

// ---- Test hooks ----------------------------------------------------------------------

int EffectsTest_ParticleCount() { return g_effects.particles.ParticleCount(); }

std::vector<EffectInstanceInfo> EffectsTest_Instances() { return g_effects.particles.Instances(); }

int EffectsTest_EffectLength(EffectHandle effect) {
    if (effect < 0 || effect >= static_cast<int>(g_effects.effects.size())) return -1;
    return g_effects.effects[effect]->desc.length;
}

const std::vector<KitParticleVertex>& EffectsTest_BuildQuads(int* alphaVertices) {
    int alpha = g_effects.particles.BuildQuads(g_effects.camera, g_effects.vertices);
    if (alphaVertices) *alphaVertices = alpha;
    return g_effects.vertices;
}
