// stages.h - the arena (Stage.mv1) and the training stage (TrainingStage.mv1).
#pragma once

#include "fighters.h"   // ModelFiles

namespace content {

ModelFiles BuildArena();
ModelFiles BuildTrainingStage();

}  // namespace content
