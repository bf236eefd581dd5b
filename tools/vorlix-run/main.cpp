// main.cpp - vorlix-run: plays the real game from an input script and prints
// its state frame by frame (see README.md).
#include <iostream>
#include <string>
#include <vector>

#include "scenario_run.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunCommand(args, std::cout, std::cerr);
}
