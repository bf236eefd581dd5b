// edit_mode.cpp - the "Edit Mode" panel.
// No behaviour yet: the panel arrives with the edit mode's own work; the test
// button's label is in place.
#include "editor/edit_mode.h"

void DrawEditPanel() {}

std::string TestButtonLabel() { return testRunning ? "FinishTest" : "StartTest"; }
