// main.cpp - the process entry: the game's own entry function owns the run.
#include "app/win_main.h"

int main() { return WinMain(); }
