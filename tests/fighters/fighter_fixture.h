// fighter_fixture.h - small models for the fighter tests: a three-frame body
// with two animations whose pose shows the cross-fade's weights, and a
// skinned figure whose meshes carry chosen vertex kinds.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fighters/character_base.h"
#include "kit.h"
#include "kit_test.h"
#include "mv1_writer.h"

// A model file written under the running test's name (the tests of one
// program run as separate processes side by side) and loaded; released and
// removed at the end of the scope.
class FixtureModel {
public:
    explicit FixtureModel(const std::vector<uint8_t>& file, const std::string& suffix) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name() + "_" + suffix;
        for (char& c : name)
            if (c == '/') c = '_';
        std::filesystem::create_directories("fighters_fixtures");
        path_ = "fighters_fixtures/" + name + ".mv1";
        if (FILE* f = std::fopen(path_.c_str(), "wb")) {
            std::fwrite(file.data(), 1, file.size(), f);
            std::fclose(f);
        }
        handle_ = LoadModelFile(path_.c_str());
    }
    ~FixtureModel() {
        ReleaseModel(handle_);
        std::remove(path_.c_str());
    }
    FixtureModel(const FixtureModel&) = delete;
    FixtureModel& operator=(const FixtureModel&) = delete;

    operator ModelHandle() const { return handle_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    ModelHandle handle_ = -1;
};

// Frames Root, Hip (10 above Root) and Hand (4 along Hip's x). Animation
// "Slide" (total 30) moves Root along x by its time, so Root's x shows the
// time; "Hold" (total 30) keeps Root at z -20. While both are attached,
// Root lies at (slide weight x Slide's x, 0, hold weight x -20).
inline Mv1Builder FixtureBody() {
    Mv1Builder b;
    auto frame = [&](const char* name, int parent, Vec3f at) {
        FrameSpec f;
        f.name = name;
        f.parent = parent;
        f.translation = at;
        b.frames.push_back(f);
    };
    frame("Root", -1, {0, 0, 0});
    frame("Hip", 0, {0, 10, 0});
    frame("Hand", 1, {4, 0, 0});
    return b;
}

inline std::vector<uint8_t> FixtureAnimation(bool slide) {
    Mv1Builder b = FixtureBody();
    AnimSetSpec set;
    set.name = slide ? "Slide" : "Hold";
    set.totalTime = 30;
    AnimSpec root;
    root.frame = 0;
    KeySetSpec keys;
    keys.keyType = 1;
    keys.dataType = 10;
    keys.times = {0, 30};
    keys.values = slide ? std::vector<float>{0, 0, 0, 30, 0, 0} : std::vector<float>{0, 0, -20, 0, 0, -20};
    root.keySets.push_back(keys);
    set.anims.push_back(root);
    b.animSets.push_back(set);
    return b.File();
}

// A fighter with nothing of its own to update: the base's operations alone.
struct BareFighter : CharacterBase {
    void Update(float) override {}
};

enum FixtureAnimationIndex { SlideAnimation = 0, HoldAnimation = 1 };

// The body with Slide (0) and Hold (1) loaded through the fighter's own LoadAnimation.
struct FixtureFighter {
    FixtureModel body{FixtureBody().File(), "body"};
    FixtureModel slideFile{FixtureAnimation(true), "slide"};
    FixtureModel holdFile{FixtureAnimation(false), "hold"};
    BareFighter fighter;

    FixtureFighter() {
        fighter.model.model = body;
        fighter.animations.model = body;
        fighter.animations.LoadAnimation(slideFile.path());
        fighter.animations.LoadAnimation(holdFile.path());
    }
    ~FixtureFighter() { fighter.DeleteModels(); }

    Vec3 Root() { return fighter.animations.GetFramePosition("Root"); }
};

inline ::testing::AssertionResult Near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    float d = std::max({std::fabs(actual.x - expected.x), std::fabs(actual.y - expected.y),
                        std::fabs(actual.z - expected.z)});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// The recorded calls with this name.
inline std::vector<KitCall> RecordedCalls(const std::string& name) {
    std::vector<KitCall> found;
    for (const KitCall& call : KitRecorder_Calls())
        if (call.name == name) found.push_back(call);
    return found;
}
