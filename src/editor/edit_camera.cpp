// edit_camera.cpp - the edit mode's free camera.
// No behaviour yet: flying and turning arrive with the edit camera's own work.
#include "editor/edit_camera.h"

void UpdateEditCamera() {}
