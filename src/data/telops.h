// telops.h - tutorial captions: the caption file and the title screen's
// typewriter that reveals them two bytes (one double-byte character) at a time.
#pragma once

#include <string>
#include <vector>

constexpr int TelopColumns = 20;
constexpr int TelopRows = 3;

// Caption globals; set by LoadTelops at start-up, advanced by StepTelops in
// every Title frame, never reset otherwise.
extern std::vector<std::string> telops;
extern int telopIndex;
extern int telopBytePos;
extern int telopFrameCounter;
extern char telopText[TelopRows][TelopColumns * 2 + 1];
extern int telopColumn;
extern int telopRow;

std::vector<std::string> ReadTextLines(const std::string& path);
void LoadTelops(const std::string& path);
void StepTelops();
