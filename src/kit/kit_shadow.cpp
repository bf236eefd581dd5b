// kit_shadow.cpp - shadow map handles, the light's view of a map's area and
// the shadow pass.
//
// A map sees its world box along the directional light: the light's view
// looks along the light, and an orthographic projection fits the box's eight
// corners, so everything inside the box lands in the map, depth 0 nearest
// the light. The matrices are taken when a pass begins (and when the map is
// made or its area set), so a map is always read with the view it was
// drawn with.
#include "kit_shadow.h"
#include "kit_backend.h"
#include "handle_table.h"
#include "kit_math.h"

#include <algorithm>
#include <cmath>

namespace {

struct ShadowMap {
    int width = 0, height = 0;
    KitVector minimum{-1, -1, -1}, maximum{1, 1, 1};
    unsigned texture = 0;
    Matrix4 view{}, projection{};   // the light's, as last drawn
    ~ShadowMap() {   // as ~Image (kit_image.cpp)
        if (texture) GuardKitCall("releasing a shadow map", [&] { Backend_ReleaseShadowMap(texture); });
    }
};

HandleTable<ShadowMap> g_shadowMaps;
ShadowMapHandle g_activePass = -1;
ShadowMapHandle g_bound = -1;   // slot 0

void FitLightView(ShadowMap& map) {
    KitVector light = Kit3D_LightDirection();
    KitVector centre = VectorScale(VectorAdd(map.minimum, map.maximum), 0.5f);
    map.view = Kit3D_MakeViewMatrix(centre, light);
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int corner = 0; corner < 8; ++corner) {
        KitVector p{corner & 1 ? map.maximum.x : map.minimum.x, corner & 2 ? map.maximum.y : map.minimum.y,
                    corner & 4 ? map.maximum.z : map.minimum.z};
        KitVector q = VectorTransform(p, map.view);
        const float c[3] = {q.x, q.y, q.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    for (int k = 0; k < 3; ++k) hi[k] = std::max(hi[k], lo[k] + 1e-3f);   // a flat box still has a thickness
    // x and y to -1..1, depth to 0..1, row-vector form.
    Matrix4 p = IdentityMatrix();
    p.m[0][0] = 2.0f / (hi[0] - lo[0]);
    p.m[1][1] = 2.0f / (hi[1] - lo[1]);
    p.m[2][2] = 1.0f / (hi[2] - lo[2]);
    p.m[3][0] = -(hi[0] + lo[0]) / (hi[0] - lo[0]);
    p.m[3][1] = -(hi[1] + lo[1]) / (hi[1] - lo[1]);
    p.m[3][2] = -lo[2] / (hi[2] - lo[2]);
    map.projection = p;
}

}  // namespace

ShadowMapHandle CreateShadowMap(int width, int height) {
    KitRecord("CreateShadowMap", {double(width), double(height)});
    if (!IsKitInitialized() || width <= 0 || height <= 0 || width > 8192 || height > 8192) return -1;
    return GuardKitCall("CreateShadowMap", -1, [&] {
        auto map = std::make_unique<ShadowMap>();
        map->width = width;
        map->height = height;
        map->texture = Backend_CreateShadowMap(width, height);
        if (!map->texture) return -1;
        FitLightView(*map);
        return g_shadowMaps.Create(std::move(map));
    });
}

int SetShadowMapArea(ShadowMapHandle map, KitVector minimum, KitVector maximum) {
    KitRecordV("SetShadowMapArea", {minimum, maximum}, {double(map)});
    ShadowMap* m = g_shadowMaps.Get(map);
    if (!m) return -1;
    // Corners given the other way round still name the same box.
    m->minimum = {std::min(minimum.x, maximum.x), std::min(minimum.y, maximum.y), std::min(minimum.z, maximum.z)};
    m->maximum = {std::max(minimum.x, maximum.x), std::max(minimum.y, maximum.y), std::max(minimum.z, maximum.z)};
    FitLightView(*m);
    Kit3D_StateChanged();
    return 0;
}

// The backend flushes what waits before a pass begins or ends, which may
// take memory; the pass counts as begun or ended once the backend has done it.
int BeginShadowMapPass(ShadowMapHandle map) {
    KitRecord("BeginShadowMapPass", {double(map)});
    ShadowMap* m = g_shadowMaps.Get(map);
    if (!m) return -1;
    return GuardKitCall("BeginShadowMapPass", -1, [&] {
        if (g_activePass >= 0) {
            Backend_EndShadowPass();
            g_activePass = -1;
            Kit3D_StateChanged();
        }
        FitLightView(*m);   // the light may have turned since the area was set
        Backend_BeginShadowPass(m->texture);
        g_activePass = map;
        Kit3D_StateChanged();
        return 0;
    });
}

int EndShadowMapPass() {
    KitRecord("EndShadowMapPass", {});
    if (g_activePass < 0) return -1;
    return GuardKitCall("EndShadowMapPass", -1, [] {
        Backend_EndShadowPass();
        g_activePass = -1;
        Kit3D_StateChanged();
        return 0;
    });
}

int BindShadowMap(int slot, ShadowMapHandle map) {
    KitRecord("BindShadowMap", {double(slot), double(map)});
    if (slot != 0) return -1;
    if (map != -1 && !g_shadowMaps.Get(map)) return -1;
    g_bound = map;
    Kit3D_StateChanged();
    return 0;
}

int ReleaseShadowMap(ShadowMapHandle map) {
    KitRecord("ReleaseShadowMap", {double(map)});
    if (!g_shadowMaps.Get(map)) return -1;
    if (g_activePass == map && EndShadowMapPass() != 0) return -1;   // still drawn into: kept
    if (g_bound == map) g_bound = -1;
    Kit3D_StateChanged();
    return g_shadowMaps.Release(map);
}

void KitShadow_FillState(Kit3DState& state) {
    if (const ShadowMap* pass = g_shadowMaps.Get(g_activePass)) {
        state.view = pass->view;
        state.projection = pass->projection;
        state.shadowPassMap = pass->texture;
        return;   // a map never receives shadows while it is drawn
    }
    if (const ShadowMap* bound = g_shadowMaps.Get(g_bound)) {
        // World -> the light's clip space -> 0..1 across the map.
        Matrix4 toMap = IdentityMatrix();
        toMap.m[0][0] = 0.5f;
        toMap.m[1][1] = 0.5f;
        toMap.m[3][0] = 0.5f;
        toMap.m[3][1] = 0.5f;
        state.shadowMap = bound->texture;
        state.shadowMatrix = MultiplyMatrix(MultiplyMatrix(bound->view, bound->projection), toMap);
        state.shadowWidth = bound->width;
        state.shadowHeight = bound->height;
    }
}

int KitShadow_Count() { return g_shadowMaps.Count(); }

void KitShadow_ReleaseAll() {
    if (g_activePass >= 0) GuardKitCall("ending the shadow pass", [] { Backend_EndShadowPass(); });
    g_shadowMaps.Clear();
    g_activePass = -1;
    g_bound = -1;
    Kit3D_StateChanged();
}
