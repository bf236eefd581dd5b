// kit_test.h - hooks for tests and tools: the call recorder and fixed seeds.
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
