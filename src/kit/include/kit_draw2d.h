// kit_draw2d.h - 2D drawing on the drawing screen.
//
// Coordinates are integer pixels of the 1280 x 720 screen, top-left origin;
// a box from (x1, y1) to (x2, y2) covers x1 <= x < x2, y1 <= y < y2. Every
// 2D drawing uses the blend mode in force (SetBlendMode).
#pragma once

#include "kit_types.h"

enum { BLEND_NONE = 0, BLEND_ALPHA = 1, BLEND_ADD = 2 };

int SetBlendMode(int mode, int param);     // 0 opaque; 1 alpha with param/255 (param clamped to 0..255); 2 additive
int GetBlendMode(int* mode, int* param);   // the blend mode in force
int DrawFilledBox(int x1, int y1, int x2, int y2, PackedColor color);
int DrawOutlineBox(int x1, int y1, int x2, int y2, PackedColor color);   // a one-pixel frame
int DrawRectangle(int x1, int y1, int x2, int y2, PackedColor color, int fill);  // corners in either order
int DrawScreenLine(int x1, int y1, int x2, int y2, PackedColor color, int thickness);
int DrawImage(int x, int y, ImageHandle image, int transparent);   // at its own size; transparent: use its alpha
