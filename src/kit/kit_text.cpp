// kit_text.cpp - font registration, face and size state, text drawing.
//
// The core keeps the state and records the calls; glyph rendering belongs to
// the backend.
#include "kit_text.h"
#include "kit_backend.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

static int g_textSize = 16;
static std::string g_fontFace;

int AddFontResourceA(const char* path) {
    KitRecord("AddFontResourceA", {}, path);
    return 0;
}

int SetFontFace(const char* family, int charset) {
    KitRecord("SetFontFace", {double(charset)}, family);
    g_fontFace = family ? family : "";
    return -1;
}

int SetTextSize(int pixels) {
    KitRecord("SetTextSize", {double(pixels)});
    if (pixels <= 0) return -1;
    g_textSize = pixels;
    return 0;
}

int GetTextSize() { return g_textSize; }

int DrawPlainText(int x, int y, const char* text, PackedColor color, PackedColor edgeColor) {
    KitRecord("DrawPlainText", {double(x), double(y), double(color), double(edgeColor)}, text);
    if (!IsKitInitialized() || !text) return -1;
    return 0;
}

int DrawFormattedText(int x, int y, PackedColor color, const char* format, ...) {
    if (!format) return -1;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        std::vector<char> buffer(static_cast<size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(n));
    }
    va_end(args);
    KitRecord("DrawFormattedText", {double(x), double(y), double(color)}, text.c_str());
    if (!IsKitInitialized()) return -1;
    return 0;
}

int GetTextWidth(const char* text) {
    if (!text) return 0;
    // Without a rasteriser: half the size per byte, a fair guess for Latin text.
    return static_cast<int>(std::char_traits<char>::length(text)) * g_textSize / 2;
}

void KitFonts_ReleaseAll() { g_textSize = 16; }
