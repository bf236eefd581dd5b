// The edit scene: what one edit-mode frame draws, in which order, and how the
// drawn capsules follow the values being edited.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "edit_test_support.h"
#include "editor/edit_mode.h"
#include "fighters/boss.h"
#include "fighters/hit_tests.h"
#include "kit.h"

namespace {

using namespace edit_test;

class EditSceneTest : public EditModeTest {};

Vec3 Point(const KitCall& call, size_t first) {
    return Vec3(float(call.args[first]), float(call.args[first + 1]), float(call.args[first + 2]));
}

// The calls of a frame from the edit scene's camera on (the scene drawing's
// own camera and the shadow pass come before it).
std::vector<KitCall> EditSceneCalls(const GameRun& run, int frame) {
    const std::vector<KitCall>& calls = run.frames[size_t(frame)].calls;
    auto camera = std::find_if(calls.rbegin(), calls.rend(), [](const KitCall& c) { return c.name == "SetCameraLookAt"; });
    return std::vector<KitCall>(camera.base() - 1, calls.end());
}

std::vector<KitCall> Named(const std::vector<KitCall>& calls, const std::string& name) {
    std::vector<KitCall> found;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(found), [&](const KitCall& c) { return c.name == name; });
    return found;
}

TEST_F(EditSceneTest, DrawsGridAxesFightersAndCapsulesInOrder) {
    GameRun run = RunGame(EnterEditMode(), PanelReady);
    const std::vector<KitCall> scene = EditSceneCalls(run, PanelReady - 1);

    ASSERT_FALSE(scene.empty());
    EXPECT_EQ(Point(scene[0], 0).x, -100.0f);
    EXPECT_EQ(Point(scene[0], 3).y, 0.0f);
    EXPECT_TRUE(ContainsInOrder(scene, {"SetCameraLookAt", "DrawWorldLine", "SetModelPosition", "DrawModelTriangleList",
                                        "SetModelPosition", "DrawModelTriangleList", "DrawCapsule", "DrawCapsule"}));
    // The boss first, at its test start, then the player at its own.
    const std::vector<KitCall> placed = Named(scene, "SetModelPosition");
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(Point(placed[0], 0).z, 80.0f);
    EXPECT_EQ(Point(placed[1], 0).z, -80.0f);
    // The capsules are the scene's last 3D drawing; only the panel follows.
    const auto lastCapsule = std::find_if(scene.rbegin(), scene.rend(), [](const KitCall& c) { return c.name == "DrawCapsule"; });
    EXPECT_TRUE(std::none_of(scene.rbegin(), lastCapsule, [](const KitCall& c) {
        return c.name == "DrawWorldLine" || c.name == "DrawModelTriangleList";
    }));

    const std::vector<KitCall> lines = Named(scene, "DrawWorldLine");
    ASSERT_EQ(lines.size(), 51u + 50u + 3u);
    const double white = PackColor(255, 255, 255);
    // 51 lines along z, x from -5000 to 5000 in steps of 200.
    for (size_t i = 0; i < 51; ++i) {
        const float x = -5000.0f + 200.0f * float(i);
        EXPECT_EQ(lines[i].args, (std::vector<double>{x, 0, -5000, x, 0, 5000, white})) << "line " << i;
    }
    // 50 along x: the last at z = 4800, the far edge z = 5000 stays open.
    for (size_t i = 0; i < 50; ++i) {
        const float z = -5000.0f + 200.0f * float(i);
        EXPECT_EQ(lines[51 + i].args, (std::vector<double>{-5000, 0, z, 5000, 0, z, white})) << "line " << 51 + i;
    }
    // The axes: red x and blue z rise to 3 at their positive ends.
    EXPECT_EQ(lines[101].args, (std::vector<double>{500, 3, 0, -500, 0, 0, double(PackColor(255, 0, 0))}));
    EXPECT_EQ(lines[102].args, (std::vector<double>{0, 500, 0, 0, 0, 0, double(PackColor(0, 255, 0))}));
    EXPECT_EQ(lines[103].args, (std::vector<double>{0, 3, 500, 0, 0, -500, double(PackColor(0, 0, 255))}));
}

// The fist (red) and claw (green) wire capsules are built from the values
// being edited on the boss's hands; a change shows from the next frame on,
// since the panel is drawn after them.
TEST_F(EditSceneTest, CapsulesFollowTheEditedValuesFromTheNextFrame) {
    InputScript script = EnterEditMode();
    script.At(60).PressPanel("Edit Mode/Collision");
    script.At(61).PressPanel("Edit Mode/Collision/Fist");
    script.At(62).TypePanel("Edit Mode/Collision/Fist/Size", "12");   // lands in frame 63
    script.At(66).TypePanel("Edit Mode/Collision/Fist/UnderY", "30"); // lands in frame 67
    // The hands as the last frame drew them: the boss is not updated in the
    // edit mode, so its pose holds still.
    Matrix4 rightHand{}, leftHand{};
    GameRun run = RunGame(script, 70, [&](int frame) {
        if (frame != 69) return;
        rightHand = FrameMatrix(boss.model.model, RightHandFrameName);
        leftHand = FrameMatrix(boss.model.model, LeftHandFrameName);
    });

    auto capsules = [&](int frame) { return Named(EditSceneCalls(run, frame), "DrawCapsule"); };
    const std::vector<KitCall> first = capsules(62);
    ASSERT_EQ(first.size(), 2u);
    const BossColl& coll = run.frames[62].state.editColl;
    const double red = PackColor(255, 0, 0), green = PackColor(0, 255, 0);
    EXPECT_EQ(std::vector<double>(first[0].args.begin() + 6, first[0].args.end()),
              (std::vector<double>{coll.fistSize, 32, red, red, 0}));
    EXPECT_EQ(std::vector<double>(first[1].args.begin() + 6, first[1].args.end()),
              (std::vector<double>{coll.clawSize, 32, green, green, 0}));
    ASSERT_NE(coll.fistSize, 12.0f);

    EXPECT_EQ(capsules(63)[0].args[6], coll.fistSize) << "the typed size shows from the next frame";
    EXPECT_EQ(capsules(64)[0].args[6], 12.0);
    EXPECT_EQ(capsules(67)[0].args[6], 12.0);
    const Vec3 rootBefore = Point(capsules(67)[0], 0);
    const Vec3 rootAfter = Point(capsules(68)[0], 0);
    EXPECT_GT((rootAfter - rootBefore).Length(), 1.0f) << "the root moved with UnderY";
    EXPECT_EQ(capsules(68)[1].args, capsules(67)[1].args) << "the claw stays where it was";

    // Each capsule hangs on its own hand: the root a point of the hand frame,
    // the tip that point plus the tip values along the hand's axes.
    const BossColl& last = run.frames[69].state.editColl;
    const std::vector<KitCall> drawn = capsules(69);
    const struct {
        const KitCall& call;
        const Matrix4& hand;
        const CapsuleEnds& ends;
    } hands[] = {{drawn[0], rightHand, last.fist}, {drawn[1], leftHand, last.claw}};
    for (const auto& h : hands) {
        const Vec3 root = FramePoint(h.hand, h.ends.root);
        const Vec3 tip = root + FrameOffset(h.hand, h.ends.tip);
        EXPECT_LT((Point(h.call, 0) - root).Length(), 1e-3f);
        EXPECT_LT((Point(h.call, 3) - tip).Length(), 1e-3f);
    }
    EXPECT_GT((Point(drawn[0], 0) - Point(drawn[1], 0)).Length(), 1.0f) << "two different hands";
}

}  // namespace
