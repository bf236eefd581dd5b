// fighters.h - the player's and the boss's models, and the boss's hand
// capsules that match its fist and claws.
#pragma once

#include <string>
#include <vector>

#include "mv1_writer.h"
#include "skeleton.h"

namespace content {

// A model and the image files its textures name (written beside it, in the
// order of its texture records).
struct ModelFiles {
    Mv1Builder model;
    std::vector<std::string> textureNames;
};

ModelFiles BuildPlayerModel(const Skeleton& s);
ModelFiles BuildBossModel(const Skeleton& s);

// A capsule in a hand frame as BossColl.csv holds it: root a point of the
// frame, tip the offset from the root, radius in world units.
struct HandCapsule {
    V3 root, tip;
    float radius = 0;
};
// Around the right fist, and along the left hand's claws.
HandCapsule BossFistCapsule(const Skeleton& s);
HandCapsule BossClawCapsule(const Skeleton& s);

// World scales the game draws the fighters at.
constexpr float kPlayerScale = 0.1f;
constexpr float kBossScale = 0.3f;

}  // namespace content
