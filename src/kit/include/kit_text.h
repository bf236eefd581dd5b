// kit_text.h - text with a selectable face and size.
//
// A text's top-left corner is at the given point. Faces are TrueType fonts
// registered with AddFontResourceA and chosen by family name; an unknown name
// falls back to the last registered font, then to a system font.
#pragma once

#include "kit_types.h"

int AddFontResourceA(const char* path);            // registers a TrueType file; its face count, or 0 on failure
int SetFontFace(const char* family, int charset);  // 0 when the family is registered, -1 when a fallback is used
int SetTextSize(int pixels);                       // size of the texts drawn next
int GetTextSize();
int DrawPlainText(int x, int y, const char* text, PackedColor color, PackedColor edgeColor);  // edge 0: none
int DrawFormattedText(int x, int y, PackedColor color, const char* format, ...);  // printf-style
int GetTextWidth(const char* text);                // pixels at the current size and face; 0 when it cannot be measured
