// skeleton.h - the fighters' bone trees, their rest poses and posing.
//
// Bones are named as the game asks for them ("mixamorig:Hips" ...). Each
// bone's rest rotation turns its local +Y toward its child (children lie
// along +Y); a bone with a fixed orientation (the sword joint) keeps the one
// it is given. A Pose turns each bone by Euler angles given in the model's
// axes as they stand at rest (X, then Y, then Z): with the parent at rest a
// bone turns about the model's own axes, and it carries its children along.
// Model space: y up, front -Z, the fighter's left +X, units of the model.
#pragma once

#include <string>
#include <vector>

#include "content_math.h"

namespace content {

struct Bone {
    std::string name;       // with the "mixamorig:" prefix
    int parent = -1;        // index of an earlier bone, -1 for the root
    V3 head;                // rest position of the joint, model space
    M3 restRot;             // rest orientation in model space
    Xform restWorld;        // rest placement in model space
    Xform restLocal;        // rest placement relative to the parent
};

struct Skeleton {
    std::vector<Bone> bones;
    int Find(const std::string& name) const;   // -1 when absent
    int Hips() const { return Find("mixamorig:Hips"); }
};

// A joint as a body plan gives it: name without the prefix, parent name
// ("" for the root), rest position, and the point its +Y aims at when it has
// no child to aim at (leaf bones).
struct JointPlan {
    std::string name;
    std::string parent;
    V3 head;
    V3 tail{0, 0, 0};
    bool fixedOrientation = false;   // restRot = fixedRot instead of aiming +Y
    M3 fixedRot;
    JointPlan(std::string n, std::string p, V3 h, V3 t = {}) : name(std::move(n)), parent(std::move(p)), head(h), tail(t) {}
};

// Builds the bones in plan order (parents first); a bone aims +Y at its first
// child's head, or at its tail when it has none.
Skeleton MakeSkeleton(const std::vector<JointPlan>& plan);

// Per bone: Euler angles (radians) in rest-aligned model axes; and the
// hips' offset from their rest position.
struct Pose {
    std::vector<V3> turn;
    V3 hipsOffset;
};
Pose RestPose(const Skeleton& s);

// The animated local rotation of every bone (relative to its parent), and
// its local translation.
struct LocalPose {
    std::vector<M3> rot;
    std::vector<V3> pos;
};
LocalPose ToLocal(const Skeleton& s, const Pose& pose);
// Model-space placement of every bone.
std::vector<Xform> ToWorld(const Skeleton& s, const LocalPose& local);
inline std::vector<Xform> ToWorld(const Skeleton& s, const Pose& pose) { return ToWorld(s, ToLocal(s, pose)); }

// The game's two skeletons (the player's has the sword joint under its
// right hand).
Skeleton MakePlayerSkeleton();
Skeleton MakeBossSkeleton();

// The player's sword capsule in the sword joint's frame: from the origin to
// this point.
constexpr V3 kSwordTipLocal{-12, 6, -100};

}  // namespace content
