// Effect files: what a good file gives, and every way a file can be refused
// (with -1 and one line on stderr, never a half-loaded effect).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "effect_file.h"
#include "effects.h"
#include "kit.h"

namespace {

// The game's own file callbacks, handed to InitEffects below, so LoadEffect reads every test file
// through the kit's file layer by path.
FileHandle OpenEffectFile(const char* path) { return OpenReadFile(path, 0); }
long long GetEffectFileSize(const char* path) { return QueryFileSize(path); }

// ParseEffectFile works on text in memory with scale 2, so no kit is needed. The text mixes CRLF
// and LF endings, puts a comment after the header and includes a blank line; none of these may
// stop the parse.
TEST(EffectFile, ReadsEveryKeyAndScalesDistancesOnly) {
    const std::string text =
        "# a comment line\r\n"
        "vorlix-effect 1   # the header may carry a comment\r\n"
        "\r\n"
        "emitter sparks\r\n"
        "  sprite ring\n  blend alpha\n  align ground\n  burst 3\n  rate 0.5\n  delay 2\n  duration 4\n"
        "  life 5 9\n  shape arc 2 -90 90\n  offset 1 2 3\n  rotate 0 90 0\n  space camera\n"
        "  velocity 0 1 0\n  radial 0.5\n  tangent -0.5\n  spread 0.25\n  gravity 0 -0.1 0\n  drag 0.2\n"
        "  orbit 0\n  size_jitter 0.1\n  spin -2 2\n  stretch 3\n  size 0 1\n  size 1 3\n"
        "  color 0 255 128 0 255\n  color 1 0 0 0 0\n"
        "emitter second\n";
    EffectDesc d;
    std::string error;
    // It returns 0 on success; otherwise the error string says why, and it is streamed here so a
    // failure shows the reason.
    ASSERT_EQ(ParseEffectFile(text.data(), text.size(), 2.0f, d, error), 0) << error;
    ASSERT_EQ(d.emitters.size(), 2u);
    const EmitterDesc& e = d.emitters[0];
    EXPECT_EQ(e.name, "sparks");
    EXPECT_EQ(e.sprite, 2);
    EXPECT_EQ(e.blend, 0);
    EXPECT_EQ(e.align, ParticleAlign::Ground);
    EXPECT_EQ(e.burst, 3);
    EXPECT_FLOAT_EQ(e.rate, 0.5f);
    EXPECT_EQ(e.lifeMin, 5);
    EXPECT_EQ(e.lifeMax, 9);
    EXPECT_EQ(e.shape, EmitterShape::Arc);
    // The arc radius 2 times the scale 2 gives 4. The start angle of -90 degrees comes back in
    // radians (-pi/2) and is not scaled.
    EXPECT_FLOAT_EQ(e.radius, 4);
    EXPECT_NEAR(e.arcFrom, -1.5707963, 1e-6);
    EXPECT_FLOAT_EQ(e.offset.z, 6);
    EXPECT_NEAR(e.frame.m[0][2], -1, 1e-6);   // turned 90 degrees about y
    EXPECT_TRUE(e.cameraSpace);
    // Speeds scale like distances: velocity 1 gives 2, tangent -0.5 gives -1 and gravity -0.1
    // gives -0.2.
    EXPECT_FLOAT_EQ(e.velocity.y, 2);
    EXPECT_FLOAT_EQ(e.tangent, -1);
    EXPECT_FLOAT_EQ(e.gravity.y, -0.2f);
    EXPECT_FLOAT_EQ(e.drag, 0.2f);            // a fraction: not scaled
    EXPECT_FLOAT_EQ(e.stretch, 3);            // in sizes: not scaled
    ASSERT_EQ(e.sizes.size(), 2u);
    EXPECT_FLOAT_EQ(e.sizes[1].size, 6);
    EXPECT_FLOAT_EQ(e.colors[0].g, 128);
    // The second emitter keeps every default: one white key, one size key of the scale.
    ASSERT_EQ(d.emitters[1].sizes.size(), 1u);
    EXPECT_FLOAT_EQ(d.emitters[1].sizes[0].size, 2);
    EXPECT_EQ(d.emitters[1].colors[0].a, 255);
    // The first emitter ends after 2 + 4 + 9 - 1 frames; the second's default life of 30 is longer.
    EXPECT_EQ(d.length, 30);
}

// One refused file: name labels the trace and the file name, text is written as it stands, and
// reason must appear somewhere in the captured stderr.
struct Malformed {
    const char* name;
    std::string text;
    const char* reason;   // a part of the line on stderr
};

const std::string kHead = "vorlix-effect 1\nemitter e\n";

// Loading by path needs the kit and the runtime started with the file callbacks, unlike the parse
// above.
TEST(EffectFile, MalformedFilesAreRefusedWithOneLine) {
    SetScreenMode(1280, 720, 32, 60);
    ASSERT_EQ(InitializeKit(), 0);
    ASSERT_EQ(InitEffects(8000, OpenEffectFile, GetEffectFileSize), 0);

    // Each case breaks exactly one rule. The binary case passes its length 28 so that its two zero
    // bytes survive: 26 text bytes plus 2 zeros, where a plain literal would end at the first
    // zero.
    const Malformed cases[] = {
        {"empty", "", "not an effect file"},
        {"only comments", "# nothing\n\n", "not an effect file"},
        {"another format", "EFKE\x01\x02", "not an effect file"},
        {"binary", std::string("vorlix-effect 1\nemitter e\n\0\0", 28), "zero byte"},
        {"future version", "vorlix-effect 2\nemitter e\n", "version '2'"},
        {"no emitter", "vorlix-effect 1\n", "no emitter"},
        {"key before emitter", "vorlix-effect 1\nburst 3\n", "line 2: 'burst' before the first 'emitter'"},
        {"unnamed emitter", "vorlix-effect 1\nemitter\n", "'emitter' takes 1 value"},
        {"unknown key", kHead + "colour 0 1 1 1 1\n", "line 3: unknown key 'colour'"},
        {"missing value", kHead + "life 5\n", "'life' takes 2 values"},
        {"extra value", kHead + "burst 3 4\n", "'burst' takes 1 value"},
        {"not a number", kHead + "rate fast\n", "'fast' is not a number"},
        {"number with junk", kHead + "rate 2x\n", "'2x' is not a number"},
        {"not finite", kHead + "velocity 0 nan 0\n", "'nan' is not a number"},
        {"infinite", kHead + "spread inf\n", "'inf' is not a number"},
        {"fractional count", kHead + "burst 2.5\n", "not a whole number"},
        {"negative life", kHead + "life -1 5\n", "out of range"},
        {"zero life", kHead + "life 0 5\n", "out of range"},
        {"lives reversed", kHead + "life 9 5\n", "shortest life is longer"},
        {"huge burst", kHead + "burst 100001\n", "out of range"},
        {"huge distance", kHead + "offset 0 20000 0\n", "out of range"},
        {"negative size", kHead + "size 0 -1\n", "out of range"},
        {"key time past one", kHead + "size 1.5 2\n", "out of range"},
        {"keys out of order", kHead + "size 0.5 1\nsize 0.2 2\n", "rising time order"},
        {"repeated key time", kHead + "color 0 1 1 1 1\ncolor 0 2 2 2 2\n", "rising time order"},
        {"too many keys", kHead + "size 0 1\nsize .1 1\nsize .2 1\nsize .3 1\nsize .4 1\nsize .5 1\nsize .6 1\n"
                                  "size .7 1\nsize .8 1\n", "too many size keys"},
        {"colour above 255", kHead + "color 0 256 0 0 0\n", "out of range"},
        {"drag above one", kHead + "drag 1.5\n", "out of range"},
        {"key twice", kHead + "burst 1\nburst 2\n", "'burst' is set twice"},
        {"unknown sprite", kHead + "sprite star\n", "'star' is not a choice of 'sprite'"},
        {"unknown blend", kHead + "blend multiply\n", "not a choice of 'blend'"},
        {"unknown shape", kHead + "shape cube 2\n", "not a shape"},
        {"shape without kind", kHead + "shape\n", "needs a kind"},
        {"ring without radius", kHead + "shape ring\n", "'shape' takes 2 values"},
        {"arc missing angle", kHead + "shape arc 2 10\n", "'shape' takes 4 values"},
        {"spin reversed", kHead + "spin 5 -5\n", "lower spin is above"},
        {"rate without duration", kHead + "rate 2\n", "a rate needs a duration"},
        {"orbit in camera space", kHead + "space camera\norbit 3\n", "'orbit' cannot turn a camera-space emitter"},
        {"too many emitters", [] {
             // Seventeen emitters, one past the 16 allowed, each given a burst so that the count
             // is the only fault.
             std::string t = "vorlix-effect 1\n";
             for (int i = 0; i < 17; ++i) t += "emitter e" + std::to_string(i) + "\nburst 1\n";
             return t;
         }(), "more than 16 emitters"},
    };
    std::filesystem::create_directories("effects_test_files");
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name is in the path, so the check that stderr names the file also ties each
        // line to its case.
        std::string path = std::string("effects_test_files/bad ") + c.name + ".efkefc";
        std::ofstream(path, std::ios::binary) << c.text;
        // Capture covers only this load, so the newline count below sees only what this one
        // refusal wrote.
        testing::internal::CaptureStderr();
        EffectHandle effect = LoadEffect(path.c_str(), 10);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(effect, -1);
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_NE(said.find(path), std::string::npos) << said;
        // Exactly one newline: a refusal writes a single line, not a line per problem found.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    // A good file loaded after them still takes handle 0: no failure held one.
    std::ofstream("effects_test_files/good.efkefc") << kHead << "burst 1\n";
    // Handle 0 shows that none of the refusals above took up a handle.
    EXPECT_EQ(LoadEffect("effects_test_files/good.efkefc", 1), 0);

    // Scales that make no size are refused too.
    testing::internal::CaptureStderr();
    // The shipped Slash file loads at scale 10 elsewhere, so here only the scale is at fault,
    // whether it is zero, negative or NaN.
    EXPECT_EQ(LoadEffect("data/effect/player/Slash.efkefc", 0), -1);
    EXPECT_EQ(LoadEffect("data/effect/player/Slash.efkefc", -3), -1);
    EXPECT_EQ(LoadEffect("data/effect/player/Slash.efkefc", NAN), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("scale"), std::string::npos);

    // Unreadable files say so in one line as well.
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadEffect("effects_test_files/no such file.efkefc", 1), -1);
    EXPECT_EQ(LoadEffect("effects_test_files", 1), -1);   // a folder, not a file
    std::string said = testing::internal::GetCapturedStderr();
    // Two failed loads give two lines: a missing path and a folder each report once.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;

    // Effects end before the kit, the reverse of the order they started, since InitEffects needs a
    // started kit.
    EndEffects();
    ShutdownKit();
}

}  // namespace
