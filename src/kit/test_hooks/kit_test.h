// kit_test.h - hooks for tests and tools: the call recorder, fixed seeds,
// panel input, and what models cost (texture reads, animation work).
//
// The recorder, when started, appends every kit call that changes state or
// draws to a log with its arguments and the blend mode in force, so a test can
// say "the title drew 'Push Enter Key' at (425, 450) with alpha 247". It is off
// by default and costs one branch per call then.
#pragma once

#include <string>
#include <vector>

struct KitCall {
    std::string name;           // the kit operation, e.g. "DrawPlainText"
    std::vector<double> args;   // numeric arguments in order (vectors as x, y, z; colours packed)
    std::string text;           // the string argument (text, path, format result), if any
    int blendMode;              // blend mode in force when the call was made
    int blendParam;
};

void KitRecorder_Start();       // clears the log and starts recording
void KitRecorder_Stop();
void KitRecorder_Clear();
bool KitRecorder_IsRecording();
const std::vector<KitCall>& KitRecorder_Calls();

void KitTest_SetRandomSeed(unsigned int seed);   // RandomUpTo repeats exactly from here

// Models, for tests that bound what a model file may cost in steps rather
// than in time. LoadModelFile reads every texture file a model names through
// reader when one is set (0 with the file's bytes, -1 when it cannot be
// read); null, the default, reads them from the disk as the game does.
void KitTest_SetModelTextureReader(int (*reader)(const char* path, std::string& bytes));

// What animating has cost so far, kit-wide, for budgets that a test counts
// instead of timing: key-set records read (each model's once when it is
// first used as an animation source; then, per frame that an attach binds, a
// short run's key sets or only the kept ones of a longer run), frame names
// looked up in a target model, and key tracks evaluated by pose updates.
struct KitAnimationWork {
    long long keySetsRead = 0;
    long long frameNamesMatched = 0;
    long long tracksEvaluated = 0;
};
KitAnimationWork KitTest_AnimationWork();

// Panel input for tests and scripts, on any backend. An item is named by its
// id path: the window's title, the tree nodes around it and its label, joined
// by '/' ("Edit Mode/Save", "Edit Mode/Collision/Fist/TopX"; names are
// matched exactly). Requests are served one after another, each from the
// next panel frame on, and act only when the item is drawn in that frame.
// A press takes one frame: the button is pressed, the tree node toggled.
// Typing takes four: the slider opens its text field as on Ctrl+click, the
// text replaces the value (taken as typed, as Dear ImGui takes it), Enter
// closes the field, Enter goes up. Both return -1 without a panel context.
int KitTest_PressPanelItem(const char* path);
int KitTest_TypePanelValue(const char* path, const char* text);
