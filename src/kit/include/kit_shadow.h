// kit_shadow.h - the shadow map.
//
// A shadow map holds depth seen from the directional light over a world box.
// Models drawn between BeginShadowMapPass and EndShadowMapPass go into it;
// models drawn while it is bound to slot 0 receive its shadows.
#pragma once

#include "kit_types.h"

ShadowMapHandle CreateShadowMap(int width, int height);
int SetShadowMapArea(ShadowMapHandle map, KitVector minimum, KitVector maximum);
int BeginShadowMapPass(ShadowMapHandle map);   // clears it; following model drawing renders depth into it
int EndShadowMapPass();                        // draw target, camera and projection restored
int BindShadowMap(int slot, ShadowMapHandle map);   // map -1 unbinds the slot
int ReleaseShadowMap(ShadowMapHandle map);
