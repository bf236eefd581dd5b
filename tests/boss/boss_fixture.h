// boss_fixture.h - a boss loaded from the game's content, facing a stand-in
// player, with the kit (null backend) and the effects runtime running.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fighters/boss.h"

// An opponent that stands where the test puts it.
struct StandIn : CharacterBase {
    void Update(float) override {}
};

// The boss of the game, loaded once per test from the build's data/.
class LoadedBossTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Enters a state as the game does, then puts its animation at this time.
    void Enter(int state, float time = 0.0f);
    // Updates with time scale 1 until the state changes or the limit runs out;
    // returns the number of updates made.
    int UpdateWhileIn(int state, int limit);
    const AnimationSlot& Clip() const { return boss_.animations.current; }

    Boss boss_;
    StandIn player_;
};

// A fresh folder, made the working folder for the test's lifetime, so that
// the tables read from their fixed paths come from the test's own files.
class WorkingFolder {
public:
    WorkingFolder();
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    // Writes a file (binary) under the folder, making its folders.
    std::string Write(const std::string& relativePath, const std::string& bytes) const;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path home_, path_;
};
