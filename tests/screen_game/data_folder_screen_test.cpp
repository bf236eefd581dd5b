// The vorlix program started from another folder (a desktop launcher,
// build/vorlix from the repository's root, whose data/ holds only sources)
// runs in the folder beside it that holds the game's data, so it finds its
// logo, font, models and tables and saves nothing into the folder it was
// started from; started where the game's data is, it stays there.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kit_gl_test.h"

namespace {

namespace fs = std::filesystem;

// The folder the started program works in, once it has chosen (it chooses
// before the game starts), or after ten seconds whatever it is then.
fs::path WorkingFolderOfStartedGame(const fs::path& program, const fs::path& from, const fs::path& expected) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);   // the display libraries' caches at exit
        if (chdir(from.c_str()) != 0) _exit(126);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) return {};
    const fs::path cwdLink = fs::path("/proc") / std::to_string(pid) / "cwd";
    fs::path seen;
    for (int i = 0; i < 200 && seen != expected; ++i) {
        std::error_code error;
        seen = fs::read_symlink(cwdLink, error);
        usleep(50 * 1000);
    }
    // A folder that is kept shows at once; give a wrong move time to happen.
    if (seen == from) {
        usleep(500 * 1000);
        std::error_code error;
        seen = fs::read_symlink(cwdLink, error);
    }
    // Only the folder is under test: the copy may still be starting its
    // window, where a polite end request could come before it listens.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return seen;
}

TEST(DataFolderScreen, StartedElsewhereTheGameRunsBesideItsData) {
    if (!KitGlTest_HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    const fs::path program = fs::canonical(VORLIX_PROGRAM);
    const fs::path programFolder = program.parent_path();
    ASSERT_TRUE(fs::is_directory(programFolder / "data")) << "the build puts data/ beside the program";
    const fs::path root = fs::temp_directory_path() / ("vorlix_launcher_" + std::to_string(getpid()));
    struct Case {
        const char* what;
        const char* folder;
        bool staysThere;
    };
    const Case cases[] = {
        {"a folder without data/", "empty", false},
        {"a data/ of sources, as the repository's root has", "repository", false},
        {"a folder whose data/ is the game's", "game", true},
    };
    fs::remove_all(root);
    fs::create_directories(root / "empty");
    fs::create_directories(root / "repository/data/csv");
    std::ofstream(root / "repository/data/csv/BossStatus.csv") << "HP\r\n150\r\n";
    fs::create_directories(root / "game");
    fs::create_directory_symlink(programFolder / "data", root / "game/data");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path from = root / c.folder;
        const fs::path expected = c.staysThere ? from : programFolder;
        EXPECT_EQ(WorkingFolderOfStartedGame(program, from, expected), expected);
    }
    fs::remove_all(root);
}

}  // namespace
