// content_main.cpp - vorlix_content: generates the game's data tree.
//
// Usage: vorlix_content OUT_DIR TABLES_DIR FONT_FILE CAPTIONS_FILE
// Writes under OUT_DIR (the build's data/ folder) every model and animation
// file, their textures, the two images, the font and the caption file, and
// into TABLES_DIR the default BossColl.csv: the game's edit mode saves its own
// BossColl.csv into data/csv/, so the build installs the default from there
// only over a table nobody saved. Prints one line per file. Exits 1 when a
// file cannot be written or a move does not reach where the game needs it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "content.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s OUT_DIR TABLES_DIR FONT_FILE CAPTIONS_FILE\n", argv[0]);
        return 2;
    }
    content::ContentReport report;
    int result = content::GenerateContent(argv[1], argv[2], argv[3], argv[4], report);
    for (const std::string& line : report.lines) std::printf("%s\n", line.c_str());
    for (const std::string& line : report.errors) std::fprintf(stderr, "error: %s\n", line.c_str());
    return result == 0 ? 0 : 1;
}
