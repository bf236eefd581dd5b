// content.h - the whole of the game's generated data, file by file.
#pragma once

#include <string>
#include <vector>

namespace content {

struct ContentReport {
    std::vector<std::string> lines;    // one per file written
    std::vector<std::string> errors;   // what went wrong
};

// Writes the data tree under outDir and the default BossColl.csv into
// tablesDir (see content_main.cpp); 0, or -1 with the reasons in report.errors.
int GenerateContent(const std::string& outDir, const std::string& tablesDir, const std::string& fontPath,
                    const std::string& captionsPath, ContentReport& report);

// Caption source (UTF-8, one caption a line) as the game reads it: code page
// 932, lines joined by CR LF, no line end after the last caption (which would
// make an empty caption). Empty when a caption cannot be converted.
std::string EncodeCaptions(const std::string& utf8);

}  // namespace content
