// The vorlix program started from a folder without data/ (a desktop
// launcher, build/vorlix from the repository's root) runs in the folder
// beside it that has one, so it finds its logo, font, models and tables.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "kit_gl_test.h"

namespace {

namespace fs = std::filesystem;

TEST(DataFolderScreen, StartedElsewhereTheGameRunsBesideItsData) {
    if (!KitGlTest_HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    const fs::path program = fs::canonical(VORLIX_PROGRAM);
    ASSERT_TRUE(fs::is_directory(program.parent_path() / "data")) << "the build puts data/ beside the program";
    const fs::path elsewhere = fs::temp_directory_path() / ("vorlix_launcher_" + std::to_string(getpid()));
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);

    const pid_t pid = fork();
    if (pid == 0) {
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);   // the display libraries' caches at exit
        if (chdir(elsewhere.c_str()) != 0) _exit(126);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // The folder is chosen before the game starts; wait until it shows, or
    // until the game has had ten seconds.
    const fs::path cwdLink = fs::path("/proc") / std::to_string(pid) / "cwd";
    fs::path seen;
    for (int i = 0; i < 200 && seen != program.parent_path(); ++i) {
        std::error_code error;
        seen = fs::read_symlink(cwdLink, error);
        usleep(50 * 1000);
    }
    EXPECT_EQ(seen, program.parent_path());

    // Only the folder is under test: the copy may still be starting its
    // window, where a polite end request could come before it listens.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    fs::remove_all(elsewhere);
}

}  // namespace
