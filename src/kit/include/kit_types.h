// kit_types.h - the kit's shared value types, handles and constants.
//
// Conventions for every kit header:
// - Handles are small non-negative ints; -1 means failure or none. An
//   operation given -1 or a released handle does nothing and returns -1 (or 0
//   where its result is a count or a flag).
// - Calls return 0 on success and -1 on failure unless their comment says
//   otherwise.
// - No call throws. One that fails inside for want of memory (or any other
//   error of the kind an exception reports) returns its failure value after
//   one line on stderr, and leaves nothing half made: the game goes on.
// - The 3D world is left-handed with y up: looking along +z, +x is on the
//   right. Angles are radians.
// - Matrices are row-vector form: a point p maps to p * M, so rows 0-2 are the
//   transformed X, Y and Z axes and row 3 is the translation.
// - Colours packed by PackColor are 0xAARRGGBB with alpha 255.
// - Strings are byte strings in code page 932 (Shift-JIS); the kit converts
//   paths to UTF-8 before touching the file system.
#pragma once

#include <cstdint>

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef int ModelHandle;      // a model instance
typedef int ModelBaseHandle;  // model data read from a file (the MV1 reader's result)
typedef int ImageHandle;      // a loaded image (2D drawing, billboards)
typedef int ShaderHandle;     // a vertex or pixel shader
typedef int ShadowMapHandle;  // a shadow map
typedef int FileHandle;       // an open file of the kit's file layer; 0 = failure
typedef unsigned int PackedColor;

struct KitVector {
    float x, y, z;
};

struct FloatColor {
    float r, g, b, a;
};

// 4 x 4 matrix, m[row][column], row-vector form (see above).
struct Matrix4 {
    float m[4][4];
};
