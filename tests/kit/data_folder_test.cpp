// Finding the data folder: the working folder when it holds data/, else the
// program's own folder, else a message on stderr and the working folder kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "model_services.h"

namespace {

namespace fs = std::filesystem;

TEST(DataFolder, WorkingFolderFirstThenTheProgramsFolderElseAMessage) {
    struct Case {
        const char* what;
        bool dataInWorkingFolder;
        bool dataBesideProgram;
        bool dataIsAFile;          // a plain file named data, not a folder
        int result;
        bool endsBesideProgram;    // the working folder afterwards
    };
    const Case cases[] = {
        {"both: the working folder wins", true, true, false, 0, false},
        {"only the working folder", true, false, false, 0, false},
        {"only beside the program", false, true, false, 0, true},
        {"a file named data is no data folder", false, true, true, 0, true},
        {"neither", false, false, false, -1, false},
    };
    const fs::path home = fs::current_path();
    const fs::path root = fs::temp_directory_path() / ("vorlix_data_folder_" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root);
        const fs::path work = root / "launcher folder", program = root / "game";
        fs::create_directories(work);
        fs::create_directories(program);
        if (c.dataIsAFile) {
            FILE* f = std::fopen((work / "data").c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fclose(f);
        }
        if (c.dataInWorkingFolder) fs::create_directory(work / "data");
        if (c.dataBesideProgram) fs::create_directory(program / "data");
        fs::current_path(work);

        testing::internal::CaptureStderr();
        const int result = FindDataFolderFrom("data", program.string());
        const std::string said = testing::internal::GetCapturedStderr();
        const fs::path now = fs::current_path();
        fs::current_path(home);

        EXPECT_EQ(result, c.result);
        EXPECT_EQ(now, c.endsBesideProgram ? program : work);
        if (c.result == 0) {
            EXPECT_EQ(said, "");
        } else {
            // Where it looked, so a player can see what is missing.
            EXPECT_NE(said.find(work.string()), std::string::npos) << said;
            EXPECT_NE(said.find(program.string()), std::string::npos) << said;
        }
    }
    fs::remove_all(root);
}

TEST(DataFolder, AnUnknownProgramFolderStillLooksInTheWorkingFolder) {
    const fs::path home = fs::current_path();
    const fs::path root = fs::temp_directory_path() / ("vorlix_data_folder_none_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    fs::current_path(root);
    testing::internal::CaptureStderr();
    EXPECT_EQ(FindDataFolderFrom("data", ""), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("unknown"), std::string::npos);
    EXPECT_EQ(fs::current_path(), root);
    fs::current_path(home);
    fs::remove_all(root);
}

}  // namespace
