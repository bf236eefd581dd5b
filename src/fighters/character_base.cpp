// character_base.cpp - the fighter base and its animation cross-fade.
//
// Both slots are attached to the fighter's model at once; their weights come
// from the blend, which falls by 0.05 per update from 1 after a state change.
// In single precision it reaches exactly 0 on the 20th update, when the
// outgoing animation is detached.
#include "fighters/character_base.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kit.h"

namespace {

// A strike's points stop far past any bar, well inside an int.
const float PointsLimit = 1.0e9f;

const float blendStep = 0.05f;   // 20 updates from a full fade to none

// The smooth blend curve: 1 at b = 1, 0.5 at b = 0.5, 0 at b = 0, flat at both ends.
float EaseInOut(float b) { return b < 0.5f ? 2.0f * b * b : (4.0f - 2.0f * b) * b - 1.0f; }

// Attaches the slot's animation; an index outside the loaded list attaches
// nothing, as a file that failed to load would.
int AttachSlot(const AnimationSet& set, const AnimationSlot& slot) {
    if (slot.animation < 0 || size_t(slot.animation) >= set.animationModels.size()) return -1;
    return AttachModelAnimation(set.model, set.animationNumber, set.animationModels[size_t(slot.animation)], TRUE);
}

Vec3 FrameOrigin(ModelHandle model, const std::string& frameName) {
    int frame = FindModelFrame(model, frameName.c_str());
    if (frame < 0) return Vec3(0.0f, 0.0f, 0.0f);
    Matrix4 world = GetFrameWorldMatrix(model, frame);
    return Vec3(world.m[3][0], world.m[3][1], world.m[3][2]);
}

}  // namespace

void AnimationSet::LoadAnimation(const std::string& path) { animationModels.push_back(LoadModelFile(path.c_str())); }

void AnimationSet::Update(float speed, bool loop) {
    // A total of 0 or -1 (nothing attached) would never wrap past the time.
    if (loop && current.total > 0.0f && current.time >= current.total) current.time -= current.total;
    current.time += speed;
    SetAnimationTime(model, current.attach, current.time);
    SetAnimationTime(model, previous.attach, previous.time);

    blend = std::max(0.0f, blend - blendStep);
    float fade = EaseInOut(blend);
    SetAnimationWeight(model, current.attach, 1.0f - fade);
    SetAnimationWeight(model, previous.attach, fade);

    if (blend == 0.0f) {
        DetachModelAnimation(model, previous.attach);
        previous.attach = -1;
        previous.animation = -1;
    }
}

Vec3 AnimationSet::GetFramePosition(const std::string& frameName) { return FrameOrigin(model, frameName); }

Vec3 AnimationSet::GetFramesMidpoint(const std::string& frameA, const std::string& frameB) {
    Vec3 a = FrameOrigin(model, frameA);
    Vec3 b = FrameOrigin(model, frameB);
    return Vec3((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.z + b.z) / 2.0f);
}

void AnimationSet::EmptySlots() {
    for (AnimationSlot* slot : {&current, &previous}) {
        DetachModelAnimation(model, slot->attach);
        *slot = AnimationSlot();
    }
}

bool CharacterBase::IsAttacking() { return attacking; }

float CharacterBase::GetCollisionRadius() { return bodyRadius; }

void CharacterBase::Load(std::string path) {
    model.model = LoadModelFile(path.c_str());
    model.LoadShaders();
    state = -1;
    position = Vec3(0.0f, 0.0f, 0.0f);
    rotation = Vec3(0.0f, 0.0f, 0.0f);
    scale = Vec3(1.0f, 1.0f, 1.0f);
    hp = 0.0f;
    healthBar = 0;
    attackPower = 0.0f;
    animationSpeed = 0.0f;
    hitRegistered = false;
}

void CharacterBase::Draw() {
    SetModelPosition(model.model, position);
    SetModelRotation(model.model, rotation);
    SetModelScale(model.model, scale);
    model.Draw();
}

void CharacterBase::DrawUI() {}

void CharacterBase::DeleteModels() {
    ReleaseModel(model.model);
    for (ModelHandle animation : animations.animationModels) ReleaseModel(animation);
}

void CharacterBase::ChangeState(int newState) {
    AnimationSet& set = animations;
    state = newState;
    DetachModelAnimation(set.model, set.current.attach);
    set.current.attach = -1;
    DetachModelAnimation(set.model, set.previous.attach);

    // The outgoing animation keeps its index and length, to be attached afresh
    // and held on its last frame while it fades.
    set.previous.attach = -1;
    set.previous.animation = set.current.animation;
    set.previous.total = set.current.total;
    set.current.animation = newState;

    set.current.attach = AttachSlot(set, set.current);
    set.previous.attach = AttachSlot(set, set.previous);
    set.current.total = GetAnimationLength(set.model, set.current.attach);
    set.previous.time = set.previous.total;
    set.current.time = 0.0f;

    // Right after a load or reset nothing was current, so there is nothing to fade from.
    if (set.previous.animation != -1) set.blend = 1.0f;
}

int WholePoints(float power) {
    if (std::isnan(power)) return 0;
    return static_cast<int>(std::clamp(power, -PointsLimit, PointsLimit));
}

int AddPoints(int value, int points) {
    const int64_t sum = int64_t(value) + points;
    return static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}
