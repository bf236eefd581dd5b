// scene_globals.h - the scene's state that the fighters read as well as the
// scene flow: which screen is up, the fades, the F1 debug view and the
// battle's hit-stop. Defined with every other game global in the one list of
// game state; changed only by the scene flow and the combat rules.
#pragma once

enum class SceneState : int { Title = 0, EditMode = 1, Training = 2, BossEntry = 3, Battle = 4, Result = 5 };

// Scene globals. Start-up sets sceneState, debugMode, timeScale,
// hitStopCounter, fadeAlpha and menuChoice; ResetToTitle sets sceneState,
// menuChoice, timeScale and hitStopCounter back. The fade flags change only
// through the fades.
extern SceneState sceneState;
extern int fadeAlpha;            // opacity of the black box over the scene, 0..255
extern bool fadingOut;           // the fade to black runs
extern bool fadingIn;            // the fade from black runs
extern SceneState menuChoice;    // where the title menu leads: Training ("Game Mode") or EditMode
extern bool debugMode;           // the F1 debug view; toggled only in the battle, never reset
extern float timeScale;          // 1, or 0 during hit-stop
extern float hitStopCounter;     // frames of hit-stop left
