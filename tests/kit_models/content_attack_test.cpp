// The game's content under the kit's evaluation: the fighters' attacks reach
// the other fighter inside their attack windows, and the boss's idle pose
// stands on the ground. Run from the build folder, where the content tool
// writes data/model; skipped with a message when the models are not there.
//
// Both fighters stand 24 apart facing each other (the distance the scene
// keeps them at), placed and scaled as the game loads them. Each attack is
// played as the game plays it: cross-faded over 20 updates from the
// animation before it (held at its last frame), its time advanced by the
// attack's speeds, and the capsules built from the hand or sword frame at
// each update's time.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "data/boss_tables.h"
#include "model_fixture.h"

namespace {

const char* const kPlayerModel = "data/model/Player/Player.mv1";
const char* const kBossModel = "data/model/Boss/Boss.mv1";

bool Exists(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

std::string PlayerAnimation(const char* name) { return std::string("data/model/Player/Animation/Player_") + name + ".mv1"; }
std::string BossAnimation(const char* name) { return std::string("data/model/Boss/Animation/Boss_") + name + ".mv1"; }

struct Capsule {
    KitVector a, b;
    float radius;
};

// A fighter's body capsule: its lower end 10 further along world z.
Capsule Body(KitVector p, float r) { return {{p.x, p.y + 0.5f * r, p.z + 10}, {p.x, p.y + 1.5f * r, p.z}, r}; }

KitVector Local(const Matrix4& m, KitVector p) { return VectorTransform(p, m); }
KitVector Offset(const Matrix4& m, KitVector d) {
    return VectorAdd(VectorAdd(VectorScale(Row(m, 0), d.x), VectorScale(Row(m, 1), d.y)), VectorScale(Row(m, 2), d.z));
}
KitVector FromVec3(const Vec3& v) { return {v.x, v.y, v.z}; }

Matrix4 FrameMatrix(ModelHandle model, const char* name) { return GetFrameWorldMatrix(model, FindModelFrame(model, name)); }

// A hand capsule: the root a point of the hand, the tip an offset from it.
Capsule Hand(ModelHandle boss, const char* frame, const CapsuleEnds& ends, float radius) {
    Matrix4 m = FrameMatrix(boss, frame);
    KitVector root = Local(m, FromVec3(ends.root));
    return {root, VectorAdd(root, Offset(m, FromVec3(ends.tip))), radius};
}

bool Overlap(const Capsule& attack, const Capsule& body) {
    return CapsulesOverlap(attack.a, attack.b, attack.radius, body.a, body.b, body.radius) != 0;
}

struct Stage {
    ModelHandle player = -1, boss = -1;
    BossStatus status;
    BossColl coll;
    std::vector<ModelHandle> loaded;

    ~Stage() {
        for (ModelHandle m : loaded) ReleaseModel(m);
    }
    ModelHandle Load(const std::string& path) {
        ModelHandle m = LoadModelFile(path.c_str());
        if (m >= 0) loaded.push_back(m);
        return m;
    }
};

const KitVector kBossAt{0, 0, 0};
const KitVector kPlayerAt{0, 0, -24};

void PlaceFighters(Stage& s) {
    SetModelPosition(s.boss, kBossAt);
    SetModelRotation(s.boss, {0, 0, 0});   // looking along -Z at the player
    SetModelScale(s.boss, {0.3f, 0.3f, 0.3f});
    SetModelPosition(s.player, kPlayerAt);
    SetModelRotation(s.player, {0, 3.1415927f, 0});   // looking along +Z at the boss
    SetModelScale(s.player, {0.1f, 0.1f, 0.1f});
}

struct Attack {
    const char* name;
    bool boss;                        // the boss attacks the player, else the player the boss
    const char* before;               // the animation it cross-fades from
    const char* animation;
    float windowStart, windowEnd;
    std::function<float(float)> speed;   // the speed written for the time reached
    std::function<bool(const Stage&)> hits;
};

// Plays the attack as the fighters do and returns the first time inside
// the window at which its test reports contact, or -1.
float FirstHit(Stage& s, const Attack& attack) {
    ModelHandle model = attack.boss ? s.boss : s.player;
    auto path = attack.boss ? BossAnimation : PlayerAnimation;
    ModelHandle before = s.Load(path(attack.before));
    ModelHandle current = s.Load(path(attack.animation));
    EXPECT_GE(before, 0) << attack.before;
    EXPECT_GE(current, 0) << attack.animation;
    int previousAttach = AttachModelAnimation(model, 0, before, TRUE);
    int currentAttach = AttachModelAnimation(model, 0, current, TRUE);
    float total = GetAnimationLength(model, currentAttach);
    SetAnimationTime(model, previousAttach, GetAnimationLength(model, previousAttach));
    float time = 0.0f, blend = 1.0f, speed = attack.speed(0.0f), hit = -1.0f;
    for (int update = 0; time < total && hit < 0.0f; ++update) {
        time += speed;
        SetAnimationTime(model, currentAttach, time);
        blend = std::max(0.0f, blend - 0.05f);
        float d = blend < 0.5f ? 2 * blend * blend : (4 - 2 * blend) * blend - 1;
        SetAnimationWeight(model, currentAttach, 1 - d);
        SetAnimationWeight(model, previousAttach, d);
        if (blend == 0.0f && previousAttach >= 0) {
            DetachModelAnimation(model, previousAttach);
            previousAttach = -1;
        }
        if (attack.windowStart < time && time < attack.windowEnd && attack.hits(s)) hit = time;
        speed = attack.speed(time);
    }
    DetachModelAnimation(model, currentAttach);
    DetachModelAnimation(model, previousAttach);
    return hit;
}

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Exists(kPlayerModel) || !Exists(kBossModel))
            GTEST_SKIP() << "the game's models are not in data/model under " << "the working folder: build the content "
                            "(the content tool writes build/data/model) to run these checks";
        stage.player = stage.Load(kPlayerModel);
        stage.boss = stage.Load(kBossModel);
        ASSERT_GE(stage.player, 0);
        ASSERT_GE(stage.boss, 0);
        ReadBossStatus(BossStatusPath, stage.status);
        ReadBossColl(BossCollPath, stage.coll);
        ASSERT_GT(stage.status.CollSize, 0.0f) << "data/csv/BossStatus.csv is missing";
        ASSERT_GT(stage.coll.fistSize, 0.0f) << "data/csv/BossColl.csv is missing";
        PlaceFighters(stage);
    }
    Stage stage;
};

bool FistHits(const Stage& s) {
    return Overlap(Hand(s.boss, "mixamorig:RightHand", s.coll.fist, s.coll.fistSize), Body(kPlayerAt, 7.0f));
}
bool ClawHits(const Stage& s) {
    return Overlap(Hand(s.boss, "mixamorig:LeftHand", s.coll.claw, s.coll.clawSize), Body(kPlayerAt, 7.0f));
}
bool ComboHits(const Stage& s) {
    Matrix4 left = FrameMatrix(s.boss, "mixamorig:LeftHand");
    Matrix4 right = FrameMatrix(s.boss, "mixamorig:RightHand");
    KitVector d = Offset(left, {-40, 50, 0});
    Capsule body = Body(kPlayerAt, 7.0f);
    return Overlap({Row(left, 3), VectorAdd(Row(left, 3), d), s.coll.clawSize}, body) ||
           Overlap({Row(right, 3), VectorAdd(Row(right, 3), d), s.coll.fistSize}, body);
}
bool SwordHits(const Stage& s) {
    Matrix4 m = FrameMatrix(s.player, "mixamorig:Sword_joint");
    return Overlap({Row(m, 3), Local(m, {-12, 6, -100}), 3.0f}, Body(kBossAt, s.status.CollSize));
}

float Constant(float speed, float) { return speed; }

TEST_F(ContentTest, EveryAttackReachesItsTargetInsideItsWindow) {
    using namespace std::placeholders;
    const Attack attacks[] = {
        {"boss light", true, "LightAttack_Idle", "LightAttack", 2, 10.5f, std::bind(Constant, 0.25f, _1), FistHits},
        {"boss heavy", true, "HeavyAttack_Idle", "HeavyAttack", 25, 38,
         [](float t) { return t < 25 ? 0.25f : t < 38 ? 0.55f : 0.25f; }, ClawHits},
        {"boss combo", true, "Walking", "ComboAttack", 50, 98, [](float t) { return t < 50 ? 0.25f : t < 98 ? 0.45f : 0.3f; },
         ComboHits},
        {"boss turn", true, "Down_GettingUp", "TurnAttack", 20, 40, std::bind(Constant, 0.4f, _1), ClawHits},
        {"player attack 1", false, "Idle", "Attack1", 5.5f, 12, std::bind(Constant, 0.6f, _1), SwordHits},
        {"player attack 2", false, "Attack1", "Attack2", 6, 10.5f, std::bind(Constant, 0.5f, _1), SwordHits},
        {"player attack turn", false, "Attack2", "Attack_Trun", 22, 30,
         [](float t) { return t < 56.5f ? 0.9f : 0.5f; }, SwordHits},
        {"player attack 3", false, "Attack_Trun", "Attack3", 43, 57.5f, [](float t) { return t < 56.5f ? 0.9f : 0.5f; },
         SwordHits},
    };
    for (const Attack& attack : attacks) {
        float hit = FirstHit(stage, attack);
        EXPECT_GT(hit, attack.windowStart) << attack.name << " never reaches its target inside (" << attack.windowStart
                                           << ", " << attack.windowEnd << ")";
        std::printf("%-20s first contact at time %.2f\n", attack.name, double(hit));
    }
}

TEST_F(ContentTest, BossIdleStandsOnTheGround) {
    ModelHandle idle = stage.Load(BossAnimation("Idle"));
    ASSERT_GE(idle, 0);
    int attach = AttachModelAnimation(stage.boss, 0, idle, TRUE);
    ASSERT_GE(attach, 0);
    float total = GetAnimationLength(stage.boss, attach);
    for (float t : {0.0f, total * 0.25f, total * 0.5f, total * 0.75f, total}) {
        SetAnimationTime(stage.boss, attach, t);
        KitVector left = Row(FrameMatrix(stage.boss, "mixamorig:LeftToeBase"), 3);
        KitVector right = Row(FrameMatrix(stage.boss, "mixamorig:RightToeBase"), 3);
        EXPECT_NEAR((left.y + right.y) / 2, 0.0f, 0.5f) << "time " << t;
    }
}

}  // namespace
