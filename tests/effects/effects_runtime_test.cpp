// The effects runtime on the null backend: loading through the game's file
// callbacks, handles, how long instances play, the limits, bad handles and
// the quads handed to the kit.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effects.h"
#include "effects_test.h"
#include "kit.h"
#include "kit_test.h"

namespace {

// The game's own callbacks: a synchronous open and a size query through the
// kit's file layer.
FileHandle OpenEffectFile(const char* path) { return OpenReadFile(path, 0); }
long long GetEffectFileSize(const char* path) { return QueryFileSize(path); }

int g_opens = 0, g_sizes = 0;
FileHandle CountingOpen(const char* path) {
    ++g_opens;
    return OpenReadFile(path, 0);
}
long long CountingSize(const char* path) {
    ++g_sizes;
    return QueryFileSize(path);
}

const char* const kRoaringCp932 = "data/effect/boss/Roaring - \x83\x52\x83\x73\x81\x5B.efkefc";

// Writes an effect file under the test's scratch folder and returns its path.
// The folder is the test's own: ctest runs the tests side by side, and
// several write an effect of the same name with other contents.
std::string WriteEffect(const std::string& name, const std::string& text) {
    const std::string folder =
        std::string("effects_test_files/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder);
    std::string path = folder + "/" + name + ".efkefc";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A still particle: one emitter that makes `burst` particles living `life`
// frames at the effect's position.
std::string StillEffect(int burst, int life, const char* blend = "add") {
    return "vorlix-effect 1\nemitter e\n  burst " + std::to_string(burst) + "\n  life " + std::to_string(life) + " " +
           std::to_string(life) + "\n  blend " + blend + "\n";
}

KitVector QuadCentre(const std::vector<KitParticleVertex>& v, size_t quad) {
    KitVector c{0, 0, 0};
    for (size_t i = 0; i < 4; ++i) {
        c.x += v[quad * 4 + i].x / 4;
        c.y += v[quad * 4 + i].y / 4;
        c.z += v[quad * 4 + i].z / 4;
    }
    return c;
}

float Dot(KitVector a, KitVector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(KitVector a) { return std::sqrt(Dot(a, a)); }

KitVector Edge(const std::vector<KitParticleVertex>& v, size_t quad, int from, int to) {
    const KitParticleVertex& a = v[quad * 4 + from];
    const KitParticleVertex& b = v[quad * 4 + to];
    return {b.x - a.x, b.y - a.y, b.z - a.z};
}

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override { Start(8000); }
    void TearDown() override {
        EndEffects();
        ShutdownKit();
    }
    void Start(int limit) {
        SetScreenMode(1280, 720, 32, 60);
        ASSERT_EQ(InitializeKit(), 0);
        ASSERT_EQ(InitEffects(limit, OpenEffectFile, GetEffectFileSize), 0);
    }
    void Restart(int limit) {
        EndEffects();
        ASSERT_EQ(InitEffects(limit, OpenEffectFile, GetEffectFileSize), 0);
    }
};

// ---- Starting ------------------------------------------------------------------------

TEST(EffectsStart, NeedsTheKitsDeviceALimitAndBothCallbacks) {
    EXPECT_EQ(InitEffects(8000, OpenEffectFile, GetEffectFileSize), -1);   // the kit has not started
    EXPECT_EQ(LoadEffect("data/effect/player/Slash.efkefc", 10), -1);
    EXPECT_EQ(UpdateEffects(), -1);
    EXPECT_EQ(DrawEffects(), -1);

    SetScreenMode(1280, 720, 32, 60);
    ASSERT_EQ(InitializeKit(), 0);
    EXPECT_EQ(InitEffects(0, OpenEffectFile, GetEffectFileSize), -1);
    EXPECT_EQ(InitEffects(8000, nullptr, GetEffectFileSize), -1);
    EXPECT_EQ(InitEffects(8000, OpenEffectFile, nullptr), -1);
    EXPECT_EQ(RegisterEffectDeviceCallbacks(), 0);
    ASSERT_EQ(InitEffects(8000, OpenEffectFile, GetEffectFileSize), 0);
    EXPECT_EQ(UpdateEffects(), 0);
    EXPECT_EQ(SyncEffectCamera(), 0);
    EXPECT_EQ(DrawEffects(), 0);   // the null backend draws nothing, but the runtime runs

    EXPECT_EQ(EndEffects(), 0);
    EXPECT_EQ(LoadEffect("data/effect/player/Slash.efkefc", 10), -1);
    EXPECT_EQ(EndEffects(), -1);
    ShutdownKit();
}

// ---- Loading -------------------------------------------------------------------------

TEST_F(EffectsTest, HandlesCountInLoadOrderAndAPathLoadedBeforeKeepsItsHandle) {
    std::string a = WriteEffect("a", StillEffect(1, 5));
    std::string b = WriteEffect("b", StillEffect(1, 5));
    std::string c = WriteEffect("c", StillEffect(1, 5));
    EXPECT_EQ(LoadEffect(a.c_str(), 1), 0);
    EXPECT_EQ(LoadEffect(b.c_str(), 1), 1);
    EXPECT_EQ(LoadEffect(a.c_str(), 2), 0);                          // same path, whatever the scale
    EXPECT_EQ(LoadEffect("effects_test_files/missing.efkefc", 1), -1);   // failures take no handle
    EXPECT_EQ(LoadEffect(nullptr, 1), -1);
    EXPECT_EQ(LoadEffect(c.c_str(), 1), 2);

    // After a restart the count begins again at 0.
    Restart(8000);
    EXPECT_EQ(LoadEffect(c.c_str(), 1), 0);
}

TEST_F(EffectsTest, FilesComeOnlyThroughTheCallbacksAndOnlyOnce) {
    Restart(8000);
    EndEffects();
    g_opens = g_sizes = 0;
    ASSERT_EQ(InitEffects(8000, CountingOpen, CountingSize), 0);
    std::string a = WriteEffect("counted", StillEffect(1, 5));
    EXPECT_EQ(LoadEffect(a.c_str(), 1), 0);
    EXPECT_EQ(g_opens, 1);
    EXPECT_EQ(g_sizes, 1);
    EXPECT_EQ(LoadEffect(a.c_str(), 1), 0);   // already loaded: the file is not read again
    EXPECT_EQ(g_opens, 1);
    EXPECT_EQ(LoadEffect("effects_test_files/missing.efkefc", 1), -1);
}

struct ShippedEffect {
    const char* path;   // code page 932, as the game passes it
    float scale;        // as the game loads it
    int frames;         // how long one instance plays
};

TEST_F(EffectsTest, ShippedEffectsLoadWithTheGamesPathsAndScales) {
    const ShippedEffect cases[] = {
        {"data/effect/player/Slash.efkefc", 10, 15},       // about a quarter second
        {"data/effect/player/Blood2.efkefc", 0.5f, 36},
        {"data/effect/boss/Wave.efkefc", 12, 48},
        {"data/effect/boss/Danger.efkefc", 10, 45},
        {kRoaringCp932, 15, 89},                            // about 1.5 s; its name is CP932 bytes
        {"data/effect/warp/Warp2.efkefc", 15, 127},         // about 2 s
    };
    const KitVector at{30, 15, -200};
    SetCameraLookAt({30, 40, -320}, at);
    SyncEffectCamera();
    for (const ShippedEffect& c : cases) {
        SCOPED_TRACE(c.path);
        EffectHandle effect = LoadEffect(c.path, c.scale);
        ASSERT_GE(effect, 0);
        EXPECT_EQ(EffectsTest_EffectLength(effect), c.frames);
        EffectInstanceHandle instance = PlayEffect(effect);
        ASSERT_GE(instance, 0);
        ASSERT_EQ(SetEffectPosition(instance, at.x, at.y, at.z), 0);
        int framesWithQuads = 0;
        for (int f = 0; f < c.frames; ++f) {
            const std::vector<KitParticleVertex>& v = EffectsTest_BuildQuads(nullptr);
            if (!v.empty()) ++framesWithQuads;
            for (const KitParticleVertex& p : v) {
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "frame " << f;
                // Nothing strays far from where it was played: within 150 units.
                ASSERT_LT(Length({p.x - at.x, p.y - at.y, p.z - at.z}), 150.0f) << "frame " << f;
            }
            UpdateEffects();
        }
        EXPECT_GT(framesWithQuads, c.frames * 3 / 4);
        EXPECT_EQ(CheckEffectPlaying(instance), -1);
        EXPECT_EQ(EffectsTest_ParticleCount(), 0);
    }
    // The UTF-8 spelling of the roar's name is not the game's and finds no file.
    EXPECT_EQ(LoadEffect("data/effect/boss/Roaring - \xE3\x82\xB3\xE3\x83\x94\xE3\x83\xBC.efkefc", 15), -1);
}

// ---- Playing -------------------------------------------------------------------------

struct LengthCase {
    const char* name;
    const char* emitters;   // after the first line
    int frames;
};

TEST_F(EffectsTest, AnEffectPlaysForExactlyItsLength) {
    const LengthCase cases[] = {
        {"one frame", "emitter e\nburst 1\nlife 1 1\n", 1},
        {"burst", "emitter e\nburst 3\nlife 10 10\n", 10},
        {"random lives", "emitter e\nburst 50\nlife 2 12\n", 12},
        {"delayed burst", "emitter e\ndelay 5\nburst 1\nlife 3 3\n", 8},
        {"rate", "emitter e\nrate 1\nduration 20\nlife 8 8\n", 27},
        {"slow rate", "emitter e\nrate 0.25\nduration 7\nlife 4 4\n", 10},
        {"nothing emitted", "emitter e\nlife 6 6\n", 6},
        {"longest emitter wins",
         "emitter a\nburst 1\nlife 4 4\nemitter b\ndelay 10\nrate 2\nduration 3\nlife 5 5\n", 17},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = WriteEffect(std::string("length ") + c.name, std::string("vorlix-effect 1\n") + c.emitters);
        EffectHandle effect = LoadEffect(path.c_str(), 1);
        ASSERT_GE(effect, 0);
        EXPECT_EQ(EffectsTest_EffectLength(effect), c.frames);
        EffectInstanceHandle instance = PlayEffect(effect);
        ASSERT_GE(instance, 0);
        for (int f = 0; f < c.frames; ++f) {
            ASSERT_EQ(CheckEffectPlaying(instance), 0) << "frame " << f;
            UpdateEffects();
        }
        EXPECT_EQ(CheckEffectPlaying(instance), -1);
        EXPECT_EQ(EffectsTest_ParticleCount(), 0);   // every particle died with it
        EXPECT_TRUE(EffectsTest_Instances().empty());
    }
}

TEST_F(EffectsTest, BadHandlesAreRefusedAndAnEndedHandleNeverReachesANewInstance) {
    EXPECT_EQ(PlayEffect(-1), -1);
    EXPECT_EQ(PlayEffect(0), -1);   // nothing loaded yet
    EXPECT_EQ(SetEffectPosition(-1, 1, 2, 3), -1);
    EXPECT_EQ(CheckEffectPlaying(-1), -1);
    EXPECT_EQ(CheckEffectPlaying(12345), -1);

    std::string path = WriteEffect("short", StillEffect(1, 2));
    EffectHandle effect = LoadEffect(path.c_str(), 1);
    EXPECT_EQ(PlayEffect(effect + 1), -1);
    EffectInstanceHandle first = PlayEffect(effect);
    UpdateEffects();
    UpdateEffects();
    ASSERT_EQ(CheckEffectPlaying(first), -1);

    // The freed slot is used again, under a new handle.
    EffectInstanceHandle second = PlayEffect(effect);
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(CheckEffectPlaying(first), -1);
    EXPECT_EQ(SetEffectPosition(first, 500, 0, 0), -1);
    ASSERT_EQ(EffectsTest_Instances().size(), 1u);
    EXPECT_EQ(EffectsTest_Instances()[0].position.x, 0.0f);
    EXPECT_EQ(CheckEffectPlaying(second), 0);
}

TEST_F(EffectsTest, MovingAnInstanceMovesWhatItMade) {
    std::string path = WriteEffect("moved", "vorlix-effect 1\nemitter e\nburst 5\nlife 30 30\nvelocity 0 1 0\n");
    EffectInstanceHandle instance = PlayEffect(LoadEffect(path.c_str(), 2));
    // Played at the origin; moved at once, as the game does.
    ASSERT_EQ(SetEffectPosition(instance, 100, 20, -50), 0);
    UpdateEffects();
    UpdateEffects();
    const std::vector<KitParticleVertex>& v = EffectsTest_BuildQuads(nullptr);
    ASSERT_EQ(v.size(), 20u);
    for (size_t q = 0; q < 5; ++q) {
        KitVector c = QuadCentre(v, q);
        EXPECT_NEAR(c.x, 100, 1e-3);
        EXPECT_NEAR(c.y, 24, 1e-3);   // two frames at 1 unit, times the scale 2
        EXPECT_NEAR(c.z, -50, 1e-3);
    }
    ASSERT_EQ(SetEffectPosition(instance, 0, 0, 0), 0);
    EXPECT_NEAR(QuadCentre(EffectsTest_BuildQuads(nullptr), 0).y, 4, 1e-3);
}

TEST_F(EffectsTest, EffectsKeepTheirOwnRandomNumbers) {
    KitTest_SetRandomSeed(77);
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(RandomUpTo(9));

    KitTest_SetRandomSeed(77);
    EffectInstanceHandle instance = PlayEffect(LoadEffect("data/effect/player/Blood2.efkefc", 0.5f));
    ASSERT_GE(instance, 0);
    std::vector<int> seen;
    for (int i = 0; i < 20; ++i) {
        UpdateEffects();
        seen.push_back(RandomUpTo(9));
    }
    EXPECT_EQ(seen, expected);
}

// ---- Limits --------------------------------------------------------------------------

TEST_F(EffectsTest, InstancesBeyondTheLimitAreDropped) {
    Restart(4);
    std::string path = WriteEffect("limited", StillEffect(1, 3));
    EffectHandle effect = LoadEffect(path.c_str(), 1);
    std::vector<EffectInstanceHandle> playing;
    for (int i = 0; i < 4; ++i) playing.push_back(PlayEffect(effect));
    for (EffectInstanceHandle h : playing) EXPECT_GE(h, 0);
    EXPECT_EQ(PlayEffect(effect), -1);
    EXPECT_EQ(EffectsTest_ParticleCount(), 4);
    for (int f = 0; f < 3; ++f) UpdateEffects();
    for (EffectInstanceHandle h : playing) EXPECT_EQ(CheckEffectPlaying(h), -1);
    EXPECT_GE(PlayEffect(effect), 0);   // room again once they ended
}

TEST_F(EffectsTest, ParticlesBeyondTheLimitAreDropped) {
    Restart(50);
    std::string burst = WriteEffect("big burst", StillEffect(30, 20));
    std::string stream = WriteEffect("stream", "vorlix-effect 1\nemitter e\nrate 7\nduration 40\nlife 20 20\n");
    EffectHandle b = LoadEffect(burst.c_str(), 1);
    EffectHandle s = LoadEffect(stream.c_str(), 1);
    EffectInstanceHandle first = PlayEffect(b);
    EffectInstanceHandle second = PlayEffect(b);
    EffectInstanceHandle third = PlayEffect(s);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    ASSERT_GE(third, 0);   // the instance plays even when it has no room for particles
    EXPECT_EQ(EffectsTest_ParticleCount(), 50);
    for (int f = 0; f < 45; ++f) {   // the stream plays 59 frames
        UpdateEffects();
        ASSERT_LE(EffectsTest_ParticleCount(), 50);
        int alpha = -1;
        ASSERT_LE(EffectsTest_BuildQuads(&alpha).size(), 200u);
        ASSERT_EQ(DrawEffects(), 0);
    }
    // The stream took up the room the bursts left.
    EXPECT_EQ(CheckEffectPlaying(third), 0);
    EXPECT_GT(EffectsTest_ParticleCount(), 0);
}

// ---- Quads ---------------------------------------------------------------------------

TEST_F(EffectsTest, QuadsFaceTheCameraLieAlongTheirVelocityOrFlatOnTheGround) {
    std::string path = WriteEffect("aligned",
                                   "vorlix-effect 1\n"
                                   "emitter facing\nburst 1\nlife 10 10\nsize 0 2\n"
                                   "emitter streak\nsprite streak\nalign velocity\nburst 1\nlife 10 10\n"
                                   "velocity 1 0 0\nsize 0 1\nstretch 6\n"
                                   "emitter flat\nsprite ring\nalign ground\nburst 1\nlife 10 10\nsize 0 4\n");
    const KitVector eye{0, 30, -100};
    SetCameraLookAt(eye, {0, 0, 0});
    SyncEffectCamera();
    ASSERT_GE(PlayEffect(LoadEffect(path.c_str(), 1)), 0);
    const std::vector<KitParticleVertex>& v = EffectsTest_BuildQuads(nullptr);
    ASSERT_EQ(v.size(), 12u);
    KitVector view{0, -30, 100};
    view = {view.x / Length(view), view.y / Length(view), view.z / Length(view)};

    // Camera-facing: both edges at right angles to the view, 2 long.
    EXPECT_NEAR(Dot(Edge(v, 0, 0, 1), view), 0, 1e-4);
    EXPECT_NEAR(Dot(Edge(v, 0, 0, 3), view), 0, 1e-4);
    EXPECT_NEAR(Length(Edge(v, 0, 0, 1)), 2, 1e-4);
    EXPECT_EQ(v[0].sprite, KIT_SPRITE_DOT);

    // Velocity-aligned: the u edge along +x, 6 sizes long; the v edge 1 wide.
    KitVector along = Edge(v, 1, 0, 1);
    EXPECT_NEAR(along.x, 6, 1e-4);
    EXPECT_NEAR(along.y, 0, 1e-4);
    EXPECT_NEAR(Length(Edge(v, 1, 0, 3)), 1, 1e-4);
    EXPECT_EQ(v[4].sprite, KIT_SPRITE_STREAK);

    // Ground: every corner at one height, 4 across.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[8 + i].y, v[8].y, 1e-5);
    EXPECT_NEAR(Length(Edge(v, 2, 0, 1)), 4, 1e-4);
    EXPECT_EQ(v[8].u, 0.0f);
    EXPECT_EQ(v[9].u, 1.0f);
    EXPECT_EQ(v[11].v, 1.0f);
}

TEST_F(EffectsTest, SizeAndColourFollowTheirKeysOverALife) {
    std::string path = WriteEffect("keys",
                                   "vorlix-effect 1\nemitter e\nburst 1\nlife 5 5\n"
                                   "size 0 2\nsize 0.5 6\nsize 1 6\ncolor 0 255 0 0 255\ncolor 1 0 0 255 55\n");
    SetCameraLookAt({0, 0, -10}, {0, 0, 0});
    SyncEffectCamera();
    ASSERT_GE(PlayEffect(LoadEffect(path.c_str(), 0.5f)), 0);
    const float sizes[] = {1, 2, 3, 3, 3};           // scaled by 0.5; full at half its life
    const int blue[] = {0, 64, 128, 191, 255};
    const int alpha[] = {255, 205, 155, 105, 55};
    for (int age = 0; age < 5; ++age) {
        SCOPED_TRACE(age);
        const std::vector<KitParticleVertex>& v = EffectsTest_BuildQuads(nullptr);
        ASSERT_EQ(v.size(), 4u);
        EXPECT_NEAR(Length(Edge(v, 0, 0, 1)), sizes[age], 1e-4);
        EXPECT_NEAR(v[0].b, blue[age], 1);
        EXPECT_NEAR(v[0].a, alpha[age], 1);
        UpdateEffects();
    }
}

TEST_F(EffectsTest, BlendedQuadsComeFirstBackToFrontThenAdditiveOnes) {
    std::string near = WriteEffect("near", StillEffect(1, 10, "alpha"));
    std::string far = WriteEffect("far", StillEffect(1, 10, "alpha"));
    std::string glow = WriteEffect("glow", StillEffect(1, 10, "add"));
    SetCameraLookAt({0, 0, -100}, {0, 0, 0});
    SyncEffectCamera();
    SetEffectPosition(PlayEffect(LoadEffect(glow.c_str(), 1)), 0, 0, 50);
    SetEffectPosition(PlayEffect(LoadEffect(near.c_str(), 1)), 0, 0, -50);
    SetEffectPosition(PlayEffect(LoadEffect(far.c_str(), 1)), 0, 0, 80);
    int alpha = 0;
    const std::vector<KitParticleVertex>& v = EffectsTest_BuildQuads(&alpha);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(alpha, 8);
    EXPECT_NEAR(QuadCentre(v, 0).z, 80, 1e-4);
    EXPECT_NEAR(QuadCentre(v, 1).z, -50, 1e-4);
    EXPECT_NEAR(QuadCentre(v, 2).z, 50, 1e-4);
}

// What the game sees of the effects in a recorded frame: the blended quads,
// then the additive ones, each handed to the kit in one call.
TEST_F(EffectsTest, DrawingHandsTheQuadsToTheKitBlendedFirst) {
    std::string soft = WriteEffect("soft", StillEffect(2, 10, "alpha"));
    std::string glow = WriteEffect("glow", StillEffect(1, 10, "add"));
    PlayEffect(LoadEffect(glow.c_str(), 1));
    PlayEffect(LoadEffect(soft.c_str(), 1));
    KitRecorder_Start();
    ASSERT_EQ(DrawEffects(), 0);
    KitRecorder_Stop();
    const std::vector<KitCall>& calls = KitRecorder_Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "DrawParticleQuads");
    EXPECT_EQ(calls[0].args, (std::vector<double>{8, KIT_PARTICLE_BLEND_ALPHA}));
    EXPECT_EQ(calls[1].name, "DrawParticleQuads");
    EXPECT_EQ(calls[1].args, (std::vector<double>{4, KIT_PARTICLE_BLEND_ADD}));
}

TEST_F(EffectsTest, OrbitTurnsParticlesAboutTheEmittersAxis) {
    std::string path = WriteEffect("orbit", "vorlix-effect 1\nemitter e\noffset 1 0 0\nrotate 0 0 90\n"
                                            "shape ring 2\nburst 1\nlife 10 10\norbit 90\n");
    SetEffectPosition(PlayEffect(LoadEffect(path.c_str(), 1)), 0, 5, 0);
    std::vector<KitVector> seen;
    for (int f = 0; f < 5; ++f) {
        seen.push_back(QuadCentre(EffectsTest_BuildQuads(nullptr), 0));
        UpdateEffects();
    }
    // The frame turned 90 degrees about z puts the ring across y-z, about x.
    for (const KitVector& c : seen) {
        EXPECT_NEAR(c.x, 1, 1e-4);
        EXPECT_NEAR(std::hypot(c.y - 5, c.z), 2, 1e-4);
    }
    EXPECT_GT(Length({seen[1].x - seen[0].x, seen[1].y - seen[0].y, seen[1].z - seen[0].z}), 2.8f);   // a quarter turn
    EXPECT_NEAR(seen[4].y, seen[0].y, 1e-4);   // four quarter turns: back where it began
    EXPECT_NEAR(seen[4].z, seen[0].z, 1e-4);
}

TEST_F(EffectsTest, ACameraSpaceRingFacesTheViewerFromAnySide) {
    std::string path = WriteEffect("camera ring",
                                   "vorlix-effect 1\nemitter e\nspace camera\nrotate -90 0 0\nshape ring 3\n"
                                   "burst 12\nlife 5 5\n");
    EffectHandle effect = LoadEffect(path.c_str(), 1);
    const KitVector eyes[] = {{0, 0, -50}, {50, 0, 0}, {30, 40, 30}};
    for (const KitVector& eye : eyes) {
        SetCameraLookAt(eye, {0, 0, 0});
        SyncEffectCamera();
        EffectInstanceHandle instance = PlayEffect(effect);
        const std::vector<KitParticleVertex>& v = EffectsTest_BuildQuads(nullptr);
        ASSERT_EQ(v.size(), 48u);
        KitVector view{-eye.x / Length(eye), -eye.y / Length(eye), -eye.z / Length(eye)};
        for (size_t q = 0; q < 12; ++q) {
            KitVector c = QuadCentre(v, q);
            EXPECT_NEAR(Length(c), 3, 1e-3);
            EXPECT_NEAR(Dot(c, view), 0, 1e-3);   // on a circle across the line of sight
        }
        while (CheckEffectPlaying(instance) == 0) UpdateEffects();
    }
}

}  // namespace
