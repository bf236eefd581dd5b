// hit_tests.h - capsule tests between an attacking limb or weapon and the
// victim's body. With the debug view on, each test also draws its capsules.
//
// Capsules are built afresh on every call from the attacker's bone (frame)
// matrices, which the kit gives in row-vector form: rows 0-2 are the frame's
// X, Y and Z axes in world space, scale included, row 3 its origin. A capsule
// touches another only when the closest distance between their segments is
// strictly less than the sum of the radii; capsules exactly that far apart
// miss.
#pragma once

#include <array>

#include "common/game_types.h"
#include "kit_types.h"

class Boss;
class CharacterBase;
class Player;

// A segment with a radius. For an attack the start is at the bone; for a
// body it is the lower end.
struct Capsule {
    Vec3 start;
    Vec3 end;
    float radius = 0.0f;
};

// The bones the capsules hang on.
inline constexpr const char* SwordFrameName = "mixamorig:Sword_joint";
inline constexpr const char* RightHandFrameName = "mixamorig:RightHand";
inline constexpr const char* LeftHandFrameName = "mixamorig:LeftHand";

// The world matrix of the named frame after the model's last animation
// update; the identity matrix when the model lacks the frame or is -1.
Matrix4 FrameMatrix(ModelHandle model, const char* frameName);
// A frame-local point (row 3 included) and a frame-local direction (without it).
Vec3 FramePoint(const Matrix4& frame, const Vec3& local);
Vec3 FrameOffset(const Matrix4& frame, const Vec3& local);

// The body a strike must reach: from (x, y + r/2, z + 10) to (x, y + 1.5 r, z)
// with r the fighter's collision radius. The lower end leans 10 along world Z
// whichever way the fighter faces.
Capsule BodyCapsule(CharacterBase& fighter);
// The body as the debug view draws it: the same, without the lean.
Capsule DrawnBodyCapsule(CharacterBase& fighter);
// The sword: from the sword joint to its local point (-12, 6, -100).
Capsule SwordCapsule(const Matrix4& swordFrame, float radius);
// A fist or claw: the root is a point of the hand frame, the tip an offset
// from the root along the hand's axes.
Capsule HandCapsule(const Matrix4& handFrame, const CapsuleEnds& ends, float radius);
// The combo's left and right capsules: from each hand's origin along the one
// offset (-40, 50, 0) in the left hand's axes; the claw size is the left
// radius, the fist size the right.
std::array<Capsule, 2> ComboCapsules(const Matrix4& leftHand, const Matrix4& rightHand, float clawSize,
                                     float fistSize);
// The attack capsule reaches the body capsule.
bool CapsulesTouch(const Capsule& attack, const Capsule& body);
// A wire-frame capsule in one colour, as the debug view shows it.
void DrawWireCapsule(const Capsule& capsule, PackedColor colour);

// The player's sword against the boss's body. No gate of its own.
bool SwordHitsBoss();
// The boss's right fist against the player's body, during a light attack.
bool FistHitsPlayer();
// The boss's left claw against the player's body, during a heavy attack or a down.
bool ClawHitsPlayer();
// Both of the boss's hands against the player's body, during the combo.
bool ComboHitsPlayer(Boss& attacker, Player& victim, bool debugView);
