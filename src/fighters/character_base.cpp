// character_base.cpp - the fighter base and its animation cross-fade.
// No behaviour yet for loading, updating, drawing or the state change; the
// field accessors, the model release and the slot emptying are in place.
#include "fighters/character_base.h"

#include "kit.h"

void AnimationSet::LoadAnimation(const std::string&) {}

void AnimationSet::Update(float, bool) {}

Vec3 AnimationSet::GetFramePosition(const std::string&) { return Vec3(0.0f, 0.0f, 0.0f); }

Vec3 AnimationSet::GetFramesMidpoint(const std::string&, const std::string&) { return Vec3(0.0f, 0.0f, 0.0f); }

void AnimationSet::EmptySlots() {
    for (AnimationSlot* slot : {&current, &previous}) {
        DetachModelAnimation(model, slot->attach);
        *slot = AnimationSlot();
    }
}

bool CharacterBase::IsAttacking() { return attacking; }

float CharacterBase::GetCollisionRadius() { return bodyRadius; }

void CharacterBase::Load(std::string) {}

void CharacterBase::Draw() {}

void CharacterBase::DrawUI() {}

void CharacterBase::DeleteModels() {
    ReleaseModel(model.model);
    for (ModelHandle animation : animations.animationModels) ReleaseModel(animation);
}

void CharacterBase::ChangeState(int) {}
