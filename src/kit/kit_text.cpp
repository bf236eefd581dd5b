// kit_text.cpp - font registration, face and size state, text drawing.
//
// The core keeps the state, records the calls and lays the glyphs out
// (kit_font.cpp); the backend draws the quads from the glyph atlas.
#include "kit_text.h"
#include "kit_font.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

static int g_textSize = 16;

int AddFontResourceA(const char* path) {
    KitRecord("AddFontResourceA", {}, path);
    return GuardKitCall("AddFontResourceA", 0, [&] { return KitFont_Register(path); });
}

int SetFontFace(const char* family, int charset) {
    KitRecord("SetFontFace", {double(charset)}, family);
    return GuardKitCall("SetFontFace", -1, [&] { return KitFont_Select(family); });
}

int SetTextSize(int pixels) {
    KitRecord("SetTextSize", {double(pixels)});
    if (pixels <= 0) return -1;
    g_textSize = pixels;
    return 0;
}

int GetTextSize() { return g_textSize; }

// Draws a laid-out text; a non-zero edge colour first draws it shifted by one
// pixel in the eight directions, which gives a one-pixel outline.
static int DrawText(int x, int y, const char* text, PackedColor color, PackedColor edgeColor) {
    int mode = 0, param = 255;
    KitGetBlend(&mode, &param);
    std::vector<KitQuad> quads;
    unsigned texture = 0;
    KitFont_Layout(text, g_textSize, x, y, &quads, &texture);
    if (!texture || quads.empty()) return 0;
    if (edgeColor != 0) {
        std::vector<KitQuad> shifted(quads.size());
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0) continue;
                for (size_t i = 0; i < quads.size(); ++i) {
                    shifted[i] = quads[i];
                    shifted[i].x1 += float(dx);
                    shifted[i].x2 += float(dx);
                    shifted[i].y1 += float(dy);
                    shifted[i].y2 += float(dy);
                }
                Backend_DrawQuads(texture, shifted.data(), int(shifted.size()), edgeColor, 1, mode, param);
            }
        }
    }
    Backend_DrawQuads(texture, quads.data(), int(quads.size()), color, 1, mode, param);
    return 0;
}

int DrawPlainText(int x, int y, const char* text, PackedColor color, PackedColor edgeColor) {
    KitRecord("DrawPlainText", {double(x), double(y), double(color), double(edgeColor)}, text);
    if (!IsKitInitialized() || !text) return -1;
    return GuardKitCall("DrawPlainText", -1, [&] { return DrawText(x, y, text, color, edgeColor); });
}

// The text that format and args make.
static std::string FormatText(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        text.resize(static_cast<size_t>(n));
        std::vsnprintf(text.data(), text.size() + 1, format, args);   // the string holds room for the 0
    }
    return text;
}

int DrawFormattedText(int x, int y, PackedColor color, const char* format, ...) {
    if (!format) return -1;
    va_list args;
    va_start(args, format);
    const int result = GuardKitCall("DrawFormattedText", -1, [&] {
        const std::string text = FormatText(format, args);
        KitRecord("DrawFormattedText", {double(x), double(y), double(color)}, text.c_str());
        if (!IsKitInitialized()) return -1;
        return DrawText(x, y, text.c_str(), color, 0);
    });
    va_end(args);
    return result;
}

// 0 when nothing can be measured: no font, or memory ran out.
int GetTextWidth(const char* text) {
    return GuardKitCall("GetTextWidth", 0, [&] { return KitFont_Layout(text, g_textSize, 0, 0, nullptr, nullptr); });
}

void KitFonts_ReleaseAll() {
    g_textSize = 16;
    KitFont_ReleaseAtlases();
}
