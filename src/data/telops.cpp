// telops.cpp - tutorial captions: reading the caption file and the title
// screen's typewriter.
//
// The typewriter reveals one double-byte character (two bytes) every 11 Title
// frames into three rows of 20 characters. It must stay inside the caption and
// the three rows whatever the file holds, so:
// - a caption is revealed up to RevealEnd: its length, but at most the 120
//   bytes the rows can hold; a longer caption stops at the end of the third
//   row and then counts as whole (the rest of it is never shown);
// - the lone last byte of a caption of odd length is still copied, with a zero
//   byte as its pair, so single-byte text such as "abc" shows in full;
// - an empty caption shows as an empty buffer for one step, then the next
//   caption begins; an empty caption at the end (the line after a final line
//   feed) simply ends the typewriter;
// - with no captions at all the typewriter does nothing.
#include "data/telops.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr int TelopFramesPerStep = 11;
constexpr int TelopMaxBytes = TelopColumns * TelopRows * 2;

// Reads the whole file; false when it is not a regular file or a read fails.
// Only regular files are read so that reading always ends (a FIFO or a device
// such as /dev/zero never would).
bool ReadWholeTextFile(const std::string& path, std::string& out) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    out.clear();
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// Where the typewriter stops revealing a caption.
int RevealEnd(const std::string& caption) {
    return static_cast<int>(std::min<size_t>(caption.size(), TelopMaxBytes));
}

void ClearTelopText() {
    std::memset(telopText, 0, sizeof telopText);
    telopColumn = 0;
    telopRow = 0;
}

}  // namespace

std::vector<std::string> ReadTextLines(const std::string& path) {
    std::vector<std::string> lines;
    std::string text;
    // A file that cannot be read gives no lines at all, not a partial list.
    if (!ReadWholeTextFile(path, text)) return lines;
    // Every line feed ends a line and the text after the last one is a line
    // too, so a final line feed gives a last empty line and an empty file one
    // empty line. Only the carriage return of a CR LF pair is dropped.
    size_t start = 0;
    for (;;) {
        const size_t feed = text.find('\n', start);
        if (feed == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        size_t end = feed;
        if (end > start && text[end - 1] == '\r') --end;
        lines.push_back(text.substr(start, end - start));
        start = feed + 1;
    }
    return lines;
}

void LoadTelops(const std::string& path) {
    telops = ReadTextLines(path);
    telopIndex = 0;
    telopBytePos = 0;
    ClearTelopText();
    // telopFrameCounter is kept: the typewriter's rhythm runs on.
}

void StepTelops() {
    const int count = static_cast<int>(telops.size());
    if (count == 0 || telopIndex < 0 || telopIndex >= count) return;
    // After the last caption the typewriter stays finished; its counter stops.
    if (telopIndex == count - 1 && telopBytePos >= RevealEnd(telops[telopIndex])) return;

    if (++telopFrameCounter < TelopFramesPerStep) return;
    telopFrameCounter = 0;

    if (telopBytePos >= RevealEnd(telops[telopIndex])) {
        // The whole caption has stood for one step: empty the rows, next one.
        ClearTelopText();
        ++telopIndex;
        telopBytePos = 0;
        if (RevealEnd(telops[telopIndex]) == 0) return;
    }

    const std::string& caption = telops[telopIndex];
    const int end = RevealEnd(caption);
    char* cell = &telopText[telopRow][telopColumn * 2];
    cell[0] = caption[telopBytePos];
    cell[1] = telopBytePos + 1 < end ? caption[telopBytePos + 1] : '\0';
    if (++telopColumn == TelopColumns) {
        ++telopRow;
        telopColumn = 0;
    }
    telopBytePos = std::min(telopBytePos + 2, end);
}
