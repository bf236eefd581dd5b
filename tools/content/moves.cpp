// moves.cpp - key poses of every move, posing by aims, and the reach checks.
#include "moves.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "fighters.h"
#include "kit_math.h"   // CapsulesOverlap, the game's own capsule test

namespace content {

namespace {

// One key pose. turn: Euler angles in degrees (X, Y, Z) in the rest-aligned
// axes of the bone; aim: the direction a limb bone's +Y points, in the
// pelvis's frame; blade: the direction the player's sword points, in the
// pelvis's frame (the right hand turns to it); hips: the pelvis's offset.
struct PoseSpec {
    // Keyed by bone name without its "mixamorig:" prefix, in degrees. Solve treats a bone missing
    // here as an unturned bone, and Blend fades it toward zero.
    std::map<std::string, V3> turn;
    // When a bone has an entry here, Solve ignores its turn entry and computes the bone's rotation
    // from this direction instead.
    std::map<std::string, V3> aim;
    // A zero-length blade means no blade aim. Blend and Solve both test Length > 0 before using
    // it.
    V3 blade;
    // Copied unchanged to Pose::hipsOffset by Solve.
    V3 hips;
};

// Animate searches keys in order, so a move's keys must be sorted by t in ascending order. The
// first and last keys are held before and after the range.
struct Key {
    float t;
    PoseSpec pose;
    // Applies to the segment that starts at this key. A spin sets it on the key it leaves, not on
    // the key it reaches.
    bool linear = false;   // to the next key at an even pace (spins), not eased
};

// Interpolates directions along the arc between them, returning a unit vector. Both ends are
// normalized first, so aims may be given with any length.
V3 Slerp(V3 a, V3 b, float s) {
    a = Normalized(a);
    b = Normalized(b);
    // The clamp keeps acos inside its domain when rounding pushes the dot product just past ±1.
    float d = std::clamp(Dot(a, b), -1.0f, 1.0f);
    // Nearly parallel: sin(th) would be close to zero in the general formula, so a normalized lerp
    // is used instead.
    if (d > 0.9995f) return Normalized(Lerp(a, b, s));
    // Nearly opposite: the arc is undefined, so the code picks a midpoint perpendicular to a and
    // slerps through it. With the usual cross product, a = (0,0,1) and b = (0,0,-1) give axis
    // (-1,0,0) and mid (0,1,0), so the path passes through +Y at s = 0.5.
    if (d < -0.9995f) {
        // The helper vector is +Y unless a is close to ±Y. In that case +X is used, so the cross
        // product does not collapse to zero.
        V3 axis = Normalized(Cross(a, std::fabs(a.y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0}));
        V3 mid = Cross(axis, a);
        // Each half is remapped to a full 0..1 range on its 90° arc.
        return s < 0.5f ? Slerp(a, mid, s * 2) : Slerp(mid, b, s * 2 - 1);
    }
    float th = std::acos(d);
    // The standard spherical weights. At s = 0 this returns a and at s = 1 it returns b.
    return (a * std::sin((1 - s) * th) + b * std::sin(s * th)) * (1 / std::sin(th));
}

// Mixes two key poses at fraction s (0 gives a, 1 gives b). The per-field rules below decide what
// happens to entries that appear in only one of the poses.
PoseSpec Blend(const PoseSpec& a, const PoseSpec& b, float s) {
    PoseSpec out;
    for (const auto& [name, v] : a.turn) out.turn[name] = v;
    // Turns found only in b grow from zero. Turns in both are lerped per Euler component, so -360
    // stays -360 and is never wrapped.
    for (const auto& [name, v] : b.turn) {
        auto it = a.turn.find(name);
        out.turn[name] = Lerp(it == a.turn.end() ? V3{} : it->second, v, s);
    }
    // Turns found only in a fade toward zero. For example, Neck 4 with s = 0.25 gives 3.
    for (auto& [name, v] : out.turn)
        if (!b.turn.count(name)) v = v * (1 - s);
    for (const auto& [name, v] : a.aim) out.aim[name] = v;
    // An aim found only in b jumps to b's value at once, and an aim found only in a is kept at
    // full strength (see the copy above). Aims never fade.
    for (const auto& [name, v] : b.aim) {
        auto it = a.aim.find(name);
        out.aim[name] = it == a.aim.end() ? v : Slerp(it->second, v, s);
    }
    bool ba = Length(a.blade) > 0, bb = Length(b.blade) > 0;
    // If only one pose has a blade direction, that one is used unchanged for the whole blend.
    out.blade = ba && bb ? Slerp(a.blade, b.blade, s) : ba ? a.blade : b.blade;
    out.hips = Lerp(a.hips, b.hips, s);
    return out;
}

// Turns a PoseSpec into per-bone rotations. It walks the bones in array order and reads
// world[parent], so every parent must come before its children in s.bones.
Pose Solve(const Skeleton& s, const PoseSpec& spec) {
    // Any bone that the loop does not reach keeps its rest values.
    Pose pose = RestPose(s);
    pose.hipsOffset = spec.hips;
    auto turnOf = [&](const std::string& name) {
        // substr(10) drops the first ten characters, which is the length of "mixamorig:".
        auto it = spec.turn.find(name.substr(10));   // without "mixamorig:"
        V3 d = it == spec.turn.end() ? V3{} : it->second;
        return V3{Radians(d.x), Radians(d.y), Radians(d.z)};
    };
    // Aims and the blade are given in the pelvis's frame. They are turned by the Hips turn, with
    // row vectors multiplied on the left, to bring them into model space.
    const M3 pelvis = RotXYZ(turnOf("mixamorig:Hips"));
    // Holds each bone's accumulated rotation so that its children can read it later in the loop.
    std::vector<M3> world(s.bones.size());
    for (size_t i = 0; i < s.bones.size(); ++i) {
        const Bone& b = s.bones[i];
        const std::string shortName = b.name.substr(10);
        // For a bone with a parent, rest⁻¹·world of the parent leaves g·parentDelta of the parent.
        // That is the turn added above rest along the whole chain, so world[i] =
        // restRot·g·parentDelta stays consistent down the tree.
        M3 parentDelta = b.parent < 0 ? M3{} : Transposed(s.bones[size_t(b.parent)].restRot) * world[size_t(b.parent)];
        M3 g = RotXYZ(turnOf(b.name));
        auto aim = spec.aim.find(shortName);
        if (aim != spec.aim.end()) {
            // An aimed bone takes the rotation that carries its rest +Y axis (row 1 of restRot)
            // onto the target. The target is expressed without the parents' added turns, so the
            // turn entry for this bone has no effect.
            V3 target = Normalized(aim->second) * pelvis;
            g = RotBetween(b.restRot.r[1], target * Transposed(parentDelta));
        } else if (shortName == "RightHand" && Length(spec.blade) > 0) {
            V3 target = Normalized(spec.blade) * pelvis;
            // The same construction as for aims, but the hand's rest-frame sword tip direction is
            // rotated onto the blade target.
            g = RotBetween(Normalized(kSwordTipLocal), target * Transposed(parentDelta));
        }
        world[i] = b.restRot * g * parentDelta;
        // The pose stores only each bone's local turn, as XYZ Euler angles. World rotations are
        // rebuilt later by whoever consumes the pose.
        pose.turn[i] = EulerXYZ(g);
    }
    return pose;
}

// The lambda captures the skeleton and keys by value, so the returned function stays usable after
// the caller's locals are gone. keys must not be empty, because front() and back() are read. Every
// call solves a pose again; nothing is cached.
std::function<Pose(float)> Animate(const Skeleton& s, std::vector<Key> keys) {
    return [s, keys](float t) {
        if (t <= keys.front().t) return Solve(s, keys.front().pose);
        // Finds the first key whose time is at or after t. The segment used is the one from the
        // key before it.
        for (size_t k = 0; k + 1 < keys.size(); ++k)
            if (t <= keys[k + 1].t) {
                float span = keys[k + 1].t - keys[k].t;
                // Two keys at the same time give x = 1, so the later key is shown. For keys at 4.5
                // and 8, t = 6.25 gives x = 0.5.
                float x = span > 0 ? (t - keys[k].t) / span : 1;
                // Eased segments pass x through Smooth, while linear ones (spins) keep an even
                // pace across the key.
                float f = keys[k].linear ? x : Smooth(x);
                return Solve(s, Blend(keys[k].pose, keys[k + 1].pose, f));
            }
        // Past the last key, the last pose is held.
        return Solve(s, keys.back().pose);
    };
}

// Mirrors a pose: left and right swapped, x negated.
PoseSpec Mirrored(const PoseSpec& p) {
    // Swaps a name prefix "Left" with "Right" and back. Other names pass through unchanged.
    auto swap = [](const std::string& n) {
        if (n.rfind("Left", 0) == 0) return "Right" + n.substr(4);
        if (n.rfind("Right", 0) == 0) return "Left" + n.substr(5);
        return n;
    };
    PoseSpec m;
    // Mirroring across the X plane keeps the X turn and negates the Y and Z turns.
    for (const auto& [n, v] : p.turn) m.turn[swap(n)] = {v.x, -v.y, -v.z};
    // Aim directions are reflected by negating x.
    for (const auto& [n, v] : p.aim) m.aim[swap(n)] = {-v.x, v.y, v.z};
    // The blade is copied without reflection.
    m.blade = p.blade;
    m.hips = {-p.hips.x, p.hips.y, p.hips.z};
    return m;
}

// The moves of one fighter, built in state order.
struct MoveList {
    // Every move in the list is animated on this skeleton.
    Skeleton skeleton;
    std::string prefix;   // "Player_" or "Boss_"
    bool boss = false;
    std::vector<Move> moves;
    // Appends one move. The name gets the fighter's prefix, and the keys become the move's pose
    // function through Animate. The order of Add calls is the order of the returned list.
    void Add(const char* name, float total, float step, bool loop, KeyStyle style, std::vector<Window> windows,
             std::vector<Key> keys) {
        Move m;
        m.name = prefix + name;
        m.boss = boss;
        m.total = total;
        m.step = step;
        m.loop = loop;
        m.style = style;
        m.windows = std::move(windows);
        m.pose = Animate(skeleton, std::move(keys));
        moves.push_back(std::move(m));
    }
};

// ---------------------------------------------------------------- player

PoseSpec PlayerGuard() {
    // The player's base stance. Most other player poses start from a copy of it.
    PoseSpec p;
    p.turn = {{"Spine1", {-4, 0, 0}}, {"Neck", {4, 0, 0}},
              {"LeftUpLeg", {12, 0, 4}}, {"LeftLeg", {-14, 0, 0}}, {"LeftFoot", {2, 0, 0}},
              {"RightUpLeg", {-10, 0, -4}}, {"RightLeg", {-8, 0, 0}}, {"RightFoot", {6, 0, 0}}};
    p.aim = {{"LeftArm", {0.35f, -0.92f, 0.1f}}, {"LeftForeArm", {0.3f, -0.75f, -0.55f}},
             {"RightArm", {-0.3f, -0.9f, -0.2f}}, {"RightForeArm", {-0.12f, -0.3f, -0.95f}}};
    // In guard the sword points mostly forward and up.
    p.blade = {0.1f, 0.5f, -0.85f};
    p.hips = {0, -3, 0};
    return p;
}

// The sword arm: upper arm, forearm and blade directions; twist of the chest.
PoseSpec Swing(PoseSpec p, V3 arm, V3 fore, V3 blade, float twist, float lean = -4) {
    // Replaces the sword arm aims and the blade, and overwrites Spine1 and Spine2 entirely. Any
    // earlier turn on those two bones is lost.
    p.aim["RightArm"] = arm;
    p.aim["RightForeArm"] = fore;
    p.blade = blade;
    // The twist is split evenly over two spine bones. For example, 35 gives 17.5 on each.
    p.turn["Spine1"] = {lean, twist * 0.5f, 0};
    p.turn["Spine2"] = {0, twist * 0.5f, 0};
    return p;
}

// backward is the Hips pitch in degrees. Its sign alone picks the pelvis z offset and the side the
// arms reach toward.
PoseSpec Lying(PoseSpec p, float backward) {
    // On the back (backward > 0) or face down (< 0), limbs loose.
    p.turn["Hips"] = {backward, 0, 0};
    p.hips = {0, -80, backward > 0 ? 10.0f : -10.0f};
    p.turn["LeftUpLeg"] = {10, 0, 8};
    p.turn["RightUpLeg"] = {4, 0, -10};
    p.turn["LeftLeg"] = {-10, 0, 0};
    p.turn["RightLeg"] = {-4, 0, 0};
    // The z of each arm aim flips with this, so the arms point toward the floor in both positions.
    const float ground = backward > 0 ? 1.0f : -1.0f;   // arms toward the floor
    p.aim["LeftArm"] = {0.9f, 0.1f, 0.3f * ground};
    p.aim["LeftForeArm"] = {0.8f, 0.5f, 0.2f * ground};
    p.aim["RightArm"] = {-0.9f, 0.15f, 0.3f * ground};
    p.aim["RightForeArm"] = {-0.7f, 0.6f, 0.2f * ground};
    p.blade = {-0.3f, 0.1f, -0.95f * ground};
    return p;
}

// Writes one phase of a gait into a copy of p. The legs, Spine, hips and left arm are replaced,
// and the right arm and blade are left alone.
PoseSpec Stride(PoseSpec p, float phase, float amount, float lean) {
    // phase 0: left foot forward; 0.5: right foot forward.
    float c = std::cos(2 * kPi * phase), sn = std::sin(2 * kPi * phase);
    p.turn["LeftUpLeg"] = {amount * c, 0, 3};
    p.turn["RightUpLeg"] = {-amount * c, 0, -3};
    // Each knee bends only during half the cycle: left while sn > 0, right while sn < 0. At phase
    // 0.25 (c = 0, sn = 1) the thighs are level and the left knee bends -1.1·amount.
    p.turn["LeftLeg"] = {-amount * 1.1f * std::max(0.0f, sn), 0, 0};
    p.turn["RightLeg"] = {-amount * 1.1f * std::max(0.0f, -sn), 0, 0};
    p.turn["Spine"] = {lean, -6 * c * amount / 30, 0};
    // The pelvis dips most at the quarter phases, where |sn| = 1. With amount 25 that is -2 -
    // 25/12, about -4.1.
    p.hips = {0, -2 - std::fabs(sn) * amount / 12, 0};
    // The left arm swing is scaled by amount/30, giving a z of 0.25 at amount 30.
    p.aim["LeftArm"] = {0.3f, -0.92f, 0.25f * c * amount / 30};
    p.aim["LeftForeArm"] = {0.25f, -0.6f, -0.5f - 0.3f * c * amount / 30};
    return p;
}

// Builds steps + 1 keys evenly spread over total. Phase 1 gives the same cos and sin as phase 0,
// so the last key closes the loop onto the first.
std::vector<Key> Cycle(const PoseSpec& base, float total, int steps, float amount, float lean) {
    std::vector<Key> keys;
    for (int i = 0; i <= steps; ++i) {
        float phase = float(i) / float(steps);
        // For Walk (32 frames, 8 steps) this puts a key every 4 frames. For Run (6 frames) it puts
        // one every 0.75.
        keys.push_back({total * phase, Stride(base, phase, amount, lean)});
    }
    return keys;
}

std::vector<Move> MakePlayerMoves() {
    const PoseSpec guard = PlayerGuard();
    // The aggregate order matches the MoveList fields: skeleton, prefix, boss, moves.
    MoveList list{MakePlayerSkeleton(), "Player_", false, {}};

    // Idle swings between guard and a slightly deeper breath and back, so the loop starts and ends
    // on the same pose.
    PoseSpec breathe = guard;
    breathe.turn["Spine1"] = {-6, 0, 0};
    breathe.turn["Neck"] = {6, 0, 0};
    breathe.hips = {0, -4, 0};
    breathe.blade = {0.12f, 0.56f, -0.82f};
    list.Add("Idle", 30, 1, true, KeyStyle::QuaternionFloat, {}, {{0, guard}, {15, breathe}, {30, guard}});

    // Attack1: a flat slash from the right across the front to the left.
    PoseSpec a1Wind = Swing(guard, {-0.85f, 0.25f, 0.3f}, {-0.6f, 0.4f, 0.6f}, {-0.75f, 0.2f, 0.6f}, 35);
    // The fifth argument is the chest twist and the sixth the Spine1 lean. The twist runs from +35
    // through 0 to -35 across the three keys.
    PoseSpec a1Mid = Swing(guard, {-0.3f, -0.05f, -0.95f}, {-0.05f, 0.0f, -1}, {0.05f, 0.05f, -1}, 0, -8);
    PoseSpec a1End = Swing(guard, {0.4f, -0.2f, -0.9f}, {0.85f, -0.1f, -0.5f}, {0.95f, -0.1f, -0.2f}, -35, -6);
    // Windows are (name, start, end) in move time. Here the attack window covers the swing from
    // a1Wind through a1End, and chaining opens while the end pose is held.
    list.Add("Attack1", 26, 0.5f, false, KeyStyle::QuaternionPacked, {{"attack", 5.5f, 12}, {"chain", 10, 23}},
        {{0, guard}, {4.5f, a1Wind}, {8, a1Mid}, {11.5f, a1End}, {17, a1End}, {26, guard}});

    // Attack2: a rising backhand from the lower left to the upper right.
    PoseSpec a2Wind = Swing(guard, {0.3f, -0.5f, -0.8f}, {0.85f, -0.3f, -0.4f}, {0.8f, -0.45f, -0.4f}, -30, -10);
    PoseSpec a2Mid = Swing(guard, {-0.2f, 0.0f, -0.98f}, {-0.1f, 0.2f, -0.97f}, {0, 0.3f, -0.95f}, 0, -6);
    PoseSpec a2End = Swing(guard, {-0.65f, 0.5f, -0.55f}, {-0.5f, 0.75f, -0.4f}, {-0.65f, 0.65f, -0.3f}, 25, 2);
    // The first key is Attack1's end pose, so a chained Attack2 continues from where Attack1 stops
    // instead of from guard.
    list.Add("Attack2", 30, 0.5f, false, KeyStyle::Quaternion7PackedTimes, {{"attack", 6, 10.5f}, {"chain", 19, 28}},
        {{0, a1End}, {4.5f, a2Wind}, {8, a2Mid}, {11, a2End}, {20, a2End}, {30, guard}});

    // Attack_Trun: a full turn on the spot with the blade held out; it
    // passes in front halfway through the turn.
    PoseSpec tWind = Swing(guard, {-0.85f, -0.1f, 0.45f}, {-0.6f, -0.05f, 0.8f}, {-0.45f, 0.1f, 0.9f}, 30, -10);
    // The wind-up crouches and spreads the legs to set up the turn on the spot.
    tWind.hips = {0, -10, 0};
    tWind.turn["LeftUpLeg"] = {25, 0, 6};
    tWind.turn["LeftLeg"] = {-30, 0, 0};
    tWind.turn["RightUpLeg"] = {-15, 0, -6};
    tWind.turn["RightLeg"] = {-20, 0, 0};
    // Starts from Attack2's end pose and holds the wind-up from 10 to 14.
    std::vector<Key> turnKeys = {{0, a2End}, {10, tWind}, {14, tWind}};
    for (int i = 1; i <= 4; ++i) {
        PoseSpec p = tWind;
        // Each quarter key turns the pelvis a further -90° about Y, giving keys at 21, 28, 35 and
        // 42 with -90 through -360.
        p.turn["Hips"] = {0, -90.0f * float(i), 0};
        p.aim["RightArm"] = {-0.95f, -0.1f, 0.1f};
        p.aim["RightForeArm"] = {-0.9f, -0.05f, 0.35f};
        p.blade = {-0.6f, 0.05f, 0.8f};
        // Marks the key just before this one. The segment 14→21 stays eased, so the spin starts
        // smoothly, while 21→28, 28→35 and 35→42 run at an even pace.
        turnKeys.back().linear = i > 1;
        turnKeys.push_back({14 + 7 * float(i), p});
    }
    // Copied from the final quarter key, which already has Hips at -360.
    PoseSpec tEnd = turnKeys.back().pose;
    tEnd.turn["Hips"] = {0, -360, 0};
    tEnd.blade = {0.3f, 0.2f, -0.9f};
    tEnd.aim["RightArm"] = {-0.4f, -0.5f, -0.75f};
    tEnd.aim["RightForeArm"] = {-0.1f, -0.3f, -0.95f};
    PoseSpec tRest = guard;
    // The resting key keeps Hips at -360 instead of 0. Blend lerps the Euler numbers, so a 0 here
    // would unwind the whole turn on the way back to guard.
    tRest.turn["Hips"] = {0, -360, 0};
    turnKeys.push_back({45, tEnd});
    turnKeys.push_back({48, tRest});
    // The attack window 22–30 covers the first part of the spin.
    list.Add("Attack_Trun", 48, 0.5f, false, KeyStyle::EulerPackedAngles, {{"attack", 22, 30}, {"chain", 27, 44}},
        std::move(turnKeys));

    // Attack3: a leap with the blade raised over the head, and a slam.
    PoseSpec raise = Swing(guard, {-0.3f, 0.9f, 0.15f}, {-0.05f, 0.85f, 0.5f}, {0, 0.6f, 0.8f}, 0, 12);
    // The left arm is raised as well, for a two-handed overhead hold.
    raise.aim["LeftArm"] = {0.6f, 0.6f, -0.1f};
    raise.aim["LeftForeArm"] = {0.3f, 0.9f, -0.2f};
    // crouch, leap and slam all start from raise or guard and only change the legs, hips and arms
    // they name.
    PoseSpec crouch = raise;
    crouch.hips = {0, -18, 0};
    crouch.turn["LeftUpLeg"] = {40, 0, 5};
    crouch.turn["LeftLeg"] = {-60, 0, 0};
    crouch.turn["RightUpLeg"] = {30, 0, -5};
    crouch.turn["RightLeg"] = {-55, 0, 0};
    PoseSpec leap = raise;
    leap.hips = {0, 30, 0};
    leap.turn["LeftUpLeg"] = {50, 0, 5};
    leap.turn["LeftLeg"] = {-80, 0, 0};
    leap.turn["RightUpLeg"] = {20, 0, -5};
    leap.turn["RightLeg"] = {-70, 0, 0};
    leap.blade = {0, 0.3f, 0.95f};
    // A strong forward lean of -30 on Spine1 with the blade pointing down and forward.
    PoseSpec slam = Swing(guard, {-0.2f, -0.3f, -0.93f}, {-0.05f, -0.45f, -0.9f}, {0.05f, -0.5f, -0.87f}, 0, -30);
    slam.hips = {0, -22, -4};
    slam.turn["LeftUpLeg"] = {45, 0, 5};
    slam.turn["LeftLeg"] = {-55, 0, 0};
    slam.turn["RightUpLeg"] = {-20, 0, -5};
    slam.turn["RightLeg"] = {-40, 0, 0};
    slam.aim["LeftArm"] = {0.7f, -0.3f, 0.4f};
    // The attack window 43–57.5 runs from just before the slam key at 45.5 through the hold.
    list.Add("Attack3", 66, 0.5f, false, KeyStyle::AxisAngles, {{"attack", 43, 57.5f}},
        {{0, a2End}, {12, raise}, {28, crouch}, {36, leap}, {42, leap}, {45.5f, slam}, {56, slam}, {66, guard}});

    // Cycle keys are built from guard, so the sword arm stays as it is in guard while walking.
    list.Add("Walk", 32, 1, true, KeyStyle::EulerFloat, {}, Cycle(guard, 32, 8, 25, -2));
    // When running, the sword is carried pointing up and back.
    PoseSpec runBase = guard;
    runBase.aim["RightArm"] = {-0.25f, -0.8f, 0.5f};
    runBase.aim["RightForeArm"] = {-0.1f, 0.3f, -0.95f};
    runBase.blade = {0, 0.3f, 0.95f};
    list.Add("Run", 6, 0.25f, true, KeyStyle::QuaternionPacked, {}, Cycle(runBase, 6, 8, 45, -15));

    // Roll: tucked, the body turns forward a full circle about the pelvis.
    PoseSpec tuck = guard;
    // The low pelvis, curled spine and drawn-up legs make the tucked ball that is rotated below.
    tuck.hips = {0, -45, 0};
    tuck.turn["Spine"] = {-30, 0, 0};
    tuck.turn["Spine1"] = {-30, 0, 0};
    tuck.turn["Neck"] = {-30, 0, 0};
    tuck.turn["LeftUpLeg"] = {100, 0, 5};
    tuck.turn["RightUpLeg"] = {95, 0, -5};
    tuck.turn["LeftLeg"] = {-120, 0, 0};
    tuck.turn["RightLeg"] = {-120, 0, 0};
    tuck.aim["LeftArm"] = {0.4f, -0.3f, -0.85f};
    tuck.aim["LeftForeArm"] = {0.1f, 0.2f, -0.97f};
    tuck.aim["RightArm"] = {-0.4f, -0.3f, -0.85f};
    tuck.aim["RightForeArm"] = {-0.1f, 0.2f, -0.97f};
    tuck.blade = {0, 0.9f, -0.4f};
    // Guard at 0, tucked by 3, then quarter turns follow.
    std::vector<Key> rollKeys = {{0, guard}, {3, tuck}};
    for (int i = 1; i <= 4; ++i) {
        PoseSpec p = tuck;
        // A forward roll pitches the pelvis by -90° per key, giving keys at 7, 11, 15 and 19.
        p.turn["Hips"] = {-90.0f * float(i), 0, 0};
        // As in Attack_Trun, only the first quarter segment is eased.
        rollKeys.back().linear = i > 1;
        rollKeys.push_back({3 + 4 * float(i), p});
    }
    PoseSpec rise = tuck;
    rise.turn["Hips"] = {-360, 0, 0};
    rise.hips = {0, -25, 0};
    // Rising keeps -360 so that the final blend does not roll backward.
    rollKeys.push_back({24, rise});
    PoseSpec risen = guard;
    risen.turn["Hips"] = {-360, 0, 0};
    rollKeys.push_back({34, risen});
    // The "move" window (0–20) covers the roll itself. The "invincible" window (5–30) starts after
    // the tuck begins and lasts into the rise.
    list.Add("Roll", 34, 0.5f, false, KeyStyle::Quaternion7PackedTimes, {{"move", 0, 20}, {"invincible", 5, 30}},
        std::move(rollKeys));

    // Lying on the back. The same pose ends BlowOff.
    PoseSpec onBack = Lying(guard, 90);
    PoseSpec sitUp = guard;
    sitUp.hips = {0, -62, 0};
    sitUp.turn["Spine"] = {-35, 0, 0};
    sitUp.turn["LeftUpLeg"] = {85, 0, 6};
    sitUp.turn["LeftLeg"] = {-110, 0, 0};
    sitUp.turn["RightUpLeg"] = {80, 0, -6};
    sitUp.turn["RightLeg"] = {-100, 0, 0};
    sitUp.aim["LeftArm"] = {0.5f, -0.8f, 0.2f};
    // Goes from the back, through sitting up with the knees bent, to guard.
    list.Add("GettingUp", 30, 1, false, KeyStyle::QuaternionFloat, {}, {{0, onBack}, {10, sitUp}, {20, sitUp}, {30, guard}});

    PoseSpec flinch = guard;
    flinch.turn["Spine"] = {14, 0, 0};
    flinch.turn["Spine1"] = {10, 0, 0};
    flinch.turn["Neck"] = {15, 0, 0};
    flinch.hips = {0, -6, 6};
    // The flinch peaks at frame 4, and the pose then eases back to guard over the remaining 16
    // frames.
    list.Add("React", 20, 1, false, KeyStyle::EulerFloat, {}, {{0, guard}, {4, flinch}, {20, guard}});
    // Starts from the flinch and adds a sword arm thrown up and back.
    PoseSpec recoil = Swing(flinch, {-0.6f, 0.4f, 0.6f}, {-0.3f, 0.8f, 0.5f}, {-0.2f, 0.9f, 0.3f}, 20, 8);
    list.Add("Repell", 24, 1, false, KeyStyle::EulerPackedAngles, {}, {{0, guard}, {5, recoil}, {12, recoil}, {24, guard}});

    // The pelvis pitches back and the body shifts back, with both arms flung out, before the fall
    // onto the back.
    PoseSpec thrown = flinch;
    thrown.turn["Hips"] = {30, 0, 0};
    thrown.hips = {0, -10, 10};
    thrown.aim["LeftArm"] = {0.8f, 0.5f, -0.2f};
    thrown.aim["RightArm"] = {-0.8f, 0.5f, -0.2f};
    // The "pushed" window covers the knock-back from 0 until the body is down at 22.
    list.Add("BlowOff", 30, 1, false, KeyStyle::AxisAngles, {{"pushed", 0, 22}},
        {{0, guard}, {5, thrown}, {14, onBack}, {30, onBack}});

    PoseSpec knees = guard;
    knees.hips = {0, -45, 0};
    knees.turn["Spine"] = {-25, 0, 0};
    knees.turn["Neck"] = {-20, 0, 0};
    knees.turn["LeftUpLeg"] = {10, 0, 5};
    knees.turn["LeftLeg"] = {-100, 0, 0};
    knees.turn["RightUpLeg"] = {5, 0, -5};
    knees.turn["RightLeg"] = {-100, 0, 0};
    knees.aim["RightArm"] = {-0.3f, -0.95f, 0};
    knees.aim["RightForeArm"] = {-0.2f, -0.9f, -0.3f};
    knees.blade = {-0.2f, -0.2f, -0.95f};
    // Death goes through flinch and kneeling and ends face down. The last key is the same pose, so
    // it is held.
    list.Add("Death", 40, 1, false, KeyStyle::QuaternionPacked, {}, {{0, guard}, {8, flinch}, {18, knees}, {30, Lying(guard, -90)}, {40, Lying(guard, -90)}});
    return list.moves;
}

// ------------------------------------------------------------------ boss

PoseSpec BossStand() {
    // The boss's base stance: only the head and the four arm aims are set, so every other bone
    // stays at rest.
    PoseSpec p;
    p.turn = {{"Head", {8, 0, 0}}};
    p.aim = {{"LeftArm", {0.45f, -0.85f, -0.2f}}, {"LeftForeArm", {0.25f, -0.75f, -0.6f}},
             {"RightArm", {-0.45f, -0.85f, -0.2f}}, {"RightForeArm", {-0.25f, -0.75f, -0.6f}}};
    return p;
}

// A crouch: pelvis down, knees forward; the feet stay near the ground.
PoseSpec BossCrouch(PoseSpec p, float depth) {
    // Only the pelvis height is replaced; its x and z are kept.
    p.hips = {p.hips.x, -depth, p.hips.z};
    // The joint angles scale with depth. depth 26 gives thighs 31.2, knees -53.04 and feet 15.6,
    // so the shins and feet stay roughly level with the ground.
    float a = depth * 1.2f;
    p.turn["LeftUpLeg"] = {a, 0, 4};
    p.turn["RightUpLeg"] = {a, 0, -4};
    p.turn["LeftLeg"] = {-a * 1.7f, 0, 0};
    p.turn["RightLeg"] = {-a * 1.7f, 0, 0};
    p.turn["LeftFoot"] = {a * 0.5f, 0, 0};
    p.turn["RightFoot"] = {a * 0.5f, 0, 0};
    return p;
}

PoseSpec BossLean(PoseSpec p, float forward, float twist) {
    // Spine and Spine1 each take half of the forward pitch, so their sum is -forward. The twist is
    // split 0.4/0.6.
    p.turn["Spine"] = {-forward * 0.5f, twist * 0.4f, 0};
    p.turn["Spine1"] = {-forward * 0.5f, twist * 0.6f, 0};
    // The head counters part of the lean and twist, on top of the stand's base pitch of 8.
    p.turn["Head"] = {8 + forward * 0.6f, -twist * 0.5f, 0};
    return p;
}

// Replaces the upper arm and forearm aims of one side and leaves everything else as it is.
PoseSpec BossArm(PoseSpec p, bool left, V3 arm, V3 fore) {
    p.aim[left ? "LeftArm" : "RightArm"] = arm;
    p.aim[left ? "LeftForeArm" : "RightForeArm"] = fore;
    return p;
}

// The same pattern as Lying, with the boss's own offsets. backward > 0 means on the back.
PoseSpec BossLying(PoseSpec p, float backward) {
    p.turn["Hips"] = {backward, 0, 0};
    p.hips = {0, -52, backward > 0 ? 20.0f : -8.0f};
    p.turn["LeftUpLeg"] = {backward > 0 ? 20.0f : -5.0f, 0, 10};
    p.turn["RightUpLeg"] = {backward > 0 ? 10.0f : -10.0f, 0, -10};
    p.turn["LeftLeg"] = {-20, 0, 0};
    p.turn["RightLeg"] = {-10, 0, 0};
    // Arms spread on the ground: toward the pelvis's back when on the back,
    // toward its front when face down.
    const float ground = backward > 0 ? 1.0f : -1.0f;
    // The z of each arm aim flips with the ground sign, so the spread arms stay toward the floor
    // in both positions.
    p = BossArm(p, true, {0.9f, 0.2f, 0.35f * ground}, {0.6f, 0.7f, 0.3f * ground});
    p = BossArm(p, false, {-0.9f, 0.2f, 0.3f * ground}, {-0.7f, 0.6f, 0.4f * ground});
    // Face down, the knees are straighter.
    if (backward < 0) {
        p.turn["LeftLeg"] = {-5, 0, 0};
        p.turn["RightLeg"] = {-3, 0, 0};
    }
    // The head is reset to no turn, dropping the stand's 8.
    p.turn["Head"] = {0, 0, 0};
    return p;
}

std::vector<Move> MakeBossMoves() {
    const PoseSpec stand = BossStand();
    // The aggregate order matches the MoveList fields: skeleton, prefix, boss, moves.
    MoveList list{MakeBossSkeleton(), "Boss_", true, {}};

    // The entry: falling from above with the legs drawn up, landing at time
    // 15 (the scene lowers the boss 50 units in 50 frames at 0.3 a frame),
    // a heavy crouch, standing up.
    PoseSpec fall = BossArm(BossArm(stand, true, {0.7f, 0.6f, 0.2f}, {0.5f, 0.8f, -0.2f}), false, {-0.7f, 0.6f, 0.2f},
                            {-0.5f, 0.8f, -0.2f});
    // The legs are drawn up for the fall, and the pelvis is raised 20.
    fall.turn["LeftUpLeg"] = {45, 0, 8};
    fall.turn["RightUpLeg"] = {35, 0, -8};
    fall.turn["LeftLeg"] = {-60, 0, 0};
    fall.turn["RightLeg"] = {-50, 0, 0};
    fall.hips = {0, 20, 0};
    // Just before landing the legs stretch down to meet the ground.
    PoseSpec reach = fall;
    reach.turn["LeftUpLeg"] = {10, 0, 6};
    reach.turn["RightUpLeg"] = {8, 0, -6};
    reach.turn["LeftLeg"] = {-10, 0, 0};
    reach.turn["RightLeg"] = {-8, 0, 0};
    reach.hips = {0, 2, 0};
    // Landing: a crouch of depth 26 and a 30 forward lean, with both arms thrown down.
    PoseSpec impact = BossArm(BossArm(BossLean(BossCrouch(stand, 26), 30, 0), true, {0.5f, -0.8f, -0.35f},
                                      {0.2f, -0.9f, -0.4f}),
                              false, {-0.5f, -0.8f, -0.35f}, {-0.2f, -0.9f, -0.4f});
    // The "shake" window starts at 15, the landing time given in the comment above, and lasts to
    // the end.
    list.Add("Entry_jump", 30, 0.5f, false, KeyStyle::QuaternionFloat, {{"shake", 15, 30}},
        {{0, fall}, {11, fall}, {14.5f, reach}, {17, impact}, {20, impact}, {30, stand}});

    // Rearing back: a negative lean with both arms raised and the head thrown back.
    PoseSpec rear = BossArm(BossArm(BossLean(stand, -25, 0), true, {0.8f, 0.5f, 0.3f}, {0.6f, 0.7f, 0.3f}), false,
                            {-0.8f, 0.5f, 0.3f}, {-0.6f, 0.7f, 0.3f});
    rear.turn["Head"] = {-30, 0, 0};
    PoseSpec roar = BossArm(BossArm(BossLean(BossCrouch(stand, 8), 20, 0), true, {0.95f, 0.1f, -0.2f},
                                    {0.8f, 0.2f, -0.5f}),
                            false, {-0.95f, 0.1f, -0.2f}, {-0.8f, 0.2f, -0.5f});
    roar.turn["Neck"] = {10, 0, 0};
    roar.turn["Head"] = {-15, 0, 0};
    // roar2 tilts the head and chest slightly. Alternating it with roar makes the roar shake.
    PoseSpec roar2 = roar;
    roar2.turn["Head"] = {-10, 8, 3};
    roar2.turn["Spine1"] = {-8, 4, 0};
    list.Add("Roaring", 70, 1, false, KeyStyle::EulerFloat, {{"roar effect", 20, 70}},
        {{0, stand}, {14, rear}, {22, roar}, {30, roar2}, {38, roar}, {46, roar2}, {56, roar}, {70, stand}});

    PoseSpec inhale = BossArm(BossArm(BossLean(stand, -4, 0), true, {0.5f, -0.82f, -0.2f}, {0.3f, -0.7f, -0.6f}),
                              false, {-0.5f, -0.82f, -0.2f}, {-0.3f, -0.7f, -0.6f});
    // A slow loop: stand, a slight lean back with the arms drawn in, then stand again.
    list.Add("Idle", 40, 1, true, KeyStyle::QuaternionPacked, {}, {{0, stand}, {20, inhale}, {40, stand}});

    // One phase of the boss gait. The chest twist follows the leg swing, and the pelvis sways
    // sideways by 3·c.
    auto walk = [&](float phase, float amount) {
        PoseSpec p = BossLean(stand, 8, 10 * std::cos(2 * kPi * phase));
        float c = std::cos(2 * kPi * phase), sn = std::sin(2 * kPi * phase);
        p.turn["LeftUpLeg"] = {amount * c, 0, 4};
        p.turn["RightUpLeg"] = {-amount * c, 0, -4};
        p.turn["LeftLeg"] = {-amount * 1.2f * std::max(0.0f, sn), 0, 0};
        p.turn["RightLeg"] = {-amount * 1.2f * std::max(0.0f, -sn), 0, 0};
        // The pelvis dips most at the quarter phases, by -4 - 3.
        p.hips = {3 * c, -4 - 3 * std::fabs(sn), 0};
        p = BossArm(p, true, {0.45f, -0.85f, 0.25f * c}, {0.25f, -0.75f, -0.6f + 0.2f * c});
        p = BossArm(p, false, {-0.45f, -0.85f, -0.25f * c}, {-0.25f, -0.75f, -0.6f - 0.2f * c});
        return p;
    };
    std::vector<Key> walkKeys, runKeys;
    // Nine keys each, at phases 0 to 1. Phase 1 repeats phase 0, so both cycles close.
    for (int i = 0; i <= 8; ++i) {
        walkKeys.push_back({16 * float(i) / 8, walk(float(i) / 8, 22)});
        // BossLean rewrites Spine, Spine1 and Head, so the running keys replace the walk's twist
        // with a forward lean of 25 and no twist.
        runKeys.push_back({12 * float(i) / 8, BossLean(walk(float(i) / 8, 38), 25, 0)});
    }
    list.Add("Walking", 16, 0.5f, true, KeyStyle::EulerPackedAngles, {}, walkKeys);
    list.Add("Run", 12, 0.5f, true, KeyStyle::AxisAngles, {}, runKeys);

    // Light attack: the right fist drawn back, then driven forward and down at
    // the player's height.
    PoseSpec fistBack = BossArm(BossLean(BossCrouch(stand, 6), 10, 25), false, {-0.45f, -0.3f, 0.85f}, {-0.2f, 0.5f, -0.85f});
    // A wind-up that ends on the drawn-back fist and holds it. LightAttack starts from this pose.
    list.Add("LightAttack_Idle", 20, 1, false, KeyStyle::Quaternion7PackedTimes, {}, {{0, stand}, {12, fistBack}, {20, fistBack}});
    // A deep crouch with the lean twisted the other way (-25) as the right fist drives forward and
    // down.
    PoseSpec punch = BossArm(BossLean(BossCrouch(stand, 18), 35, -25), false, {-0.1f, -0.78f, -0.62f}, {-0.05f, -0.82f, -0.57f});
    punch.turn["Spine2"] = {-10, -8, 0};
    // The attack window 2–10.5 starts as the fist leaves its drawn-back hold and ends with the
    // punch held.
    list.Add("LightAttack", 20, 0.5f, false, KeyStyle::QuaternionFloat, {{"attack", 2, 10.5f}},
        {{0, fistBack}, {1.5f, fistBack}, {4, punch}, {10.5f, punch}, {20, stand}});

    // Heavy attack: the left claw raised high and swept down across the front.
    PoseSpec clawUp = BossArm(BossLean(stand, -8, -25), true, {0.5f, 0.8f, 0.3f}, {0.2f, 0.92f, 0.35f});
    // A wind-up that ends on the raised claw and holds it. HeavyAttack starts from this pose.
    list.Add("HeavyAttack_Idle", 24, 1, false, KeyStyle::EulerFloat, {}, {{0, stand}, {14, clawUp}, {24, clawUp}});
    // Three sweep keys carry the claw from high in front, through low ahead, to across the other
    // side as the twist goes from -10 through 20 to 40.
    PoseSpec swipe1 = BossArm(BossLean(stand, 15, -10), true, {0.5f, 0.45f, -0.75f}, {0.3f, 0.3f, -0.9f});
    PoseSpec swipe2 = BossArm(BossLean(BossCrouch(stand, 18), 35, 20), true, {0.05f, -0.78f, -0.62f}, {-0.1f, -0.82f, -0.56f});
    PoseSpec swipe3 = BossArm(BossLean(BossCrouch(stand, 10), 35, 40), true, {-0.5f, -0.6f, -0.6f}, {-0.75f, -0.5f, -0.4f});
    // The attack window 25–38 spans swipe1 through swipe3. MoveSpeed runs this part faster.
    list.Add("HeavyAttack", 55, 0.5f, false, KeyStyle::QuaternionPacked, {{"attack", 25, 38}},
        {{0, clawUp}, {22, clawUp}, {26.5f, swipe1}, {30, swipe2}, {34, swipe2}, {37, swipe3}, {44, swipe3}, {55, stand}});

    // Combo: a long gathering, then four alternating swings of the two hands.
    PoseSpec gather = BossArm(BossArm(BossLean(BossCrouch(stand, 12), -10, 0), true, {0.7f, 0.6f, 0.35f},
                                      {0.4f, 0.85f, 0.3f}),
                              false, {-0.7f, 0.6f, 0.35f}, {-0.4f, 0.85f, 0.3f});
    // f runs from 0 to 1 across one swing. The right arm aims are slerped from out to the side to
    // down across the front, and the chest twist goes from 0 to -30.
    auto rightSwing = [&](float f) {
        PoseSpec p = BossLean(BossCrouch(stand, 14), 35, -30 * f);
        // Here the right arm is the one in motion (left is false), while the left arm is held
        // raised.
        p = BossArm(p, false, Slerp({-0.8f, 0.1f, 0.4f}, {0.4f, -0.55f, -0.75f}, f), Slerp({-0.7f, 0.2f, 0.5f}, {0.6f, -0.5f, -0.6f}, f));
        p = BossArm(p, true, {0.6f, 0.3f, 0.6f}, {0.3f, 0.6f, 0.6f});
        return p;
    };
    // A left swing is the exact mirror of a right swing at the same f.
    auto leftSwing = [&](float f) { return Mirrored(rightSwing(f)); };
    // Gathering starts at 20 and is held until 48, just before the first swing.
    std::vector<Key> combo = {{0, stand}, {20, gather}, {48, gather}};
    // Each swing gets keys at start + 1.5, + 7 and + 11.5. The first swing uses 51.5, 57 and 61.5.
    const float starts[4] = {50, 62, 74, 86};
    for (int i = 0; i < 4; ++i) {
        // Swings 0 and 2 are right, and 1 and 3 are left.
        bool right = i % 2 == 0;
        // The two lambdas have different types, so both are wrapped in std::function to pick one
        // at run time.
        auto swing = right ? std::function<PoseSpec(float)>(rightSwing) : std::function<PoseSpec(float)>(leftSwing);
        combo.push_back({starts[i] + 1.5f, swing(0)});
        combo.push_back({starts[i] + 7, swing(0.55f)});
        combo.push_back({starts[i] + 11.5f, swing(1)});
    }
    // After the last swing ends at 97.5, the pose eases back to stand by 110 and holds it to 120.
    combo.push_back({110, stand});
    combo.push_back({120, stand});
    // The attack window 50–98 covers all four swings.
    list.Add("ComboAttack", 120, 0.5f, false, KeyStyle::Quaternion7PackedTimes, {{"attack", 50, 98}}, std::move(combo));

    // Turn attack: a full turn with the left claw held out, passing in front
    // in the middle of its window.
    PoseSpec turnWind = BossArm(BossLean(BossCrouch(stand, 12), 20, 30), true, {0.5f, -0.55f, 0.65f}, {0.4f, -0.6f, 0.7f});
    std::vector<Key> turnKeys = {{0, stand}, {12, turnWind}};
    for (int i = 1; i <= 4; ++i) {
        // Every quarter key holds the same crouched pose with the left claw out to the side.
        PoseSpec p = BossArm(BossLean(BossCrouch(stand, 20), 25, 0), true, {0.45f, -0.75f, 0.5f}, {0.35f, -0.8f, 0.5f});
        // The boss turns the other way from the player's spin, +90° per key, at 20, 28, 36 and 44.
        p.turn["Hips"] = {0, 90.0f * float(i), 0};
        // Only the first quarter segment, 12→20, is eased.
        turnKeys.back().linear = i > 1;
        turnKeys.push_back({12 + 8 * float(i), p});
    }
    // The last key keeps Hips at 360, so the blend from 44 to 55 does not unwind the turn.
    PoseSpec turned = stand;
    turned.turn["Hips"] = {0, 360, 0};
    turnKeys.push_back({55, turned});
    list.Add("TurnAttack", 55, 0.5f, false, KeyStyle::AxisAngles, {{"attack", 20, 40}}, std::move(turnKeys));

    // The jump reuses the fall pose with the pelvis raised further, then lands through reach and
    // impact as Entry_jump does.
    PoseSpec jumpUp = fall;
    jumpUp.hips = {0, 60, 0};
    list.Add("Jump", 40, 1, false, KeyStyle::QuaternionFloat, {},
        {{0, stand}, {8, BossCrouch(stand, 25)}, {16, jumpUp}, {26, reach}, {30, impact}, {40, stand}});
    // The forearms cross inward in front of the body, with the upper arms forward and slightly
    // down.
    PoseSpec guardPose = BossArm(BossArm(BossLean(BossCrouch(stand, 8), 15, 0), true, {0.3f, -0.2f, -0.93f},
                                         {-0.6f, 0.6f, -0.5f}),
                                 false, {-0.3f, -0.2f, -0.93f}, {0.6f, 0.6f, -0.5f});
    list.Add("Guard", 30, 1, false, KeyStyle::EulerPackedAngles, {}, {{0, stand}, {8, guardPose}, {22, guardPose}, {30, stand}});

    // The hit pose leans back, flings the arms out and shifts the pelvis back 14.
    PoseSpec hitBack = BossArm(BossArm(BossLean(stand, -30, 0), true, {0.9f, 0.4f, 0}, {0.7f, 0.7f, 0}), false,
                               {-0.9f, 0.4f, 0}, {-0.7f, 0.7f, 0});
    hitBack.hips = {0, -4, 14};
    // The same back-lying pose ends BlowOff and starts GettingUp.
    PoseSpec onBack = BossLying(stand, 80);
    list.Add("BlowOff", 40, 1, false, KeyStyle::QuaternionPacked, {}, {{0, stand}, {6, hitBack}, {16, onBack}, {40, onBack}});
    PoseSpec sitting = BossArm(BossLean(BossCrouch(stand, 45), 30, 0), true, {0.6f, -0.8f, 0}, {0.3f, -0.9f, -0.2f});
    sitting.turn["LeftUpLeg"] = {80, 0, 8};
    sitting.turn["RightUpLeg"] = {70, 0, -8};
    // Sits up, then crouches at half depth, then stands.
    list.Add("GettingUp", 40, 1, false, KeyStyle::Quaternion7PackedTimes, {}, {{0, onBack}, {14, sitting}, {26, BossCrouch(stand, 20)}, {40, stand}});
    list.Add("React", 20, 1, false, KeyStyle::EulerFloat, {}, {{0, stand}, {5, hitBack}, {20, stand}});

    // Down: to the knees, then face down on the ground (pelvis above the
    // model's origin, so the boss's position stays where it is when it gets
    // up); getting up is the same in reverse, ending as it stands in Idle.
    PoseSpec kneel = BossArm(BossArm(BossLean(BossCrouch(stand, 40), 35, 0), true, {0.4f, -0.85f, -0.35f},
                                     {0.2f, -0.9f, -0.4f}),
                             false, {-0.4f, -0.85f, -0.35f}, {-0.2f, -0.9f, -0.4f});
    // Kneeling overrides the crouch's legs with deeper knees and shallower thighs, and sets its
    // own pelvis offset.
    kneel.turn["LeftLeg"] = {-100, 0, 0};
    kneel.turn["RightLeg"] = {-100, 0, 0};
    kneel.turn["LeftUpLeg"] = {20, 0, 6};
    kneel.turn["RightUpLeg"] = {20, 0, -6};
    kneel.hips = {0, -40, -8};
    // BossLying(-80) sets the pelvis z to -8, but y is lowered here to -55.
    PoseSpec prone = BossLying(stand, -80);
    prone.hips = {0, -55, -8};
    // The "lying from" window marks the face-down hold at the end of Down.
    list.Add("Down", 50, 1, false, KeyStyle::EulerPackedAngles, {{"lying from", 42, 50}},
        {{0, stand}, {10, kneel}, {24, prone}, {50, prone}});
    // Push-up is the kneel with the spine pitched back.
    PoseSpec pushUp = kneel;
    pushUp.turn["Spine"] = {-35, 0, 0};
    // Getting up runs the pose chain in reverse and ends on stand. "turn attack from" opens only
    // in the last two frames.
    list.Add("Down_GettingUp", 102, 1, false, KeyStyle::AxisAngles, {{"turn attack from", 100, 102}},
        {{0, prone}, {20, prone}, {45, pushUp}, {70, kneel}, {95, stand}, {102, stand}});

    // A staggering pose: a backward lean twisted 25 with the right arm thrown out, and the pelvis
    // shifted to the side and back.
    PoseSpec stagger = BossArm(BossLean(stand, -20, 25), false, {-0.9f, 0.3f, 0.2f}, {-0.7f, 0.6f, 0.2f});
    stagger.hips = {4, -6, 10};
    PoseSpec side = BossLying(stand, 80);
    // The on-back pose is rolled 25° about Z so the body ends on its side.
    side.turn["Hips"] = {80, 0, 25};
    // Death ends on the side pose and holds it. "dead from" marks the held part, 60–70.
    list.Add("Death", 70, 1, false, KeyStyle::QuaternionFloat, {{"dead from", 60, 70}},
        {{0, stand}, {12, stagger}, {26, kneel}, {48, side}, {70, side}});
    return list.moves;
}

}  // namespace

// Built once on the first call and kept for the whole run, so references and pointers into it stay
// valid.
const std::vector<Move>& PlayerMoves() {
    static const std::vector<Move> moves = MakePlayerMoves();
    return moves;
}

const std::vector<Move>& BossMoves() {
    static const std::vector<Move> moves = MakeBossMoves();
    return moves;
}

// Searches the player's moves before the boss's. The two prefixes keep names from clashing.
// Returns a pointer into the static lists, or nullptr when no move has that name.
const Move* FindMove(const std::string& name) {
    for (const auto* list : {&PlayerMoves(), &BossMoves()})
        for (const Move& m : *list)
            if (m.name == name) return &m;
    return nullptr;
}

// Returns how far move time advances per game tick at time t. Any name not listed gets 0.3.
float MoveSpeed(const Move& m, float t) {
    const std::string& n = m.name;
    if (n == "Player_Attack1") return 0.6f;
    if (n == "Player_Attack2" || n == "Player_BlowOff" || n == "Player_GettingUp") return 0.5f;
    // The split point is a move time, compared with t in the move's own units.
    if (n == "Player_Attack_Trun" || n == "Player_Attack3") return t < 56.5f ? 0.9f : 0.5f;
    if (n == "Player_Roll") return t < 20 ? 1.0f : 0.5f;
    if (n == "Boss_Roaring" || n == "Boss_Idle") return 0.5f;
    if (n == "Boss_Walking" || n == "Boss_React") return 0.2f;
    if (n == "Boss_LightAttack_Idle" || n == "Boss_HeavyAttack_Idle" || n == "Boss_GettingUp") return 0.6f;
    if (n == "Boss_LightAttack") return 0.25f;
    // The faster middle band matches the attack window 25–38 of HeavyAttack.
    if (n == "Boss_HeavyAttack") return t < 25 ? 0.25f : t < 38 ? 0.55f : 0.25f;
    // The faster middle band matches the attack window 50–98 of ComboAttack.
    if (n == "Boss_ComboAttack") return t < 50 ? 0.25f : t < 98 ? 0.45f : 0.3f;
    if (n == "Boss_TurnAttack" || n == "Boss_Down_GettingUp") return 0.4f;
    if (n == "Boss_BlowOff") return 0.35f;
    return 0.3f;   // every other move of either fighter
}

namespace {

// Places a model in the scene: scaled, turned about Y, then moved to position.
struct Placed {
    V3 position;
    // facing π points the model along +Z, and 0 along -Z. CheckReach uses exactly these two.
    float facing;   // radians; faces (-sin, 0, -cos)
    float scale;
    // Points are scaled and rotated before the offset is added.
    V3 Point(V3 model) const { return model * scale * RotY(facing) + position; }
    // Directions get the same scale and rotation but no translation.
    V3 Dir(V3 model) const { return model * scale * RotY(facing); }
};

// Copies the vector into the type CapsulesOverlap takes.
KitVector Kit(V3 v) { return {v.x, v.y, v.z}; }

// The body capsule the game tests against: lower end (x, y + r/2, z + 10),
// upper end (x, y + 1.5 r, z).
bool HitsBody(V3 a, V3 b, float radius, V3 body, float r) {
    // The body capsule's offsets are added in world axes and do not follow the fighter's facing.
    // With r = 20, the ends are (x, y+10, z+10) and (x, y+30, z).
    return CapsulesOverlap(Kit(a), Kit(b), radius, Kit(body + V3{0, 0.5f * r, 10}), Kit(body + V3{0, 1.5f * r, 0}), r) != 0;
}

}  // namespace

// For each facing and each move that has an "attack" window, counts the ticks inside the window
// and how many of them touch the other fighter's body capsule, once for each of two distances.
std::vector<ReachCheck> CheckReach() {
    std::vector<ReachCheck> out;
    const Skeleton ps = MakePlayerSkeleton(), bs = MakeBossSkeleton();
    // The hand capsules give a local root point and a tip offset, and are used below in the hand's
    // frame.
    const HandCapsule fist = BossFistCapsule(bs), claw = BossClawCapsule(bs);
    const int sword = ps.Find("mixamorig:Sword_joint");
    const int rightHand = bs.Find("mixamorig:RightHand"), leftHand = bs.Find("mixamorig:LeftHand");
    // The player's body radius is used when the boss attacks, and the boss's when the player
    // attacks.
    const float playerRadius = 7, bossRadius = 20, swordRadius = 3;

    // Both facings are checked. HitsBody's fixed +10 z offset is not rotated, so the results can
    // differ between them.
    for (bool plusZ : {true, false}) {
        const float face = plusZ ? kPi : 0;   // facing +Z or -Z
        const V3 ahead{0, 0, plusZ ? 1.0f : -1.0f};
        for (const Move& m : PlayerMoves()) {
            // Only the first window named "attack" is used.
            auto attack = std::find_if(m.windows.begin(), m.windows.end(), [](const Window& w) { return std::string(w.what) == "attack"; });
            if (attack == m.windows.end()) continue;
            // The boss is placed straight ahead of the player at each distance.
            for (float d : {14.0f, 20.0f}) {
                ReachCheck c{m.name, d, 0, 0, plusZ};
                Placed player{{0, 0, 0}, face, kPlayerScale};
                V3 boss = ahead * d;
                // Time is stepped exactly as the game advances it, using the move's variable
                // speed.
                for (float t = 0; t < m.total; t += MoveSpeed(m, t)) {
                    // The bounds are exclusive. With Boss_LightAttack at 0.25 per tick and window
                    // 2–10.5, the counted times are 2.25 to 10.25, which is 33 ticks.
                    if (!(t > attack->start && t < attack->end)) continue;
                    ++c.framesInWindow;
                    // The sword joint's world transform for this pose, in model space before
                    // placement.
                    Xform j = ToWorld(ps, m.pose(t))[size_t(sword)];
                    // The blade is a segment from the sword joint to the rest-frame sword tip.
                    // Both ends are placed with the player's scale and facing.
                    V3 a = player.Point(j.pos), b = player.Point(j.Apply(kSwordTipLocal));
                    if (HitsBody(a, b, swordRadius, boss, bossRadius)) ++c.framesHit;
                }
                // One result is added per move, facing and distance, even when no tick falls
                // inside the window.
                out.push_back(c);
            }
        }
        for (const Move& m : BossMoves()) {
            auto attack = std::find_if(m.windows.begin(), m.windows.end(), [](const Window& w) { return std::string(w.what) == "attack"; });
            if (attack == m.windows.end()) continue;
            // The boss is checked at 20 and 24, both farther than the player's distances because
            // of its larger reach.
            for (float d : {20.0f, 24.0f}) {
                ReachCheck c{m.name, d, 0, 0, plusZ};
                Placed boss{{0, 0, 0}, face, kBossScale};
                V3 player = ahead * d;
                for (float t = 0; t < m.total; t += MoveSpeed(m, t)) {
                    if (!(t > attack->start && t < attack->end)) continue;
                    ++c.framesInWindow;
                    // All joints are needed because each move picks its own hand.
                    std::vector<Xform> w = ToWorld(bs, m.pose(t));
                    bool hit = false;
                    auto handCapsule = [&](int hand, const HandCapsule& hc) {
                        V3 root = boss.Point(w[size_t(hand)].Apply(hc.root));
                        // hc.tip is a direction from the root, so it goes through ApplyDir and Dir
                        // and is then added to the placed root.
                        V3 tip = root + boss.Dir(w[size_t(hand)].ApplyDir(hc.tip));
                        return HitsBody(root, tip, hc.radius, player, playerRadius);
                    };
                    // Each attack is tested with its own hand: LightAttack with the right fist,
                    // and HeavyAttack and TurnAttack with the left claw.
                    if (m.name == "Boss_LightAttack") hit = handCapsule(rightHand, fist);
                    else if (m.name == "Boss_HeavyAttack" || m.name == "Boss_TurnAttack") hit = handCapsule(leftHand, claw);
                    else if (m.name == "Boss_ComboAttack") {
                        const Xform& l = w[size_t(leftHand)];
                        // One offset is built from the left hand's rotation. The right hand's
                        // capsule below reuses it instead of its own.
                        V3 offset = boss.Dir(l.ApplyDir({-40, 50, 0}));
                        // Both capsules start at the hand joints themselves, not at the
                        // HandCapsule roots.
                        V3 ol = boss.Point(l.pos), orr = boss.Point(w[size_t(rightHand)].pos);
                        hit = HitsBody(ol, ol + offset, claw.radius, player, playerRadius) ||
                              HitsBody(orr, orr + offset, fist.radius, player, playerRadius);
                    }
                    if (hit) ++c.framesHit;
                }
                out.push_back(c);
            }
        }
    }
    // Results come in order: facing +Z first, then -Z. Within each facing, player moves come
    // before boss moves, and each move is checked at the nearer distance first.
    return out;
}

}  // namespace content
