// Finding the data folder: the working folder when it holds the game's
// content, else the program's own folder when that holds more of it, else a
// message on stderr.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "model_services.h"

namespace {

namespace fs = std::filesystem;

const char* const kContent[] = {"data/model/Player/Player.mv1", "data/font/phantom.ttf", "data/image/TitleLogo.png"};

// What a folder holds.
enum class Data {
    Game,         // every content file
    Repository,   // a data/ of other files (tables, shaders), as the repository's root has
    Some,         // one content file of three
    None,         // no data/
    PlainFile,    // a plain file named data
};

void Make(const fs::path& folder, Data data) {
    auto touch = [&](const char* path) {
        fs::create_directories((folder / path).parent_path());
        std::ofstream(folder / path) << "x";
    };
    switch (data) {
    case Data::Game:
        for (const char* path : kContent) touch(path);
        break;
    case Data::Repository:
        touch("data/csv/BossStatus.csv");
        touch("data/Shader/ps_model.pso");
        break;
    case Data::Some: touch(kContent[2]); break;
    case Data::None: break;
    case Data::PlainFile: touch("data"); break;
    }
}

TEST(DataFolder, TheFolderThatHoldsTheGamesContent) {
    struct Case {
        const char* what;
        Data work, program;
        int result;
        bool endsBesideProgram;   // the working folder afterwards
        std::string lacks = "";   // what the line says the folder taken lacks
    };
    const std::string noPlayerNorFont = "data/model/Player/Player.mv1, data/font/phantom.ttf";
    const Case cases[] = {
        {"both: the working folder wins", Data::Game, Data::Game, 0, false},
        {"only the working folder", Data::Game, Data::None, 0, false},
        {"a data/ of other files, as in the repository: the program's", Data::Repository, Data::Game, 0, true},
        {"part of the game here: the program's whole one", Data::Some, Data::Game, 0, true},
        {"only beside the program", Data::None, Data::Game, 0, true},
        {"a file named data is no data folder", Data::PlainFile, Data::Game, 0, true},
        {"part of it here, none beside: kept, and said", Data::Some, Data::Repository, -1, false, noPlayerNorFont},
        {"part of it in both: the one with more", Data::None, Data::Some, -1, true, noPlayerNorFont},
        {"a tie keeps the working folder", Data::Some, Data::Some, -1, false, noPlayerNorFont},
        {"neither", Data::Repository, Data::None, -1, false, noPlayerNorFont + ", data/image/TitleLogo.png"},
    };
    const fs::path home = fs::current_path();
    const fs::path root = fs::temp_directory_path() / ("vorlix_data_folder_" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root);
        const fs::path work = root / "launcher folder", program = root / "game";
        fs::create_directories(work);
        fs::create_directories(program);
        Make(work, c.work);
        Make(program, c.program);
        fs::current_path(work);

        testing::internal::CaptureStderr();
        const int result = FindDataFolderFrom(kContent, 3, program.string());
        const std::string said = testing::internal::GetCapturedStderr();
        const fs::path now = fs::current_path();
        fs::current_path(home);

        EXPECT_EQ(result, c.result);
        EXPECT_EQ(now, c.endsBesideProgram ? program : work);
        if (c.result == 0) {
            EXPECT_EQ(said, "");
        } else {
            // Where it looked, and what is missing where it runs, so a player
            // can put it back.
            EXPECT_NE(said.find(work.string()), std::string::npos) << said;
            EXPECT_NE(said.find(program.string()), std::string::npos) << said;
            const std::string end = ", which lacks " + c.lacks + "\n";
            EXPECT_TRUE(said.size() > end.size() && said.compare(said.size() - end.size(), end.size(), end) == 0)
                << said;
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
    EXPECT_EQ(FindDataFolderFrom(kContent, 3, ""), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("unknown"), std::string::npos);
    EXPECT_EQ(fs::current_path(), root);
    fs::current_path(home);
    fs::remove_all(root);
}

}  // namespace
