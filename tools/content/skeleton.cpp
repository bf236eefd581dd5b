// skeleton.cpp - bone trees from body plans, rest poses and posing.
#include "skeleton.h"

#include <stdexcept>

namespace content {

int Skeleton::Find(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return int(i);
    return -1;
}

Skeleton MakeSkeleton(const std::vector<JointPlan>& plan) {
    Skeleton s;
    for (const JointPlan& j : plan) {
        Bone b;
        b.name = std::string("mixamorig:") + j.name;
        b.parent = j.parent.empty() ? -1 : s.Find("mixamorig:" + j.parent);
        if (!j.parent.empty() && b.parent < 0) throw std::logic_error("parent missing for " + j.name);
        b.head = j.head;
        s.bones.push_back(b);
    }
    for (size_t i = 0; i < plan.size(); ++i) {
        Bone& b = s.bones[i];
        if (plan[i].fixedOrientation) {
            b.restRot = plan[i].fixedRot;
            continue;
        }
        V3 aim = plan[i].tail;
        for (size_t k = i + 1; k < plan.size(); ++k)
            if (s.bones[k].parent == int(i) && !plan[k].fixedOrientation) {
                aim = s.bones[k].head;
                break;
            }
        b.restRot = RotBetween({0, 1, 0}, aim - b.head);
    }
    for (Bone& b : s.bones) {
        b.restWorld = {b.restRot, b.head};
        b.restLocal = b.parent < 0 ? b.restWorld : Compose(b.restWorld, Inverse(s.bones[size_t(b.parent)].restWorld));
    }
    return s;
}

Pose RestPose(const Skeleton& s) {
    Pose p;
    p.turn.assign(s.bones.size(), V3{});
    return p;
}

LocalPose ToLocal(const Skeleton& s, const Pose& pose) {
    LocalPose local;
    for (size_t i = 0; i < s.bones.size(); ++i) {
        const Bone& b = s.bones[i];
        M3 turn = i < pose.turn.size() ? RotXYZ(pose.turn[i]) : M3{};
        M3 rot = b.restRot * turn;
        if (b.parent >= 0) rot = rot * Transposed(s.bones[size_t(b.parent)].restRot);
        local.rot.push_back(rot);
        V3 pos = b.restLocal.pos;
        if (b.parent < 0) pos = pos + pose.hipsOffset;
        local.pos.push_back(pos);
    }
    return local;
}

std::vector<Xform> ToWorld(const Skeleton& s, const LocalPose& local) {
    std::vector<Xform> world(s.bones.size());
    for (size_t i = 0; i < s.bones.size(); ++i) {
        Xform l{local.rot[i], local.pos[i]};
        int p = s.bones[i].parent;
        world[i] = p < 0 ? l : Compose(l, world[size_t(p)]);
    }
    return world;
}

namespace {

// Adds the left side of a limb plan and its mirror image (x negated).
void AddMirrored(std::vector<JointPlan>& plan, const std::vector<JointPlan>& left) {
    for (const JointPlan& j : left) plan.push_back(j);
    for (const JointPlan& j : left) {
        auto swap = [](std::string s) { return s.rfind("Left", 0) == 0 ? "Right" + s.substr(4) : s; };
        JointPlan r = j;
        r.name = swap(j.name);
        r.parent = swap(j.parent);
        r.head.x = -j.head.x;
        r.tail.x = -j.tail.x;
        plan.push_back(r);
    }
}

}  // namespace

Skeleton MakePlayerSkeleton() {
    // 170 units tall, T-pose; the sword joint sits in the right fist with the
    // model's axes, so its capsule (to kSwordTipLocal) points forward, a little
    // outward and up: the blade is built along it.
    std::vector<JointPlan> plan = {
        {"Hips", "", {0, 95, 0}},
        {"Spine", "Hips", {0, 103, 0}},
        {"Spine1", "Spine", {0, 115, 0}},
        {"Spine2", "Spine1", {0, 127, 0}},
        {"Neck", "Spine2", {0, 143, 0}},
        {"Head", "Neck", {0, 151, 0}, {0, 170, 0}},
    };
    AddMirrored(plan, {
        {"LeftShoulder", "Spine2", {5, 139, 0}},
        {"LeftArm", "LeftShoulder", {17, 140, 0}},
        {"LeftForeArm", "LeftArm", {44, 140, 0}},
        {"LeftHand", "LeftForeArm", {68, 140, 0}, {80, 140, 0}},
    });
    AddMirrored(plan, {
        {"LeftUpLeg", "Hips", {9, 91, 0}},
        {"LeftLeg", "LeftUpLeg", {9, 51, 0}},
        {"LeftFoot", "LeftLeg", {9, 10, 2}},
        {"LeftToeBase", "LeftFoot", {9, 2, -11}, {9, 2, -19}},
    });
    JointPlan sword{"Sword_joint", "RightHand", {-74, 140, 0}};
    sword.fixedOrientation = true;
    plan.push_back(sword);
    return MakeSkeleton(plan);
}

Skeleton MakeBossSkeleton() {
    // A hunched beast about 180 units tall with its horns; the toe bases stand
    // at y = 0 either side of the origin, so that the midpoint of the toes is
    // the model's origin at rest and in Idle.
    std::vector<JointPlan> plan = {
        {"Hips", "", {0, 78, 8}},
        {"Spine", "Hips", {0, 90, 6}},
        {"Spine1", "Spine", {0, 106, 0}},
        {"Spine2", "Spine1", {0, 120, -10}},
        {"Neck", "Spine2", {0, 133, -24}},
        {"Head", "Neck", {0, 139, -34}, {0, 150, -56}},
    };
    AddMirrored(plan, {
        {"LeftShoulder", "Spine2", {10, 126, -14}},
        {"LeftArm", "LeftShoulder", {30, 130, -14}},
        {"LeftForeArm", "LeftArm", {66, 128, -14}},
        {"LeftHand", "LeftForeArm", {100, 126, -14}, {122, 126, -14}},
    });
    AddMirrored(plan, {
        {"LeftUpLeg", "Hips", {17, 74, 8}},
        {"LeftLeg", "LeftUpLeg", {21, 42, -2}},
        {"LeftFoot", "LeftLeg", {21, 14, 10}},
        {"LeftToeBase", "LeftFoot", {21, 0, 0}, {21, 0, -14}},
    });
    return MakeSkeleton(plan);
}

}  // namespace content
