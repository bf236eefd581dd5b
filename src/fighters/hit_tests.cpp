// hit_tests.cpp - the attack capsules and their tests, and their wire frames
// in the debug view.
#include "fighters/hit_tests.h"

#include "common/scene_globals.h"   // debugMode: the battle's F1 view
#include "fighters/boss.h"
#include "fighters/player.h"
#include "kit.h"

namespace {

// The sword's far end in the sword joint's frame: along -Z, a little up and left.
const Vec3 SwordTip(-12.0f, 6.0f, -100.0f);
// The combo's reach from each hand, in the left hand's axes.
const Vec3 ComboReach(-40.0f, 50.0f, 0.0f);
// How far the body capsule's lower end leans along world Z.
const float BodyLean = 10.0f;
const int WireDivisions = 30;

Vec3 Row(const Matrix4& m, int row) { return Vec3(m.m[row][0], m.m[row][1], m.m[row][2]); }

PackedColor AttackColour() { return PackColor(255, 255, 255); }
PackedColor BodyColour() { return PackColor(255, 0, 0); }

// The debug view: attack capsules white, the victim's body red, drawn as
// the body is without its lean.
void DrawAttack(const Capsule& attack, CharacterBase& victim) {
    DrawWireCapsule(attack, AttackColour());
    DrawWireCapsule(DrawnBodyCapsule(victim), BodyColour());
}

}  // namespace

Matrix4 FrameMatrix(ModelHandle model, const char* frameName) {
    int frame = FindModelFrame(model, frameName);
    // The kit answers -2 for a name the model lacks; no index below 0 reaches it.
    if (frame < 0) return IdentityMatrix();
    return GetFrameWorldMatrix(model, frame);
}

Vec3 FramePoint(const Matrix4& frame, const Vec3& local) { return FrameOffset(frame, local) + Row(frame, 3); }

Vec3 FrameOffset(const Matrix4& frame, const Vec3& local) {
    return Row(frame, 0) * local.x + Row(frame, 1) * local.y + Row(frame, 2) * local.z;
}

Capsule BodyCapsule(CharacterBase& fighter) {
    Capsule body = DrawnBodyCapsule(fighter);
    body.start.z += BodyLean;
    return body;
}

Capsule DrawnBodyCapsule(CharacterBase& fighter) {
    const float r = fighter.GetCollisionRadius();
    const Vec3 p = fighter.position;
    return Capsule{Vec3(p.x, p.y + 0.5f * r, p.z), Vec3(p.x, p.y + 1.5f * r, p.z), r};
}

Capsule SwordCapsule(const Matrix4& swordFrame, float radius) {
    return Capsule{Row(swordFrame, 3), FramePoint(swordFrame, SwordTip), radius};
}

Capsule HandCapsule(const Matrix4& handFrame, const CapsuleEnds& ends, float radius) {
    const Vec3 root = FramePoint(handFrame, ends.root);
    return Capsule{root, root + FrameOffset(handFrame, ends.tip), radius};
}

std::array<Capsule, 2> ComboCapsules(const Matrix4& leftHand, const Matrix4& rightHand, float clawSize,
                                     float fistSize) {
    const Vec3 reach = FrameOffset(leftHand, ComboReach);
    const Vec3 left = Row(leftHand, 3);
    const Vec3 right = Row(rightHand, 3);
    return {Capsule{left, left + reach, clawSize}, Capsule{right, right + reach, fistSize}};
}

bool CapsulesTouch(const Capsule& attack, const Capsule& body) {
    return CapsulesOverlap(attack.start, attack.end, attack.radius, body.start, body.end, body.radius) != 0;
}

void DrawWireCapsule(const Capsule& capsule, PackedColor colour) {
    DrawCapsule(capsule.start, capsule.end, capsule.radius, WireDivisions, colour, colour, FALSE);
}

bool SwordHitsBoss() {
    const Capsule sword = SwordCapsule(FrameMatrix(player.model.model, SwordFrameName), player.swordRadius);
    if (debugMode) DrawAttack(sword, boss);
    return CapsulesTouch(sword, BodyCapsule(boss));
}

bool FistHitsPlayer() {
    const Capsule fist =
        HandCapsule(FrameMatrix(boss.model.model, RightHandFrameName), boss.collision.fist, boss.collision.fistSize);
    // Drawn whether or not a light attack runs, so the fist can be tuned by eye.
    if (debugMode) DrawAttack(fist, player);
    if (!boss.lightAttack) return false;
    return CapsulesTouch(fist, BodyCapsule(player));
}

bool ClawHitsPlayer() {
    const Capsule claw =
        HandCapsule(FrameMatrix(boss.model.model, LeftHandFrameName), boss.collision.claw, boss.collision.clawSize);
    if (debugMode) DrawAttack(claw, player);
    // The down flag lasts through the turn attack that follows getting up.
    if (!boss.heavyAttack && !boss.down) return false;
    return CapsulesTouch(claw, BodyCapsule(player));
}

bool ComboHitsPlayer(Boss& attacker, Player& victim, bool debugView) {
    if (!attacker.comboAttack) return false;
    const std::array<Capsule, 2> combo =
        ComboCapsules(FrameMatrix(attacker.model.model, LeftHandFrameName),
                      FrameMatrix(attacker.model.model, RightHandFrameName), attacker.collision.clawSize,
                      attacker.collision.fistSize);
    if (debugView) {
        DrawWireCapsule(combo[0], AttackColour());
        DrawWireCapsule(combo[1], AttackColour());
        DrawWireCapsule(DrawnBodyCapsule(victim), BodyColour());
    }
    const Capsule body = BodyCapsule(victim);
    return CapsulesTouch(combo[0], body) || CapsulesTouch(combo[1], body);
}
