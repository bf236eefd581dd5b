// stages.cpp - loading and drawing the stages and the warp gate.
//
// The stages never change, so a return to the title loads their models only
// when they are not loaded yet; the placement and the gate are set again
// each time. Loading them anew would leave the old handles in the kit's
// tables for the rest of the run, one pair per duel.
#include "fighters/stages.h"

#include "kit.h"

namespace {

// Both stages stand at the same placement.
const Vec3 stagePosition(0.0f, -10.0f, 0.0f);
const Vec3 stageRotation(0.0f, 0.0f, 0.0f);
const Vec3 stageScale(0.5f, 0.5f, 0.5f);

const float warpEffectScale = 15.0f;
const Vec3 warpGatePosition(0.0f, 0.0f, -200.0f);

void DrawStageModel(StageModel& stage) {
    SetModelPosition(stage.model.model, stage.position);
    SetModelRotation(stage.model.model, stage.rotation);
    SetModelScale(stage.model.model, stage.scale);
    stage.model.Draw();
}

}  // namespace

void LoadStage() {
    for (int index : {ArenaStage, TrainingStage}) {
        StageModel& stage = stages[index];
        if (stage.model.model < 0) stage.model.model = LoadModelFile(stagePaths[index].c_str());
        stage.model.LoadShaders();
        stage.position = stagePosition;
        stage.rotation = stageRotation;
        stage.scale = stageScale;
    }
    // The effects binding hands back the same handle for a path it has loaded.
    warpGate.effect = LoadEffect(warpGate.effectPath.c_str(), warpEffectScale);
    warpGate.position = warpGatePosition;
}

void DrawStage() { DrawStageModel(stages[ArenaStage]); }

void DrawTrainingStage() {
    DrawStageModel(stages[TrainingStage]);
    // Each time a run of the gate's effect ends, the next frame starts another.
    if (CheckEffectPlaying(warpGate.instance) != 0 || !warpGate.started) {
        warpGate.started = true;
        warpGate.instance = PlayEffect(warpGate.effect);
        SetEffectPosition(warpGate.instance, warpGate.position.x, warpGate.position.y, warpGate.position.z);
    }
}
