// kit_shadow.cpp - shadow map handles and the shadow pass.
#include "kit_shadow.h"
#include "kit_backend.h"
#include "kit_handles.h"

namespace {
struct ShadowMap {
    int width = 0, height = 0;
    KitVector minimum{-1, -1, -1}, maximum{1, 1, 1};
};
HandleTable<ShadowMap> g_shadowMaps;
ShadowMapHandle g_activePass = -1;
}  // namespace

ShadowMapHandle CreateShadowMap(int width, int height) {
    KitRecord("CreateShadowMap", {double(width), double(height)});
    if (!IsKitInitialized() || width <= 0 || height <= 0) return -1;
    auto map = std::make_unique<ShadowMap>();
    map->width = width;
    map->height = height;
    return g_shadowMaps.Create(std::move(map));
}

int SetShadowMapArea(ShadowMapHandle map, KitVector minimum, KitVector maximum) {
    KitRecordV("SetShadowMapArea", {minimum, maximum}, {double(map)});
    ShadowMap* m = g_shadowMaps.Get(map);
    if (!m) return -1;
    m->minimum = minimum;
    m->maximum = maximum;
    return 0;
}

int BeginShadowMapPass(ShadowMapHandle map) {
    KitRecord("BeginShadowMapPass", {double(map)});
    if (!g_shadowMaps.Get(map)) return -1;
    g_activePass = map;
    return 0;
}

int EndShadowMapPass() {
    KitRecord("EndShadowMapPass", {});
    if (g_activePass < 0) return -1;
    g_activePass = -1;
    return 0;
}

int BindShadowMap(int slot, ShadowMapHandle map) {
    KitRecord("BindShadowMap", {double(slot), double(map)});
    if (slot != 0) return -1;
    return (map == -1 || g_shadowMaps.Get(map)) ? 0 : -1;
}

int ReleaseShadowMap(ShadowMapHandle map) {
    KitRecord("ReleaseShadowMap", {double(map)});
    return g_shadowMaps.Release(map);
}

void KitShadow_ReleaseAll() {
    g_shadowMaps.Clear();
    g_activePass = -1;
}
