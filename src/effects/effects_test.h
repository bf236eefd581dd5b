// effects_test.h - hooks for tests and tools: what the effects runtime holds.
//
// Never used by the game. Scenario tests read the playing instances ("the
// slash plays at (boss x, 15, boss z)"); the runtime's own tests read counts
// and the quads that DrawEffects would hand to the kit.
#pragma once

#include <vector>
#include "effects.h"
#include "particle_system.h"

int EffectsTest_ParticleCount();                        // live particles of every instance
std::vector<EffectInstanceInfo> EffectsTest_Instances();   // playing instances, oldest first
int EffectsTest_EffectLength(EffectHandle effect);      // frames an instance plays; -1 for a bad handle

// The quads DrawEffects would draw now with the camera last synced: the
// alpha-blended vertices first (their count in *alphaVertices), then the
// additive ones. The vector is the runtime's and changes with the next call.
const std::vector<KitParticleVertex>& EffectsTest_BuildQuads(int* alphaVertices);
