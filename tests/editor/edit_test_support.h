// edit_test_support.h - what the edit mode's tests share: a working folder
// whose tables a Save may overwrite, and the way into the edit mode.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/game_state.h"
#include "kit.h"
#include "support/game_run.h"

namespace edit_test {

namespace fs = std::filesystem;

// The frames of the way in: the menu opens, "Edit Mode" is chosen, and the
// fade-out ends in EditMode at frame 54.
inline constexpr int EditModeFrame = 54;
// A frame after which panel events can be queued (the panel is drawn).
inline constexpr int PanelReady = 60;

inline InputScript EnterEditMode() {
    InputScript script;
    script.At(0).Press(KEY_RETURN).At(1).Release(KEY_RETURN);
    script.At(2).Press(KEY_DOWN).At(3).Release(KEY_DOWN);
    script.At(4).Press(KEY_RETURN).At(5).Release(KEY_RETURN);
    return script;
}

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The table files a Save writes, relative to the game's working folder.
inline const fs::path StatusTable = BossStatusPath;
inline const fs::path CollTable = BossCollPath;

// Every test starts from the build's tables again.
class EditModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        RestoreTables();
        originalStatus_ = ReadBytes(StatusTable);
        originalColl_ = ReadBytes(CollTable);
        ResetGameGlobals();
    }

    const std::string& OriginalStatus() const { return originalStatus_; }
    const std::string& OriginalColl() const { return originalColl_; }

private:
    std::string originalStatus_, originalColl_;
};

}  // namespace edit_test
