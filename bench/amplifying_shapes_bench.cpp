// amplifying_shapes_bench.cpp - files that name far more than they store, on
// the null backend (amplifying_shapes_bench.h), and mv1dump on one of them.
#include "amplifying_shapes_bench.h"

int main(int argc, char** argv) {
    const amplifying::Backend null{
        "null",
        [] {
            SetScreenMode(1280, 720, 32, 60);
            return InitializeKit() == 0;
        },
        [] {}, [] {}};
    return amplifying::Main(null, argc, argv);
}
