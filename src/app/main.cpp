// main.cpp - the process entry: the game's own entry function owns the run.
// Every path of the game is relative to the working folder, so the folder
// holding data/ is made the working folder first, however the game was
// started; the game runs on (without its files) when none has it.
#include "app/win_main.h"
#include "kit_file.h"

int main() {
    FindDataFolder("data");
    return WinMain();
}
