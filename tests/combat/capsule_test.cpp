// The attack and body capsules from given frame matrices, the touch rule at
// its edge, and the four hit tests on the game's own models with their gates
// and their debug drawing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "fighters/boss.h"
#include "fighters/hit_tests.h"
#include "fighters/player.h"
#include "kit.h"
#include "kit_test.h"

namespace {

::testing::AssertionResult Near(const Vec3& got, const Vec3& want, float tolerance = 1e-4f) {
    // Passes when the largest of the three per-axis differences is within the tolerance, which
    // defaults to 1e-4. On failure it prints both vectors.
    float d = std::fmax(std::fabs(got.x - want.x), std::fmax(std::fabs(got.y - want.y), std::fabs(got.z - want.z)));
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") is not (" << want.x
                                         << ", " << want.y << ", " << want.z << ")";
}

// A frame with the given axes (rows 0-2) and origin (row 3).
Matrix4 Frame(const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& origin) {
    // The matrix starts as the identity, so column 3 keeps 0, 0, 0, 1 and only the axes and the
    // origin are written. Axes are rows, which is why a point is x·row0 + y·row1 + z·row2 + row3.
    Matrix4 m = IdentityMatrix();
    const Vec3 rows[4] = {x, y, z, origin};
    for (int r = 0; r < 4; ++r) {
        m.m[r][0] = rows[r].x;
        m.m[r][1] = rows[r].y;
        m.m[r][2] = rows[r].z;
    }
    return m;
}

Matrix4 AtOrigin() { return IdentityMatrix(); }

// Turned a quarter about Y (X becomes -Z, Z becomes X), scaled 2, at (5, 0, 0).
Matrix4 TurnedScaled() {
    // Each axis has length 2, which doubles every local offset.
    return Frame(Vec3(0, 0, -2), Vec3(0, 2, 0), Vec3(2, 0, 0), Vec3(5, 0, 0));
}

// ---------------------------------------------------------------------------
// Geometry from given matrices

TEST(FrameGeometry, PointsTakeTheOriginOffsetsDoNot) {
    const Matrix4 m = TurnedScaled();
    // (1, 2, 3) gives 1·(0,0,-2) + 2·(0,2,0) + 3·(2,0,0) = (6, 4, -2) before the origin.
    // FramePoint adds (5, 0, 0) to that and FrameOffset does not.
    EXPECT_TRUE(Near(FramePoint(m, Vec3(1, 2, 3)), Vec3(5 + 6, 4, -2)));
    EXPECT_TRUE(Near(FrameOffset(m, Vec3(1, 2, 3)), Vec3(6, 4, -2)));
    EXPECT_TRUE(Near(FramePoint(AtOrigin(), Vec3(1, 2, 3)), Vec3(1, 2, 3)));
}

TEST(BodyCapsule, LowerEndLeansAlongWorldZWhateverTheFacing) {
    struct Case {
        const char* name;
        Vec3 position;
        float radius;
        float facing;
        Vec3 lower, upper;
    };
    // The expected ends follow one rule: lower = (x, y + r/2, z + 10) and upper = (x, y + 1.5r,
    // z), whatever the facing. For the player start, r = 7 gives lower y 3.5 and upper y 10.5.
    const Case cases[] = {
        {"player start", Vec3(0, 0, -80), 7, 3.1415927f, Vec3(0, 3.5f, -70), Vec3(0, 10.5f, -80)},
        {"boss start", Vec3(0, 0, 80), 20, 0, Vec3(0, 10, 90), Vec3(0, 30, 80)},
        {"turned aside, raised", Vec3(3, 4, 5), 2, 1.5707964f, Vec3(3, 5, 15), Vec3(3, 7, 5)},
    };
    for (const Case& c : cases) {
        Player fighter;
        fighter.bodyRadius = c.radius;
        fighter.position = c.position;
        fighter.rotation = Vec3(0, c.facing, 0);
        const Capsule body = BodyCapsule(fighter);
        EXPECT_TRUE(Near(body.start, c.lower)) << c.name;
        EXPECT_TRUE(Near(body.end, c.upper)) << c.name;
        EXPECT_EQ(body.radius, c.radius) << c.name;
        // The drawing shows the body upright, without the lean.
        const Capsule drawn = DrawnBodyCapsule(fighter);
        // Only the lower end's z differs from the real capsule; the drawn one drops the +10 lean.
        EXPECT_TRUE(Near(drawn.start, Vec3(c.lower.x, c.lower.y, c.position.z))) << c.name;
        EXPECT_TRUE(Near(drawn.end, c.upper)) << c.name;
    }
}

TEST(BodyCapsule, BossRadiusIsItsStatusCollisionSize) {
    Boss fighter;
    fighter.status.CollSize = 20;
    fighter.bodyRadius = 3;   // not the boss's
    fighter.position = Vec3(0, 0, 80);
    // The radius 20 comes from status.CollSize, and bodyRadius 3 is ignored. That puts the upper
    // end at 0 + 1.5·20 = 30.
    EXPECT_EQ(BodyCapsule(fighter).radius, 20);
    EXPECT_TRUE(Near(BodyCapsule(fighter).end, Vec3(0, 30, 80)));
}

TEST(SwordCapsule, RunsFromTheJointToItsLocalTip) {
    const Capsule atOrigin = SwordCapsule(AtOrigin(), 3.0f);
    EXPECT_TRUE(Near(atOrigin.start, Vec3(0, 0, 0)));
    // At the identity the tip is the local tip itself. The start is the joint's origin.
    EXPECT_TRUE(Near(atOrigin.end, Vec3(-12, 6, -100)));
    EXPECT_EQ(atOrigin.radius, 3.0f);
    // The tip follows the joint's axes and their scale.
    const Capsule turned = SwordCapsule(TurnedScaled(), 3.0f);
    EXPECT_TRUE(Near(turned.start, Vec3(5, 0, 0)));
    // The tip is -12·(0,0,-2) + 6·(0,2,0) - 100·(2,0,0) + (5,0,0) = (-195, 12, 24).
    EXPECT_TRUE(Near(turned.end, Vec3(5 - 200, 12, 24)));
}

TEST(HandCapsule, TipIsAnOffsetFromTheRootAlongTheHandsAxes) {
    struct Case {
        const char* name;
        Matrix4 frame;
        CapsuleEnds ends;
        Vec3 root, tip;
    };
    const Case cases[] = {
        {"unit frame", AtOrigin(), {Vec3(0, 0, 10), Vec3(1, 2, 3)}, Vec3(1, 2, 3), Vec3(1, 2, 13)},
        {"tip from the root, not the origin", AtOrigin(), {Vec3(0, 0, 10), Vec3(0, 0, 10)}, Vec3(0, 0, 10),
         Vec3(0, 0, 20)},
        {"zero tip is a sphere", AtOrigin(), {Vec3(0, 0, 0), Vec3(1, 2, 3)}, Vec3(1, 2, 3), Vec3(1, 2, 3)},
        {"turned and scaled hand", TurnedScaled(), {Vec3(0, 0, 10), Vec3(1, 0, 0)}, Vec3(5, 0, -2),
         Vec3(25, 0, -2)},
    };
    for (const Case& c : cases) {
        // The first member of CapsuleEnds is the tip offset and the second is the root. For the
        // turned hand, the root is (1,0,0) through the frame, (5, 0, -2). The tip adds 10·(2,0,0)
        // to get (25, 0, -2).
        const Capsule hand = HandCapsule(c.frame, c.ends, 4.0f);
        EXPECT_TRUE(Near(hand.start, c.root)) << c.name;
        EXPECT_TRUE(Near(hand.end, c.tip)) << c.name;
        EXPECT_EQ(hand.radius, 4.0f) << c.name;
    }
}

TEST(ComboCapsules, BothHandsReachAlongTheLeftHandsAxes) {
    // The right hand is turned differently: its own axes must not matter.
    const Matrix4 left = TurnedScaled();
    const Matrix4 right = Frame(Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(-30, 7, 0));
    // The left hand comes first and takes the first size, the right hand the second. Each capsule
    // starts at its own hand's origin.
    const std::array<Capsule, 2> combo = ComboCapsules(left, right, 6.0f, 5.0f);
    // -40·(0,0,-2) + 50·(0,2,0) = (0, 100, 80), from the left frame alone.
    const Vec3 reach(0, 100, 80);   // -40 X + 50 Y of the left hand
    EXPECT_TRUE(Near(combo[0].start, Vec3(5, 0, 0)));
    EXPECT_TRUE(Near(combo[0].end, Vec3(5, 0, 0) + reach));
    EXPECT_EQ(combo[0].radius, 6.0f);
    EXPECT_TRUE(Near(combo[1].start, Vec3(-30, 7, 0)));
    EXPECT_TRUE(Near(combo[1].end, Vec3(-30, 7, 0) + reach));
    EXPECT_EQ(combo[1].radius, 5.0f);
}

TEST(CapsulesTouch, OnlyStrictlyCloserThanTheRadiiTogether) {
    const Capsule body{Vec3(0, 0, 0), Vec3(0, 10, 0), 2.0f};
    struct Case {
        const char* name;
        Capsule attack;
        bool touches;
    };
    const Case cases[] = {
        {"exactly touching", {Vec3(5, 0, 0), Vec3(5, 10, 0), 3.0f}, false},
        {"a hair closer", {Vec3(4.99f, 0, 0), Vec3(4.99f, 10, 0), 3.0f}, true},
        {"sphere exactly touching", {Vec3(0, 15, 0), Vec3(0, 15, 0), 3.0f}, false},
        {"sphere inside", {Vec3(0, 5, 1), Vec3(0, 5, 1), 0.5f}, true},
        {"crossing far from both ends", {Vec3(-50, 5, 1), Vec3(50, 5, 1), 0.0f}, true},
    };
    // The axes 5 apart with radii 2 + 3 do not touch, because the test is strict. The sphere at y
    // 15 is also exactly 5 from the body's top end (0, 10, 0). The crossing segment passes 1 from
    // the axis, inside radius 2.
    for (const Case& c : cases) EXPECT_EQ(CapsulesTouch(c.attack, body), c.touches) << c.name;
    // Two spheres of no length at the same point: no division, a plain contact.
    const Capsule point{Vec3(1, 1, 1), Vec3(1, 1, 1), 1.0f};
    EXPECT_TRUE(CapsulesTouch(point, point));
}

// ---------------------------------------------------------------------------
// The hit tests on the game's models

bool Exists(const char* path) {
    // The file is opened only to learn whether it can be read.
    FILE* f = std::fopen(path, "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// Both fighters as the battle has them: the game's models placed as loaded,
// in their rest poses, the boss's tables read. The frame matrices follow the
// placement that each test sets through the kit.
class HitTestsOnModels : public ::testing::Test {
protected:
    // The models are generated data, so a build folder without them skips every test here instead
    // of failing.
    void SetUp() override {
        if (!Exists("data/model/Player/Player.mv1") || !Exists("data/model/Boss/Boss.mv1"))
            GTEST_SKIP() << "the game's models are not generated in this build folder";
        // The hit tests read the shared player, boss and debugMode, which is why these members are
        // used without declaration. They are reset before each test loads into them.
        ResetGameGlobals();
        player.model.model = LoadModelFile("data/model/Player/Player.mv1");
        boss.model.model = LoadModelFile("data/model/Boss/Boss.mv1");
        ASSERT_GE(player.model.model, 0);
        ASSERT_GE(boss.model.model, 0);
        ReadBossStatus(BossStatusPath, boss.status);
        ReadBossColl(BossCollPath, boss.collision);
        // The two fighters point at each other, which sets up each attacker's victim.
        player.target = &boss;
        boss.target = &player;
        player.bodyRadius = 7.0f;
        player.swordRadius = 3.0f;
        // The player is placed facing π at z -80 with scale 0.1. The boss is placed facing 0 at z
        // 80 with scale 0.3. These are the same placements the body-capsule cases assume.
        Place(player, Vec3(0, 0, -80), 3.1415927f, 0.1f);
        Place(boss, Vec3(0, 0, 80), 0.0f, 0.3f);
    }
    void TearDown() override {
        ReleaseModel(player.model.model);
        ReleaseModel(boss.model.model);
        // Stopping here keeps a recording started by a failed test from reaching the next test.
        KitRecorder_Stop();
    }

    // The kit's model is moved as well as the fields, because the frame matrices come from the
    // model's placement and not from position or rotation.
    static void Place(CharacterBase& fighter, const Vec3& position, float facing, float scale) {
        fighter.position = position;
        fighter.rotation = Vec3(0, facing, 0);
        fighter.scale = Vec3(scale, scale, scale);
        SetModelPosition(fighter.model.model, fighter.position);
        SetModelRotation(fighter.model.model, fighter.rotation);
        SetModelScale(fighter.model.model, fighter.scale);
    }

    // Moves the victim's body onto the point, so that any capsule through it hits.
    static void PutBodyAt(CharacterBase& victim, const Vec3& point) {
        const float r = victim.GetCollisionRadius();
        victim.position = Vec3(point.x, point.y - r, point.z);
    }

    static Vec3 Middle(const Capsule& c) { return (c.start + c.end) / 2.0f; }
};

TEST_F(HitTestsOnModels, AMissingFrameGivesTheIdentity) {
    // A bone name that does not exist and a model handle of -1 both fall back to the identity
    // matrix, not to an error.
    const Matrix4 none = FrameMatrix(boss.model.model, "mixamorig:NoSuchBone");
    const Matrix4 badModel = FrameMatrix(-1, SwordFrameName);
    const Matrix4 id = IdentityMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(none.m[r][c], id.m[r][c]);
            EXPECT_EQ(badModel.m[r][c], id.m[r][c]);
        }
    // The hands and the sword exist on the game's fighters.
    EXPECT_GE(FindModelFrame(player.model.model, SwordFrameName), 0);
    EXPECT_GE(FindModelFrame(boss.model.model, LeftHandFrameName), 0);
    EXPECT_GE(FindModelFrame(boss.model.model, RightHandFrameName), 0);
}

TEST_F(HitTestsOnModels, SwordHitsWhereTheSwordIsAndNowhereElse) {
    const Capsule sword = SwordCapsule(FrameMatrix(player.model.model, SwordFrameName), 3.0f);
    // The player at z -80 and the boss at z 80 are 160 apart, so the sword misses at the start.
    EXPECT_FALSE(SwordHitsBoss());   // 160 apart
    PutBodyAt(boss, Middle(sword));
    EXPECT_TRUE(SwordHitsBoss());
    // No gate of its own: attacking or not, the overlap alone decides.
    player.attacking = false;
    EXPECT_TRUE(SwordHitsBoss());
}

TEST_F(HitTestsOnModels, HandTestsNeedTheirAttackFlags) {
    // The fist uses the right hand with collision.fist, and the claw uses the left hand with
    // collision.claw. Each takes its own size.
    const Capsule fist = HandCapsule(FrameMatrix(boss.model.model, RightHandFrameName), boss.collision.fist,
                                     boss.collision.fistSize);
    const Capsule claw = HandCapsule(FrameMatrix(boss.model.model, LeftHandFrameName), boss.collision.claw,
                                     boss.collision.clawSize);
    struct Case {
        const char* name;
        bool light, heavy, down, combo;
        bool fist, claw;
    };
    // Only lightAttack opens the fist. Either heavyAttack or down opens the claw. The combo flag
    // opens neither.
    const Case cases[] = {
        {"no attack", false, false, false, false, false, false},
        {"light", true, false, false, false, true, false},
        {"heavy", false, true, false, false, false, true},
        {"down (the turn attack)", false, false, true, false, false, true},
        {"combo alone", false, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        boss.lightAttack = c.light;
        boss.heavyAttack = c.heavy;
        boss.down = c.down;
        boss.comboAttack = c.combo;
        PutBodyAt(player, Middle(fist));
        EXPECT_EQ(FistHitsPlayer(), c.fist) << c.name;
        PutBodyAt(player, Middle(claw));
        EXPECT_EQ(ClawHitsPlayer(), c.claw) << c.name;
    }
    // With its flag set, a fist far from the player misses.
    boss.lightAttack = true;
    // At z -200 the player is beyond the fist's reach, so the open gate alone does not make a hit.
    player.position = Vec3(0, 0, -200);
    EXPECT_FALSE(FistHitsPlayer());
}

TEST_F(HitTestsOnModels, ComboRightHandAloneCanHit) {
    boss.comboAttack = true;
    const std::array<Capsule, 2> combo =
        ComboCapsules(FrameMatrix(boss.model.model, LeftHandFrameName),
                      FrameMatrix(boss.model.model, RightHandFrameName), boss.collision.clawSize,
                      boss.collision.fistSize);
    // The player at the far end of the right capsule, out of the left one's reach.
    player.bodyRadius = 0.5f;
    PutBodyAt(player, combo[1].end);
    ASSERT_FALSE(CapsulesTouch(combo[0], BodyCapsule(player)));
    EXPECT_TRUE(ComboHitsPlayer(boss, player, false));
    boss.comboAttack = false;
    EXPECT_FALSE(ComboHitsPlayer(boss, player, false));
}

// Only DrawCapsule calls count here, so other recorded kit calls do not disturb the colour lists.
std::vector<KitCall> CapsuleDrawings() {
    std::vector<KitCall> drawn;
    for (const KitCall& call : KitRecorder_Calls())
        if (call.name == "DrawCapsule") drawn.push_back(call);
    return drawn;
}

// The capsule's colour as recorded: the diffuse and specular arguments.
struct Drawing {
    double radius, divisions, diffuse, specular, fill;
};
// The indices follow the kit's argument order: two 3-component ends, then radius, divisions,
// diffuse, specular and fill.
Drawing Describe(const KitCall& call) {
    // p1 (3), p2 (3), radius, divisions, diffuse, specular, fill
    return {call.args.at(6), call.args.at(7), call.args.at(8), call.args.at(9), call.args.at(10)};
}

TEST_F(HitTestsOnModels, DebugViewDrawsAttacksWhiteThenTheBodyRed) {
    // Each test draws its attack capsules in white first, then the victim's body in red. The combo
    // draws two white capsules, one per hand.
    const double white = PackColor(255, 255, 255);
    const double red = PackColor(255, 0, 0);
    // Only comboAttack is set, so the fist and claw gates stay shut. The cases show that those two
    // tests still draw both capsules with their gates shut.
    boss.comboAttack = true;
    struct Case {
        const char* name;
        std::function<bool()> test;
        std::vector<double> colours;
    };
    const Case cases[] = {
        {"sword", [] { return SwordHitsBoss(); }, {white, red}},
        {"fist, no light attack", [] { return FistHitsPlayer(); }, {white, red}},
        {"claw, no heavy attack", [] { return ClawHitsPlayer(); }, {white, red}},
        {"combo", [] { return ComboHitsPlayer(boss, player, debugMode); }, {white, white, red}},
    };
    for (const Case& c : cases) {
        // The combo lambda reads debugMode when it is called. Switching the global between the two
        // runs is enough to turn the drawing on.
        debugMode = false;
        // The recorder is restarted before each run, so each list holds only that run's calls.
        KitRecorder_Start();
        const bool quiet = c.test();
        EXPECT_TRUE(CapsuleDrawings().empty()) << c.name;
        debugMode = true;
        KitRecorder_Start();
        EXPECT_EQ(c.test(), quiet) << c.name << ": the view changes the outcome";
        std::vector<double> colours;
        for (const KitCall& call : CapsuleDrawings()) {
            const Drawing d = Describe(call);
            EXPECT_EQ(d.diffuse, d.specular) << c.name;
            EXPECT_EQ(d.divisions, 30) << c.name;
            EXPECT_EQ(d.fill, 0) << c.name << ": wire frames";
            colours.push_back(d.diffuse);
        }
        EXPECT_EQ(colours, c.colours) << c.name;
    }
    // The drawn body is upright: both ends at the player's z.
    debugMode = true;
    KitRecorder_Start();
    FistHitsPlayer();
    const std::vector<KitCall> drawn = CapsuleDrawings();
    ASSERT_EQ(drawn.size(), 2u);
    // Arguments 2 and 5 are the z of both ends. Both equal the player's z, because the drawn body
    // has no lean. Argument 6 is the player's bodyRadius of 7.
    EXPECT_EQ(drawn[1].args.at(2), player.position.z);
    EXPECT_EQ(drawn[1].args.at(5), player.position.z);
    EXPECT_EQ(drawn[1].args.at(6), 7.0);
    // Without the combo flag the combo test draws nothing at all.
    boss.comboAttack = false;
    KitRecorder_Start();
    // Unlike the fist and claw tests, the combo test with its flag off draws nothing, even with
    // the view on.
    EXPECT_FALSE(ComboHitsPlayer(boss, player, true));
    EXPECT_TRUE(CapsuleDrawings().empty());
}

}  // namespace
