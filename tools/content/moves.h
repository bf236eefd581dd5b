// moves.h - the fighters' moves as poses over time, the windows the game
// tests them in, and the reach of their strikes.
//
// A move is a list of key poses. Between two keys every value eases in and
// out (smoothstep): bone turns are blended angle by angle, aimed limbs turn
// their direction along the great circle. Limb aims and the blade's aim are
// given in the pelvis's frame, so they turn with the body in a spin or a fall.
// The game advances a move's time by its speed once a frame; the windows are
// open intervals of that time (see tools/content/README.md).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "skeleton.h"

namespace content {

// How a move's keys are spelled in its file (see README.md for which move
// uses which).
enum class KeyStyle {
    QuaternionFloat,        // key type 0, float values, float time per key
    QuaternionPacked,       // key type 0, 16-bit values with offset and scale, uniform times
    Quaternion7PackedTimes, // key type 7, float values, 16-bit times
    EulerFloat,             // key type 1 (rotation), float values, uniform 16-bit start and step
    EulerPackedAngles,      // key type 1, angles packed about -pi..pi (or 0..2pi where they fit)
    AxisAngles,             // key type 5, one set per axis, packed angles, 8-bit counts
};

struct Window {
    const char* what;   // "attack", "chain", "shake", ...
    float start, end;
};

struct Move {
    std::string name;        // file name without ".mv1", e.g. "Player_Attack1"
    bool boss = false;
    float total = 0;         // the set's total time
    float step = 1;          // time between sampled keys
    bool loop = false;       // first and last pose agree
    KeyStyle style = KeyStyle::QuaternionFloat;
    std::vector<Window> windows;
    std::function<Pose(float)> pose;   // the skeleton's pose at a time
};

// In the game's load order (state numbers).
const std::vector<Move>& PlayerMoves();
const std::vector<Move>& BossMoves();
const Move* FindMove(const std::string& name);

// A strike's reach: in how many of the frames inside its attack window (at
// the speeds the game plays the move) the hit capsule overlaps the victim's
// body capsule, with the victim straight ahead at a distance.
struct ReachCheck {
    std::string move;
    float distance = 0;
    int framesInWindow = 0;
    int framesHit = 0;
    bool facingPlusZ = true;   // the attacker's facing (the body capsule's z quirk differs)
};
// Every attack of both fighters at the distances the game fights at.
std::vector<ReachCheck> CheckReach();
// A strike that hits in fewer frames of its window is too easy to miss.
constexpr int kMinFramesHit = 3;

// The speed the game plays a move at, at a time of the move (per frame).
float MoveSpeed(const Move& m, float time);

}  // namespace content
