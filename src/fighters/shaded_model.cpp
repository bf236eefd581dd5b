// shaded_model.cpp - model drawing with the game's shaders.
// No behaviour yet: loading and drawing arrive with the model-drawing work.
#include "fighters/shaded_model.h"

void ShadedModel::LoadShaders() {}

void ShadedModel::Draw() {}
