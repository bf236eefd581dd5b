// The data tree the build generates, read back the way the game reads it:
// models and animations through LoadModelFile and the kit's evaluation, the
// CSV table through ReadBossColl, images through the kit's decoder, the
// captions as bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "content.h"
#include "data/boss_tables.h"
#include "fighters.h"
#include "image_decode.h"
#include "kit_file.h"
#include "kit_model.h"
#include "kit_model_pose.h"   // GetModelBaseOfModel
#include "model_services.h"
#include "mv1_reader.h"
#include "moves.h"

namespace {

namespace fs = std::filesystem;
using namespace content;

// The whole file is read as raw bytes with no line-end translation, so the CRLF and code-page
// checks see the file as written. A file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A loaded model, released at the end of the test.
// Tests run in the build folder, beside the generated data/.
struct Model {
    // handle is negative when LoadModelFile failed. The constructor's EXPECT reports it with
    // MV1LastReadError, and tests that need the model ASSERT on it again.
    ModelHandle handle;
    explicit Model(const std::string& path) : handle(LoadModelFile(path.c_str())) {
        EXPECT_GE(handle, 0) << path << ": " << MV1LastReadError();
    }
    // The release runs even when an ASSERT later in the test returns early.
    ~Model() { ReleaseModel(handle); }
    // An empty base when the file did not load (the constructor reported it).
    const ModelBase& Base() const {
        // A null base is replaced by a static empty one, so callers iterate empty containers
        // instead of dereferencing null.
        static const ModelBase empty;
        const ModelBase* base = GetModelBase(GetModelBaseOfModel(handle));
        return base ? *base : empty;
    }
};

std::string FrameName(const ModelBase& b, int frame) { return b.Multibyte(b.frames[size_t(frame)].name); }

// A boss move named Boss_Idle maps to data/model/Boss/Animation/Boss_Idle.mv1, the same path the
// idle test opens directly.
std::string MovePath(const Move& m) {
    return std::string("data/model/") + (m.boss ? "Boss" : "Player") + "/Animation/" + m.name + ".mv1";
}

// The translation sits in the matrix's fourth row, so m[3][0..2] is the frame's world position.
KitVector Origin(ModelHandle model, const std::string& frame) {
    Matrix4 m = GetFrameWorldMatrix(model, FindModelFrame(model, frame.c_str()));
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

// These 22 bone names are looked up on each fighter with the mixamorig: prefix added.
const char* const kBones[] = {
    "Hips", "Spine", "Spine1", "Spine2", "Neck", "Head",
    "LeftShoulder", "LeftArm", "LeftForeArm", "LeftHand", "RightShoulder", "RightArm", "RightForeArm", "RightHand",
    "LeftUpLeg", "LeftLeg", "LeftFoot", "LeftToeBase", "RightUpLeg", "RightLeg", "RightFoot", "RightToeBase"};

TEST(GeneratedData, EveryModelLoadsWithItsFramesAndTextures) {
    struct Case {
        const char* path;
        bool fighter;
        int textures;
    };
    // Only the two fighters carry the skeleton. The stages are checked for triangles and texture
    // counts, and the main stage has two textures.
    for (const Case& c : {Case{"data/model/Player/Player.mv1", true, 1}, Case{"data/model/Boss/Boss.mv1", true, 1},
                          Case{"data/model/Stage/Stage.mv1", false, 2}, Case{"data/model/Stage/TrainingStage.mv1", false, 1}}) {
        SCOPED_TRACE(c.path);
        Model m(c.path);
        ASSERT_GE(m.handle, 0) << MV1LastReadError();
        const ModelBase& b = m.Base();
        EXPECT_GT(b.triangleLists.size(), 0u);
        ASSERT_EQ(int(b.textures.size()), c.textures);
        for (const ModelTexture& t : b.textures) EXPECT_FALSE(t.builtin) << "a texture image beside the model is missing";
        if (!c.fighter) continue;
        for (const char* bone : kBones) EXPECT_GE(FindModelFrame(m.handle, (std::string("mixamorig:") + bone).c_str()), 0) << bone;
    }
    Model player("data/model/Player/Player.mv1");
    // The sword joint must hang directly under the right hand.
    int sword = FindModelFrame(player.handle, "mixamorig:Sword_joint");
    ASSERT_GE(sword, 0);
    EXPECT_EQ(FrameName(player.Base(), player.Base().frames[size_t(sword)].parent), "mixamorig:RightHand");
    // The boss's hit flash gives material 0 its diffuse back: it is the body.
    Model boss("data/model/Boss/Boss.mv1");
    ASSERT_FALSE(boss.Base().materials.empty());
    EXPECT_STREQ(boss.Base().Multibyte(boss.Base().materials[0].name), "Body");
}

TEST(GeneratedData, ModelsHaveTheSizeTheGameDrawsThemAt) {
    // Rest heights in model units; the game scales the player by 0.1 and the
    // boss by 0.3 (its body capsules span 3.5 to 10.5 and 10 to 30).
    struct Case {
        const char* path;
        float lo, hi;
    };
    for (const Case& c : {Case{"data/model/Player/Player.mv1", 160, 180}, Case{"data/model/Boss/Boss.mv1", 170, 190}}) {
        Model m(c.path);
        const ModelBase& b = m.Base();
        // The start values lie outside any plausible height, so the first position sets both. A
        // bottom near 0 puts the feet on the ground.
        float top = -1e9f, bottom = 1e9f;
        for (const KitVector& p : b.positions) {
            top = std::max(top, p.y);
            bottom = std::min(bottom, p.y);
        }
        EXPECT_NEAR(bottom, 0, 1.5f) << c.path;
        EXPECT_GT(top, c.lo) << c.path;
        EXPECT_LT(top, c.hi) << c.path;
    }
}

TEST(GeneratedData, EachFighterHasOneSetPerStateWithTheTotalsItsWindowsNeed) {
    // Fixed counts mean a move added to or dropped from either list fails here before any per-move
    // check runs.
    ASSERT_EQ(PlayerMoves().size(), 13u);
    ASSERT_EQ(BossMoves().size(), 19u);
    // The latest time each move must still reach: windows, chain windows and
    // the thresholds of the fighters' states.
    const std::map<std::string, float> mustExceed = {
        {"Player_Attack1", 23},        {"Player_Attack2", 28},       {"Player_Attack_Trun", 44},
        {"Player_Attack3", 57.5f},     {"Player_Roll", 30},          {"Player_BlowOff", 22},
        {"Boss_Entry_jump", 15},       {"Boss_Roaring", 20},         {"Boss_LightAttack", 10.5f},
        {"Boss_HeavyAttack", 38},      {"Boss_ComboAttack", 98},     {"Boss_TurnAttack", 40},
        {"Boss_Down", 42},             {"Boss_Down_GettingUp", 100}, {"Boss_Death", 60}};
    // Each move's file must hold exactly one animation set, named after the move and as long as
    // its total, and every window must end within that total.
    for (const auto* moves : {&PlayerMoves(), &BossMoves()}) {
        for (const Move& move : *moves) {
            SCOPED_TRACE(move.name);
            Model anim(MovePath(move));
            ASSERT_GE(anim.handle, 0) << MV1LastReadError();
            const ModelBase& b = anim.Base();
            ASSERT_EQ(b.animSets.size(), 1u);
            EXPECT_STREQ(b.Multibyte(b.animSets[0].name), move.name.c_str());
            EXPECT_FLOAT_EQ(b.animSets[0].totalTime, move.total);
            auto need = mustExceed.find(move.name);
            if (need != mustExceed.end()) {
                // Only moves listed in mustExceed get this check, and it is strict, so the
                // threshold time falls inside the animation.
                EXPECT_GT(move.total, need->second);
            }
            for (const Window& w : move.windows) EXPECT_LE(w.end, move.total) << w.what;
        }
    }
}

TEST(GeneratedData, AnimationsNameOnlyFramesTheirFighterHas) {
    Model player("data/model/Player/Player.mv1"), boss("data/model/Boss/Boss.mv1");
    for (const auto* moves : {&PlayerMoves(), &BossMoves()})
        for (const Move& move : *moves) {
            Model anim(MovePath(move));
            const ModelBase& b = anim.Base();
            const Model& fighter = move.boss ? boss : player;
            ASSERT_FALSE(b.anims.empty()) << move.name;
            // Every frame an animation drives is looked up by name in the fighter that plays the
            // move.
            for (const ModelAnim& a : b.anims) {
                std::string name = FrameName(b, a.frame);
                EXPECT_GE(FindModelFrame(fighter.handle, name.c_str()), 0) << move.name << " animates " << name;
            }
        }
}

// The kit attaches every file (each move uses its own key encoding) and
// puts every bone where the tool's poses put it, as the game will see it.
TEST(GeneratedData, TheKitPosesTheFightersAsTheMovesDesignThem) {
    const Skeleton playerSkeleton = MakePlayerSkeleton(), bossSkeleton = MakeBossSkeleton();
    for (const auto* moves : {&PlayerMoves(), &BossMoves()}) {
        for (const Move& move : *moves) {
            SCOPED_TRACE(move.name);
            Model fighter(move.boss ? "data/model/Boss/Boss.mv1" : "data/model/Player/Player.mv1");
            Model anim(MovePath(move));
            int attach = AttachModelAnimation(fighter.handle, 0, anim.handle, TRUE);
            ASSERT_GE(attach, 0);
            // The length the kit reports for the attached set must equal the move's designed
            // total.
            EXPECT_FLOAT_EQ(GetAnimationLength(fighter.handle, attach), move.total);
            const Skeleton& s = move.boss ? bossSkeleton : playerSkeleton;
            for (float f : {0.0f, 0.37f, 0.71f, 1.0f}) {
                // Samples are snapped to a key. With a total of 40 and a step of 2, f = 0.37 gives
                // 7.4 steps, rounded to 7, so t = 14. f = 1 lands on the total.
                float t = std::round(f * move.total / move.step) * move.step;   // on a key
                SetAnimationTime(fighter.handle, attach, t);
                // The designed pose at t goes through ToWorld for world positions. On a key each
                // bone must sit within 0.5 units of it.
                std::vector<Xform> expected = ToWorld(s, move.pose(t));
                for (size_t i = 0; i < s.bones.size(); ++i) {
                    KitVector g = Origin(fighter.handle, s.bones[i].name);
                    V3 want = expected[i].pos;
                    EXPECT_LT(std::hypot(g.x - want.x, g.y - want.y, g.z - want.z), 0.5f) << s.bones[i].name << " at " << t;
                }
                // Halfway between two keys the kit blends them; the pose
                // stays near the designed one (no turn the long way round).
                float mid = std::min(t + move.step / 2, move.total);
                SetAnimationTime(fighter.handle, attach, mid);
                expected = ToWorld(s, move.pose(mid));
                for (size_t i = 0; i < s.bones.size(); ++i) {
                    KitVector g = Origin(fighter.handle, s.bones[i].name);
                    V3 want = expected[i].pos;
                    EXPECT_LT(std::hypot(g.x - want.x, g.y - want.y, g.z - want.z), 4.0f) << s.bones[i].name << " at " << mid;
                }
            }
        }
    }
}

TEST(GeneratedData, TheBossIdlesWithItsToesAroundItsOrigin) {
    // Idle sets the boss's position to the midpoint of its toe bases.
    Model boss("data/model/Boss/Boss.mv1"), idle("data/model/Boss/Animation/Boss_Idle.mv1");
    int attach = AttachModelAnimation(boss.handle, 0, idle.handle, TRUE);
    ASSERT_GE(attach, 0);
    // The times are spread across the idle, and each axis of the toe midpoint must stay within
    // 0.05 of the origin.
    for (float t : {0.0f, 10.0f, 20.0f, 33.3f}) {
        SetAnimationTime(boss.handle, attach, t);
        KitVector l = Origin(boss.handle, "mixamorig:LeftToeBase"), r = Origin(boss.handle, "mixamorig:RightToeBase");
        EXPECT_NEAR((l.x + r.x) / 2, 0, 0.05f) << t;
        EXPECT_NEAR((l.y + r.y) / 2, 0, 0.05f) << t;
        EXPECT_NEAR((l.z + r.z) / 2, 0, 0.05f) << t;
    }
}

TEST(GeneratedData, StrikesLandInsideTheirWindows) {
    std::vector<ReachCheck> checks = CheckReach();
    std::map<std::string, int> covered;
    for (const ReachCheck& c : checks) {
        // Each check is one attack at one distance and facing, and must land on at least
        // kMinFramesHit of the frames in its window.
        EXPECT_GE(c.framesHit, kMinFramesHit) << c.move << " at " << c.distance << (c.facingPlusZ ? " facing +Z" : " facing -Z")
                                              << ": " << c.framesHit << " of " << c.framesInWindow;
        // Counting checks per move lets the next loop fail any attack with no check at all, which
        // the loop above would pass silently.
        ++covered[c.move];
    }
    for (const char* attack : {"Player_Attack1", "Player_Attack2", "Player_Attack_Trun", "Player_Attack3", "Boss_LightAttack",
                               "Boss_HeavyAttack", "Boss_ComboAttack", "Boss_TurnAttack"})
        EXPECT_GT(covered[attack], 0) << attack;
}

TEST(GeneratedData, BossCollHoldsTheCapsulesOfTheBossHands) {
    BossColl coll;
    // The CSV is read with the game's own reader and compared, within 0.06 per axis, to the
    // capsules computed from the boss skeleton. The radii must match exactly.
    ReadBossColl(BossCollPath, coll);
    const Skeleton s = MakeBossSkeleton();
    HandCapsule fist = BossFistCapsule(s), claw = BossClawCapsule(s);
    auto near = [](const Vec3& v, V3 w) { return std::fabs(v.x - w.x) < 0.06f && std::fabs(v.y - w.y) < 0.06f && std::fabs(v.z - w.z) < 0.06f; };
    EXPECT_TRUE(near(coll.fist.root, fist.root));
    EXPECT_TRUE(near(coll.fist.tip, fist.tip));
    EXPECT_TRUE(near(coll.claw.root, claw.root));
    EXPECT_TRUE(near(coll.claw.tip, claw.tip));
    EXPECT_FLOAT_EQ(coll.fistSize, fist.radius);
    EXPECT_FLOAT_EQ(coll.clawSize, claw.radius);
    // The claw capsule runs along the claws, out past the hand.
    EXPECT_GT(std::hypot(claw.tip.x, claw.tip.y, claw.tip.z), 25.0f);
}

TEST(GeneratedData, CaptionsAreDoubleByteLinesOfCodePage932) {
    std::string bytes = ReadFile("data/text/TutorialTelops.txt");
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE(bytes.substr(bytes.size() - 2), "\r\n") << "a final line end would make an empty last caption";
    std::vector<std::string> captions;
    // The split is on CRLF only, and the last piece runs to the end of the file, so a final CRLF
    // would add an empty caption.
    for (size_t start = 0;;) {
        size_t end = bytes.find("\r\n", start);
        captions.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    std::string source = ReadFile(CONTENT_CAPTIONS_PATH);
    size_t lines = 0;
    // The caption count equals this newline count only when every source line, the last included,
    // ends in a newline.
    for (char c : source) lines += c == '\n';
    EXPECT_EQ(captions.size(), lines);
    for (const std::string& c : captions) {
        SCOPED_TRACE(ConvertCp932ToUtf8(c.c_str()));
        EXPECT_EQ(c.find('\n'), std::string::npos);
        ASSERT_FALSE(c.empty());
        // Every character must be two bytes: even length, and each even-offset byte a code page
        // 932 double-byte lead (0x81–0x9F or 0xE0–0xFC). Single-byte ASCII or half-width kana fail
        // here.
        ASSERT_EQ(c.size() % 2, 0u);
        EXPECT_LE(c.size(), 120u);   // three rows of twenty characters
        for (size_t i = 0; i < c.size(); i += 2) {
            unsigned lead = uint8_t(c[i]);
            EXPECT_TRUE((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) << "byte " << i;
        }
        // Each caption converted back to UTF-8 must appear verbatim in the source.
        EXPECT_NE(source.find(ConvertCp932ToUtf8(c.c_str())), std::string::npos);
    }
}

TEST(GeneratedData, ImagesHaveTheirSizesAndTransparency) {
    DecodedImage logo, marker;
    ASSERT_EQ(DecodeImageFile("data/image/TitleLogo.png", logo), 0);
    ASSERT_EQ(DecodeImageFile("data/image/TargetMarker.png", marker), 0);
    // Pixels are RGBA, four bytes each, row by row, and alpha is the fourth byte. For (899, 199)
    // on a 900-wide image, (199 × 900 + 899) × 4 + 3 = 719999, the last byte of the 720000-byte
    // buffer.
    auto alpha = [](const DecodedImage& im, int x, int y) { return im.rgba[(size_t(y) * size_t(im.width) + size_t(x)) * 4 + 3]; };
    EXPECT_EQ(logo.width, 900);
    EXPECT_EQ(logo.height, 200);
    EXPECT_EQ(alpha(logo, 0, 0), 0);
    EXPECT_EQ(alpha(logo, 899, 199), 0);
    int opaque = 0;
    for (int x = 0; x < logo.width; ++x) opaque += alpha(logo, x, 100) == 255;
    EXPECT_GT(opaque, 100) << "the letters cross the middle row";
    EXPECT_EQ(marker.width, marker.height);
    EXPECT_EQ(alpha(marker, marker.width / 2, marker.height / 2), 0);
    // The sample point lies 0.365 of the width right of the centre, where the ring must be mostly
    // opaque.
    EXPECT_GT(alpha(marker, marker.width / 2 + int(float(marker.width) * 0.365f), marker.height / 2), 128) << "on the ring";
    EXPECT_GT(ReadFile("data/font/phantom.ttf").size(), 1000u);
}

TEST(GeneratedData, GenerationIsDeterministic) {
    // Both folders are removed first, so leftovers from a run that stopped at an ASSERT, skipping
    // the cleanup at the end, cannot add files to the count.
    const fs::path a = fs::path(testing::TempDir()) / "content_a", b = fs::path(testing::TempDir()) / "content_b";
    fs::remove_all(a);
    fs::remove_all(b);
    ContentReport ra, rb;
    ASSERT_EQ(GenerateContent(a.string(), (a / "csv").string(), CONTENT_FONT_PATH, CONTENT_CAPTIONS_PATH, ra), 0);
    ASSERT_EQ(GenerateContent(b.string(), (b / "csv").string(), CONTENT_FONT_PATH, CONTENT_CAPTIONS_PATH, rb), 0);
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(a)) {
        if (!entry.is_regular_file()) continue;
        fs::path rel = fs::relative(entry.path(), a);
        // A counterpart missing from b reads as an empty string, so it fails here unless the
        // generated file is empty too.
        EXPECT_EQ(ReadFile(entry.path()), ReadFile(b / rel)) << rel;
        // And the build's own tree holds the same bytes.
        EXPECT_EQ(ReadFile(entry.path()), ReadFile(fs::path("data") / rel)) << rel;
        ++files;
    }
    // 13 and 19 match the move counts asserted earlier, and the fixed total catches any file added
    // to or missing from the generated tree.
    EXPECT_EQ(files, 14u + 13u + 19u);
    fs::remove_all(a);
    fs::remove_all(b);
}

}  // namespace
