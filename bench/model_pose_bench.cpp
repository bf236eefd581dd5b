// The fighters' pose work per displayed frame: for each of the two fighters,
// time and weight for two attached animations, the placement, and five frame
// queries (name lookup and world matrix), as the fighters' update, hit
// tests and drawing ask for them. One iteration is one frame of both.
//
// Models: writer-built humanoids of the content's size (a 66-frame skeleton;
// every bone keyed by quaternions, the hips also by translations, 61 keys
// per key set), and the game's own files when the content has been built
// (data/ under the working directory: run from build/).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kit_model.h"
#include "kit_model_pose.h"
#include "mv1_writer.h"

namespace {

struct Bone {
    std::string name;
    int parent;
    Vec3f offset;
};

// A mixamo-like skeleton: spine, head, two arms with five three-joint
// fingers, two legs, and a sword in the right hand.
std::vector<Bone> MakeSkeleton() {
    std::vector<Bone> bones;
    auto add = [&](const std::string& name, int parent, Vec3f offset) {
        bones.push_back({"mixamorig:" + name, parent, offset});
        return int(bones.size()) - 1;
    };
    int hips = add("Hips", -1, {0, 100, 0});
    int spine = add("Spine", hips, {0, 10, 0});
    int spine1 = add("Spine1", spine, {0, 12, 0});
    int spine2 = add("Spine2", spine1, {0, 12, 0});
    int neck = add("Neck", spine2, {0, 15, 0});
    int head = add("Head", neck, {0, 8, 0});
    add("HeadTop_End", head, {0, 18, 0});
    for (const char* side : {"Left", "Right"}) {
        float sign = side[0] == 'L' ? 1.0f : -1.0f;
        std::string s = side;
        int shoulder = add(s + "Shoulder", spine2, {sign * 6, 12, 0});
        int arm = add(s + "Arm", shoulder, {sign * 12, 0, 0});
        int fore = add(s + "ForeArm", arm, {sign * 26, 0, 0});
        int hand = add(s + "Hand", fore, {sign * 24, 0, 0});
        for (const char* finger : {"Thumb", "Index", "Middle", "Ring", "Pinky"}) {
            int joint = hand;
            for (int k = 1; k <= 4; ++k)
                joint = add(s + "Hand" + finger + std::to_string(k), joint, {sign * 3, 0, float(k)});
        }
        if (sign < 0) add("Sword_joint", hand, {sign * 4, 0, 0});
        int up = add(s + "UpLeg", hips, {sign * 9, -5, 0});
        int leg = add(s + "Leg", up, {0, -42, 0});
        int foot = add(s + "Foot", leg, {0, -40, 0});
        int toe = add(s + "ToeBase", foot, {0, -6, -10});
        add(s + "Toe_End", toe, {0, 0, -7});
    }
    return bones;
}

Mv1Builder MakeSkeletonModel(const std::vector<Bone>& bones) {
    Mv1Builder b;
    for (const Bone& bone : bones) {
        FrameSpec f;
        f.name = bone.name;
        f.parent = bone.parent;
        f.translation = bone.offset;
        b.frames.push_back(f);
    }
    return b;
}

// An animation of every bone: 61 keys over a total of 60, each bone
// swinging about an axis of its own, the hips also moving.
Mv1Builder MakeAnimation(const std::vector<Bone>& bones, float phase) {
    Mv1Builder b = MakeSkeletonModel(bones);
    AnimSetSpec set;
    set.name = "Move";
    set.totalTime = 60;
    const int keys = 61;
    for (size_t i = 0; i < bones.size(); ++i) {
        AnimSpec anim;
        anim.frame = int(i);
        KeySetSpec turn;
        turn.keyType = 0;
        turn.dataType = 0;
        for (int k = 0; k < keys; ++k) {
            float angle = 0.4f * std::sin(phase + float(k) * 0.1f + float(i));
            float axis[3] = {float(i % 3 == 0), float(i % 3 == 1), float(i % 3 == 2)};
            float s = std::sin(angle * 0.5f);
            turn.times.push_back(float(k));
            turn.values.insert(turn.values.end(), {axis[0] * s, axis[1] * s, axis[2] * s, std::cos(angle * 0.5f)});
        }
        anim.keySets.push_back(turn);
        if (i == 0) {
            KeySetSpec move;
            move.keyType = 1;
            move.dataType = 10;
            for (int k = 0; k < keys; ++k) {
                move.times.push_back(float(k));
                move.values.insert(move.values.end(), {0, 100 + std::sin(float(k) * 0.2f), float(k)});
            }
            anim.keySets.push_back(move);
        }
        set.anims.push_back(anim);
    }
    b.animSets.push_back(set);
    return b;
}

ModelHandle LoadBuilt(const Mv1Builder& builder, const std::string& name) {
    std::filesystem::create_directories("model_pose_bench");
    std::string path = "model_pose_bench/" + name + ".mv1";
    std::vector<uint8_t> file = builder.File();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
    return LoadModelFile(path.c_str());
}

struct Fighter {
    ModelHandle model = -1;
    ModelHandle animations[2] = {-1, -1};
    int attach[2] = {-1, -1};
    std::vector<std::string> queries;   // five frame names
};

void Attach(Fighter& f) {
    for (int i = 0; i < 2; ++i) f.attach[i] = AttachModelAnimation(f.model, 0, f.animations[i], TRUE);
}

void Release(Fighter& f) {
    ReleaseModel(f.model);
    for (ModelHandle a : f.animations) ReleaseModel(a);
}

// One displayed frame of both fighters: the cross-fade's time and weight
// calls, the hit tests' and state logic's frame queries, then the drawing's
// placement and the skinning matrices it uploads.
void RunFrames(benchmark::State& state, Fighter (&fighters)[2]) {
    for (Fighter& f : fighters) {
        if (f.model < 0 || f.attach[0] < 0 || f.attach[1] < 0) {
            state.SkipWithError("a model or animation did not load");
            return;
        }
    }
    float time = 0.0f;
    for (auto _ : state) {
        time += 0.3f;
        if (time > 50.0f) time = 0.0f;
        int k = 0;
        for (Fighter& f : fighters) {
            SetAnimationTime(f.model, f.attach[0], time);
            SetAnimationTime(f.model, f.attach[1], 60.0f);
            SetAnimationWeight(f.model, f.attach[0], 0.3f + 0.01f * time);
            SetAnimationWeight(f.model, f.attach[1], 0.7f - 0.01f * time);
            for (const std::string& name : f.queries) {
                Matrix4 m = GetFrameWorldMatrix(f.model, FindModelFrame(f.model, name.c_str()));
                benchmark::DoNotOptimize(m);
            }
            SetModelPosition(f.model, {time, 0, float(80 * k)});
            SetModelRotation(f.model, {0, time * 0.01f, 0});
            SetModelScale(f.model, {0.3f, 0.3f, 0.3f});
            int count = 0;
            benchmark::DoNotOptimize(GetModelSkinningMatrices(f.model, &count));
            benchmark::DoNotOptimize(GetModelFrameWorldMatrices(f.model, &count));
            ++k;
        }
    }
    state.SetLabel("both fighters, one frame");
}

void BM_FighterPosesBuilt(benchmark::State& state) {
    std::vector<Bone> bones = MakeSkeleton();
    Fighter fighters[2];
    const char* names[2] = {"player", "boss"};
    for (int i = 0; i < 2; ++i) {
        Fighter& f = fighters[i];
        f.model = LoadBuilt(MakeSkeletonModel(bones), std::string(names[i]));
        for (int a = 0; a < 2; ++a)
            f.animations[a] = LoadBuilt(MakeAnimation(bones, float(a + 2 * i)), std::string(names[i]) + "_anim" + std::to_string(a));
        Attach(f);
    }
    fighters[0].queries = {"mixamorig:Sword_joint", "mixamorig:Hips", "mixamorig:Spine2", "mixamorig:Head",
                           "mixamorig:RightHand"};
    fighters[1].queries = {"mixamorig:RightHand", "mixamorig:LeftHand", "mixamorig:LeftToeBase",
                           "mixamorig:RightToeBase", "mixamorig:Hips"};
    RunFrames(state, fighters);
    for (Fighter& f : fighters) Release(f);
}
BENCHMARK(BM_FighterPosesBuilt)->Unit(benchmark::kMicrosecond);

// The same with the game's files (skipped when data/model is missing).
void BM_FighterPosesContent(benchmark::State& state) {
    Fighter fighters[2];
    fighters[0].model = LoadModelFile("data/model/Player/Player.mv1");
    fighters[0].animations[0] = LoadModelFile("data/model/Player/Animation/Player_Idle.mv1");
    fighters[0].animations[1] = LoadModelFile("data/model/Player/Animation/Player_Attack1.mv1");
    fighters[0].queries = {"mixamorig:Sword_joint", "mixamorig:Hips", "mixamorig:Spine2", "mixamorig:Head",
                           "mixamorig:RightHand"};
    fighters[1].model = LoadModelFile("data/model/Boss/Boss.mv1");
    fighters[1].animations[0] = LoadModelFile("data/model/Boss/Animation/Boss_Walking.mv1");
    fighters[1].animations[1] = LoadModelFile("data/model/Boss/Animation/Boss_ComboAttack.mv1");
    fighters[1].queries = {"mixamorig:RightHand", "mixamorig:LeftHand", "mixamorig:LeftToeBase",
                           "mixamorig:RightToeBase", "mixamorig:Hips"};
    for (Fighter& f : fighters) Attach(f);
    RunFrames(state, fighters);
    for (Fighter& f : fighters) Release(f);
}
BENCHMARK(BM_FighterPosesContent)->Unit(benchmark::kMicrosecond);

// A state change of both fighters with the game's files: each detaches its
// animation and attaches its next one by name, as a change of state does,
// then asks the length and poses it. Every animation file has been attached
// once before the timing starts (skipped when data/model is missing).
void BM_StateChangesContent(benchmark::State& state) {
    struct Changing {
        ModelHandle model = -1;
        std::vector<ModelHandle> animations;
        int attach = -1;
        size_t next = 0;
    } fighters[2];
    const char* models[2] = {"data/model/Player/Player.mv1", "data/model/Boss/Boss.mv1"};
    const char* folders[2] = {"data/model/Player/Animation", "data/model/Boss/Animation"};
    for (int i = 0; i < 2; ++i) {
        fighters[i].model = LoadModelFile(models[i]);
        std::error_code error;
        std::vector<std::string> paths;
        for (const auto& entry : std::filesystem::directory_iterator(folders[i], error))
            paths.push_back(entry.path().string());
        std::sort(paths.begin(), paths.end());
        for (const std::string& path : paths) fighters[i].animations.push_back(LoadModelFile(path.c_str()));
        if (fighters[i].model < 0 || fighters[i].animations.empty()) {
            state.SkipWithError("the game's models did not load (run from the build folder after building the content)");
            return;
        }
    }
    auto change = [](Changing& f) {
        DetachModelAnimation(f.model, f.attach);
        f.attach = AttachModelAnimation(f.model, 0, f.animations[f.next], TRUE);
        f.next = (f.next + 1) % f.animations.size();
        SetAnimationTime(f.model, f.attach, GetAnimationLength(f.model, f.attach) * 0.5f);
        int count = 0;
        benchmark::DoNotOptimize(GetModelFrameWorldMatrices(f.model, &count));
    };
    for (Changing& f : fighters)
        for (size_t a = 0; a < f.animations.size(); ++a) change(f);
    for (auto _ : state)
        for (Changing& f : fighters) change(f);
    state.SetLabel("both fighters, one state change");
    for (Changing& f : fighters) {
        ReleaseModel(f.model);
        for (ModelHandle a : f.animations) ReleaseModel(a);
    }
}
BENCHMARK(BM_StateChangesContent)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
