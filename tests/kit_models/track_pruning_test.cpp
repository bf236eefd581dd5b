// An attach keeps only the key sets whose effect survives their run. The
// pose must not notice: every check here compares the kit's frame matrices,
// bit for bit, with an evaluation that keeps every track of each run (the
// binding as it was before any pruning, built here from the base's
// records). Then the budgets: runs shared by many animations, runs that
// bind nothing and long frame names cost an attach what its result needs,
// counted in key sets read and names matched.
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "kit_animation.h"
#include "kit_model_pose.h"
#include "kit_test.h"
#include "model_fixture.h"

namespace {

const ModelBase& BaseOf(ModelHandle model) { return *GetModelBase(GetModelBaseOfModel(model)); }

// One animated frame of a set with every track of its run.
struct FrameTracks {
    int frame;
    std::vector<KeyTrack> tracks;
};

struct AllTracks {
    bool additive = false;
    std::vector<FrameTracks> frames;
};

// Set `set` of source bound to target keeping every track: each target frame
// takes the first animation that reaches it with a run that gives a track.
AllTracks BindAllTracks(ModelHandle target, ModelHandle source, int set, bool byName) {
    const ModelBase& from = BaseOf(source);
    const ModelAnimSet& s = from.animSets[size_t(set)];
    const size_t frames = BaseOf(target).frames.size();
    AllTracks out;
    out.additive = s.additive;
    std::vector<bool> bound(frames, false);
    for (int32_t i = 0; i < s.animCount; ++i) {
        const ModelAnim& anim = from.anims[size_t(s.firstAnim + i)];
        int frame = byName ? FindModelFrame(target, from.Multibyte(from.frames[size_t(anim.frame)].name))
                           : (size_t(anim.frame) < frames ? anim.frame : -1);
        if (frame < 0 || bound[size_t(frame)]) continue;
        FrameTracks f{frame, {}};
        for (int32_t k = 0; k < anim.keySetCount; ++k) {
            const ModelKeySet& keys = from.keySets[size_t(anim.firstKeySet + k)];
            if (KeySetGivesTrack(keys)) f.tracks.push_back(MakeKeyTrack(from, keys));
        }
        if (f.tracks.empty()) continue;
        bound[size_t(frame)] = true;
        out.frames.push_back(std::move(f));
    }
    return out;
}

struct Played {
    const AllTracks* tracks;
    float time;     // inside the set's time line: the kit's clamp is not repeated here
    float weight;
};

// The world matrices that the played sets give with every track, in the
// order they were attached.
std::vector<Matrix4> PoseWithAllTracks(ModelHandle target, const std::vector<Played>& played) {
    const ModelBase& base = BaseOf(target);
    std::vector<FrameRest> rest;
    for (const ModelFrame& frame : base.frames) rest.push_back(MakeFrameRest(frame));
    std::vector<FrameBlend> blends(rest.size());
    for (const Played& p : played)
        for (const FrameTracks& f : p.tracks->frames) {
            const FrameRest& r = rest[size_t(f.frame)];
            AnimatedFrame animated =
                EvaluateFrameTracks(f.tracks.data(), int(f.tracks.size()), p.tracks->additive, p.time, r);
            AddToFrameBlend(blends[size_t(f.frame)], animated, r, p.weight);
        }
    std::vector<Matrix4> model(rest.size()), world(rest.size());
    const Matrix4 placement = GetModelPlacementMatrix(target);
    for (size_t i = 0; i < rest.size(); ++i) {
        Matrix4 local = FinishFrameBlend(blends[i], rest[i]);
        model[i] = rest[i].parent >= 0 ? MultiplyAffine(local, model[size_t(rest[i].parent)]) : local;
        world[i] = MultiplyAffine(model[i], placement);
    }
    return world;
}

::testing::AssertionResult SamePose(ModelHandle model, const std::vector<Matrix4>& expected) {
    int count = 0;
    const Matrix4* world = GetModelFrameWorldMatrices(model, &count);
    if (size_t(count) != expected.size()) return ::testing::AssertionFailure() << count << " frames";
    for (int i = 0; i < count; ++i)
        if (std::memcmp(&world[i], &expected[size_t(i)], sizeof(Matrix4)) != 0) {
            auto failure = ::testing::AssertionFailure();
            failure << "frame " << i << " differs; row 3 is " << world[i].m[3][0] << ", " << world[i].m[3][1] << ", "
                    << world[i].m[3][2] << " against " << expected[size_t(i)].m[3][0] << ", "
                    << expected[size_t(i)].m[3][1] << ", " << expected[size_t(i)].m[3][2];
            return failure;
        }
    return ::testing::AssertionSuccess();
}

// Every kind of key set against every other, straight through the
// evaluation: the survivors of each pair (and of random longer runs) give
// the frame the same values, bit for bit, as the whole run does. A part
// that TrackWrites claims but the evaluation does not write, or the other
// way round, shows here as a dropped track that mattered.
TEST(TrackPruning, SurvivorsOfAnyRunEvaluateLikeTheWholeRun) {
    // Every key type that carries values with every data type but the shape
    // weight (which never gives a track), each key set with two keys of its
    // own values.
    ModelBase base;
    for (uint8_t keyType : {ANIM_KEY_QUATERNION, ANIM_KEY_VECTOR, ANIM_KEY_MATRIX, ANIM_KEY_FLOAT, ANIM_KEY_QUATERNION_2})
        for (int dataType = 0; dataType < 18; ++dataType) {
            ModelKeySet keys;
            keys.keyType = keyType;
            keys.dataType = uint8_t(dataType);
            keys.uniformTimes = true;
            keys.keyCount = 2;
            keys.startTime = 0.0f;
            keys.timeStep = 10.0f;
            keys.valuesPerKey = KeyValueBytes(keyType) / 4;
            keys.firstValue = int32_t(base.keyData.size());
            const float seed = float(base.keySets.size());
            for (int key = 0; key < 2; ++key) {
                if (keyType == ANIM_KEY_MATRIX) {
                    // A turn about z by an angle of its own, a scale and a shift.
                    float a = 0.1f * seed + 0.3f * float(key), s = 1.0f + 0.01f * seed;
                    const float m[12] = {s * std::cos(a), s * std::sin(a), 0, -std::sin(a), std::cos(a), 0,
                                         0, 0, 2, seed, -seed, float(key)};
                    base.keyData.insert(base.keyData.end(), std::begin(m), std::end(m));
                } else {
                    for (int v = 0; v < keys.valuesPerKey; ++v)
                        base.keyData.push_back(0.05f * seed + 0.37f * float(v) + 0.2f * float(key) - 0.5f);
                }
            }
            ASSERT_TRUE(KeySetGivesTrack(keys));
            base.keySets.push_back(keys);
        }
    std::vector<KeyTrack> tracks;
    for (const ModelKeySet& keys : base.keySets) tracks.push_back(MakeKeyTrack(base, keys));

    // A rest with a pre- and post-rotation and a non-XYZ order, so that every
    // kind of rotation key lands somewhere of its own.
    ModelFrame frame;
    frame.translation = {1, 2, 3};
    frame.scale = {1.5f, 0.5f, 2};
    frame.rotation = {0.3f, -0.7f, 1.1f};
    frame.rotationOrder = 4;
    frame.flags = FRAME_HAS_PRE_ROTATION | FRAME_HAS_POST_ROTATION;
    frame.preRotation = {0.2f, 0.1f, -0.3f};
    frame.postRotation = {-0.1f, 0.4f, 0.2f};
    const FrameRest rest = MakeFrameRest(frame);

    // The run is laid out in a base of its own between two copies of every
    // kind, which are outside it and must not count. As it stands it is
    // read key set by key set; after kShortRun key sets that give no track
    // it is long enough to ask the table.
    auto check = [&](const std::vector<int32_t>& run, bool longRun) -> ::testing::AssertionResult {
        ModelBase laid;
        laid.keySets = base.keySets;
        const int32_t first = int32_t(laid.keySets.size());
        if (longRun) laid.keySets.resize(laid.keySets.size() + size_t(kShortRun));   // no keys: no track
        for (int32_t k : run) laid.keySets.push_back(base.keySets[size_t(k)]);
        const int32_t end = int32_t(laid.keySets.size()), runStart = end - int32_t(run.size());
        laid.keySets.insert(laid.keySets.end(), base.keySets.begin(), base.keySets.end());
        KeySetWriters runWriters;
        BuildKeySetWriters(laid, runWriters);
        int32_t survivors[kMaxFrameTracks];
        int count = FindSurvivingKeySets(laid, runWriters, first, end, survivors);
        std::vector<KeyTrack> all, kept;
        for (int32_t k : run) all.push_back(tracks[size_t(k)]);
        for (int i = 0; i < count; ++i) {
            if (survivors[i] < runStart || survivors[i] >= end || (i > 0 && survivors[i] <= survivors[i - 1]))
                return ::testing::AssertionFailure() << "key set " << survivors[i] << " kept from run [" << runStart
                                                     << ", " << end << ")";
            kept.push_back(all[size_t(survivors[i] - runStart)]);
        }
        for (bool additive : {false, true}) {
            AnimatedFrame whole = EvaluateFrameTracks(all.data(), int(all.size()), additive, 3.7f, rest);
            AnimatedFrame pruned = EvaluateFrameTracks(kept.data(), int(kept.size()), additive, 3.7f, rest);
            if (whole.animated != pruned.animated ||
                std::memcmp(&whole.parts, &pruned.parts, sizeof(FrameParts)) != 0) {
                auto failure = ::testing::AssertionFailure() << (additive ? "additive " : "") << "run";
                for (int32_t k : run)
                    failure << " (key type " << int(base.keySets[size_t(k)].keyType) << ", data type "
                            << int(base.keySets[size_t(k)].dataType) << ")";
                return failure << (longRun ? " asked of the table" : " read as it stands") << " keeps " << count
                               << " of its tracks and evaluates otherwise";
            }
        }
        return ::testing::AssertionSuccess();
    };

    const int32_t kinds = int32_t(base.keySets.size());
    for (bool longRun : {false, true}) {
        for (int32_t a = 0; a < kinds; ++a)
            for (int32_t b = 0; b < kinds; ++b) ASSERT_TRUE(check({a, b}, longRun));
        std::mt19937 random(28);
        for (int round = 0; round < 3000; ++round) {
            std::vector<int32_t> run(size_t(1 + random() % 8));
            for (int32_t& k : run) k = int32_t(random() % uint32_t(kinds));
            ASSERT_TRUE(check(run, longRun));
        }
    }
}

// Hand-built files: a body, and animation files whose frames are the body's
// in another order (so that by name and by number drive other frames).
//   Root (0, 0, 0)
//    Hip (0, 10, 0), rotation (0.2, 0.3, 0.4) in order 3
//     Arm (5, 0, 0), pre-rotation and post-rotation, scale (1, 2, 1)
Mv1Builder PruningBody() {
    Mv1Builder b;
    b.frames.push_back(MakeFrame("Root", -1, {0, 0, 0}));
    b.frames.push_back(MakeFrame("Hip", 0, {0, 10, 0}, {0.2f, 0.3f, 0.4f}, 3));
    FrameSpec arm = MakeFrame("Arm", 1, {5, 0, 0}, {0.1f, -0.5f, 0.25f}, 5, {1, 2, 1});
    arm.flags = 0x4 | 0x8;
    arm.preRotation = {0.3f, 0, 0.2f};
    arm.postRotation = {0, 0.6f, 0};
    b.frames.push_back(arm);
    return b;
}

const char* const kFileFrames[] = {"Arm", "Extra", "Hip", "Root"};

int FileFrame(const char* name) {
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(kFileFrames[i], name) == 0) return i;
    return -1;
}

// Two keys at times 0 and 10 (one value set each), unless values holds one key.
KeySetSpec Track(uint8_t keyType, uint8_t dataType, std::vector<float> values) {
    KeySetSpec k;
    k.keyType = keyType;
    k.dataType = dataType;
    k.values = std::move(values);
    if (k.values.size() == size_t(KeyValueBytes(keyType) / 4)) k.flags = Mv1KeyFlags::OneKey;
    else k.times = {0, 10};
    return k;
}

KeySetSpec Translation(float x0, float x1) { return Track(1, 10, {x0, 1, 2, x1, -1, 3}); }
KeySetSpec Axis(uint8_t dataType, float a, float b) { return Track(5, dataType, {a, b}); }
KeySetSpec Turn(uint8_t keyType, float angle) {
    float s0 = std::sin(angle * 0.5f), c0 = std::cos(angle * 0.5f);
    return Track(keyType, 0, {s0, 0, 0, c0, 0, s0, 0, c0});
}
KeySetSpec Euler(float a) { return Track(1, 0, {a, -a, 0.5f * a, 2 * a, a, -a}); }
KeySetSpec Scale(float s) { return Track(1, 5, {s, 1, 2, 1, s, 3}); }
KeySetSpec Matrix(float shift) {
    return Track(2, 0, {0, 1, 0, -2, 0, 0, 0, 0, 1, shift, 4, 5,   // a quarter about z, y doubled
                        1, 0, 0, 0, 3, 0, 0, 0, 1, 0, shift, 1});
}
KeySetSpec MovesNothing() { return Track(1, 6, {1, 2, 3, 4, 5, 6}); }   // a vector key of a single-axis type
KeySetSpec NoValues() {
    KeySetSpec k;
    k.keyType = 3;
    k.times = {0, 10};
    return k;
}
KeySetSpec ShapeWeight() { return Track(5, 18, {0, 1}); }

AnimSpec On(const char* frame, std::vector<KeySetSpec> keySets) {
    AnimSpec a;
    a.frame = FileFrame(frame);
    a.keySets = std::move(keySets);
    return a;
}

Mv1Builder PruningFile(std::vector<AnimSpec> anims, bool additive) {
    Mv1Builder b;
    for (const char* name : kFileFrames) b.frames.push_back(MakeFrame(name, -1, {0, 0, 0}));
    AnimSetSpec set;
    set.name = "Case";
    set.totalTime = 10;
    set.flags = additive ? 1 : 0;
    set.anims = std::move(anims);
    b.animSets.push_back(set);
    return b;
}

// The tracks that an attach of set 0 of source to target by name keeps.
int KeptTracks(ModelHandle target, ModelHandle source) {
    const ModelBase& to = BaseOf(target);
    FrameNameIndex names;
    for (size_t i = 0; i < to.frames.size(); ++i) names.emplace(to.Multibyte(to.frames[i].name), int(i));
    KeySetWriters writers;
    BuildKeySetWriters(BaseOf(source), writers);
    AnimationBinding binding;
    if (BindAnimationSet(BaseOf(source), writers, 0, to, names, true, binding) != 0) return -1;
    return int(binding.tracks.size());
}

struct PruningCase {
    const char* name;
    bool additive;
    std::vector<AnimSpec> anims;
    int kept;       // tracks an attach by name keeps
};

TEST(TrackPruning, HandBuiltRunsPoseLikeEveryTrack) {
    const PruningCase cases[] = {
        {"translation x after a vector translation", false, {On("Hip", {Translation(1, 4), Axis(11, 7, 9)})}, 2},
        {"a vector translation after translation x", false, {On("Hip", {Axis(11, 7, 9), Translation(1, 4)})}, 1},
        {"Euler angles after a quaternion", false, {On("Arm", {Turn(0, 0.8f), Euler(0.4f)})}, 1},
        {"a quaternion after an Euler angle", false, {On("Arm", {Axis(2, 0.3f, 0.9f), Turn(7, 0.8f)})}, 1},
        {"Euler angles, then one of them", false, {On("Arm", {Euler(0.4f), Axis(2, 0.3f, 0.9f)})}, 2},
        {"a matrix, then a scale", false, {On("Arm", {Matrix(1), Scale(3)})}, 2},
        {"a scale, then a matrix", false, {On("Arm", {Axis(7, 2, 3), Matrix(1)})}, 1},
        {"a matrix written over part by part", false,
         {On("Arm", {Matrix(1), Translation(0, 2), Scale(2), Turn(0, 0.5f)})}, 3},
        {"additive parts and turns", true,
         {On("Arm", {Translation(1, 2), Axis(12, 3, 4), Turn(7, 0.6f), Euler(0.2f), Axis(8, 0.5f, 1)}),
          On("Hip", {Euler(0.3f), Axis(1, 0.1f, 0.2f), Scale(0.5f)})},
         7},
        {"an additive matrix after a turn", true, {On("Arm", {Turn(0, 0.4f), Matrix(2)})}, 1},
        {"a track that moves nothing still takes its frame", false,
         {On("Hip", {MovesNothing()}), On("Hip", {Translation(1, 4)}), On("Arm", {MovesNothing(), Scale(2)})}, 1},
        {"a run without a track leaves its frame to the next", false,
         {On("Hip", {NoValues(), ShapeWeight()}), On("Hip", {NoValues(), Translation(1, 4), NoValues()})}, 1},
        {"two animations on one frame", false, {On("Root", {Translation(1, 4)}), On("Root", {Turn(0, 1)})}, 1},
        {"a later animation of a bound frame is left out", false,
         {On("Arm", {Turn(7, 0.3f), Translation(0, 1)}), On("Hip", {Turn(0, 0.2f)}), On("Arm", {Scale(2)})}, 3},
    };
    LoadedModel body(PruningBody().File(), "_body");
    ASSERT_GE(body.handle(), 0);
    for (const PruningCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedModel file(PruningFile(c.anims, c.additive).File(), "_case");
        ASSERT_GE(file.handle(), 0);
        for (bool byName : {true, false}) {
            SCOPED_TRACE(byName ? "by name" : "by number");
            int attach = AttachModelAnimation(body, 0, file, byName);
            ASSERT_GE(attach, 0);
            if (byName) {
                EXPECT_EQ(KeptTracks(body, file), c.kept);
            }
            AllTracks all = BindAllTracks(body, file, 0, byName);
            for (float time : {0.0f, 2.5f, 5.0f, 7.25f, 10.0f}) {
                SetAnimationTime(body, attach, time);
                EXPECT_TRUE(SamePose(body, PoseWithAllTracks(body, {{&all, time, 1.0f}}))) << "time " << time;
            }
            DetachModelAnimation(body, attach);
        }
    }
}

// The game's own models: every animation of both fighters, alone at many
// times and cross-faded with the next one, as the fighters attach them.
TEST(TrackPruning, TheGamesAnimationsPoseLikeEveryTrack) {
    struct Fighter {
        const char* model;
        const char* folder;
        std::vector<const char*> animations;
    } fighters[] = {
        {"data/model/Player/Player.mv1", "data/model/Player/Animation/Player_",
         {"Attack1", "Attack2", "Attack3", "Attack_Trun", "BlowOff", "Death", "GettingUp", "Idle", "React", "Repell",
          "Roll", "Run", "Walk"}},
        {"data/model/Boss/Boss.mv1", "data/model/Boss/Animation/Boss_",
         {"BlowOff", "ComboAttack", "Death", "Down", "Down_GettingUp", "Entry_jump", "GettingUp", "Guard",
          "HeavyAttack", "HeavyAttack_Idle", "Idle", "Jump", "LightAttack", "LightAttack_Idle", "React", "Roaring",
          "Run", "TurnAttack", "Walking"}},
    };
    if (!std::filesystem::exists(fighters[0].model) || !std::filesystem::exists(fighters[1].model))
        GTEST_SKIP() << "the game's models are not in data/model under the working folder: build the content "
                        "(the content tool writes build/data/model) to run this check";
    for (const Fighter& fighter : fighters) {
        ModelHandle model = LoadModelFile(fighter.model);
        ASSERT_GE(model, 0) << fighter.model;
        SetModelPosition(model, {3, 0, -24});
        SetModelRotation(model, {0, 3.1415927f, 0});
        SetModelScale(model, {0.1f, 0.1f, 0.1f});
        std::vector<ModelHandle> animations;
        for (const char* name : fighter.animations) {
            animations.push_back(LoadModelFile((std::string(fighter.folder) + name + ".mv1").c_str()));
            ASSERT_GE(animations.back(), 0) << name;
        }
        for (size_t i = 0; i < animations.size(); ++i) {
            SCOPED_TRACE(fighter.animations[i]);
            int attach = AttachModelAnimation(model, 0, animations[i], TRUE);
            ASSERT_GE(attach, 0);
            const float total = GetAnimationLength(model, attach);
            AllTracks all = BindAllTracks(model, animations[i], 0, true);
            EXPECT_FALSE(all.frames.empty());
            for (int step = 0; step <= 60; ++step) {
                float time = total * float(step) / 60.0f;
                SetAnimationTime(model, attach, time);
                ASSERT_TRUE(SamePose(model, PoseWithAllTracks(model, {{&all, time, 1.0f}}))) << "time " << time;
            }
            // Cross-faded with the next animation, held at its end.
            ModelHandle next = animations[(i + 1) % animations.size()];
            int held = AttachModelAnimation(model, 0, next, TRUE);
            ASSERT_GT(held, attach);
            const float heldTime = GetAnimationLength(model, held);
            AllTracks nextAll = BindAllTracks(model, next, 0, true);
            SetAnimationTime(model, held, heldTime);
            for (float d : {0.995f, 0.5f, 0.125f}) {
                float time = total * d;
                SetAnimationTime(model, attach, time);
                SetAnimationWeight(model, attach, 1 - d);
                SetAnimationWeight(model, held, d);
                ASSERT_TRUE(SamePose(model, PoseWithAllTracks(model, {{&all, time, 1 - d}, {&nextAll, heldTime, d}})))
                    << "weight " << d;
            }
            DetachModelAnimation(model, held);
            DetachModelAnimation(model, attach);
        }
        for (ModelHandle a : animations) ReleaseModel(a);
        ReleaseModel(model);
    }
}

// Animations that all run over one long run of key sets: the first of them
// (anim 0) holds the run, the others are pointed at it.
std::vector<uint8_t> SharedRunFile(int frames, int anims, const std::vector<KeySetSpec>& run,
                                   const std::string& frameName = "") {
    Mv1Builder b;
    for (int f = 0; f < frames; ++f) {
        std::string name = frameName.empty() ? "F" + std::to_string(f) : frameName;
        b.frames.push_back(MakeFrame(name.c_str(), -1, {0, 0, 0}));
    }
    AnimSetSpec set;
    set.name = "Shared";
    set.totalTime = 10;
    for (int a = 0; a < anims; ++a) {
        AnimSpec anim;
        anim.frame = a % frames;
        if (a == 0) anim.keySets = run;
        set.anims.push_back(anim);
    }
    b.animSets.push_back(set);
    Mv1Layout layout = b.Build();
    for (uint32_t anim : layout.anims) {
        layout.Put32(anim + 20, uint32_t(run.size()));
        layout.Put32(anim + 24, layout.keySets[0]);
    }
    return layout.File();
}

struct BudgetCase {
    const char* name;
    std::vector<uint8_t> file;
    long long keySetsPerAttach;   // after the model's first use as a source
    long long namesPerAttach;
};

// What an attach reads, counted: the model's key sets once, at its first use
// as an animation source; then per attach only the key sets it keeps and
// each frame name once, however many animations share a run or a frame.
TEST(TrackPruning, AnAttachReadsWhatItsResultNeeds) {
    const int kRun = 300, kAnims = 40;
    std::vector<KeySetSpec> translations(size_t(kRun), Translation(1, 2));
    std::vector<KeySetSpec> nothing(size_t(kRun), NoValues());
    std::vector<KeySetSpec> mixed;
    for (int k = 0; k < kRun / 3; ++k)
        mixed.insert(mixed.end(), {NoValues(), Turn(0, 0.01f * float(k)), Axis(12, 0, float(k))});
    const BudgetCase cases[] = {
        // One kept track per frame, not one per key set of the run.
        {"a shared run on many frames", SharedRunFile(kAnims, kAnims, translations), kAnims, kAnims},
        {"a shared run of two kinds", SharedRunFile(kAnims, kAnims, mixed), 2 * kAnims, kAnims},
        // Nothing binds: no key set is read again, the frame's name once.
        {"runs that bind nothing", SharedRunFile(1, kAnims, nothing), 0, 1},
        {"a long name named by every animation", SharedRunFile(1, kAnims, {NoValues()}, std::string(1 << 16, 'n')), 0,
         1},
    };
    for (const BudgetCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedModel model(c.file);
        ASSERT_GE(model.handle(), 0);
        const long long keySets = (long long)(BaseOf(model).keySets.size());
        KitAnimationWork start = KitTest_AnimationWork();
        int first = AttachModelAnimation(model, 0, -1, TRUE);
        ASSERT_GE(first, 0);
        KitAnimationWork once = KitTest_AnimationWork();
        EXPECT_LE(once.keySetsRead - start.keySetsRead, 2 * keySets + c.keySetsPerAttach);
        for (int i = 0; i < 3; ++i) {
            KitAnimationWork before = KitTest_AnimationWork();
            int attach = AttachModelAnimation(model, 0, -1, TRUE);
            ASSERT_GE(attach, 0);
            KitAnimationWork after = KitTest_AnimationWork();
            EXPECT_EQ(after.keySetsRead - before.keySetsRead, c.keySetsPerAttach);
            EXPECT_EQ(after.frameNamesMatched - before.frameNamesMatched, c.namesPerAttach);
            DetachModelAnimation(model, attach);
        }
        // And the pose is the one every track gives.
        SetAnimationTime(model, first, 4.0f);
        AllTracks all = BindAllTracks(model, model, 0, true);
        EXPECT_TRUE(SamePose(model, PoseWithAllTracks(model, {{&all, 4.0f, 1.0f}})));
    }
}

}  // namespace
