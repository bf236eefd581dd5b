// kit_start_probe - starts the kit with a window title and reports the result.
//
//   kit_start_probe TITLE         exit 0 when InitializeKit succeeded, 3 when it returned -1
//   kit_start_probe TITLE hold    after a successful start, prints "ready" and waits to be killed
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "kit.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    SetWindowTitle(argv[1]);
    SetScreenMode(320, 200, 32, 60);
    if (InitializeKit() != 0) return 3;
    if (argc > 2 && std::strcmp(argv[2], "hold") == 0) {
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    ShutdownKit();
    return 0;
}
