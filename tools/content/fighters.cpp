// fighters.cpp - the sword fighter and the boss as skinned geometry.
#include "fighters.h"

#include <functional>
#include <stdexcept>

#include "mesh_builder.h"

namespace content {

namespace {

// Adds what make() builds, weighted to the named bones.
struct Sculptor {
    // The skeleton that Bone searches and that SkinSince weights to; it is held by reference, so
    // it must outlive the Sculptor.
    const Skeleton& s;
    // The geometry that every make() call appends to; Add and Mirror take a mark on it before each
    // call.
    Geometry& g;
    // Looks a bone up by its short name with the "mixamorig:" prefix added, so "Hips" finds
    // "mixamorig:Hips". A missing bone throws std::logic_error rather than returning -1, which
    // stops the whole model build.
    int Bone(const std::string& name) const {
        int i = s.Find("mixamorig:" + name);
        if (i < 0) throw std::logic_error("no bone " + name);
        return i;
    }
    // Takes a mark, lets make() add its shapes, then passes SkinSince that mark with every listed
    // bone and the falloff, so the skin applies to what this make() call added. Most parts keep
    // the default falloff of 1; feet and hands pass lower values.
    void Add(std::initializer_list<const char*> bones, const std::function<void()>& make, float falloff = 1.0f) {
        auto mark = g.Mark();
        make();
        Skin skin;
        for (const char* b : bones) skin.bones.push_back(Bone(b));
        skin.falloff = falloff;
        g.SkinSince(mark, s, skin);
    }
    // Both sides: make(side) with side +1 for the left (+X), -1 for the right.
    void Mirror(std::initializer_list<const char*> leftBones, const std::function<void(float)>& make,
                float falloff = 1.0f) {
        // The left side comes first (side +1, +X), then the right, with the same lambda; each half
        // gets its own mark and its own skin.
        for (float side : {1.0f, -1.0f}) {
            auto mark = g.Mark();
            make(side);
            Skin skin;
            for (const char* b : leftBones) {
                std::string name(b);
                // rfind at position 0 is a prefix test. "LeftUpLeg" becomes "RightUpLeg" by
                // dropping the four letters of "Left", while a name that does not start with Left,
                // such as "Hips", stays the same on both sides.
                if (side < 0 && name.rfind("Left", 0) == 0) name = "Right" + name.substr(4);
                skin.bones.push_back(Bone(name));
            }
            skin.falloff = falloff;
            g.SkinSince(mark, s, skin);
        }
    }
};

// Has no rotation unless rot is given. The shapes below give positions in the model's rest space,
// with y up and the front at -Z.
Xform At(V3 pos, M3 rot = {}) { return {rot, pos}; }
// A placement whose +Y runs along dir.
Xform Along(V3 pos, V3 dir) { return {RotBetween({0, 1, 0}, dir), pos}; }

// The COUNT enumerators size both the Geometry and the material list, and each enumerator is the
// index of its material row. A new material needs its enumerator placed before the COUNT and a
// matching row filled below.
enum PlayerMaterial { P_SKIN, P_ARMOR, P_CLOTH, P_LEATHER, P_SWORD, P_HAIR, P_COUNT };
enum BossMaterial { B_BODY, B_HORN, B_EYE, B_PLATE, B_COUNT };

}  // namespace

// Builds the fighter part by part, with each Add or Mirror naming the bones that part follows. It
// then puts frames, texture, materials and skinned geometry into one Mv1Builder, which is returned
// with its texture file name.
ModelFiles BuildPlayerModel(const Skeleton& s) {
    Geometry g(P_COUNT);
    Sculptor k{s, g};
    // Trunk
    k.Add({"Hips", "Spine", "LeftUpLeg", "RightUpLeg"}, [&] { g.Ellipsoid(P_CLOTH, At({0, 93, 0}), {15, 10, 10.5f}); });
    // Coordinates are in model units at rest: the pelvis is at y 93, the armour runs from y 99 to
    // 131, the head is at y 160 and the arms spread along ±X at y 140.
    k.Add({"Hips", "Spine", "Spine1", "Spine2"}, [&] {
        g.Capsule(P_ARMOR, {0, 99, 0}, {0, 131, 0}, 13, 15.5f, 14, {1, 0, 0}, {1, 0.72f});
    });
    k.Add({"Spine1", "Spine2"}, [&] { g.Box(P_ARMOR, At({0, 124, -8.5f}), {13, 9, 3}, {1.1f, 0.6f}); });
    k.Add({"Hips", "Spine"}, [&] { g.Capsule(P_LEATHER, {-15, 99, 0}, {15, 99, 0}, 3, 3, 10, {0, 1, 0}, {1, 3.4f}); });
    k.Add({"Hips"}, [&] { g.Box(P_CLOTH, At({0, 86, -9.5f}), {8, 9, 1.2f}, {1.2f, 1}); });
    // Neck and head
    k.Add({"Spine2", "Neck", "Head"}, [&] { g.Capsule(P_SKIN, {0, 140, 0}, {0, 153, 0}, 5.5f, 5, 10); });
    k.Add({"Head"}, [&] {
        g.Ellipsoid(P_SKIN, At({0, 160, -1}), {8.5f, 10.5f, 9.5f});
        g.Ellipsoid(P_HAIR, At({0, 163.5f, 1.5f}), {9.3f, 9.3f, 10.2f});
        g.Box(P_ARMOR, At({0, 163, -9}), {8, 1.4f, 1.2f});
        g.Cone(P_SKIN, {0, 158, -9}, {0, 155.5f, -12}, 1.6f, 6);   // nose
    });
    // Arms
    k.Mirror({"LeftShoulder", "LeftArm"}, [&](float x) { g.Ellipsoid(P_ARMOR, At({18 * x, 142, 0}), {9, 6.5f, 9}); });
    k.Mirror({"LeftShoulder", "LeftArm", "LeftForeArm"}, [&](float x) {
        // Along x, the upper arm runs from 14 to 44, the forearm from 44 to 67 and the hand from
        // 69 to 77. Each segment starts where the previous one ends, and their bone lists overlap
        // at the shared joint.
        g.Capsule(P_SKIN, {14 * x, 140, 0}, {44 * x, 140, 0}, 5.5f, 4.5f, 10, {0, 1, 0});
    });
    k.Mirror({"LeftArm", "LeftForeArm", "LeftHand"}, [&](float x) {
        g.Capsule(P_LEATHER, {44 * x, 140, 0}, {67 * x, 140, 0}, 4.6f, 4, 10, {0, 1, 0});
    });
    k.Mirror({"LeftForeArm", "LeftHand"}, [&](float x) {
        g.Capsule(P_LEATHER, {69 * x, 140, 0}, {77 * x, 140, 0}, 4, 3.6f, 8, {0, 1, 0}, {0.8f, 1});
    });
    // Legs
    k.Mirror({"Hips", "LeftUpLeg", "LeftLeg"}, [&](float x) {
        // The thigh runs from y 90 down to 51, and the shin starts at 50 and reaches the ankle at
        // 11, so the two segments meet at the knee guard at y 51.
        g.Capsule(P_CLOTH, {9 * x, 90, 0}, {9 * x, 51, 0}, 8, 6, 12, {1, 0, 0});
    });
    k.Mirror({"LeftUpLeg", "LeftLeg", "LeftFoot"}, [&](float x) {
        g.Capsule(P_LEATHER, {9 * x, 50, 0}, {9 * x, 11, 1}, 6, 4.5f, 12, {1, 0, 0});
    });
    k.Mirror({"LeftLeg"}, [&](float x) { g.Ellipsoid(P_ARMOR, At({9 * x, 51, -4}), {5.5f, 6, 3.5f}); });
    k.Mirror({"LeftFoot", "LeftToeBase"}, [&](float x) {
        g.Box(P_LEATHER, At({9 * x, 4, -4}), {4.8f, 4, 11}, {0.85f, 0.75f});
    }, 0.7f);
    // Sword in the right fist, along the hit capsule: grip behind the joint,
    // guard, then the blade out to the capsule's end and a little beyond.
    {
        // Uses the bone's rest head position, because every shape here is placed in rest model
        // space before skinning.
        const V3 origin = s.bones[size_t(k.Bone("Sword_joint"))].head;
        const V3 dir = Normalized(kSwordTipLocal);   // the joint has the model's axes at rest
        k.Add({"Sword_joint"}, [&] {
            // Distances along dir from the joint: the grip runs from -9 to +6, the pommel ball
            // sits at -11 and the guard box is centred at 7.5.
            g.Capsule(P_LEATHER, origin - dir * 9, origin + dir * 6, 1.6f, 1.6f, 8);
            g.Ellipsoid(P_SWORD, Along(origin - dir * 11, dir), {2.4f, 2.4f, 2.4f}, 8, 6);
            g.Box(P_SWORD, Along(origin + dir * 7.5f, dir), {10, 1.5f, 2});
            const float blade = 102;
            // The blade's centre sits at 9 + 102 / 2 = 60 along dir, with 51 as its Y size. Read
            // as a half length, the blade starts at 9, just past the guard, and ends at 111.
            g.Box(P_SWORD, Along(origin + dir * (9 + blade / 2), dir), {4.2f, blade / 2, 1.1f}, {0.25f, 0.6f});
        });
    }

    ModelFiles files;
    // The texture file name is stored once and passed from this list to AddTexture, so the texture
    // record and the file written beside the model share one name.
    files.textureNames = {"PlayerArmor.png"};
    Mv1Builder& b = files.model;
    AddSkeletonFrames(b, s);
    AddTexture(b, "PlayerArmor", files.textureNames[0]);
    // Rows are filled by enumerator, so each row lines up with the material ids the shapes used
    // above.
    std::vector<MaterialDesc> materials(P_COUNT);
    materials[P_SKIN] = {"Skin", {0.93f, 0.74f, 0.6f, 1}, {0.1f, 0.1f, 0.1f, 1}, {0, 0, 0, 1}, 0.45f, 8};
    materials[P_ARMOR] = {"Armor", {0.78f, 0.82f, 0.9f, 1}, {0.8f, 0.8f, 0.85f, 1}, {0, 0, 0, 1}, 0.35f, 24, 0};
    materials[P_CLOTH] = {"Cloth", {0.45f, 0.12f, 0.12f, 1}, {0.05f, 0.05f, 0.05f, 1}, {0, 0, 0, 1}, 0.4f, 4};
    materials[P_LEATHER] = {"Leather", {0.33f, 0.22f, 0.14f, 1}, {0.15f, 0.12f, 0.1f, 1}, {0, 0, 0, 1}, 0.4f, 12};
    materials[P_SWORD] = {"Sword", {0.85f, 0.88f, 0.95f, 1}, {1, 1, 1, 1}, {0.08f, 0.08f, 0.12f, 1}, 0.4f, 48};
    materials[P_HAIR] = {"Hair", {0.18f, 0.12f, 0.08f, 1}, {0.1f, 0.1f, 0.1f, 1}, {0, 0, 0, 1}, 0.4f, 6};
    AddMaterials(b, materials);
    // Only the fields set here change from Encoding's defaults; the boss sets a different
    // combination.
    Encoding enc;
    enc.normalKind = 3;
    enc.wideWeights = true;
    AddSkinnedGeometry(b, s, g, materials, "PlayerBody", enc);
    return files;
}

namespace {

// The left hand's claws: three curved blades out of the fingers.
struct Claw {
    // A claw is two capsules, root to mid and mid to tip, and it narrows to a point at the tip.
    V3 root, mid, tip;
};
std::vector<Claw> BossClaws() {
    std::vector<Claw> claws;
    // Claw i sits at z = -20 + 6i and y = 128 - 2i, so the three claws are at z -20, -14 and -8
    // and at y 128, 126 and 124. The middle claw lines up with the hand's z of -14, and each claw
    // bends down and toward -Z to its tip at x 140.
    for (int i = 0; i < 3; ++i) {
        float z = -14 - 6 + 6 * float(i);
        float y = 126 + 2 - 2 * float(i);
        claws.push_back({{112, y, z}, {128, y - 1, z - 4}, {140, y - 4, z - 12}});
    }
    return claws;
}

// Turns a rest-pose model point into the bone's own frame by applying the inverse of the bone's
// rest world placement.
V3 ToLocal(const Skeleton& s, int bone, V3 world) { return Inverse(s.bones[size_t(bone)].restWorld).Apply(world); }

}  // namespace

// Follows the same flow as the player model. Its hand shapes sit where BossFistCapsule and
// BossClawCapsule place their capsules, so the numbers in both places must change together.
ModelFiles BuildBossModel(const Skeleton& s) {
    Geometry g(B_COUNT);
    Sculptor k{s, g};
    // Trunk: a heavy pelvis, a belly and a hump leaning forward.
    k.Add({"Hips", "Spine", "LeftUpLeg", "RightUpLeg"}, [&] { g.Ellipsoid(B_BODY, At({0, 78, 8}), {25, 17, 20}); });
    k.Add({"Hips", "Spine", "Spine1", "Spine2"}, [&] {
        g.Capsule(B_BODY, {0, 86, 6}, {0, 121, -12}, 26, 31, 16, {1, 0, 0}, {1, 0.82f});
    });
    k.Add({"Spine1", "Spine2"}, [&] { g.Ellipsoid(B_BODY, At({0, 126, -2}, RotX(Radians(-30))), {32, 20, 23}); });
    // Makes five back plates for t from 0 to 1. Their bases climb from y 96 to 136 while moving
    // from z 22 to -12, and their tips turn from leaning toward +Z to leaning toward -Z. Lengths
    // alternate between 10 and 14; the first two plates follow Spine1 and the rest follow Spine2.
    for (int i = 0; i < 5; ++i) {
        float t = float(i) / 4;
        V3 base{0, 96 + 40 * t, 22 - 34 * t};
        V3 tipDir = Normalized(V3{0, 1, 1.2f - 1.6f * t});
        const char* bone = i < 2 ? "Spine1" : "Spine2";
        // The lambda captures base, tipDir and i by reference, which works because Add calls
        // make() before it returns.
        k.Add({bone}, [&] { g.Cone(B_PLATE, base, base + tipDir * (10 + 4 * float(i % 2)), 5, 8); });
    }
    // Neck, head, eyes, jaw and horns.
    k.Add({"Spine2", "Neck", "Head"}, [&] { g.Capsule(B_BODY, {0, 126, -16}, {0, 137, -32}, 15, 12, 12); });
    k.Add({"Head"}, [&] {
        g.Ellipsoid(B_BODY, At({0, 143, -45}, RotX(Radians(-60))), {16, 21, 14});
        g.Box(B_BODY, At({0, 133, -48}, RotX(Radians(15))), {10, 4, 11}, {1.0f, 1.0f});
        // The eyes sit at x ±5.5 on the face; the four small cones at y 137 below them point
        // downward.
        for (float x : {-5.5f, 5.5f}) g.Ellipsoid(B_EYE, At({x, 147, -57}), {3, 2, 2}, 8, 5);
        for (float x : {-7.0f, -2.5f, 2.5f, 7.0f}) g.Cone(B_HORN, {x, 137, -57}, {x, 131.5f, -58}, 1.4f, 6);
        for (float x : {-1.0f, 1.0f}) {
            // Each horn is a cone from the skull whose end, (22x, 163), nearly meets the start,
            // (21x, 162), of a thin capsule that narrows to 0.6, so the two pieces read as one
            // curved horn.
            g.Cone(B_HORN, {8 * x, 150, -40}, {22 * x, 163, -34}, 4.5f, 8);
            g.Capsule(B_HORN, {21 * x, 162, -34}, {25 * x, 178, -22}, 3, 0.6f, 8);
        }
    });
    // Heavy arms.
    k.Mirror({"LeftShoulder", "LeftArm"}, [&](float x) { g.Ellipsoid(B_BODY, At({30 * x, 131, -14}), {17, 15, 17}); });
    // The upper arm ends at x 66 where the forearm capsule begins, and the forearm ends at x 100,
    // just short of the fist and hand shapes at about x 110.
    k.Mirror({"LeftShoulder", "LeftArm", "LeftForeArm"}, [&](float x) {
        g.Capsule(B_BODY, {28 * x, 130, -14}, {66 * x, 128, -14}, 13, 11, 12, {0, 1, 0});
    });
    k.Mirror({"LeftArm", "LeftForeArm", "LeftHand"}, [&](float x) {
        g.Capsule(B_BODY, {66 * x, 128, -14}, {100 * x, 126, -14}, 11, 12.5f, 12, {0, 1, 0});
    });
    k.Mirror({"LeftForeArm"}, [&](float x) {
        for (int i = 0; i < 2; ++i) g.Cone(B_PLATE, {(78 + 12 * float(i)) * x, 137, -12}, {(74 + 12 * float(i)) * x, 149, -8}, 4, 6);
    });
    // Right: a big fist with knuckle plates.
    k.Add({"RightForeArm", "RightHand"}, [&] {
        // The fist ellipsoid (centre x -111) and knuckle plate (x -121) lie inside the span that
        // BossFistCapsule covers, x -106 to -122 at y 126 and z -14.
        g.Ellipsoid(B_BODY, At({-111, 126, -14}, RotZ(Radians(90))), {11, 13, 12});
        g.Box(B_PLATE, At({-121, 126, -14}, RotZ(Radians(90))), {10, 2.5f, 9}, {0.9f, 0.9f});
    }, 0.6f);
    // Left: a narrower hand with three long claws.
    k.Add({"LeftForeArm", "LeftHand"}, [&] {
        // The hand is centred at x 109, just past the claw capsule's root at x 108 and short of
        // the claw roots at x 112.
        g.Ellipsoid(B_BODY, At({109, 126, -14}, RotZ(Radians(-90))), {9, 10, 10});
    }, 0.6f);
    k.Add({"LeftHand"}, [&] {
        // BossClaws is called again by BossClawCapsule, so the drawn claws and the hit capsule
        // share one set of points.
        for (const Claw& c : BossClaws()) {
            g.Capsule(B_HORN, c.root, c.mid, 2.6f, 2.0f, 8);
            g.Capsule(B_HORN, c.mid, c.tip, 2.0f, 0.3f, 8);
        }
    });
    // Legs and clawed feet.
    k.Mirror({"Hips", "LeftUpLeg", "LeftLeg"}, [&](float x) {
        g.Capsule(B_BODY, {17 * x, 74, 8}, {21 * x, 42, -2}, 15, 11, 12);
    });
    k.Mirror({"LeftUpLeg", "LeftLeg", "LeftFoot"}, [&](float x) {
        g.Capsule(B_BODY, {21 * x, 42, -2}, {21 * x, 14, 10}, 10.5f, 8, 12);
    });
    k.Mirror({"LeftFoot", "LeftToeBase"}, [&](float x) {
        g.Box(B_BODY, At({21 * x, 5, 3}), {9.5f, 5, 15}, {0.75f, 0.6f});
    }, 0.7f);
    k.Mirror({"LeftToeBase"}, [&](float x) {
        for (float dx : {-5.0f, 0.0f, 5.0f}) g.Cone(B_HORN, {(21 + dx) * x, 3, -11}, {(21 + dx * 1.2f) * x, 1, -19}, 2, 6);
    });
    // Tail.
    k.Add({"Hips", "Spine"}, [&] { g.Capsule(B_BODY, {0, 80, 20}, {0, 62, 52}, 11, 7, 12); }, 0.5f);
    // Continues the capsule above, which runs from y 80, z 20 to y 62, z 52, end to end down to y
    // 30, z 106. These two segments follow Hips only, while the first segment also follows Spine
    // with falloff 0.5.
    k.Add({"Hips"}, [&] {
        g.Capsule(B_BODY, {0, 62, 52}, {0, 40, 84}, 7, 4, 10);
        g.Capsule(B_BODY, {0, 40, 84}, {0, 30, 106}, 4, 1, 10);
    });

    ModelFiles files;
    files.textureNames = {"BossHide.png"};
    Mv1Builder& b = files.model;
    AddSkeletonFrames(b, s);
    AddTexture(b, "BossHide", files.textureNames[0]);
    std::vector<MaterialDesc> materials(B_COUNT);
    materials[B_BODY] = {"Body", {0.62f, 0.42f, 0.36f, 1}, {0.2f, 0.15f, 0.15f, 1}, {0, 0, 0, 1}, 0.4f, 10, 0};
    materials[B_HORN] = {"Horn", {0.9f, 0.85f, 0.7f, 1}, {0.5f, 0.5f, 0.45f, 1}, {0, 0, 0, 1}, 0.4f, 20};
    materials[B_EYE] = {"Eye", {1, 0.85f, 0.2f, 1}, {1, 1, 1, 1}, {0.9f, 0.6f, 0.1f, 1}, 0.5f, 30};
    materials[B_PLATE] = {"Plate", {0.25f, 0.2f, 0.22f, 1}, {0.4f, 0.4f, 0.4f, 1}, {0, 0, 0, 1}, 0.4f, 16};
    AddMaterials(b, materials);
    Encoding enc;
    enc.packedPositions = true;
    enc.normalKind = 1;
    enc.packedUvs = true;
    AddSkinnedGeometry(b, s, g, materials, "BossBody", enc);
    return files;
}

HandCapsule BossFistCapsule(const Skeleton& s) {
    const int hand = s.Find("mixamorig:RightHand");
    HandCapsule c;
    // Both points are given in rest model space and turned into the right hand's frame. tip is
    // stored as an offset from the root: a 16-unit span from x -106 to -122, with radius 5.
    c.root = ToLocal(s, hand, {-106, 126, -14});
    c.tip = ToLocal(s, hand, {-122, 126, -14}) - c.root;
    c.radius = 5;
    return c;
}

// The capsule runs from just inside the left hand, (108, 126, -14), to the middle claw's tip,
// (140, 122, -26).
HandCapsule BossClawCapsule(const Skeleton& s) {
    const int hand = s.Find("mixamorig:LeftHand");
    std::vector<Claw> claws = BossClaws();
    const Claw& middle = claws[1];
    HandCapsule c;
    c.root = ToLocal(s, hand, {108, 126, -14});
    c.tip = ToLocal(s, hand, middle.tip) - c.root;
    c.radius = 5;
    return c;
}

}  // namespace content
