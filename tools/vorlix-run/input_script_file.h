// input_script_file.h - reads an input script file: one event per line,
// "FRAME EVENT ARGS", into the null backend's InputScript.
//
//   FRAME key NAME down|up     NAME: W A S D K Y Space LShift Enter Escape Up
//                              Down F1 Backspace, or a key code 0-255
//   FRAME button left|right down|up
//   FRAME mouse X Y            the cursor, in client pixels
//   FRAME close                the window is closed: frame FRAME does not run
//   FRAME panel PATH           presses a panel's button or toggles its tree node
//   FRAME slider PATH VALUE    types VALUE into a panel's slider
//                              PATH: window title, tree nodes, label, joined by
//                              '/' (Edit Mode/Collision/Fist/TopX); may hold spaces
//
// An event takes effect at the start of its frame and lasts until changed;
// the events of one frame apply in file order. '#' starts a comment; blank
// lines are allowed. Words are matched without regard to case. The whole file
// is read before anything runs, and the first malformed line refuses it.
#pragma once

#include <istream>
#include <string>

#include "null/kit_scenario.h"

struct ScriptReadResult {
    InputScript script;
    int errorLine = 0;     // 1-based line of the first malformed line; 0 when none
    std::string error;     // what is wrong with it

    bool Ok() const { return errorLine == 0; }
};

ScriptReadResult ReadInputScript(std::istream& text);

// The key code that a script's key name stands for, or -1 when it names none.
int FindScriptKey(const std::string& name);
