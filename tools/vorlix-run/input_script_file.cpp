// input_script_file.cpp - the input script file reader.
#include "input_script_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>
#include <sstream>
#include <vector>

#include "kit.h"

namespace {

// The keys the game reads, by the names a script uses.
struct NamedKey {
    const char* name;
    int code;
};
// FindScriptKey scans this table in order and compares names without regard to case.
constexpr NamedKey ScriptKeys[] = {
    {"W", KEY_W},         {"A", KEY_A},         {"S", KEY_S},           {"D", KEY_D},
    {"K", KEY_K},         {"Y", KEY_Y},         {"Space", KEY_SPACE},   {"LShift", KEY_LSHIFT},
    {"Enter", KEY_RETURN}, {"Escape", KEY_ESCAPE}, {"Up", KEY_UP},       {"Down", KEY_DOWN},
    {"F1", KEY_F1},       {"Backspace", KEY_BACK},
};

std::string Lower(std::string word) {
    // Casting to unsigned char keeps bytes above 127 valid input for tolower.
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return word;
}

bool SameWord(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// A whole token as a decimal integer within [low, high]; no sign other than '-'.
std::optional<int> ReadInteger(const std::string& token, int low, int high) {
    // Parsing into long long lets values past int range fail the bounds check cleanly. With high
    // 255, "300" is refused.
    long long value = 0;
    const char* end = token.data() + token.size();
    auto [stop, error] = std::from_chars(token.data(), end, value);
    if (error != std::errc() || stop != end || value < low || value > high) return std::nullopt;
    return static_cast<int>(value);
}

std::vector<std::string> SplitWords(const std::string& line) {
    // Everything from the first '#' is dropped before splitting on whitespace. "10 key W down #
    // jump" gives four words; a comment-only line gives none and is skipped.
    std::string text = line.substr(0, line.find('#'));
    std::istringstream words(text);
    std::vector<std::string> found;
    for (std::string word; words >> word;) found.push_back(word);
    return found;
}

// Words first..last-1 joined by single spaces: a panel path ("Edit Mode/Save").
std::string JoinWords(const std::vector<std::string>& words, size_t first, size_t last) {
    std::string joined;
    for (size_t i = first; i < last; ++i) joined += (i > first ? " " : "") + words[i];
    return joined;
}

// A whole token as a finite decimal number, as a panel's text field takes it.
bool IsNumber(const std::string& token) {
    float value = 0.0f;
    const char* end = token.data() + token.size();
    auto [stop, error] = std::from_chars(token.data(), end, value);
    // from_chars accepts texts such as "inf" and "nan", which the isfinite check refuses.
    return error == std::errc() && stop == end && std::isfinite(value);
}

// Reads "down" or "up" into down; an error text otherwise.
std::string ReadDirection(const std::string& word, bool& down) {
    if (SameWord(word, "down")) {
        down = true;
        return "";
    }
    if (SameWord(word, "up")) {
        down = false;
        return "";
    }
    return "'" + word + "' is neither down nor up";
}

// Adds one line's event to the script; returns an error text, empty on success.
std::string ReadEvent(const std::vector<std::string>& words, InputScript& script) {
    // words is never empty here, because ReadInputScript skips empty lines.
    std::optional<int> frame = ReadInteger(words[0], 0, INT_MAX);
    if (!frame) return "the frame '" + words[0] + "' is not a non-negative integer";
    if (words.size() < 2) return "a frame without an event";
    const std::string& event = words[1];
    size_t wanted = 0;   // words the event takes, the frame included
    // At is called before the event is checked; if the line is refused, ReadInputScript throws
    // away the whole script anyway.
    script.At(*frame);
    bool down = false;
    std::string error;
    if (SameWord(event, "key")) {
        wanted = 4;
        if (words.size() < wanted) return "key needs a key name and down or up";
        int code = FindScriptKey(words[2]);
        if (code < 0) return "unknown key '" + words[2] + "'";
        if (!(error = ReadDirection(words[3], down)).empty()) return error;
        script.Key(code, down);
    } else if (SameWord(event, "button")) {
        wanted = 4;
        if (words.size() < wanted) return "button needs left or right and down or up";
        // 0 stands for a word that is neither left nor right.
        int bit = SameWord(words[2], "left") ? MOUSE_INPUT_LEFT : SameWord(words[2], "right") ? MOUSE_INPUT_RIGHT : 0;
        if (bit == 0) return "unknown button '" + words[2] + "' (left or right)";
        if (!(error = ReadDirection(words[3], down)).empty()) return error;
        script.Button(bit, down);
    } else if (SameWord(event, "mouse")) {
        wanted = 4;
        if (words.size() < wanted) return "mouse needs X and Y";
        std::optional<int> x = ReadInteger(words[2], INT_MIN, INT_MAX);
        std::optional<int> y = ReadInteger(words[3], INT_MIN, INT_MAX);
        if (!x || !y) return "mouse X and Y must be integers";
        script.Mouse(*x, *y);
    } else if (SameWord(event, "close")) {
        wanted = 2;
        script.Close();
    } else if (SameWord(event, "panel")) {
        if (words.size() < 3) return "panel needs the item's path, e.g. Edit Mode/Save";
        // panel takes every remaining word as its path, so the excess check below never fires for
        // it.
        wanted = words.size();
        script.PressPanel(JoinWords(words, 2, words.size()));
    } else if (SameWord(event, "slider")) {
        if (words.size() < 4) return "slider needs the slider's path and a value";
        wanted = words.size();
        // The last word is the value and the words between are the path: "5 slider Edit
        // Mode/Status/Hp 1200" gives the path "Edit Mode/Status/Hp" and the value "1200".
        const std::string& value = words.back();
        if (!IsNumber(value)) return "the slider value '" + value + "' is not a number";
        script.TypePanel(JoinWords(words, 2, words.size() - 1), value);
    } else {
        return "unknown event '" + event + "' (key, button, mouse, close, panel or slider)";
    }
    // This catches extra words after a fixed-size event: "3 close now" is refused with "unexpected
    // 'now'".
    if (words.size() > wanted) return "unexpected '" + words[wanted] + "' after the event";
    return "";
}

}  // namespace

int FindScriptKey(const std::string& name) {
    for (const NamedKey& key : ScriptKeys)
        if (SameWord(name, key.name)) return key.code;
    // When no name matches, a number from 0 to 255 is taken as the code: "65" gives 65, while
    // "300" or "Q" gives -1.
    return ReadInteger(name, 0, 255).value_or(-1);
}

ScriptReadResult ReadInputScript(std::istream& text) {
    ScriptReadResult result;
    int number = 0;
    for (std::string line; std::getline(text, line);) {
        // Blank and comment-only lines are counted too, so errorLine matches the line in the file.
        ++number;
        std::vector<std::string> words = SplitWords(line);
        if (words.empty()) continue;
        std::string error = ReadEvent(words, result.script);
        if (!error.empty()) {
            result.errorLine = number;
            result.error = error;
            result.script = InputScript();   // nothing of a refused file runs
            return result;
        }
    }
    return result;
}
