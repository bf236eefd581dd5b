// game_run.h - runs the real game (WinMain) on the null backend with a
// scripted input, recording every kit call and the scene's globals frame by
// frame. ResetGameGlobals (app/game_state.h) puts the globals back between runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "kit_test.h"
#include "null/kit_scenario.h"

// What one frame did and left behind.
struct FrameRecord {
    // The frame's kit calls, from its scene drawing to its ClearDrawTarget.
    std::vector<KitCall> calls;
    // Every game global as the frame's drawing left them (frame.state.player.position).
    GameState state;
};

struct GameRun {
    int exitCode = 0;
    std::vector<KitCall> all;        // every recorded call of the run, in order
    std::vector<KitCall> startup;    // before the first frame (everything, if no frame ran)
    std::vector<FrameRecord> frames;
    std::vector<KitCall> shutdown;   // after the last frame

    // The calls of one frame with this name, in order.
    std::vector<KitCall> Calls(int frame, const std::string& name) const;
    // Every call of the run with this name, in order.
    std::vector<KitCall> AllCalls(const std::string& name) const;
};

// Runs WinMain with the script for at most maxFrames frames. atFrameEnd runs
// at the end of each frame, after its drawing: globals set there act from the
// next frame on, as if the game had reached that state by play.
GameRun RunGame(InputScript script, int maxFrames, const std::function<void(int frame)>& atFrameEnd = {});

// The names of the calls, in order.
std::vector<std::string> Names(const std::vector<KitCall>& calls);
// True when every name of wanted appears in calls, in this order (others may lie between).
bool ContainsInOrder(const std::vector<KitCall>& calls, const std::vector<std::string>& wanted);

// Puts the program's own copy of the boss's tables back to the build's, for
// a test that saves them. Tests run in a private folder whose data/ links the
// build's data/ but holds its own data/csv.
void RestoreTables();
