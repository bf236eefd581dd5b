// frame_state.h - the game's state after a frame as one line of JSON, read
// from a snapshot of the game's globals (app/game_state.h), and the reading of
// such a line back into its fields. The snapshot holds every global and every
// fighter field; the line prints the chosen ones below.
//
// Line shape (one object, no spaces, fields always in this order):
//   {"frame":N,"scene":"Title","fade":0,"fading_in":false,"fading_out":false,
//    "menu_choice":"Training","title_step":"PressEnter","blink":247,
//    "time_scale":1,"hit_stop":0,"debug":false,
//    "camera":{"position":[x,y,z],"target":[x,y,z],"yaw":0,"pitch":0},
//    "player":{...},"boss":{...}}
// Scenes and title steps print as their names (a value outside the enum as
// its number). Floats print in the shortest form that reads back to the same
// float, so a line is exact and the same on every run; a NaN or an infinity,
// which JSON cannot hold, prints as the string "nan", "inf" or "-inf".
#pragma once

#include <map>
#include <string>

#include "app/game_state.h"

// The state line of a frame: the game as its update and drawing left it, by
// default the globals as they are now.
std::string FormatFrameState(int frame, const GameState& state = CaptureGameState());

// A float in the line's form.
std::string FormatStateFloat(float value);

// The fields of a state line by their dotted paths ("scene",
// "camera.position", "boss.hp") with their values as printed ("\"Title\"",
// "[0,25,-45]", "1180"). Objects are entered, arrays and other values kept
// whole. Empty when the line is not a JSON object.
std::map<std::string, std::string> ReadStateFields(const std::string& line);
