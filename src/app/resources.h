// resources.h - the game's resource paths and the start-up's global handles.
#pragma once

#include <string>

#include "kit_types.h"

// The model paths in the order player, boss, arena stage, training stage.
constexpr int PlayerModelPath = 0;
constexpr int BossModelPath = 1;
constexpr int ArenaModelPath = 2;
constexpr int TrainingModelPath = 3;

// Built before the entry point runs (see global_objects.cpp), never changed.
extern std::string modelPaths[4];
extern std::string fontPath;
extern std::string fontFace;
extern std::string titleLogoPath;
extern std::string targetMarkerPath;
extern std::string telopPath;

// Made at start-up, released at shut-down (the shadow map; the images go with the kit).
extern ShadowMapHandle shadowMap;
extern ImageHandle targetMarker;   // the lock-on marker over the boss
extern ImageHandle titleLogo;
