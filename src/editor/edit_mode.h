// edit_mode.h - the edit mode's own state and its "Edit Mode" panel, on which
// the boss's status and collision values are tuned and saved to the two CSV
// tables.
#pragma once

#include <string>

#include "data/boss_tables.h"

class Boss;
class Player;

// Built before the entry point runs (see global_objects.cpp). The edit records
// are read from the CSV files on each entry into the edit mode and changed
// only by the panel's sliders; they are separate from the boss's own records.
extern BossStatus editStatus;   // Hp -1 and the rest 0 until the first entry
extern BossColl editColl;       // body size -1, end points (-1, -1, -1), sizes 0 until the first entry
// Set once at start-up: the global fighters.
extern Boss* editBoss;
extern Player* editPlayer;
// The attack test runs; cleared on each entry into the edit mode.
extern bool testRunning;

// The "Edit Mode" panel, drawn in every edit-mode frame.
void DrawEditPanel();
// "FinishTest" while the attack test runs, else "StartTest".
std::string TestButtonLabel();
