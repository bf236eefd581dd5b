// main.cpp - the process entry: the game's own entry function owns the run.
// Every path of the game is relative to the working folder, so the folder
// holding the game's data/ is made the working folder first, however the
// game was started; the game runs on (without the files it lacks) when none
// has them all.
#include "app/win_main.h"

int main() {
    FindGameDataFolder();
    return WinMain();
}
