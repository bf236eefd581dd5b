// stages.cpp - loading and drawing the stages and the warp gate.
// No behaviour yet: loading and drawing arrive with the stages' own work.
#include "fighters/stages.h"

void LoadStage() {}

void DrawStage() {}

void DrawTrainingStage() {}
