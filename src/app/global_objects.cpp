// global_objects.cpp - every global object whose construction does work, in
// one translation unit so that they are built in this order before the entry
// point runs and destroyed in the reverse order after it returns. Their
// destructors free memory only; the kit has released every resource by then.
//
// The caption list (data/telops.cpp) is empty at construction and needs no
// place in this order. Plain globals (scene, camera, input, handles) are
// constant-initialised where they are declared.
#include "app/resources.h"
#include "editor/edit_mode.h"
#include "fighters/boss.h"
#include "fighters/player.h"
#include "fighters/stages.h"

// 1. The stages and the warp gate.
StageModel stages[2];
WarpGate warpGate;

// 2. and 3. The fighters.
Player player;
Boss boss;

// 4. The edit mode's records, fighters and test switch.
BossStatus editStatus{.Hp = -1.0f};
BossColl editColl{.bodySize = -1.0f, .fist = {}, .fistSize = 0.0f, .claw = {}, .clawSize = 0.0f};
Boss* editBoss = nullptr;
Player* editPlayer = nullptr;
bool testRunning = false;

// 6. The model paths: player, boss, arena stage, training stage.
std::string modelPaths[4] = {
    "data/model/Player/Player.mv1",
    "data/model/Boss/Boss.mv1",
    "data/model/Stage/Stage.mv1",
    "data/model/Stage/TrainingStage.mv1",
};

// 7. The other resource strings.
std::string fontPath = "data/font/phantom.ttf";
std::string fontFace = "Phantom of the Opera";
std::string titleLogoPath = "data/image/TitleLogo.png";
std::string targetMarkerPath = "data/image/TargetMarker.png";
std::string telopPath = "data/text/TutorialTelops.txt";

// 8. Copies of the two stage paths, which exist by now.
std::string stagePaths[2] = {modelPaths[ArenaModelPath], modelPaths[TrainingModelPath]};
